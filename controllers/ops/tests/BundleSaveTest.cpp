/*
 * Exercises the bundle save commands from the outside: a test queues its answers to dialogs and
 * message boxes on a TestDriver, runs a command, then checks the files written, the bundle's GUID
 * and path, the messages and the exporter calls. Answers have to be queued before the command that
 * opens the dialog. Output goes to a temporary folder made for each test, and Install adds a
 * made-up viewer installation where the portable copy needs one. The registered case exporter
 * outlives a test object, so TearDown clears it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "controllers/ops/BundleSaveAsDlg.h"
#include "controllers/ops/CaseExport.h"
#include "controllers/ops/TxOpsUI.h"
#include "controllers/ops/tests/OpsFixture.h"
#include "platform/reg/Registry.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "platform/ui/frame/Desktop.h"
#include "shell/kit/frame/ShellIds.h"

namespace ui = plat::ui;
namespace fs = std::filesystem;

namespace {

// The controller with its progress positions heard; it cancels at the position given.
class RecordingOps : public cui::CTxOpsUI {
public:
    std::vector<int> positions;
    // The tests see positions from 20 to 100, so -1 matches none of them and the copy runs to its
    // end.
    int cancelAt = -1;

protected:
    bool UpdateProgress(CExportProgressDlg*, const char*, int position) override {
        // Recorded before the comparison, so the position that cancels is the last one in the
        // list.
        positions.push_back(position);
        return position == cancelAt;
    }
};

// Stands in for the case exporters. It writes no file and reports success, so a test learns which
// exporter was reached and with what arguments, not what an export contains.
class FakeCaseExport : public ICaseExport {
public:
    std::vector<std::string> calls;
    bool ExportBundle4(const std::string& target, ui::Window*, bool) override {
        return record("bundle4 " + target);
    }
    bool ExportTvx(const CContentId& id, const std::string& target, CExportProgressDlg*) override {
        return record("tvx " + id.m_strId + " " + target);
    }
    bool ExportPtf(const CContentId& id, const std::string& target, CExportProgressDlg*) override {
        return record("ptf " + id.m_strId + " " + target);
    }
    bool ExportSbf(const CContentId& id, const std::string& target, CExportProgressDlg*) override {
        return record("sbf " + id.m_strId + target);
    }
    bool ExportMdb(const CContentId& id, const std::string& target, CExportProgressDlg*) override {
        return record("mdb " + id.m_strId + " " + target);
    }
    int CheckPathLengths(const std::string&, ui::Window*) override { return 0; }

private:
    bool record(const std::string& call) {
        calls.push_back(call);
        return true;
    }
};

// Drives the save dialog: picks the entry (0 keeps it), types the name and saves.
ui::TestDriver::DialogAction saveAs(const fs::path& folder, const std::string& name, int entry = 0,
                                    std::string* proposed = nullptr, std::string* caption = nullptr) {
    // The folder and the name are copied into the action because it runs after saveAs has
    // returned. The two output pointers are copied as pointers, so the strings behind them must
    // live until the dialog has run.
    return [=](ui::Dialog& dialog) {
        auto& file = dynamic_cast<ui::FileDialog&>(dialog);
        // Read before anything is typed or picked, so these are the name and caption the command
        // itself proposed.
        if (proposed) *proposed = file.typedName();
        if (caption) *caption = dialog.text();
        if (entry) file.pickType(entry);
        file.setTypedName((folder / name).string());
        file.accept();
        // accept() settles the outcome: the tests see a completed save although the action returns
        // IDCANCEL.
        return ui::IDCANCEL;
    };
}

class BundleSaveTest : public OpsTest {
protected:
    void SetUp() override {
        OpsTest::SetUp();
        m_target = testsupport::makeTempDir("target");
    }
    void TearDown() override {
        // Without this, a later test that expects the "not available" message would still find the
        // exporter of an earlier one.
        RegisterCaseExport(nullptr);
        OpsTest::TearDown();
    }
    // The viewer's installation: the four named files, two libraries and a nested Redist.
    fs::path Install(int extraLibraries = 0) {
        // The libraries and the Redist files are what the progress tests count: two libraries, the
        // extra ones and two Redist files. So 0 extra gives 4, 6 gives 10 and 8 gives 12; the four
        // named files are not part of that number.
        const fs::path install = testsupport::makeTempDir("install");
        for (const char* name : {"Folvia.exe", "Dezu_zid_Odizuza.der", "mpgtx.exe", "cmmap000.bin"})
            testsupport::writeFile(install / name, name);
        testsupport::writeFile(install / "one.dll", "1");
        testsupport::writeFile(install / "two.dll", "2");
        for (int i = 0; i < extraLibraries; ++i)
            testsupport::writeFile(install / ("x" + std::to_string(i) + ".dll"), "x");
        // The second level is there to show that files from nested folders are found as well.
        fs::create_directories(install / "Redist" / "deep");
        testsupport::writeFile(install / "Redist" / "r.txt", "r");
        testsupport::writeFile(install / "Redist" / "deep" / "nested.bin", "n");
        plat::reg::Key key;
        // The portable save learns the viewer's folder from this key. A test that leaves out
        // Install therefore runs without an install location.
        EXPECT_EQ(plat::reg::Key::root(plat::reg::Hive::LocalMachine)
                      .create(cui::CTxOpsUI::kInstallKey, plat::reg::kAllAccess, key),
                  plat::reg::kSuccess);
        key.setString("Install Location", install.string() + "/");
        const fs::path appData = testsupport::makeTempDir("appdata");
        for (const char* name : {"coverpage.htm", "CoverPageInfo.xml"})
            testsupport::writeFile(appData / name, name);
        // The DTD is the real one from the test data, while the other application data files just
        // contain their own names.
        fs::copy_file(fs::path(CONTROLLERS_TEST_DTD_DIR) / "bundle2003_07_25.dtd",
                      appData / "bundle2003_07_25.dtd");
        m_bundles->SetApplicationDataFolder(appData.string());
        return install;
    }

    fs::path m_target;
};

TEST_F(BundleSaveTest, DialogMapsTheShortListTrimsTheTitleAndCancelChangesNothing) {
    // The short list leaves out types 2 and 7, for which the index is 0. With type 2 missing, the
    // later types move up by one, so index 3 means type 4.
    EXPECT_EQ(CBundleSaveAsDlg::ShortIndexToType(3), 4);
    for (int type : {1, 3, 4, 5, 6})
        EXPECT_EQ(CBundleSaveAsDlg::ShortIndexToType(CBundleSaveAsDlg::TypeToShortIndex(type)), type);
    EXPECT_EQ(CBundleSaveAsDlg::TypeToShortIndex(2), 0);
    EXPECT_EQ(CBundleSaveAsDlg::TypeToShortIndex(7), 0);
    // Trailing dots and spaces are trimmed for type 1 and kept for type 7.
    EXPECT_EQ(CBundleSaveAsDlg::StoredTitle("Smith. .", 1), "Smith");
    EXPECT_EQ(CBundleSaveAsDlg::StoredTitle("Smith. .", 7), "Smith. .");

    ui::TestDriver driver;
    std::string caption;
    // Entry 3 of the short list is type 4, so this also changes the type the dialog was opened
    // with.
    driver.onNextDialog(saveAs(m_target, "Smith. ", 3, nullptr, &caption));
    CBundleSaveAsDlg dialog(2, "Smith", nullptr);
    dialog.m_nPdfFormatOptions = 0;
    // DoSaveAs gives 1 for a completed dialog and 2, as further down, for a cancelled one.
    ASSERT_EQ(dialog.DoSaveAs(true), 1);
    EXPECT_EQ(caption, "Save As Scrivex Bundle");
    EXPECT_EQ(dialog.GetType(), 4);
    // Title and path are trimmed differently. From the typed "Smith. " the title loses both the
    // dot and the space, while the path keeps the dot and so ends in "Smith." followed by ".tvx".
    EXPECT_EQ(dialog.GetTitle(), "Smith");
    // The name gets the extension of the type picked.
    EXPECT_EQ(dialog.GetPath(), (m_target / "Smith..tvx").string());

    CBundleSaveAsDlg full(7, "Case", nullptr);
    driver.onNextDialog(saveAs(m_target, "Case.."));
    ASSERT_EQ(full.DoSaveAs(false), 1);
    EXPECT_EQ(full.GetType(), 7);
    EXPECT_EQ(full.GetTitle(), "Case..");

    const std::string path = full.GetPath();
    EXPECT_EQ(full.DoSaveAs(false), 2);  // nothing queued: the dialog is cancelled
    EXPECT_EQ(full.GetPath(), path);
    EXPECT_EQ(full.GetType(), 7);
}

TEST_F(BundleSaveTest, TheDefaultNameComesFromTheCaseName) {
    CPubBundleCaseDescriptor caseInfo;
    caseInfo.m_strCaption = "A/B: C?";
    m_bundles->GetCurrentBundle()->SetCaseDescriptor(caseInfo);
    ui::TestDriver driver;
    std::string proposed;
    driver.onNextDialog([&](ui::Dialog& dialog) {
        proposed = dynamic_cast<ui::FileDialog&>(dialog).typedName();
        // The proposal is all this test needs; the cancelled dialog is why SaveBundleAs returns
        // false below.
        return ui::IDCANCEL;
    });
    EXPECT_FALSE(m_ops->SaveBundleAs(1, CContentId(), nullptr, true));
    EXPECT_EQ(proposed, "A_B_ C_");
}

TEST_F(BundleSaveTest, APackageSavedAgainGetsANewGuidAndPathThatTheLibraryOpens) {
    AddTranscript("t-1", "One");
    CPubBundle* bundle = m_bundles->GetCurrentBundle();
    const std::string first = (m_target / "first.ptz").string();
    ASSERT_TRUE(m_ops->SaveBundlePackage(first, "first", false, nullptr));
    // Taken after the first save, so the comparison below shows what the second save alone has
    // changed.
    const std::string guid = bundle->GetGUID();

    ui::TestDriver driver;
    driver.onNextDialog(saveAs(m_target, "second"));
    ASSERT_TRUE(m_ops->SaveBundleAs(1, CContentId(), nullptr, true));
    const std::string second = (m_target / "second.ptz").string();
    EXPECT_EQ(bundle->GetPackagePath(), second);
    EXPECT_NE(bundle->GetGUID(), guid);
    const std::string newGuid = bundle->GetGUID();
    // Dropping the manager makes the following load read the GUID and the transcript from the
    // package and not from memory. The bundle pointer must not be used from here on, which is why
    // the new GUID was copied first.
    CBundleManager::DestroyInstance();
    // The fixture's pointer still names the destroyed instance and has to be renewed before it is
    // used again.
    m_bundles = CBundleManager::GetInstance();
    ASSERT_TRUE(m_bundles->LoadBundle(second));
    EXPECT_EQ(m_bundles->GetCurrentBundle()->GetGUID(), newGuid);
    EXPECT_EQ(m_bundles->GetCurrentBundle()->GetTranscriptCount(), 1);
}

TEST_F(BundleSaveTest, AFailedPackageKeepsTheBundleAndWritesNoPortableFiles) {
    // With an installation present, the missing Bin folder below is the result of the failed
    // package and not of having no viewer files to copy.
    Install();
    CPubBundle* bundle = m_bundles->GetCurrentBundle();
    const std::string guid = bundle->GetGUID();
    const std::string package = bundle->GetPackagePath();
    ui::TestDriver driver;
    // The package's folder is a file: nothing can be written below it.
    testsupport::writeFile(m_target / "blocked", "");
    EXPECT_FALSE(m_ops->SaveBundlePackage((m_target / "blocked" / "x.ptz").string(), "x", false, nullptr));
    EXPECT_EQ(bundle->GetGUID(), guid);
    EXPECT_EQ(bundle->GetPackagePath(), package);
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_NE(driver.messageBoxes()[0].text.find("Unable to save the bundle"), std::string::npos);

    // A disk whose package cannot be written gets no autorun, viewer or Bin files either.
    RecordingOps ops;
    fs::create_directories(m_target / "disk");
    fs::create_directories(m_target / "disk" / "T" / "T.ptz");  // a folder where the package goes
    // The folder disk/T is already there, so the save first asks about replacing it. Yes lets it
    // go on to the package, whose name is taken by a folder.
    driver.answerNextMessageBox(ui::IDYES);
    EXPECT_FALSE(ops.SaveBundlePackage((m_target / "disk" / "T.ptz").string(), "T", true, nullptr));
    EXPECT_FALSE(fs::exists(m_target / "disk" / "T" / "autorun.inf"));
    EXPECT_FALSE(fs::exists(m_target / "disk" / "T" / "Bin"));
    EXPECT_EQ(bundle->GetGUID(), guid);
}

TEST_F(BundleSaveTest, ThePortableCopyHasItsPackageAutorunAndFlattenedViewerFiles) {
    Install(8);  // ten libraries and Redist files with the two of every installation
    RecordingOps ops;
    ui::TestDriver driver;
    ASSERT_TRUE(ops.SaveBundlePackage((m_target / "Smith 2010.ptz").string(), "Smith 2010", true, nullptr));
    // A portable save puts its files into a folder named after the title, beside the path it was
    // given, and the package goes inside that folder.
    const fs::path disk = m_target / "Smith 2010";
    EXPECT_TRUE(fs::exists(disk / "Smith 2010.ptz"));
    EXPECT_EQ(testsupport::readFile(disk / "autorun.inf"),
              "[autorun]\r\nopen=.\\Viewer.exe \"..\\Smith 2010.ptz\"\r\nicon=.\\Bin\\Folvia.exe,0");
    // The file from Redist/deep is expected directly in Bin, like r.txt and the libraries: the
    // folder structure of the installation is not kept.
    for (const char* name :
         {"Folvia.exe", "Dezu_zid_Odizuza.der", "mpgtx.exe", "cmmap000.bin", "bundle2003_07_25.dtd",
          "coverpage.htm", "one.dll", "x7.dll", "r.txt", "nested.bin"})
        EXPECT_TRUE(fs::exists(disk / "Bin" / name)) << name;
    EXPECT_EQ(testsupport::readFile(disk / "Bin" / "nested.bin"), "n");
    // Twelve collected files: 20 + 80/12 each, rounded.
    ASSERT_EQ(ops.positions.size(), 13u);
    EXPECT_EQ(ops.positions[0], 20);
    EXPECT_EQ(ops.positions[1], 27);
    EXPECT_EQ(ops.positions[2], 33);
    EXPECT_EQ(ops.positions.back(), 100);
    EXPECT_TRUE(driver.messageBoxes().empty());
}

TEST_F(BundleSaveTest, TenViewerFilesAdvanceByEightAndCancelStopsTheCopying) {
    Install(6);  // 8 libraries + 2 Redist files
    RecordingOps ops;
    ui::TestDriver driver;
    ASSERT_TRUE(ops.SaveBundlePackage((m_target / "T.ptz").string(), "T", true, nullptr));
    // Eight libraries and two Redist files make ten steps of 80 / 10 = 8, after the starting 20.
    EXPECT_EQ(ops.positions, (std::vector<int>{20, 28, 36, 44, 52, 60, 68, 76, 84, 92, 100}));

    RecordingOps cancelling;
    // 36 is 20 + 2 * 8, the report of the second file.
    cancelling.cancelAt = 36;
    driver.answerNextMessageBox(ui::IDYES);  // the disk's folder is there from the first run
    // Removes the viewer files of the first run, which would otherwise be counted below; the
    // disk's folder itself stays, hence the question.
    fs::remove_all(m_target / "T" / "Bin");
    // Cancelling ends the copying of viewer files but does not turn the save into a failure.
    ASSERT_TRUE(cancelling.SaveBundlePackage((m_target / "T.ptz").string(), "T", true, nullptr));
    EXPECT_EQ(cancelling.positions, (std::vector<int>{20, 28, 36}));
    int copied = 0;
    for (const auto& entry : fs::directory_iterator(m_target / "T" / "Bin"))
        copied += entry.path().extension() == ".dll" ? 1 : 0;
    // Counting .dll files works because the libraries are copied ahead of the Redist files, so
    // both files copied before the cancel are libraries.
    EXPECT_EQ(copied, 2);
    EXPECT_TRUE(fs::exists(m_target / "T" / "autorun.inf"));
}

TEST_F(BundleSaveTest, AnEarlierDiskIsAskedAboutAndNoWritesNothing) {
    const fs::path disk = m_target / "T";
    fs::create_directories(disk);
    // The content is a marker: a rewritten autorun.inf would no longer read "mine".
    testsupport::writeFile(disk / "autorun.inf", "mine");
    ui::TestDriver driver;
    driver.answerNextMessageBox(ui::IDNO);
    EXPECT_FALSE(m_ops->SaveBundlePackage((m_target / "T.ptz").string(), "T", true, nullptr));
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_NE(driver.messageBoxes()[0].text.find("already holds a bundle disk"), std::string::npos);
    EXPECT_EQ(testsupport::readFile(disk / "autorun.inf"), "mine");
    EXPECT_FALSE(fs::exists(disk / "T.ptz"));
    EXPECT_FALSE(fs::exists(disk / "Bin"));
}

TEST_F(BundleSaveTest, AMissingInstallKeyIsLoggedAndThePackageStillWritten) {
    ui::TestDriver driver;
    // Install is not called here, so there is no install location to be found. That costs the
    // viewer files and leaves a line in the log, while the package and autorun.inf are still
    // written.
    ASSERT_TRUE(m_ops->SaveBundlePackage((m_target / "T.ptz").string(), "T", true, nullptr));
    EXPECT_TRUE(fs::exists(m_target / "T" / "T.ptz"));
    EXPECT_TRUE(fs::exists(m_target / "T" / "autorun.inf"));
    EXPECT_NE(m_log->text().find("Failed to glean install location (1): 2"), std::string::npos);
}

TEST_F(BundleSaveTest, TvxTakesTheOnlyTranscriptOrAsksTheFrameOrWaits) {
    const CContentId only = AddTranscript("t-1", "One");
    ui::TestDriver driver;
    // The id is empty, and no exporter is registered yet, so the save ends with the message and
    // without a call.
    EXPECT_FALSE(m_ops->SaveBundleAsTvx(CContentId(), (m_target / "a.tvx").string(), "", nullptr));
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_EQ(driver.messageBoxes()[0].text, "Saving as Tessaly is not available in this version.");

    // Shared with the registration, so the test can read the calls while the commands use the same
    // object.
    auto exporters = std::make_shared<FakeCaseExport>();
    RegisterCaseExport(exporters);
    // The empty id is enough as long as the bundle holds a single transcript: t-1 is taken.
    EXPECT_TRUE(m_ops->SaveBundleAsTvx(CContentId(), (m_target / "a.tvx").string(), "", nullptr));
    ASSERT_EQ(exporters->calls.size(), 1u);
    EXPECT_EQ(exporters->calls[0], "tvx t-1 " + (m_target / "a.tvx").string());

    // With three transcripts an empty id no longer says which one is meant, and the main window is
    // asked instead.
    AddTranscript("t-2", "Two");
    AddTranscript("t-3", "Three");
    ui::Window frame;
    ASSERT_TRUE(frame.create(ui::WindowKind::TopLevel, plat::gfx::Rect{0, 0, 300, 200}, "Frame"));
    ui::setMainWindow(&frame);
    std::string answer;
    // Plays the frame's part in the query. wParam carries the address of a CContentId to fill in;
    // 1 means that it was filled, 0 that no transcript is in front.
    frame.onMessage(WM_CURRENT_TRANSCRIPT_QUERY, [&](std::uintptr_t wParam, std::intptr_t) -> std::intptr_t {
        if (answer.empty()) return 0;
        reinterpret_cast<CContentId*>(wParam)->m_strId = answer;
        reinterpret_cast<CContentId*>(wParam)->m_nKind = CContentId::kindTranscript;
        return 1;
    });
    // Started from the package kind, TVX picked in the dialog, no transcript active.
    driver.onNextDialog(saveAs(m_target, "b", 4));
    EXPECT_FALSE(m_ops->SaveBundleAs(1, CContentId(), nullptr, false));
    EXPECT_EQ(driver.messageBoxes().back().text, cui::CTxOpsUI::kSelectOneTranscript);
    // Still the one call from before: the refused save did not reach the exporter.
    EXPECT_EQ(exporters->calls.size(), 1u);
    EXPECT_FALSE(fs::exists(m_target / "b.tvx"));

    // With a transcript in front, the caption names it once the TVX type is picked, and names
    // none again for a type that writes the whole bundle.
    answer = "t-3";
    std::vector<std::string> captions;
    driver.onNextDialog([&](ui::Dialog& dialog) {
        auto& file = dynamic_cast<ui::FileDialog&>(dialog);
        captions.push_back(dialog.text());
        file.pickType(4);
        captions.push_back(dialog.text());
        file.pickType(5);
        captions.push_back(dialog.text());
        // Back to TVX before accepting, so the save that follows exports the transcript in front
        // and not the whole bundle.
        file.pickType(4);
        file.setTypedName((m_target / "b").string());
        file.accept();
        return ui::IDCANCEL;
    });
    EXPECT_TRUE(m_ops->SaveBundleAs(1, CContentId(), nullptr, false));
    EXPECT_EQ(captions, (std::vector<std::string>{"Save As Scrivex Bundle", "Save As Tessaly - Three",
                                                  "Save As Summation"}));
    EXPECT_EQ(exporters->calls.back(), "tvx t-3 " + (m_target / "b.tvx").string());
    // The frame is a local of this test, so the main window must not go on pointing to it
    // afterwards.
    ui::setMainWindow(nullptr);
    (void)only;
}

TEST_F(BundleSaveTest, TheOtherExportKindsWaitForTheirExporters) {
    ui::TestDriver driver;
    for (int kind : {3, 5, 6, 7}) {
        // Each dialog is completed, so the refusal comes after the user has chosen a name and not
        // in place of the dialog.
        driver.onNextDialog(saveAs(m_target, "c" + std::to_string(kind)));
        EXPECT_FALSE(m_ops->SaveBundleAs(kind, CContentId(), nullptr, false)) << kind;
    }
    ASSERT_EQ(driver.messageBoxes().size(), 4u);
    // The messages come in the order of the loop: the first belongs to kind 3 and the last to kind
    // 7.
    EXPECT_EQ(driver.messageBoxes()[0].text,
              "Saving as Zevudezir 4 Bundle is not available in this version.");
    EXPECT_EQ(driver.messageBoxes()[3].text, "Saving as Sanction Case is not available in this version.");
    // Any entry in the target folder is reported as a failure, since a refused kind must leave no
    // file behind.
    for (const auto& entry : fs::directory_iterator(m_target)) ADD_FAILURE() << entry.path();
}

}  // namespace

namespace {

TEST_F(BundleSaveTest, TvxFromTheFrameProposesTheOnlyTranscriptsTitle) {
    AddTranscript("t-1", "Smith: Vol 1");
    auto exporters = std::make_shared<FakeCaseExport>();
    RegisterCaseExport(exporters);
    ui::TestDriver driver;
    std::string proposed, caption;
    // Entry 0 keeps the type the command started with, here TVX.
    driver.onNextDialog(saveAs(m_target, "out", 0, &proposed, &caption));
    EXPECT_TRUE(m_ops->SaveBundleAs(4, CContentId(), nullptr, false));
    // The colon is replaced in the proposed file name, while the caption below shows the title
    // unchanged.
    EXPECT_EQ(proposed, "Smith_ Vol 1");
    // The caption names the one transcript the package holds.
    EXPECT_EQ(caption, "Save As Tessaly - Smith: Vol 1");
    ASSERT_EQ(exporters->calls.size(), 1u);
    EXPECT_EQ(exporters->calls[0], "tvx t-1 " + (m_target / "out.tvx").string());
}

}  // namespace

namespace {

TEST_F(BundleSaveTest, EveryTypeButTheDiskAsksBeforeReplacingAndTheOptionsAreKept) {
    testsupport::writeFile(m_target / "old.ptz", "old");
    ui::TestDriver driver;
    for (int type : {1, 2}) {
        // Queued in both rounds, although the type 2 round shows no box; the count after the loop
        // proves that.
        driver.answerNextMessageBox(ui::IDYES);
        driver.onNextDialog(saveAs(m_target, "old.ptz"));
        CBundleSaveAsDlg dialog(type, "old", nullptr);
        // Set on this object alone. The re-read below finds 0, so running the dialog does not
        // store the value.
        dialog.m_nPdfFormatOptions = 5;
        ASSERT_EQ(dialog.DoSaveAs(false), 1);
    }
    ASSERT_EQ(driver.messageBoxes().size(), 1u) << "only type 1 asks";
    EXPECT_NE(driver.messageBoxes()[0].text.find("old.ptz already exists."), std::string::npos);

    // The options come from the section at every run: what the last run stored.
    CBundleSaveAsDlg reread(1, "x", nullptr);
    reread.Load();
    EXPECT_EQ(reread.m_nPdfFormatOptions, 0);
    reread.m_nPdfFormatOptions = 3;
    reread.Save();
    // A new object, so the 3 it reports can have come from the stored section alone.
    CBundleSaveAsDlg again(1, "x", nullptr);
    again.Load();
    EXPECT_EQ(again.m_nPdfFormatOptions, 3);
}

}  // namespace
