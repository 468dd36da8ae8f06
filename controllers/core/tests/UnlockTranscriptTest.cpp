/*
 * Checks the gate that decides whether a transcript may be opened and, for a protected one, writes
 * a readable copy. A plain file is used in place; a protected one needs the built-in password or
 * one typed at the prompt, and its copy goes to the path passed in. Each test builds its file,
 * queues the user's answers on a test driver, calls IsTranscriptUnlocked() and then looks at the
 * result path, dialogs, log and temporary folder. Refusals arrive as thrown CVXException pointers,
 * while a cancelled prompt just returns false.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "controllers/core/AppManager.h"
#include "controllers/core/UnlockTranscript.h"
#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TestDriver.h"
#include "printstyles/ThemeManager.h"
#include "shell/kit/TranscriptDialogs.h"
#include "tools/make-sample/SampleTranscript.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/AuxDataStream.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/container/TranscriptPassword.h"
#include "transcript/tests/support/ContainerBuilder.h"

namespace fs = std::filesystem;
namespace ui = plat::ui;

namespace {

class UnlockTranscriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        // The settings key and the logger are set up before a test uses the gate. TearDown() goes
        // the other way: the manager is destroyed while both are still in place, then the logger,
        // then the key.
        SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
        m_log = testsupport::testRoot() / "gate.log";
        CVXLogger::Reset();  // a logger of its own, whatever earlier tests did with it
        CVXLogger::InitLoggerWithLogFileName(m_log.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
        CVXLogger::GetLogger()->SetLogLevel(0);
        m_files = testsupport::makeTempDir("files");
        m_tmp = std::getenv("TMPDIR");
    }
    void TearDown() override {
        RqxDestroyAppManager();
        CVXLogger::Destroy();
        SetKvoSettingsKey("");
    }

    // Writes a sample transcript into the test's folder; an empty password makes a plain one. It
    // uses EXPECT_TRUE because the fatal ASSERT macros work only in functions that return void.
    std::string sample(const std::string& name, const std::string& password) {
        const std::string path = (m_files / name).string();
        sample::SampleOptions options;
        options.password = password;
        EXPECT_TRUE(sample::WriteSampleTranscript(path, options, *CThemeManager::GetThemeMgr(0)));
        return path;
    }
    std::string target() const { return (m_files / "readable.ptx").string(); }

    // Whatever the gate made in the temporary folder is gone.
    void expectNoTemporaryFiles() const {
        std::vector<std::string> left;
        // The iterator is advanced by hand because the loop needs it to keep the search out of one
        // folder. Folders may stay behind; only other entries count as left over.
        for (auto it = fs::recursive_directory_iterator(m_tmp); it != fs::recursive_directory_iterator();
             ++it) {
            const std::string name = it->path().filename().string();
            // The window system's runtime folder, and the folders that hold temporary files.
            if (name == "runtime-root") it.disable_recursion_pending();
            if (!it->is_directory()) left.push_back(it->path().string());
        }
        // The message is evaluated only on failure, when the list has at least one entry, so
        // front() is valid there.
        EXPECT_TRUE(left.empty()) << left.front();
    }
    // The readable copy opens without a password and is not enciphered.
    static void expectReadable(const std::string& path) {
        EXPECT_FALSE(CTXSessionMgr::IsFileEncrypted(path.c_str()));
        CTXFile file(16);
        ASSERT_TRUE(file.Open(path.c_str(), nullptr));
        auto aux = std::make_unique<CTXAuxData>();
        std::uint16_t mark = 0;
        EXPECT_EQ(file.ReadAuxData(*CThemeManager::GetThemeMgr(0), *aux, mark), 1);
        EXPECT_EQ(mark, 1);  // the stored mark of the writer's transcript is carried over
        EXPECT_GT(file.GetPageCount(), 0u);
    }
    // Returns the details of the exception that run() must throw. The text is copied before
    // Delete() because the object is released there. If nothing is thrown, the failure is recorded
    // and the result is empty.
    static std::string expectThrow(const std::function<void()>& run) {
        try {
            run();
        } catch (CVXException* e) {
            const std::string details = e->GetDetails();
            EXPECT_EQ(e->GetType(), 0);
            e->Delete();
            return details;
        }
        ADD_FAILURE() << "no exception";
        return {};
    }
    // Shuts the logger down so that the file is not read while it is still being written, then
    // starts it again on the same file for the rest of the test. It can be const because only the
    // global logger changes, not the fixture.
    std::string log() const {
        CVXLogger::Destroy();
        std::string text = testsupport::readFile(m_log);
        CVXLogger::Reset();  // a logger of its own, whatever earlier tests did with it
        CVXLogger::InitLoggerWithLogFileName(m_log.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
        return text;
    }

    fs::path m_log;
    fs::path m_files;
    fs::path m_tmp;
};

// Types the password and presses OK the way a user would. After a wrong password the dialog stays
// open, so the result means something only once the right one has ended it.
int answerPassword(ui::Dialog& d, const char* password) {
    d.item<ui::Edit>(IDC_TRANSCRIPT_PASSWORD).setText(password);
    d.routeCommand(ui::IDOK);
    return d.result();
}

}  // namespace

TEST_F(UnlockTranscriptTest, PlainTranscriptOpensInPlaceWithTheWarning) {
    const std::string path = sample("plain.ptx", "");
    std::string decrypt = target();
    bool encrypted = false;
    ui::TestDriver driver;
    EXPECT_TRUE(IsTranscriptUnlocked(path, decrypt, nullptr, true, &encrypted));
    // The path argument works both ways: it comes in as the place for a readable copy and goes out
    // as the file to open. A plain transcript needs no copy, so it now names the original.
    EXPECT_EQ(decrypt, path);
    EXPECT_FALSE(encrypted);
    EXPECT_EQ(driver.dialogCaptions(), std::vector<std::string>{"Warning"});
    EXPECT_FALSE(fs::exists(target()));
    EXPECT_EQ(RqxGetTranscriptManager()->GetSessionCount(), 0u);
    expectNoTemporaryFiles();

    // Without the flag, no warning.
    ui::TestDriver quiet;
    // After the first call decrypt equals path. A plain transcript accepts that, whereas a
    // protected one is refused for it in RefusedBeforeAnyPrompt.
    EXPECT_TRUE(IsTranscriptUnlocked(path, decrypt, nullptr, false, nullptr));
    EXPECT_TRUE(quiet.dialogCaptions().empty());
}

TEST_F(UnlockTranscriptTest, UserPasswordWrongThenRight) {
    const std::string path = sample("secret.ptx", "ABC123");
    std::string decrypt = target();
    bool encrypted = false;
    ui::TestDriver driver;
    driver.onNextDialog([](ui::Dialog& d) {
        d.item<ui::Edit>(IDC_TRANSCRIPT_PASSWORD).setText("WRONG9");
        d.routeCommand(ui::IDOK);
        // A wrong password leaves the prompt open for another try, so both attempts happen in one
        // dialog and the driver lists a single caption. The one message box checked below belongs
        // to the failed attempt.
        EXPECT_FALSE(d.isEnded());
        // The right password is typed in lower case although the file was made with capitals, so
        // letter case must not matter.
        return answerPassword(d, "abc123");
    });
    EXPECT_TRUE(IsTranscriptUnlocked(path, decrypt, nullptr, true, &encrypted));
    EXPECT_TRUE(encrypted);
    EXPECT_EQ(decrypt, target());
    // The prompt only: no warning for a protected transcript.
    EXPECT_EQ(driver.dialogCaptions(), std::vector<std::string>{"Enter Password for secret.ptx"});
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    expectReadable(decrypt);
    expectNoTemporaryFiles();
    // The log may show neither the right password, nor the mistyped one, nor the built-in one.
    const std::string text = log();
    EXPECT_EQ(text.find("ABC123"), std::string::npos);
    EXPECT_EQ(text.find("WRONG9"), std::string::npos);
    EXPECT_EQ(text.find(BuiltInTranscriptPassword()), std::string::npos);
}

TEST_F(UnlockTranscriptTest, CancelledPromptWritesNothing) {
    const std::string path = sample("secret.ptx", "ABC123");
    std::string decrypt = target();
    ui::TestDriver driver;  // cancels
    EXPECT_FALSE(IsTranscriptUnlocked(path, decrypt, nullptr, true, nullptr));
    EXPECT_EQ(driver.dialogCaptions().size(), 1u);
    EXPECT_FALSE(fs::exists(target()));
    expectNoTemporaryFiles();
}

TEST_F(UnlockTranscriptTest, BuiltInPasswordNeedsNoPrompt) {
    const std::string path = sample("builtin.ptx", BuiltInTranscriptPassword());
    std::string decrypt = target();
    bool encrypted = false;
    ui::TestDriver driver;
    EXPECT_TRUE(IsTranscriptUnlocked(path, decrypt, nullptr, true, &encrypted));
    EXPECT_TRUE(encrypted);
    EXPECT_TRUE(driver.dialogCaptions().empty());  // neither prompt nor warning
    expectReadable(decrypt);
    expectNoTemporaryFiles();
    EXPECT_EQ(log().find(BuiltInTranscriptPassword()), std::string::npos);
}

TEST_F(UnlockTranscriptTest, RefusedBeforeAnyPrompt) {
    const std::string secret = sample("secret.ptx", "ABC123");
    std::string bytes = testsupport::readFile(secret);

    // Each case builds its file only when its turn comes and works on its own copy of the bytes.
    // The lambdas hold references to bytes and secret, which must stay unchanged until the loop
    // ends.
    struct Case {
        const char* name;
        std::function<std::string()> make;
        std::string decrypt;
        const char* details;
    } cases[] = {
        {"damaged",
         [&] {
             std::string damaged = bytes;
             // Flips the lowest bit of the middle byte; the length stays the same, so only a check
             // of the content can notice it.
             damaged[damaged.size() / 2] ^= 0x01;
             testsupport::writeFile(m_files / "damaged.ptx", damaged);
             return (m_files / "damaged.ptx").string();
         },
         target(), " is not a valid Scrivex."},
        {"same path", [&] { return secret; }, secret, "DecryptPath must differ from TranscriptPath"},
        // The copy fails for another reason than a password: it ends at once.
        {"unreadable container",
         [&] {
             std::string broken = bytes;
             // Overwrites the last four bytes, from size - 1 down to size - 4. This file is
             // refused with another message than the damaged one.
             for (int i = 1; i <= 4; ++i) broken[broken.size() - i] = '\xFF';
             testsupport::writeFile(m_files / "broken.ptx", broken);
             return (m_files / "broken.ptx").string();
         },
         target(), "Failed to open transcript"},
    };
    for (auto& c : cases) {
        const std::string path = c.make();
        std::string decrypt = c.decrypt;
        ui::TestDriver driver;
        EXPECT_EQ(expectThrow([&] { IsTranscriptUnlocked(path, decrypt, nullptr, true, nullptr); }),
                  c.details)
            << c.name;
        EXPECT_TRUE(driver.dialogCaptions().empty()) << c.name;
        EXPECT_FALSE(fs::exists(target())) << c.name;
        expectNoTemporaryFiles();
    }
    // The refused calls, including the one given the same path twice, must leave the protected
    // original byte for byte as it was.
    EXPECT_EQ(testsupport::readFile(secret), bytes);
}

// Without a private temporary folder a protected transcript is not opened, and the message says
// which folder could not be made and why; nothing is written in the current folder instead.
TEST_F(UnlockTranscriptTest, WithoutAPrivateTemporaryFolderTheRefusalNamesIt) {
    const std::string secret = sample("secret.ptx", "ABC123");
    std::string decrypt = target();
    std::string details;
    // Both paths are copied out because the object that supplies them is gone when the checks
    // below run.
    fs::path temp, current;
    {
        const testsupport::NoTemporaryFolder none;
        temp = none.Temp();
        current = none.Current();
        ui::TestDriver driver;
        details = expectThrow([&] { IsTranscriptUnlocked(secret, decrypt, nullptr, true, nullptr); });
        EXPECT_TRUE(driver.dialogCaptions().empty());
    }
    // rfind() with position 0 can match only at the start, so this tests the beginning of the
    // message; the folder and the reason may follow anywhere after it.
    EXPECT_EQ(details.rfind("Failed to open transcript", 0), 0u) << details;
    EXPECT_NE(details.find(temp.string()), std::string::npos) << details;
    EXPECT_NE(details.find("Not a directory"), std::string::npos) << details;
    EXPECT_TRUE(fs::is_empty(current));
    EXPECT_FALSE(fs::exists(target()));
}

// Builds a protected container with one page behind an executable stub, the form of a
// self-extracting transcript. The gate must find the container behind the stub, ask for the
// password and write a copy that opens without one.
TEST_F(UnlockTranscriptTest, ProtectedSelfExtractingWrapper) {
    CTXAuxData aux;
    aux.SetTheme(CThemeManager::GetThemeMgr(0)->GetNoTheme());
    aux.m_strTxTitle = "Wrapped";
    std::vector<std::uint8_t> stream;
    ASSERT_TRUE(BuildAuxDataStream(aux, *CThemeManager::GetThemeMgr(0), {}, stream));
    txtest::ContainerSpec spec;
    txtest::PageRecord page;
    page.lines = {{1, "Q. Where were you?", ""}};
    spec.items.push_back({1, txtest::serializePage(page)});
    spec.auxData = stream;
    spec.password = "ABC123";
    spec.executableStub = txtest::peStub();
    const std::string path = (m_files / "Wrapped.EXE").string();
    testsupport::writeFile(path, txtest::buildContainer(spec));

    std::string decrypt = target();
    ui::TestDriver driver;
    driver.onNextDialog([](ui::Dialog& d) { return answerPassword(d, "ABC123"); });
    EXPECT_TRUE(IsTranscriptUnlocked(path, decrypt, nullptr, false, nullptr));
    EXPECT_FALSE(CTXSessionMgr::IsFileEncrypted(decrypt.c_str()));
    CTXFile file(16);
    EXPECT_TRUE(file.Open(decrypt.c_str(), nullptr));
    // Closed before the temporary folder is searched, so that the reader itself cannot have a file
    // open there.
    file.Close();
    expectNoTemporaryFiles();
}
