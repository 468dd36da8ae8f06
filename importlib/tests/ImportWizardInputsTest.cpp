#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bundle/package/WriterPTZ.h"
#include "foundation/files/XErrHandler.h"
#include "importlib/readers/ptf/tests/support/PtfGen.h"
#include "importlib/readers/sanction/tests/support/SanctionDatabaseGen.h"
#include "importlib/readers/tvx/tests/support/TvxGen.h"
#include "importlib/tests/support/TranscriptReadBack.h"
#include "importlib/wizard/TXWizPage.h"
#include "importlib/wizard/TZTxImportWiz.h"
#include "importlib/wizard/pages/TzTxOpenPage.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/WindowImpl.h"
#include "platform/ui/sheet/WizardSheet.h"
#include "printstyles/ThemeManager.h"
#include "search/db/MardaneDB.h"
#include "shell/kit/TranscriptDialogs.h"
#include "shell/kit/controls/SignatureWarningDlg.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/RawTXFile.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/auxdata/TXWriteFile.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TranscriptPage.h"
#include "transcript/container/TranscriptPassword.h"
#include "transcript/tests/support/ContainerBuilder.h"
#include "transcript/text/TxRtfWriter.h"

namespace ui = plat::ui;
namespace fs = std::filesystem;

namespace {

// A host that confirms updates from a flag and reads no aux data of its own.
struct Host : ITxWizardCallbacks {
    bool confirm = true;
    int auxReads = 0;
    bool ConfirmUpdate(plat::ui::Window*, const char*, CTXAuxData*) override { return confirm; }
    int ImportFinished(plat::ui::Window*, std::vector<CTxImportData>&) override { return 1; }
    int UpdateFinished(plat::ui::Window*, std::vector<CTxImportData>&) override { return 1; }
    int ValidateTranscript(plat::ui::Window*, CTxImportData&) override { return 0; }
    int AuxDataReader(plat::ui::Window*, const char*, const char*, CTXAuxData& aux) override {
        ++auxReads;
        aux.m_strTxTitle = "From the host";
        return 1;
    }
    int EditTheme(plat::ui::Window*, CThemeVX*&) override { return 0; }
    uicore::IProgress* GetProgress() override { return nullptr; }
};

struct ContainerShape {
    int pages = 3;
    std::vector<int> lines = {25};  // lines of each page; the last count repeats
    std::uint32_t firstPage = 1;
    std::string password;
    bool signedBit = false;
    std::string title = "Deposition of Ann Walker";
};

ContainerShape layout(int pages, std::vector<int> lines, std::uint32_t firstPage) {
    ContainerShape shape;
    shape.pages = pages;
    shape.lines = std::move(lines);
    shape.firstPage = firstPage;
    return shape;
}
ContainerShape protectedBy(const std::string& password) {
    ContainerShape shape;
    shape.password = password;
    return shape;
}

// A transcript container written by the transcript writer.
void writeContainer(const fs::path& path, const ContainerShape& shape) {
    const std::string body = path.string() + ".body";
    {
        CTXWriteFile writer;
        ASSERT_TRUE(writer.Create(body.c_str()));
        for (int p = 0; p < shape.pages; ++p) {
            const int count = shape.lines[std::min<std::size_t>(p, shape.lines.size() - 1)];
            std::vector<std::unique_ptr<CNumberedLine>> lines;
            for (int l = 1; l <= count; ++l)
                lines.push_back(
                    std::make_unique<CNumberedLine>(l, "Q. Line " + std::to_string(l), std::nullopt));
            CTranscriptPage page(shape.firstPage + p, 0, std::move(lines));
            ASSERT_TRUE(writer.WriteLump(page));
        }
        ASSERT_TRUE(writer.Close());
    }
    CTXAuxData aux;
    aux.m_strTxTitle = shape.title;
    aux.m_dwTxDate = (2014 << 16) | (3 << 8) | 5;
    aux.SetElectronicSignatures(shape.signedBit);
    aux.m_header.m_bEncrypted = shape.password.empty() ? 0 : 1;
    aux.m_header.m_strPassword = shape.password;
    CRawTXFile raw(*CThemeManager::GetThemeMgr(0));
    ASSERT_TRUE(raw.FinalizeTranscript(body.c_str(), path.string().c_str(), {}, aux));
    fs::remove(body);
}

int answerPassword(ui::Dialog& d, const char* password) {
    d.item<ui::Edit>(IDC_TRANSCRIPT_PASSWORD).setText(password);
    d.routeCommand(ui::IDOK);
    return d.result();
}

class ImportWizardInputsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        dir = testsupport::makeTempDir("inputs");
        XErrClearError();
    }
    std::unique_ptr<impora::CTZTxImportWiz> makeWizard(ITxWizardCallbacks* callbacks = nullptr,
                                                       int mode = 1) {
        return std::make_unique<impora::CTZTxImportWiz>(nullptr, callbacks, nullptr, nullptr, nullptr, 0,
                                                        "Viewer", mode, 0, "", nullptr);
    }
    // The wizard on its pages, shown, with `office` as its word-processor converter and a time
    // limit out of the way; none when it could not be made.
    std::unique_ptr<impora::CTZTxImportWiz> shownWizardConvertingWith(const fs::path& office) {
        auto wizard = makeWizard();
        wizard->m_OfficeOptions.program = office.string();
        wizard->m_OfficeOptions.seconds = testsupport::kNoTimeLimitSeconds;
        wizard->ReplacePages(nullptr);
        if (!wizard->create()) return nullptr;
        ui::processEvents();
        return wizard;
    }
    std::string container(const std::string& name, const ContainerShape& shape = {}) {
        const fs::path path = dir / name;
        writeContainer(path, shape);
        return path.string();
    }
    static int read(impora::CTXImportWizard& wizard, const std::string& path, bool& notify) {
        CTxImportData r;
        r.m_sInputFile = path;
        r.m_sFileName = fs::path(path).filename().string();
        const int result = wizard.ReadOneTranscript(r, notify, false);
        last = r;
        return result;
    }
    static int read(impora::CTXImportWizard& wizard, const std::string& path) {
        bool notify = false;
        return read(wizard, path, notify);
    }
    // Queues answers (Cancel) for the next dialogs that note each one's kind.
    void noteDialogs(int count) {
        for (int i = 0; i < count; ++i)
            driver.onNextDialog([this](ui::Dialog& d) {
                kinds.push_back(dynamic_cast<CSignatureWarningDlg*>(&d) != nullptr        ? "signature"
                                : dynamic_cast<CGeneralTxSecurityWarning*>(&d) != nullptr ? "security"
                                                                                          : "other");
                return ui::IDCANCEL;
            });
    }
    int kindCount(const std::string& kind) const {
        return static_cast<int>(std::count(kinds.begin(), kinds.end(), kind));
    }
    int captionCount(const std::string& caption) const {
        int count = 0;
        for (const std::string& c : driver.dialogCaptions()) count += c == caption ? 1 : 0;
        return count;
    }

    static inline CTxImportData last;
    fs::path dir;
    ui::TestDriver driver;
    std::vector<std::string> kinds;
};

// Signature and security warnings by their templates' captions.
constexpr const char* kSecurityWarning = "Warning";
const std::string kPasswordPrompt = "Enter Password for ";

}  // namespace

// Transcript containers ----------------------------------------------------------------------

TEST_F(ImportWizardInputsTest, APlainContainerGivesItsLayoutAuxDataAndChecksum) {
    auto wizard = makeWizard();
    const std::string path = container("depo.ptx", layout(3, {25}, 5));
    ASSERT_EQ(read(*wizard, path), 1);
    EXPECT_EQ(wizard->m_nPageCount, 3);
    EXPECT_EQ(wizard->m_nFirstPage, 5);
    EXPECT_EQ(wizard->m_nLinesPerPage, 25);
    EXPECT_EQ(last.m_sTitle, "Deposition of Ann Walker");
    EXPECT_EQ(last.m_sSavedFile, wizard->m_strRawTranscript);
    EXPECT_TRUE(fs::exists(wizard->m_strRawTranscript));
    EXPECT_NE(last.GetAuxData().m_dwEarlierBodyCrc, 0u);
    EXPECT_EQ(last.GetAuxData().m_dwAuxValue, 0u);
    // One empty entry per container read without password.
    EXPECT_EQ(wizard->m_Passwords, std::vector<std::string>{""});
    // Unprotected: the security warning, and nothing else.
    EXPECT_EQ(driver.dialogCaptions(), std::vector<std::string>{kSecurityWarning});
}

TEST_F(ImportWizardInputsTest, LinesPerPageAndFirstPageFollowTheFirstFittingPage) {
    const struct {
        const char* name;
        std::vector<int> lines;
        std::uint32_t first;
        int linesPerPage;
        int firstPage;
    } cases[] = {
        {"sixty-two.ptx", {62}, 1, 25, 1},      // no page of 21-60 lines
        {"zero.ptx", {25}, 0, 25, 1},           // first page 0 reports 1
        {"short.ptx", {10, 30, 40}, 3, 30, 3},  // the first page of 21-60 lines wins
        {"bounds.ptx", {20, 61, 60}, 1, 60, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto wizard = makeWizard();
        ASSERT_EQ(read(*wizard, container(c.name, layout(3, c.lines, c.first))), 1);
        EXPECT_EQ(wizard->m_nLinesPerPage, c.linesPerPage);
        EXPECT_EQ(wizard->m_nFirstPage, c.firstPage);
    }
}

TEST_F(ImportWizardInputsTest, TheBuiltInPasswordOpensWithoutPromptOrWarning) {
    auto wizard = makeWizard();
    ASSERT_EQ(read(*wizard, container("builtin.ptx", protectedBy(BuiltInTranscriptPassword()))), 1);
    EXPECT_TRUE(driver.dialogCaptions().empty());
    ASSERT_EQ(wizard->m_Passwords.size(), 1u);
    EXPECT_FALSE(wizard->m_Passwords[0].empty());
    EXPECT_EQ(wizard->m_nPageCount, 3);
}

TEST_F(ImportWizardInputsTest, TheBuiltInPasswordComesFromItsSetting) {
    auto wizard = makeWizard();
    wizard->WriteString(impora::CTZTxImportWiz::kBuiltInPasswordKey, "SITE42");
    ASSERT_EQ(read(*wizard, container("site.ptx", protectedBy("SITE42"))), 1);
    EXPECT_TRUE(driver.dialogCaptions().empty());
    EXPECT_EQ(last.m_sPassword, "SITE42");
}

TEST_F(ImportWizardInputsTest, AUserPasswordIsAskedUntilRightOrCancelled) {
    const std::string path = container("secret.ptx", protectedBy("ABC123"));
    {
        auto wizard = makeWizard();
        driver.onNextDialog([](ui::Dialog& d) {
            d.item<ui::Edit>(IDC_TRANSCRIPT_PASSWORD).setText("WRONG9");
            d.routeCommand(ui::IDOK);
            EXPECT_FALSE(d.isEnded());
            return answerPassword(d, "abc123");
        });
        ASSERT_EQ(read(*wizard, path), 1);
        EXPECT_EQ(driver.dialogCaptions(), std::vector<std::string>{kPasswordPrompt + "secret.ptx"});
        EXPECT_EQ(last.m_sPassword, "ABC123");
        EXPECT_EQ(wizard->m_Passwords, std::vector<std::string>{"ABC123"});
    }
    {
        auto wizard = makeWizard();  // the driver cancels
        EXPECT_EQ(read(*wizard, path), 0);
        EXPECT_EQ(captionCount(kPasswordPrompt + "secret.ptx"), 2);
        EXPECT_TRUE(wizard->m_Passwords.empty());
    }
}

namespace {

// A wizard whose plain copy fails whenever it is given a password, as when the target cannot
// be written after the password fitted.
class FailingCopyWizard : public impora::CTZTxImportWiz {
public:
    FailingCopyWizard()
        : impora::CTZTxImportWiz(nullptr, nullptr, nullptr, nullptr, nullptr, 0, "Viewer", 1, 0, "",
                                 nullptr) {}
    bool WritePlainCopy(const char* password, bool& passwordNeeded, std::string& used) override {
        passwords.push_back(password != nullptr ? password : "(none)");
        used.clear();
        passwordNeeded = password == nullptr;
        // A guard so that a loop without end fails the test instead of hanging it.
        return passwords.size() > 6;
    }
    std::vector<std::string> passwords;
};

}  // namespace

TEST_F(ImportWizardInputsTest, ABuiltInPasswordThatFitsIsTriedOnceWhenTheCopyKeepsFailing) {
    FailingCopyWizard wizard;
    wizard.WriteString(impora::CTZTxImportWiz::kBuiltInPasswordKey, "SITE42");
    const std::string path = container("stuck.ptx", protectedBy("SITE42"));
    EXPECT_EQ(read(wizard, path), 0);  // the prompt that follows is cancelled
    EXPECT_EQ(wizard.passwords, (std::vector<std::string>{"(none)", "SITE42"}));
    EXPECT_EQ(driver.dialogCaptions(), std::vector<std::string>{kPasswordPrompt + "stuck.ptx"});
}

TEST_F(ImportWizardInputsTest, UnsignedContainersWarnOncePerRun) {
    auto wizard = makeWizard();
    const std::string unsignedPath = container("unsigned.ptx");
    ContainerShape signedShape;
    signedShape.signedBit = true;
    const std::string signedPath = container("signed.ptx", signedShape);
    noteDialogs(20);
    bool notify = true;
    ASSERT_EQ(read(*wizard, signedPath, notify), 1);
    EXPECT_EQ(kindCount("signature"), 0);
    EXPECT_TRUE(notify);
    ASSERT_EQ(read(*wizard, unsignedPath, notify), 1);
    EXPECT_EQ(kindCount("signature"), 1);
    EXPECT_FALSE(notify);
    ASSERT_EQ(read(*wizard, unsignedPath, notify), 1);
    EXPECT_EQ(kindCount("signature"), 1);
    EXPECT_EQ(kindCount("security"), 3);

    // With the setting off, none.
    auto quiet = makeWizard();
    quiet->WriteInt("NotifyNotSigned", 0);
    notify = true;
    ASSERT_EQ(read(*quiet, unsignedPath, notify), 1);
    EXPECT_EQ(kindCount("signature"), 1);
    EXPECT_EQ(kindCount("security"), 4);
}

TEST_F(ImportWizardInputsTest, TheSecurityWarningStaysAwayOnceSilenced) {
    auto wizard = makeWizard();
    const std::string path = container("plain.ptx");
    driver.onNextDialog([](ui::Dialog& d) {
        d.item<ui::Button>(IDC_TX_SECURITY_DONT_SHOW).setCheck(1);
        d.routeCommand(ui::IDOK);
        return d.result();
    });
    ASSERT_EQ(read(*wizard, path), 1);
    ASSERT_EQ(read(*wizard, path), 1);
    EXPECT_EQ(captionCount(kSecurityWarning), 1);
}

TEST_F(ImportWizardInputsTest, AnExecutableNeedsItsEnvelope) {
    // A valid container under an ".exe" name, without a program in front of it.
    const std::string bare = container("Bare.EXE");
    auto wizard = makeWizard();
    EXPECT_EQ(read(*wizard, bare), 0);
    EXPECT_STREQ(XErrGetErrorName(), "WZM_INVALIDENVELOPE");

    txtest::ContainerSpec spec;
    for (std::uint32_t n = 1; n <= 2; ++n) {
        txtest::PageRecord page;
        for (int l = 1; l <= 25; ++l) page.lines.push_back({l, "Line", ""});
        spec.items.push_back({n, txtest::serializePage(page)});
    }
    spec.executableStub = txtest::peStub();
    const fs::path wrapped = dir / "Wrapped.exe";
    testsupport::writeFile(wrapped, txtest::buildContainer(spec));
    Host host;
    auto hosted = makeWizard(&host);
    ASSERT_EQ(read(*hosted, wrapped.string()), 1);
    EXPECT_EQ(hosted->m_nPageCount, 2);
    EXPECT_EQ(host.auxReads, 1);  // the host reads the aux data when it has callbacks
    EXPECT_EQ(last.m_sTitle, "From the host");
}

TEST_F(ImportWizardInputsTest, AContainerUpdateTheHostRefusesFails) {
    Host host;
    const std::string path = container("update.ptx");
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        host.confirm = confirm;
        auto wizard = makeWizard(&host, 2);
        EXPECT_EQ(read(*wizard, path), confirm ? 1 : 0);
    }
}

// Word-processor and RTF files ----------------------------------------------------------------

namespace {

const char* const kRtf =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\fs24 "
    "Q. Where were you on the night of the fifth?\\par "
    "A. At the depot, until the last lorry left.\\par "
    "Q. And after that?\\par "
    "A. I went home.\\par }";

CTxImportData docRecord(const std::string& path, CTxImportData::ETxFileTypes type) {
    CTxImportData record;
    record.m_sInputFile = path;
    record.m_sFileName = fs::path(path).filename().string();
    record.m_eType = type;
    return record;
}

}  // namespace

TEST_F(ImportWizardInputsTest, AnRtfFileIsLaidOutAsTextAndReadsAsATranscript) {
    auto wizard = makeWizard();
    const fs::path path = dir / "Walker Deposition.rtf";
    testsupport::writeFile(path, kRtf);
    wizard->SetFileType(CTxImportData::eTxRtf);
    CTxImportData record = docRecord(path.string(), CTxImportData::eTxRtf);
    std::string input = path.string();
    ASSERT_EQ(wizard->PrepareDocTranscript(input, record), 1);
    EXPECT_EQ(record.m_eType, CTxImportData::eTxAscii);
    EXPECT_EQ(wizard->GetImportFileType(), CTxImportData::eTxAscii);
    EXPECT_EQ(record.m_sFileName, "Walker Deposition.rtf");
    EXPECT_EQ(fs::path(record.m_sInputFile).filename(), "Walker Deposition.txt");
    EXPECT_EQ(wizard->m_strInputFile, record.m_sInputFile);
    const std::string text = testsupport::readFile(record.m_sInputFile);
    EXPECT_NE(text.find("Where were you on the night of the fifth?"), std::string::npos);
    // Laid out directly: no intermediate RTF beside the text.
    EXPECT_FALSE(fs::exists(fs::path(record.m_sInputFile).replace_extension(".rtf")));

    // Read with the page length Import Details gives it (the converter refuses none at all).
    wizard->m_nLinesPerPage = 25;
    bool notify = false;
    ASSERT_EQ(wizard->ReadOneTranscript(record, notify, false), 1);
    EXPECT_GE(wizard->m_nPageCount, 1);
}

// An RTF whose code page holds letters the system's text lacks is refused, naming them, as a text
// file in UTF-8 holding them is; the record stays as it was.
TEST_F(ImportWizardInputsTest, AnRtfWithLettersWindows1252LacksIsRefusedNamingThem) {
    auto wizard = makeWizard();
    const fs::path path = dir / "Ivanov.rtf";
    testsupport::writeFile(path,
                           "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 "
                           "Q. \\'c8\\'e2\\'e0\\'ed?\\par A. Yes.\\par}");
    wizard->SetFileType(CTxImportData::eTxRtf);
    CTxImportData record = docRecord(path.string(), CTxImportData::eTxRtf);
    std::string input = path.string();
    const std::size_t boxes = driver.messageBoxes().size();
    EXPECT_EQ(wizard->PrepareDocTranscript(input, record), 0);
    ASSERT_EQ(driver.messageBoxes().size(), boxes + 1);
    EXPECT_EQ(
        driver.messageBoxes().back().text,
        "Ivanov.rtf\nThe document holds characters that cannot be kept: U+0418 CYRILLIC CAPITAL LETTER I, "
        "U+0432 CYRILLIC SMALL LETTER VE, U+0430 CYRILLIC SMALL LETTER A, U+043D CYRILLIC SMALL LETTER "
        "EN.\nUse other characters.");
    EXPECT_EQ(record.m_eType, CTxImportData::eTxRtf);
    EXPECT_EQ(record.m_sInputFile, path.string());
}

// A conversion that fails says what happened, and leaves the record as it was: the stand-in
// LibreOffice is the one first on PATH, as on a machine with LibreOffice installed.
TEST_F(ImportWizardInputsTest, AWordDocumentThatCannotBeConvertedSaysWhyAndLeavesItsRecord) {
    const fs::path document = dir / "Brief.doc";
    testsupport::writeFile(document, kRtf);
    const auto standIn = [&](const std::string& name, const std::string& script) {
        const fs::path folder = dir / name;
        fs::create_directories(folder);
        testsupport::writeFile(folder / "soffice", "#!/bin/sh\n" + script);
        fs::permissions(folder / "soffice", fs::perms::owner_all);
        return folder.string();
    };
    const struct {
        const char* name;
        std::string pathFolder;  // put first on PATH
        std::string program;     // the configured program
        int seconds;             // the time limit: out of the way but where it is the cause
        std::string message;
    } cases[] = {
        {"no LibreOffice", "", (dir / "no-such-office").string(), testsupport::kNoTimeLimitSeconds,
         plat::convert::missingOfficeText("libreoffice-writer-nogui")},
        {"out of time", standIn("slow", "sleep 30\n"), "", 1,
         "LibreOffice did not finish converting Brief.doc within 1 s."},
        {"failed", standIn("failing", "echo 'Error: source file could not be loaded'\nexit 81\n"), "",
         testsupport::kNoTimeLimitSeconds,
         "The conversion of Brief.doc failed. LibreOffice said: Error: source file could not be loaded"},
    };
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::setenv("PATH", (c.pathFolder.empty() ? path : c.pathFolder + ":" + path).c_str(), 1);
        auto wizard = makeWizard();
        wizard->m_OfficeOptions.program = c.program;
        wizard->m_OfficeOptions.seconds = c.seconds;
        wizard->SetFileType(CTxImportData::eTxWordProcessor);
        CTxImportData record = docRecord(document.string(), CTxImportData::eTxWordProcessor);
        std::string input = document.string();
        const std::size_t boxes = driver.messageBoxes().size();
        EXPECT_EQ(wizard->PrepareDocTranscript(input, record), 0);
        ASSERT_EQ(driver.messageBoxes().size(), boxes + 1);
        EXPECT_EQ(driver.messageBoxes().back().text, c.message);
        EXPECT_EQ(record.m_eType, CTxImportData::eTxWordProcessor);
        EXPECT_EQ(record.m_sInputFile, document.string());
        EXPECT_EQ(wizard->GetImportFileType(), CTxImportData::eTxWordProcessor);
    }
    ::setenv("PATH", path.c_str(), 1);
}

// While LibreOffice converts a word-processor file the wizard says so in its title and holds
// Back and Next, so that a Next pressed meanwhile does not count for the page that follows;
// Cancel stays and stops the conversion (LibreOffice with what it started), without a message,
// and the wizard is as it was.
TEST_F(ImportWizardInputsTest, CancelStopsTheConversionOfAWordDocumentAndTheWizardIsAsItWas) {
    const fs::path document = dir / "Brief.docx";
    testsupport::writeFile(document, kRtf);
    const fs::path started = dir / "started";
    // A converter that runs a minute unless stopped, then fails (a message the Cancel must not see).
    const fs::path office = dir / "held-office";
    testsupport::writeFile(office, "#!/bin/sh\ntouch '" + started.string() + "'\nsleep 60\nexit 1\n");
    fs::permissions(office, fs::perms::owner_all);
    auto wizard = shownWizardConvertingWith(office);
    ASSERT_TRUE(wizard);
    const std::string title = wizard->text();
    const int buttons[] = {ui::kIdWizBack, ui::kIdWizNext, ui::IDCANCEL};
    // As on the input page with a file chosen.
    for (const int id : buttons) wizard->control(id).enable(true);
    const std::vector<bool> before(std::size(buttons), true);

    std::string heldTitle;
    std::vector<bool> held;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!held.empty() || !fs::exists(started)) return;
        heldTitle = wizard->text();
        for (const int id : buttons) held.push_back(wizard->control(id).isEnabled());
        wizard->control(ui::IDCANCEL).click();
    });
    watch.start();
    wizard->SetFileType(CTxImportData::eTxWordProcessor);
    CTxImportData record = docRecord(document.string(), CTxImportData::eTxWordProcessor);
    std::string input = document.string();
    const std::size_t boxes = driver.messageBoxes().size();
    EXPECT_EQ(wizard->PrepareDocTranscript(input, record), 0);
    watch.stop();
    ASSERT_FALSE(held.empty()) << "the converter never started";
    EXPECT_EQ(held, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(heldTitle, "Converting Brief.docx - " + title);
    EXPECT_EQ(driver.messageBoxes().size(), boxes);
    EXPECT_FALSE(wizard->isEnded());
    EXPECT_EQ(wizard->text(), title);
    std::vector<bool> after;
    for (const int id : buttons) after.push_back(wizard->control(id).isEnabled());
    EXPECT_EQ(after, before);
    EXPECT_EQ(record.m_eType, CTxImportData::eTxWordProcessor);
    // Cancel without a conversion cancels the wizard.
    wizard->control(ui::IDCANCEL).click();
    ui::processEvents();
    EXPECT_TRUE(wizard->isEnded());
}

// While LibreOffice converts, Cancel is the one live button and has the keys: Enter presses
// nothing, and the conversion goes on to its end; Esc stops it as a click on Cancel does.
TEST_F(ImportWizardInputsTest, EnterDuringAConversionPressesNothingAndEscStopsIt) {
    const fs::path document = dir / "Brief.docx";
    testsupport::writeFile(document, kRtf);
    testsupport::writeFile(dir / "converted.rtf", kRtf);
    const fs::path started = dir / "started";
    const fs::path goOn = dir / "go-on";
    // A converter that writes its RTF once the test has pressed the key.
    const fs::path office = dir / "waiting-office";
    testsupport::writeFile(office, "#!/bin/sh\neval out=\\${$(($#-1))}\neval in=\\${$#}\ntouch '" +
                                       started.string() + "'\nwhile [ ! -e '" + goOn.string() +
                                       "' ]; do sleep 0.01; done\ncp '" + (dir / "converted.rtf").string() +
                                       "' \"$out/$(basename \"${in%.*}\").rtf\"\n");
    fs::permissions(office, fs::perms::owner_all);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        fs::remove(started);
        fs::remove(goOn);
        auto wizard = shownWizardConvertingWith(office);
        ASSERT_TRUE(wizard);
        for (const int id : {ui::kIdWizBack, ui::kIdWizNext, ui::IDCANCEL}) wizard->control(id).enable(true);
        bool pressed = false;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (pressed || !fs::exists(started)) return;
            pressed = true;
            // The keys go to Cancel, as they do when the buttons that had them are held.
            QWidget* cancel = ui::widgetOf(wizard.get())->findChild<QWidget*>(QStringLiteral("id2"));
            ASSERT_NE(cancel, nullptr);
            cancel->setFocus();
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
            QApplication::sendEvent(cancel, &press);
            QApplication::sendEvent(cancel, &release);
            testsupport::writeFile(goOn, "");
        });
        watch.start();
        wizard->SetFileType(CTxImportData::eTxWordProcessor);
        CTxImportData record = docRecord(document.string(), CTxImportData::eTxWordProcessor);
        std::string input = document.string();
        const int prepared = wizard->PrepareDocTranscript(input, record);
        watch.stop();
        ASSERT_TRUE(pressed) << "the converter never started";
        EXPECT_EQ(prepared, key == Qt::Key_Escape ? 0 : 1);
        EXPECT_EQ(record.m_eType,
                  key == Qt::Key_Escape ? CTxImportData::eTxWordProcessor : CTxImportData::eTxAscii);
        EXPECT_FALSE(wizard->isEnded());
    }
}

TEST_F(ImportWizardInputsTest, AWordDocumentImportsThroughLibreOffice) {
    if (plat::convert::findOfficeProgram("").empty()) GTEST_SKIP() << "LibreOffice is not installed";
    // LibreOffice tells the document's kind by its content: an RTF under a Word name.
    const fs::path document = dir / "Brief.doc";
    testsupport::writeFile(document, kRtf);
    auto wizard = makeWizard();
    wizard->SetFileType(CTxImportData::eTxWordProcessor);
    CTxImportData record = docRecord(document.string(), CTxImportData::eTxWordProcessor);
    std::string input = document.string();
    ASSERT_EQ(wizard->PrepareDocTranscript(input, record), 1);
    EXPECT_EQ(record.m_eType, CTxImportData::eTxAscii);
    EXPECT_EQ(record.m_sFileName, "Brief.doc");
    EXPECT_NE(testsupport::readFile(record.m_sInputFile).find("until the last lorry left"),
              std::string::npos);
    // The intermediate RTF is gone.
    EXPECT_FALSE(fs::exists(fs::path(record.m_sInputFile).replace_extension(".rtf")));
}

TEST_F(ImportWizardInputsTest, TheWindowLayersMetricMeasuresArialAsItsReplacement) {
    impora::CGfxRtfTextMetrics metrics;
    EXPECT_EQ(metrics.TwipsPerPixel(), 15);
    SRtfFontSpec arial{"Arial", 12, 400, false};
    SRtfFontSpec liberation{"Liberation Sans", 12, 400, false};
    SRtfFontSpec bold{"Arial", 12, 700, false};
    SRtfFontSpec large{"Arial", 24, 400, false};
    const int width = metrics.TextWidthPixels(arial, "Wide words here");
    EXPECT_GT(width, 0);
    EXPECT_EQ(metrics.TextWidthPixels(liberation, "Wide words here"), width);
    EXPECT_GT(metrics.TextWidthPixels(arial, "WWWW"), metrics.TextWidthPixels(arial, "iiii"));
    EXPECT_GE(metrics.TextWidthPixels(bold, "Wide words here"), width);
    EXPECT_GT(metrics.TextWidthPixels(large, "Wide words here"), width * 3 / 2);
    EXPECT_EQ(metrics.TextWidthPixels(arial, ""), 0);
}

// Bundle packages -----------------------------------------------------------------------------

namespace {

std::string writePackage(const fs::path& folder, const fs::path& package) {
    fs::create_directories(folder);
    testsupport::writeFile(folder / "bundle.xml", "<?xml version=\"1.0\"?>\n<Bundle Version=\"6\"/>\n");
    EXPECT_EQ(CWriterPTZ::WriteNew(package.string().c_str(), folder.string().c_str()), CWriterPTZ::ok);
    return package.string();
}

}  // namespace

TEST_F(ImportWizardInputsTest, ABundlePackageIsCopiedAndUnpackedIntoAFreshFolder) {
    auto wizard = makeWizard();
    const std::string first = writePackage(dir / "one", dir / "First.ptz");
    const std::string second = writePackage(dir / "two", dir / "Second.ptz");
    std::vector<CTxImportData> records(1);
    records[0].m_sInputFile = first;
    records[0].m_sFileName = "First.ptz";
    records[0].m_sTranscriptGuid = "{kept}";
    records[0].m_nOptions = 0x125;
    records[0].m_nPages = 9;
    std::string path = first;
    ASSERT_EQ(wizard->PreparePtzTranscript(path, records), 1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].m_eType, CTxImportData::eTxBundleUnpacked);
    EXPECT_EQ(fs::path(records[0].m_sInputFile).filename(), "bundle.xml");
    EXPECT_TRUE(fs::exists(records[0].m_sInputFile));
    EXPECT_EQ(records[0].m_nOptions, 0x125u);
    EXPECT_EQ(records[0].m_sTranscriptGuid, "{kept}");
    EXPECT_EQ(records[0].m_nPages, 1);
    EXPECT_TRUE(records[0].m_sFileName.empty());
    EXPECT_EQ(fs::path(path).filename(), "First.ptz");
    EXPECT_NE(path, first);
    EXPECT_TRUE(fs::exists(path));
    const std::string firstUnpacked = records[0].m_sInputFile;

    std::string again = second;
    ASSERT_EQ(wizard->PreparePtzTranscript(again, records), 1);
    EXPECT_FALSE(fs::exists(firstUnpacked));  // the first package's folder went
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::exists(records[0].m_sInputFile));
}

TEST_F(ImportWizardInputsTest, APackageThatCannotBeCopiedOrFailsItsCheckStopsTheImport) {
    const std::string good = writePackage(dir / "good", dir / "Good.ptz");
    std::string tampered = testsupport::readFile(good);
    // A byte of bundle.xml's data changed, just after its member name.
    const std::size_t at = tampered.find("bundle.xml");
    ASSERT_NE(at, std::string::npos);
    tampered[at + 12] = static_cast<char>(tampered[at + 12] ^ 0x5A);
    testsupport::writeFile(dir / "Tampered.ptz", tampered);
    testsupport::writeFile(dir / "Text.ptz", "not a package");
    const struct {
        const char* name;
        std::string error;
    } cases[] = {{"Missing.ptz", "XERR_FILECOPY"},
                 {"Tampered.ptz", "XERR_BADPACKAGE"},
                 {"Text.ptz", "XERR_BADPACKAGE"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XErrClearError();
        auto wizard = makeWizard();
        std::vector<CTxImportData> records(1);
        records[0].m_sInputFile = (dir / c.name).string();
        records[0].m_eType = CTxImportData::eTxBundlePackage;
        std::string path = records[0].m_sInputFile;
        EXPECT_EQ(wizard->PreparePtzTranscript(path, records), 0);
        EXPECT_STREQ(XErrGetErrorName(), c.error.c_str());
        EXPECT_EQ(records[0].m_eType, CTxImportData::eTxBundlePackage);
        EXPECT_EQ(records[0].m_sInputFile, (dir / c.name).string());
    }
}

// Sanction databases ----------------------------------------------------------------------------

namespace {

// The main wizard as the variant that takes Sanction databases sees it (every type let
// through); the layout analysis of the written text stands in with fixed answers, counted.
class SanctionWizard : public impora::CTZTxImportWiz {
public:
    SanctionWizard()
        : impora::CTZTxImportWiz(nullptr, nullptr, nullptr, nullptr, nullptr, 0, "Viewer", 1, 0, "",
                                 nullptr) {}
    int FilterAllowableTypes(int type) override { return type; }
    int PreparseTvxAsciiTranscript(const char* path) override {
        analysed.push_back(path);
        m_nLinesPerPage = 25;
        m_nFirstPage = 1;
        return 1;
    }
    std::vector<std::string> analysed;
};

sanctiontest::SanctionContent deposition() {
    sanctiontest::SanctionContent content;
    sanctiontest::SanctionInfoRow info;
    info.startPage = 7;
    info.linesPerPage = 30;
    content.info.push_back(info);
    content.lines = {
        {1, 0.0f, "", "PG", 1, 1, "1   Q. First question."},
        {2, 3725.9f, "", "LN", 1, 2, "2   A. First answer."},
        {3, 3726.5f, "", "PG", 2, 1, "1   Q. Second page."},
        {4, 3735.0f, "", "LN", 2, 2, "2   A. In the second video."},
        {5, 3800.0f, "", "LN", 2, 3, "3   Q. Past the last video."},
    };
    content.mpegs = {{1, "MG1", "tape1", "/media/tape1.mpg", 30.0f, 3700.0f},
                     {2, "MG1", "tape2", "/media/tape2.mpg", 10.0f, 3730.0f}};
    return content;
}

int occurrences(const std::string& text, const std::string& what) {
    int count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

}  // namespace

class SanctionInputTest : public ImportWizardInputsTest {
protected:
    void SetUp() override {
        ImportWizardInputsTest::SetUp();
        CMardaneDB::SetSleepFunction([](unsigned) {});
    }
    std::string database(const sanctiontest::SanctionContent& content, const std::string& name = "depo.mdb") {
        const std::string path = (dir / name).string();
        std::string error;
        EXPECT_TRUE(sanctiontest::WriteSanctionDatabase(path, content, error)) << error;
        return path;
    }
    static int readSanction(SanctionWizard& wizard, const std::string& path) {
        wizard.m_ImportData.assign(1, CTxImportData{});
        wizard.m_ImportData[0].m_sInputFile = path;
        wizard.m_ImportData[0].m_sFileName = fs::path(path).filename().string();
        bool notify = false;
        return wizard.ReadOneTranscript(wizard.m_ImportData[0], notify, false);
    }
};

TEST_F(SanctionInputTest, RowsBecomeATextTranscriptWithTimesPagesAndParticulars) {
    SanctionWizard wizard;
    ASSERT_EQ(readSanction(wizard, database(deposition())), 1);
    ASSERT_EQ(wizard.m_ImportData.size(), 2u);
    const CTxImportData& db = wizard.m_ImportData[0];
    CTxImportData& text = wizard.m_ImportData[1];
    EXPECT_EQ(fs::path(db.m_sSavedFile).filename(), "transcript.txt");
    EXPECT_EQ(text.m_sInputFile, db.m_sSavedFile);
    EXPECT_EQ(text.m_eType, CTxImportData::eTxAscii);
    EXPECT_EQ(wizard.analysed, std::vector<std::string>{text.m_sInputFile});
    // No time before a line number: no time column (the pre-parser leaves a timed row's number
    // in that column); 3725.9 s is 01:02:05; the first row never takes a form feed, a later "PG"
    // row does.
    EXPECT_EQ(testsupport::readFile(text.m_sInputFile),
              " 1   Q. First question.\n"
              "01:02:05 2   A. First answer.\n"
              "\f01:02:06 1   Q. Second page.\n"
              "01:02:15 2   A. In the second video.\n"
              "01:03:20 3   Q. Past the last video.\n");
    CTXAuxData& aux = text.GetAuxData();
    EXPECT_EQ(aux.m_strTxTitle, "Walker, Ann");
    EXPECT_EQ(text.m_sTitle, "Walker, Ann");
    EXPECT_EQ(aux.m_strCaseName, "Smith v. Jones");
    EXPECT_EQ(aux.m_strWitnessFirst, "Ann");
    EXPECT_EQ(aux.m_strWitnessLast, "Walker");
    EXPECT_EQ(aux.m_dwTxDate, (2014u << 16) | (3u << 8) | 5u);
    EXPECT_EQ(wizard.m_nLinesPerPage, 30);
    EXPECT_NE(aux.m_guidTx, GUID{});
    // The progress dialog lives only during the extraction.
    EXPECT_EQ(wizard.m_pProgress, nullptr);
}

// A database in the Jet 3 format of older versions gives the same text as the Jet 4 one.
TEST_F(SanctionInputTest, AJet3DatabaseGivesTheSameTranscriptText) {
    SanctionWizard jet4;
    ASSERT_EQ(readSanction(jet4, database(deposition())), 1);
    const std::string jet3Path = (dir / "depo3.mdb").string();
    std::string error;
    ASSERT_TRUE(sanctiontest::WriteSanctionDatabaseJet3(jet3Path, deposition(), error)) << error;
    SanctionWizard jet3;
    ASSERT_EQ(readSanction(jet3, jet3Path), 1);
    ASSERT_EQ(jet3.m_ImportData.size(), 2u);
    EXPECT_EQ(testsupport::readFile(jet3.m_ImportData[1].m_sInputFile),
              testsupport::readFile(jet4.m_ImportData[1].m_sInputFile));
    EXPECT_EQ(jet3.m_ImportData[1].GetAuxData().m_strTxTitle, "Walker, Ann");
    EXPECT_EQ(jet3.m_nLinesPerPage, 30);
    EXPECT_FALSE(jet3.m_ImportData[1].m_sVideoFile.empty());
}

TEST_F(SanctionInputTest, TheVideoXmlPlacesEachOffsetInItsSectionAndStopsPastTheLast) {
    SanctionWizard wizard;
    ASSERT_EQ(readSanction(wizard, database(deposition())), 1);
    const CTxImportData& text = wizard.m_ImportData[1];
    ASSERT_FALSE(text.m_sVideoFile.empty());
    EXPECT_EQ(fs::path(text.m_sVideoFile).stem(), fs::path(wizard.m_strRawTranscript).stem());
    const std::string xml = testsupport::readFile(text.m_sVideoFile);
    EXPECT_EQ(occurrences(xml, "<VideoSource "), 2);
    EXPECT_EQ(occurrences(xml, "</VideoSource>"), 2);  // the last one ended once
    EXPECT_NE(xml.find("Source=\"/media/tape1.mpg\""), std::string::npos);
    EXPECT_NE(xml.find("<MediaLabel>tape2</MediaLabel>"), std::string::npos);
    // Page index x 100 + line index: the first page's second line, the second page's first
    // two; the offset past the last section is not written.
    EXPECT_NE(xml.find("Off-Line001-0"), std::string::npos) << xml;
    EXPECT_NE(xml.find("Off-Line101-0"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("Off-Line102"), std::string::npos) << xml;
    // Milliseconds from the start of the section the offset falls in.
    for (const char* point :
         {"<Offset ID=\"Off-Line001-0\" Off=\"25899\"/>", "<Offset ID=\"Off-Line100-0\" Off=\"26500\"/>",
          "<Offset ID=\"Off-Line101-0\" Off=\"5000\"/>"})
        EXPECT_NE(xml.find(point), std::string::npos) << point;
}

// Time codes the database holds that are not a number or lie beyond what an int counts in
// seconds read as no time, and an offset's milliseconds stay within their 32 bits (a sanitizer
// build aborted on both conversions).
TEST_F(SanctionInputTest, TimeCodesBeyondAnIntOrNotANumberReadAsNoTime) {
    SanctionWizard wizard;
    sanctiontest::SanctionContent content = deposition();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    content.lines = {
        {1, nan, "", "PG", 1, 1, "1   Not a number."},
        {2, 5.0f, "", "LN", 1, 2, "2   Before the video."},
        {3, 3e9f, "", "LN", 1, 3, "3   Beyond an int."},
        {4, -3e9f, "", "LN", 1, 4, "4   Below an int."},
    };
    content.mpegs = {{1, "MG1", "tape1", "/media/tape1.mpg", 1e10f, 3700.0f}};
    ASSERT_EQ(readSanction(wizard, database(content)), 1);
    const CTxImportData& text = wizard.m_ImportData[1];
    // A numbered row without a time has no time column (the pre-parser lines it up with the
    // timed rows).
    EXPECT_EQ(testsupport::readFile(text.m_sInputFile),
              " 1   Not a number.\n"
              "00:00:05 2   Before the video.\n"
              " 3   Beyond an int.\n"
              " 4   Below an int.\n");
    // Before its section's start: 0; past what 32 bits hold: their greatest value.
    const std::string xml = testsupport::readFile(text.m_sVideoFile);
    EXPECT_NE(xml.find("<Offset ID=\"Off-Line001-0\" Off=\"0\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Offset ID=\"Off-Line002-0\" Off=\"4294967295\"/>"), std::string::npos) << xml;
}

// Untimed rows numbered with two digits, as our case export writes them ("10    text"), lose
// their empty time column as one-digit rows do (three-digit rows: SanctionImportTest), and import
// with their own numbers and texts beside timed rows, up to the 60 numbered lines a page of text
// may hold; a page shorter than the stated page length is read as it is, without a question.
TEST_F(SanctionInputTest, UntimedRowsOfTwoDigitsImportWithTheirNumbers) {
    SanctionWizard wizard;
    sanctiontest::SanctionContent content = deposition();
    content.info[0].startPage = 1;
    content.info[0].linesPerPage = 25;
    content.lines.clear();
    content.mpegs = {{1, "MG1", "tape1", "/media/tape1.mpg", 600.0f, 0.0f}};
    int index = 1;
    const auto text = [](int line) {
        return std::to_string(line) + "    Line " + std::to_string(line) + ".";
    };
    // Page 1: 60 lines, timed only on lines 9 and 59. Page 2: 16 lines, none timed.
    for (int line = 1; line <= 60; ++line) {
        const std::optional<float> time = line == 9    ? std::optional<float>(9.0f)
                                          : line == 59 ? std::optional<float>(59.0f)
                                                       : std::nullopt;
        content.lines.push_back({index++, time, "", "LN", 1, line, text(line)});
    }
    content.lines.push_back({index++, std::nullopt, "", "PG", 1, 0, ""});
    for (int line = 1; line <= 16; ++line)
        content.lines.push_back({index++, std::nullopt, "", "LN", 2, line, text(line)});
    content.lines.push_back({index++, std::nullopt, "", "PG", 2, 0, ""});
    ASSERT_EQ(readSanction(wizard, database(content)), 1);
    const std::string written = "\n" + testsupport::readFile(wizard.m_ImportData[1].m_sInputFile);
    for (const char* row :
         {"\n 1    Line 1.\n", "\n00:00:09 9    Line 9.\n", "\n 10    Line 10.\n",
          "\n00:00:59 59    Line 59.\n", "\n 60    Line 60.\n", "\f         \n 1    Line 1.\n"})
        EXPECT_NE(written.find(row), std::string::npos) << row;
    // No question about the page lengths (a question would have ended the read).
    EXPECT_TRUE(driver.dialogCaptions().empty());
    const std::vector<importtest::ReadPage> pages =
        importtest::FinalizeAndReadBack(wizard.m_strRawTranscript);
    ASSERT_EQ(pages.size(), 2u);
    ASSERT_EQ(pages[0].lines.size(), 60u);
    ASSERT_EQ(pages[1].lines.size(), 16u);
    for (int line : {1, 2, 9, 10, 11, 59, 60}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(pages[0].lines[line - 1],
                  (std::pair<int, std::string>(line, "Line " + std::to_string(line) + ".")));
    }
    EXPECT_EQ(pages[1].lines[9], (std::pair<int, std::string>(10, "Line 10.")));
    EXPECT_EQ(pages[1].lines[15], (std::pair<int, std::string>(16, "Line 16.")));
}

TEST_F(SanctionInputTest, AnEmptyInfoTableKeepsTheLayoutOfTheAnalysis) {
    SanctionWizard wizard;
    sanctiontest::SanctionContent content = deposition();
    content.info.clear();
    ASSERT_EQ(readSanction(wizard, database(content)), 1);
    EXPECT_EQ(wizard.m_nLinesPerPage, 25);
    EXPECT_TRUE(wizard.m_ImportData[1].GetAuxData().m_strCaseName.empty());
    EXPECT_NE(wizard.m_ImportData[1].GetAuxData().m_strTxTitle, "Walker, Ann");
}

// The particulars' first page is any 32-bit value: one below 1 is none, as 0 is (the analysis's
// first page stays, and the read is listed in the summary); one above is taken.
TEST_F(SanctionInputTest, AFirstPageBelowOneKeepsTheFirstPageOfTheAnalysis) {
    const struct {
        int start;
        int taken;
    } cases[] = {{-5, 1}, {-2147483647 - 1, 1}, {0, 1}, {1, 1}, {7, 7}, {2147483647, 2147483647}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        SanctionWizard wizard;
        sanctiontest::SanctionContent content = deposition();
        content.info[0].startPage = c.start;
        ASSERT_EQ(readSanction(wizard, database(content)), 1);
        EXPECT_EQ(wizard.m_nFirstPage, c.taken);
        ASSERT_EQ(wizard.m_MultiSummary.size(), 1u);
        EXPECT_EQ(wizard.m_MultiSummary[0].m_nFirstPage, c.taken);
    }
}

// The particulars' page length is any 32-bit value: one the text cannot be read with refuses the
// database, naming it, before anything is converted; 0 gives none (the analysis's stays), and the
// ends of the wizard's range are taken.
TEST_F(SanctionInputTest, ALinesPerPageTheTextCannotBeReadWithRefusesTheDatabase) {
    const struct {
        int lines;
        bool refused;
        int taken;
    } cases[] = {{-1, true, 0},   {-14, true, 0}, {-2147483647 - 1, true, 0}, {61, true, 0}, {0, false, 25},
                 {21, false, 21}, {60, false, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        SanctionWizard wizard;
        sanctiontest::SanctionContent content = deposition();
        content.info[0].linesPerPage = c.lines;
        XErrClearError();
        const int read = readSanction(wizard, database(content));
        if (!c.refused) {
            EXPECT_EQ(read, 1);
            EXPECT_EQ(wizard.m_nLinesPerPage, c.taken);
            continue;
        }
        EXPECT_EQ(read, 0);
        EXPECT_STREQ(XErrGetErrorName(), "XERR_SANCTIONDB");
        EXPECT_NE(XErrGetHandler().GetErrorMessage().find(
                      "depo.mdb cannot be imported: it gives " + std::to_string(c.lines) +
                      " lines per page; a transcript page holds 21 to 60 lines."),
                  std::string::npos)
            << XErrGetHandler().GetErrorMessage();
        EXPECT_TRUE(wizard.m_strRawTranscript.empty() || !fs::exists(wizard.m_strRawTranscript));
    }
}

// Without a private temporary folder the rows are not written anywhere else (the current folder):
// the database is refused, saying why.
TEST_F(SanctionInputTest, WithoutATemporaryFolderTheDatabaseIsRefused) {
    const std::string path = database(deposition());
    fs::path current;
    {
        const testsupport::NoTemporaryFolder none;
        current = none.Current();
        SanctionWizard wizard;
        XErrClearError();
        EXPECT_EQ(readSanction(wizard, path), 0);
        EXPECT_STREQ(XErrGetErrorName(), "XERR_SANCTIONDB");
        EXPECT_NE(XErrGetHandler().GetErrorMessage().find("No temporary folder for the transcript text"),
                  std::string::npos)
            << XErrGetHandler().GetErrorMessage();
    }
    EXPECT_TRUE(fs::is_empty(current));
    EXPECT_FALSE(fs::exists("/transcript.txt"));
}

TEST_F(SanctionInputTest, AWrongKindOfDatabaseIsRefused) {
    {
        SanctionWizard wizard;
        sanctiontest::SanctionContent content = deposition();
        content.lines.clear();
        XErrClearError();
        EXPECT_EQ(readSanction(wizard, database(content, "case.mdb")), 0);
        // The reason is recorded for a host without a window.
        EXPECT_STREQ(XErrGetErrorName(), "XERR_SANCTIONDB");
        EXPECT_NE(XErrGetHandler().GetErrorMessage().find("case.mdb has no transcript rows"),
                  std::string::npos)
            << XErrGetHandler().GetErrorMessage();
        ASSERT_EQ(driver.messageBoxes().size(), 1u);
        EXPECT_EQ(
            driver.messageBoxes()[0].text,
            "This Sanction MDB does not have the correct format. Please ensure\nthat it is the transcript "
            "video format rather than the case format.");
        EXPECT_EQ(wizard.m_ImportData.size(), 1u);
    }
    {
        SanctionWizard wizard;
        XErrClearError();
        EXPECT_EQ(readSanction(wizard, (dir / "missing.mdb").string()), 0);
        EXPECT_STREQ(XErrGetErrorName(), "XERR_SANCTIONDB");
        EXPECT_NE(XErrGetHandler().GetErrorMessage().find("missing.mdb cannot be opened"), std::string::npos)
            << XErrGetHandler().GetErrorMessage();
        EXPECT_EQ(driver.messageBoxes().size(), 1u);  // nothing more shown
    }
}

// Annotated texts and portable transcripts of a package -------------------------------------------

TEST_F(ImportWizardInputsTest, TheSplitFilesOfAnAnnotatedTextGoAtCleanUp) {
    auto wizard = makeWizard();
    tvxgen::TrnFile file;
    file.description = "Deposition of Ana";
    for (int line = 1; line <= 25; ++line)
        file.transcriptLines.push_back((line < 10 ? " " : "") + std::to_string(line) + "   Line");
    testsupport::writeFile(dir / "ana.trn", tvxgen::makeTrnFile(file));
    // Prepared in place, as the input page does it (a copy of a record leaves its work files).
    CTxImportData& record = wizard->m_ImportData.emplace_back();
    record.m_sInputFile = (dir / "ana.trn").string();
    record.m_eType = CTxImportData::eTxTrn;
    ASSERT_EQ(wizard->PrepareTrnTranscript(record), 1);
    ASSERT_FALSE(record.m_sWorkFile1.empty());
    ASSERT_FALSE(record.m_sWorkFile2.empty());
    const std::vector<std::string> made = {record.m_sWorkFile1, record.m_sWorkFile1 + ".xml",
                                           record.m_sWorkFile2, record.m_sWorkFile2 + ".txt"};
    for (const std::string& path : made) EXPECT_TRUE(fs::exists(path)) << path;
    EXPECT_EQ(record.m_sInputFile, record.m_sWorkFile2 + ".txt");
    wizard->CleanupTempFiles();
    for (const std::string& path : made) EXPECT_FALSE(fs::exists(path)) << path;
}

namespace {

// The records a Tvx package leaves: the package (carrying a container or not), the portable
// transcript, the container.
void addPackageRecords(impora::CTXImportWizard& wizard, bool carriesContainer,
                       const std::string& containerPath) {
    CTxImportData package;
    package.m_eType = CTxImportData::eTxTvxPackage;
    package.m_sFileName = "Vesey.tvx";
    package.m_bFlag1 = carriesContainer ? 1 : 0;
    wizard.m_ImportData.push_back(package);
    CTxImportData ptf;
    ptf.m_eType = CTxImportData::eTxPtf;
    wizard.m_ImportData.push_back(ptf);
    CTxImportData container;
    container.m_eType = CTxImportData::eTxBinary;
    container.m_sInputFile = containerPath;
    wizard.m_ImportData.push_back(container);
}

}  // namespace

TEST_F(ImportWizardInputsTest, APackagesContainerIsReadBeforeItsPortableTranscript) {
    ptftest::PtfDocument document;
    document.firstPage = 1;
    document.pageLength = 10;
    document.title = "Hearing of Dale";
    document.text = ptftest::NumberedLines(20, 10);
    ptftest::WritePtf(dir / "hearing.ptf", document);
    ContainerShape signedShape;
    signedShape.signedBit = true;
    const std::string signedPath = container("signed.ptx", signedShape);
    const std::string unsignedPath = container("unsigned.ptx");
    const struct {
        const char* name;
        bool carries;
        std::string path;
        bool notifySetting;
        int signatureWarnings;
    } cases[] = {
        {"signed", true, signedPath, true, 0},
        {"unsigned", true, unsignedPath, true, 1},
        {"unsigned, setting off", true, unsignedPath, false, 0},
        {"no container carried", false, unsignedPath, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kinds.clear();
        noteDialogs(3);
        auto wizard = makeWizard();
        wizard->WriteInt("NotifyNotSigned", c.notifySetting ? 1 : 0);
        addPackageRecords(*wizard, c.carries, c.path);
        CTxImportData& ptf = wizard->m_ImportData[1];
        ptf.m_sInputFile = (dir / "hearing.ptf").string();
        bool notify = false;
        ASSERT_EQ(wizard->ReadOneTranscript(ptf, notify, false), 1);
        EXPECT_EQ(kindCount("signature"), c.signatureWarnings);
        const CTXAuxData& aux = wizard->m_ImportData[2].GetAuxData();
        EXPECT_EQ(aux.m_strTxTitle == "Deposition of Ann Walker", c.carries);
        EXPECT_EQ(aux.m_dwTxDate, c.carries ? (2014u << 16) | (3u << 8) | 5u : 0u);
        driver.onNextDialog([](ui::Dialog&) { return ui::IDCANCEL; });  // drains what is left
    }
}

// Through the sheet ------------------------------------------------------------------------------

TEST_F(ImportWizardInputsTest, ATamperedPackageKeepsTheUserOnTheInputPageWithTheReason) {
    const std::string good = writePackage(dir / "good", dir / "Good.ptz");
    std::string tampered = testsupport::readFile(good);
    const std::size_t at = tampered.find("bundle.xml");
    ASSERT_NE(at, std::string::npos);
    tampered[at + 12] = static_cast<char>(tampered[at + 12] ^ 0x5A);
    testsupport::writeFile(dir / "Tampered.ptz", tampered);

    auto wizard = makeWizard();
    wizard->ReplacePages(nullptr);
    ASSERT_TRUE(wizard->create());
    ui::processEvents();
    auto& page = dynamic_cast<impora::CTzTxOpenPage&>(*wizard->FindPage(impora::CPageTypes::eOpenPage));
    page.control(impora::CTXOpenPage::kIdPath).setText((dir / "Tampered.ptz").string());
    wizard->pressButton(ui::kIdWizNext);
    ui::processEvents();
    EXPECT_EQ(wizard->activePage(), &page);
    ASSERT_FALSE(driver.messageBoxes().empty());
    EXPECT_NE(driver.messageBoxes().back().text.find("Tampered.ptz"), std::string::npos)
        << driver.messageBoxes().back().text;
    // The bundle step never ran on what the package would have held.
    for (const ui::MessageBoxRequest& box : driver.messageBoxes())
        EXPECT_EQ(box.text.find("cannot be validated"), std::string::npos) << box.text;
}

TEST_F(ImportWizardInputsTest, ATranscriptSavedAsRtfImportsWithItsPagesThroughTheWindowLayersMetric) {
    std::vector<txtest::PageRecord> pages(3);
    for (int p = 0; p < 3; ++p)
        for (int i = 1; i <= 25; ++i)
            pages[p].lines.push_back(
                txtest::LineRecord{i, "Q. Page " + std::to_string(p + 7) + " line " + std::to_string(i), ""});
    testsupport::writeFile(dir / "t.ptx", txtest::buildTranscript(pages, 7));
    {
        CTXFile transcript(256);
        ASSERT_TRUE(transcript.Open((dir / "t.ptx").string().c_str(), ""));
        ASSERT_TRUE(CTxRtfWriter().ExportToRtf(transcript, (dir / "Saved.rtf").string()));
    }
    auto wizard = makeWizard();
    wizard->SetFileType(CTxImportData::eTxRtf);
    CTxImportData record = docRecord((dir / "Saved.rtf").string(), CTxImportData::eTxRtf);
    std::string input = record.m_sInputFile;
    ASSERT_EQ(wizard->PrepareDocTranscript(input, record), 1);
    // Its pages, set by its page breaks, come out as its own lines: each page under the number its
    // header prints, its lines as they are.
    const std::string text = testsupport::readFile(record.m_sInputFile);
    for (const char* expected :
         {"7\r\n  Q. Page 7 line 1\r\n", "\f9\r\n  Q. Page 9 line 1\r\n", "  Q. Page 9 line 25\r\n"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    // What the layout page's analysis gives such a text.
    wizard->m_nLinesPerPage = 25;
    wizard->m_nFirstPage = 7;
    bool notify = false;
    ASSERT_EQ(wizard->ReadOneTranscript(record, notify, false), 1);
    EXPECT_EQ(wizard->m_nPageCount, 3);
    EXPECT_EQ(record.GetAuxData().m_nFirstPage, 7u);
}

TEST_F(ImportWizardInputsTest, TheSignatureWarningNamesTheProductAndClearsTheFlag) {
    auto wizard = makeWizard();
    std::vector<std::string> texts;
    std::string shownSecond;
    bool fixedSize = false;
    driver.onNextDialog([&](ui::Dialog& d) {
        auto& warning = dynamic_cast<CSignatureWarningDlg&>(d);
        texts.assign(std::begin(warning.m_strReplacement), std::end(warning.m_strReplacement));
        shownSecond = d.control(CSignatureWarningDlg::kFirstText + 1).text();
        // A notice of fixed layout, at the size its grown labels gave it: the user cannot resize
        // it, so the desktop draws no grip below its button.
        const QWidget* window = ui::widgetOf(&d);
        fixedSize = window != nullptr && window->minimumSize() == window->maximumSize() &&
                    window->size() == window->maximumSize() &&
                    d.control(CSignatureWarningDlg::kFirstText + 3).rect().bottom < window->height();
        return ui::IDOK;
    });
    bool notify = true;
    wizard->ComplainAboutNoSig(notify);
    EXPECT_FALSE(notify);
    EXPECT_TRUE(fixedSize);
    // The label wraps the text at its own width: the text's break after "with" and its doubled
    // blank are not shown.
    EXPECT_EQ(
        shownSecond,
        "Ask your court reporter to authenticate transcripts with Mardane Scrivex Signatures, thereby "
        "enabling Viewer to verify that the transcript has not been altered in any way since its signing.");
    ASSERT_EQ(texts.size(), 4u);
    // Each paragraph ends its sentences; none runs into the next.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(texts[i].find_last_not_of(' '), texts[i].rfind('.')) << texts[i];
    EXPECT_EQ(texts[0],
              "This transcript has not been signed electronically. Viewer cannot verify the authenticity of "
              "unsigned transcripts. Viewer's navigation pane will indicate the transcript is unsigned. ");
    EXPECT_EQ(texts[2], "This eliminates the need to compare designations to hardcopy transcript archives.");
    EXPECT_EQ(texts[3], "To learn more about Mardane Scrivex Signatures please ");
    // Cleared: nothing more.
    wizard->ComplainAboutNoSig(notify);
    EXPECT_EQ(driver.dialogCaptions().size(), 1u);
}
