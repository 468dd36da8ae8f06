/*
 * Starts and ends CFolviaApp inside the test process, with a TestFrame in place of the real main
 * frame, and checks what start-up leaves behind. The application logs its steps in m_stepsRun,
 * which the tests compare whole or by its last entry. Further tests cover a missing frame, the
 * files a command line opens, a log folder that can't be created and a menu command that throws.
 * Message boxes are caught by a ui::TestDriver, which has to exist before InitInstance so that
 * start-up messages reach it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "controllers/core/AppManager.h"
#include "controllers/ops/CaseExport.h"
#include "controllers/ops/TxOpsUI.h"
#include "devkit/VXLogger.h"
#include "display/TranscriptOps.h"
#include "docview/ViewerTech.h"
#include "foundation/files/StdFolders.h"
#include "foundation/settings/KvoSettings.h"
#include "images/engine/OcrText.h"
#include "images/engine/TzImageFIImpl.h"
#include "images/exhibits/ExhibitFiles.h"
#include "platform/fs/FileSystem.h"
#include "platform/sys/KnownFolders.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/controls/RichEdit.h"
#include "platform/ui/frame/Desktop.h"
#include "platform/ui/print/Printers.h"
#include "printing/iface/PrintUI.h"
#include "printstyles/ThemeManager.h"
#include "shell/app/FolviaApp.h"
#include "shell/app/tests/AppTestSupport.h"
#include "shell/kit/frame/HelpFile.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/auxdata/AuxDataStream.h"

namespace fs = std::filesystem;
namespace ui = plat::ui;
using apptest::TestFrame;

namespace {

// Gives each test a fresh application that is configured but not started, so a test can still
// change services, folder, command line or frame factory before it calls InitInstance.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The program starts as in a new process: its log and standard folders are this test's.
        CVXLogger::Reset();
        ResetStdFolders();
        ui::ensureApplication();
        apptest::registerMenu();
        app = std::make_unique<CFolviaApp>();
        // The factory runs during InitInstance, at the main frame step, so throwOnOpen is read
        // then and not here. The raw pointer is kept before ownership passes to the application.
        app->SetFrameFactory([this] {
            auto made = std::make_unique<TestFrame>();
            made->throwOnOpen = throwOnOpen;
            frame = made.get();
            return made;
        });
    }
    void TearDown() override {
        // Also runs after a start-up that stopped early. A test that has already exited its
        // application resets app, so that ExitInstance isn't called on it a second time.
        if (app) app->ExitInstance();
        SetKvoSettingsKey("");
    }

    std::unique_ptr<CFolviaApp> app;
    // Borrowed from the application, which owns the frame; null until the factory has run, and not
    // to be used once the application has exited.
    TestFrame* frame = nullptr;
    // Copied into the frame when the factory makes it, so it has to be set before InitInstance.
    bool throwOnOpen = false;
};

}  // namespace

TEST_F(AppTest, StartAndExitRunTheirStepsInOrderOverRealObjects) {
    ui::TestDriver driver;
    // A reference to the application's own list: the hooks below append to the same vector as the
    // application's steps, which shows where in the sequence each hook is called. It is valid only
    // until app is reset.
    std::vector<std::string>& log = app->m_stepsRun;
    CFolviaApp::Services& s = app->m_services;
    // These replacements just write a line to the log, so the test checks when a library or
    // controller is started and released without running the real service.
    s.startImageLibrary = [&log] { log.push_back("image library"); };
    s.startPdfLibrary = [&log] { log.push_back("pdf library"); };
    s.setupPrintController = [&log] { log.push_back("print setup"); };
    s.releasePrintController = [&log] { log.push_back("print release"); };
    s.releaseDocUiController = [&log] { log.push_back("doc ui release"); };
    s.releaseDocController = [&log] { log.push_back("doc release"); };
    s.releaseImageLibrary = [&log] { log.push_back("image release"); };
    // The hooks see the application's reference on the document-viewing layer taken first and
    // given back after.
    const auto referenced = [] { return std::string(ViewerTechStartCount() == 1 ? "" : " unstarted"); };
    // The reference count is read when the hook runs. If it isn't 1 at that moment, " unstarted"
    // is added to the entry, and the comparison with the expected list fails.
    s.startDocumentViewer = [&log, referenced] { log.push_back("viewer sdk" + referenced()); };
    s.releaseDocumentViewer = [&log, referenced] { log.push_back("viewer sdk release" + referenced()); };

    ASSERT_TRUE(app->InitInstance());
    // A numbered step is logged before its hook is called, so "start 16 image library" comes
    // directly before "image library". Adding, removing or moving a start-up step means
    // renumbering this list.
    const std::vector<std::string> started = {"start 1 common controls",
                                              "start 2 application name",
                                              "start 3 framework start-up",
                                              "start 4 OLE",
                                              "start 5 control hosting",
                                              "start 6 profile",
                                              "start 7 rich edit",
                                              "start 8 logging",
                                              "start 9 PDF printer name",
                                              "start 10 locale keeper",
                                              "start 11 help file",
                                              "start 12 application manager",
                                              "start 13 bundle manager",
                                              "start 14 main frame",
                                              "start 15 GDI+",
                                              "start 16 image library",
                                              "image library",
                                              "start 17 PDF library",
                                              "pdf library",
                                              "start 18 noise words",
                                              "start 19 command line",
                                              "start 20 show frame",
                                              "start 21 UseReporterSettings",
                                              "start 22 command-line file",
                                              "start 23 update frame",
                                              "start 24 document viewer",
                                              "viewer sdk",
                                              "start 25 print controller",
                                              "print setup",
                                              "start 26 theme manager"};
    // Comparing the whole list catches a step that is missing, repeated or out of order.
    EXPECT_EQ(log, started);
    EXPECT_TRUE(driver.messageBoxes().empty()) << "logging started";

    // What start-up set on the real objects.
    EXPECT_EQ(app->GetAppName(), "Scrivex Bundle Viewer");
    EXPECT_EQ(GetKvoSettingsKey(), kOrvikZevudezirSettingsKey);
    EXPECT_EQ(GetFrameProfileKey(), kViewerProfileKey);
    ASSERT_NE(RqxGetAppManager(), nullptr);
    EXPECT_TRUE(RqxGetAppManager()->m_bViewer);
    EXPECT_EQ(CBundleManager::GetInstance()->GetApplicationDataFolder(), RqxGetAppDataFolder());
    EXPECT_TRUE(GetUseReporterSettings()) << "the option's default";
    EXPECT_FALSE(CThemeManager::GetThemeMgr(0)->m_bSaveHdrFtr);
    ASSERT_NE(app->m_pLocale, nullptr);
    EXPECT_EQ(fs::path(GetHelpFilePath()).filename(), "DEZU_ZID_ODIZUZA.DER");
    ASSERT_NE(frame, nullptr);
    // Both global accessors must return the very frame that the factory made.
    EXPECT_EQ(GetMainWndHandle(), frame);
    EXPECT_EQ(GetMainFrameWnd(), frame);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_STREQ(GetProductRegistryKey(), "SOFTWARE\\Tessaly\\Orvik Zevudezir");
    EXPECT_NE(GetExhibitFiles(), nullptr) << "the portable-exhibit services";
    EXPECT_NE(GetImageOcrText(), nullptr) << "the OCR text of exhibit images";
    EXPECT_NE(GetCaseExport(), nullptr) << "the case exporters";
    EXPECT_NE(g_fifPDF, -1) << "the PDF plug-in";
    EXPECT_NE(g_fifPEX, -1) << "the portable-exhibit plug-in";
    EXPECT_EQ(GetTranscriptOps(), RqxGetTxOpsUI()) << "the transcript commands";
    ASSERT_NE(GetTranscriptOps(), nullptr);
    EXPECT_TRUE(plat::ui::hasRtfReader()) << "the RTF reader";
    EXPECT_NE(cui::CPrintUI::GetPrintUI(), nullptr) << "the print commands";
    EXPECT_EQ(plat::ui::print::pdfPrinterName(), "Corvane Software Suite PDF Printer");

    // Exit with no bundle ever opened.
    log.clear();
    // The log was emptied just before, so the list below holds exit steps alone.
    EXPECT_EQ(app->ExitInstance(), 0);
    EXPECT_EQ(cui::CPrintUI::GetPrintUI(), nullptr) << "the print controller destroyed";
    EXPECT_EQ(ViewerTechStartCount(), 0) << "the document-viewing layer's reference given back";
    // Exit isn't a plain reversal of start-up: the theme manager, started last, does go first, but
    // the bundle manager goes before the print controller. The image library and the document
    // viewer are released after the controllers, and the logger and the UI toolkit come last.
    const std::vector<std::string> exited = {"exit 1 theme manager",
                                             "exit 2 word-index manager",
                                             "exit 3 bundle manager",
                                             "exit 4 transcript operations",
                                             "exit 5 print controller",
                                             "print release",
                                             "exit 6 document UI controller",
                                             "doc ui release",
                                             "exit 7 document controller",
                                             "doc release",
                                             "exit 8 options controller",
                                             "exit 9 proxy configuration",
                                             "exit 10 application manager",
                                             "exit 11 GDI+",
                                             "exit 12 image library",
                                             "image release",
                                             "exit 13 document viewer",
                                             "viewer sdk release",
                                             "exit 14 event dispatcher",
                                             "exit 15 locale keeper",
                                             "exit 16 logger",
                                             "exit 17 UI toolkit"};
    EXPECT_EQ(log, exited);
    EXPECT_EQ(GetExhibitFiles(), nullptr);
    EXPECT_EQ(GetImageOcrText(), nullptr);
    EXPECT_EQ(GetCaseExport(), nullptr);
    EXPECT_EQ(GetTranscriptOps(), nullptr);
    EXPECT_EQ(app->GetMainFrame(), nullptr);
    EXPECT_EQ(app->m_pLocale, nullptr);
    EXPECT_EQ(GetMainWndHandle(), nullptr);
    // Leaves TearDown nothing to exit. From here on log and s refer to a destroyed object.
    app.reset();
}

// A factory that returns null makes InitInstance return false at step 14, so none of the later
// steps, such as GDI+ or the image library, is logged.
TEST_F(AppTest, WithoutAFrameStartUpStopsAtItsStep) {
    app->SetFrameFactory([] { return std::unique_ptr<CBasePubMainFrm>(); });
    EXPECT_FALSE(app->InitInstance());
    EXPECT_EQ(app->m_stepsRun.back(), "start 14 main frame");
}

// Runs a complete start and exit for each command line. A plain name may be found in the program's
// folder or in the current one; a file with another extension, a missing file or a lone switch
// opens nothing, and start-up still succeeds.
TEST_F(AppTest, CommandLineOpensOnlyBundleFilesThatExist) {
    // Three separate folders show where a name was found: two are searched for plain names, while
    // files in the third are reached by their full path.
    const fs::path programFolder = testsupport::makeTempDir("program");
    const fs::path current = testsupport::makeTempDir("current");
    const fs::path elsewhere = testsupport::makeTempDir("elsewhere");
    // The mixed case is deliberate: one case below asks for "bundle.ptz" and must still get this
    // file.
    testsupport::writeFile(programFolder / "bundle.PtZ", "x");
    testsupport::writeFile(programFolder / "T.ptz", "x");
    testsupport::writeFile(current / "here.ptx", "x");
    testsupport::writeFile(elsewhere / "exhibit.pex", "x");
    testsupport::writeFile(elsewhere / "notes.txt", "x");
    // Names as the desktop and the shell give them, in UTF-8.
    testsupport::writeFile(current / "D\xC3\xA9position.ptx", "x");
    // The bytes are the UTF-8 forms of an accented e and of curly quotes, all of which
    // Windows-1252 has too. A hex escape runs on through any following hex digits, so a letter
    // from a to f directly after one would need a split literal.
    testsupport::writeFile(elsewhere / "Caf\xC3\xA9 \xE2\x80\x9Cnotes\xE2\x80\x9D.ptz", "x");
    // Makes "here.ptx" and the accented name resolvable as relative names.
    fs::current_path(current);
    // Stays empty; it serves as the program folder in the last part of the test.
    const std::string sub = (programFolder / "sub").string();
    fs::create_directories(sub);

    // The throws flag makes the frame's open fail with an exception. That case still names an
    // expected file, because the attempt to open it has to be made.
    const struct {
        std::vector<std::string> arguments;
        std::string opened;  // empty: nothing opened
        bool throws;
    } cases[] = {
        {{"bundle.PtZ"}, (programFolder / "bundle.PtZ").string(), false},
        {{"here.ptx"}, (current / "here.ptx").string(), false},
        {{(elsewhere / "exhibit.pex").string()}, (elsewhere / "exhibit.pex").string(), false},
        {{(elsewhere / "notes.txt").string()}, "", false},
        {{"missing.ptz"}, "", false},
        {{"-p", "here.ptx"}, (current / "here.ptx").string(), false},
        {{"-p"}, "", false},
        {{"bundle.ptz"}, (programFolder / "bundle.PtZ").string(), true},
        {{"D\xC3\xA9position.ptx"}, (current / "D\xC3\xA9position.ptx").string(), false},
        {{(elsewhere / "Caf\xC3\xA9 \xE2\x80\x9Cnotes\xE2\x80\x9D.ptz").string()},
         (elsewhere / "Caf\xC3\xA9 \xE2\x80\x9Cnotes\xE2\x80\x9D.ptz").string(),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        ui::TestDriver driver;
        throwOnOpen = c.throws;
        // Replaces the application of SetUp on the first pass and the already exited one on later
        // passes. A new application has no frame factory, so it is set again below.
        app = std::make_unique<CFolviaApp>();
        app->m_strProgramFolder = programFolder.string();
        app->SetCommandLine(c.arguments);
        app->SetFrameFactory([this] {
            auto made = std::make_unique<TestFrame>();
            made->throwOnOpen = throwOnOpen;
            frame = made.get();
            return made;
        });
        // Holds for the throwing case too: an exception while the file is opened must not end
        // start-up, which has to reach its last step.
        ASSERT_TRUE(app->InitInstance()) << "start-up goes on";
        EXPECT_EQ(app->m_stepsRun.back(), "start 26 theme manager");
        if (c.opened.empty()) {
            EXPECT_TRUE(frame->opened.empty());
        } else {
            // With throws set, one entry is expected as well, so the frame has to record the path
            // before it throws.
            ASSERT_EQ(frame->opened.size(), 1u);
            // The frame gets the program's own (Windows-1252) name of the file.
            EXPECT_TRUE(plat::fs::sameFile(frame->opened[0], plat::fs::fromHost(c.opened)))
                << frame->opened[0];
        }
        // The logger of a process starts once: later starts in this loop report that logging
        // is off, but the open itself never shows anything.
        for (const ui::MessageBoxRequest& box : driver.messageBoxes())
            EXPECT_EQ(box.text.find("Logging will be disabled.") != std::string::npos, true) << box.text;
        // Ends this application before the next pass replaces it; TearDown exits only the one that
        // app holds at the end.
        app->ExitInstance();
    }

    // The portable copy's "..\T.ptz" from a folder below the program's.
    ui::TestDriver driver;
    app = std::make_unique<CFolviaApp>();
    app->m_strProgramFolder = sub;
    // The backslash must work as a separator and ".." must be taken from the program folder: sub
    // plus "..\T.ptz" gives T.ptz in programFolder, one level up.
    app->SetCommandLine({"..\\T.ptz"});
    app->SetFrameFactory([this] {
        auto made = std::make_unique<TestFrame>();
        frame = made.get();
        return made;
    });
    ASSERT_TRUE(app->InitInstance());
    ASSERT_EQ(frame->opened.size(), 1u);
    // Compares files and not strings, since the path handed to the frame may be spelled
    // differently and still name the same file.
    EXPECT_TRUE(plat::fs::sameFile(frame->opened[0], (programFolder / "T.ptz").string()));
}

// A regular file takes the name that the log folder needs, so the folder can't be created. The
// user must be told exactly once, and InitInstance must still return true.
TEST_F(AppTest, ALogFolderBelowARegularFileIsReportedOnceAndStartUpGoesOn) {
    const std::string documents = plat::sys::knownFolder(plat::sys::KnownFolder::Documents, true);
    // Written before InitInstance, because the logging step of start-up is what runs into it.
    testsupport::writeFile(fs::path(documents) / "Folvia", "not a folder");
    ui::TestDriver driver;
    ASSERT_TRUE(app->InitInstance());
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix and leaves the folder's path, which varies, out of the comparison.
    EXPECT_EQ(driver.messageBoxes()[0].text.rfind("Failed to create log folder ", 0), 0u)
        << driver.messageBoxes()[0].text;
    EXPECT_NE(driver.messageBoxes()[0].text.find("Logging will be disabled."), std::string::npos);
}

// An exception from a command handler must end in a message box with its text, and the menu must
// go on working afterwards.
TEST_F(AppTest, AThrowingMenuCommandIsReportedAndTheProgramStays) {
    ui::TestDriver driver;
    ASSERT_TRUE(app->InitInstance());
    int after = 0;
    // Handlers are added after InitInstance, since the frame doesn't exist until the factory has
    // run.
    frame->onCommand(apptest::kThrowingCommand, [] {
        ThrowVXExceptionFn(0, "The command failed.", nullptr, __FILE__, __LINE__, false);
    });
    frame->onCommand(32869, [&after] { ++after; });
    ui::MenuBar* bar = frame->menuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->openPopup({0}));
    bar->choose(apptest::kThrowingCommand);
    ui::processEvents();
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_EQ(driver.messageBoxes()[0].text, "The command failed.");
    // The second command goes through the same menu after the exception, which shows that command
    // handling survived it.
    ASSERT_TRUE(bar->openPopup({0}));
    EXPECT_TRUE(bar->choose(32869));
    ui::processEvents();
    // Exactly 1: the second command ran, and ran once.
    EXPECT_EQ(after, 1);
}
