/*
 * Drives a print controller through whole prints, previews, page setups and exports, with an image
 * printer and a scripted user interface in place of real ones. The fixture writes a small
 * transcript to disk and records it in a new bundle under a fixed GUID, so a test can print it by
 * id. Results are read from the printer's job log, the message boxes caught by the driver and the
 * temporary copies noted by a probe subclass. Bundle manager, theme manager, default printer and
 * settings key are process-wide, so each test sets up what it needs and the tear-down clears
 * managers, theme and key.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/ContentId.h"
#include "bundle/model/PubBundle.h"
#include "bundle/model/PubBundleTranscript.h"
#include "display/tests/TestTranscript.h"
#include "foundation/settings/KvoSettings.h"
#include "platform/gfx/PrintContext.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/Window.h"
#include "platform/ui/print/PrintTestDriver.h"
#include "platform/ui/print/Printers.h"
#include "printing/BrevantTXPrintHandler.h"
#include "printing/PrintSetups.h"
#include "printing/WIPrintHandler.h"
#include "printing/controller/PrintController.h"
#include "printing/iface/CaseExport.h"
#include "printing/tests/PrintTestSupport.h"
#include "printstyles/ThemeEvent.h"
#include "printstyles/ThemeManager.h"
#include "printstyles/ui/PageSetupSheet.h"
#include "transcript/auxdata/TXAuxData.h"

namespace ui = plat::ui;
namespace print = plat::ui::print;
namespace mb = plat::msgbox;
namespace fs = std::filesystem;

namespace {

// The hex letters are upper case, and the LastGUID test depends on that: lower-casing this text
// has to give a different string.
constexpr const char* kGuid = "0A1B2C3D-0000-4000-8000-00000000ABCD";

// Binary mode keeps line ends untranslated, so two results are equal only if the files match byte
// for byte. A file that can't be opened gives an empty string.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The controller with the "~pr" copies it made and a hook run while a print is under way.
class ProbeController : public cui::CPrintController {
public:
    // An entry is added only after the base class has returned a handler, so a print that fails by
    // an exception before that leaves no entry.
    std::vector<std::string> copies;
    // Runs inside GetPreviewHandler, before the caller has its handler back, which is how a test
    // gets control in the middle of Print. An empty hook is skipped.
    std::function<void()> duringPrint;
    std::unique_ptr<cui::CBrevantTXPrintHandler> GetPreviewHandler(const char* path,
                                                                   bool condensed) override {
        auto handler = cui::CPrintController::GetPreviewHandler(path, condensed);
        copies.push_back(GetTempCopy());
        if (duringPrint) duringPrint();
        return handler;
    }
    // Records its copy like the preview override but doesn't run the hook.
    std::unique_ptr<cui::CPubWIPrintHandler> GetWordIndexHandler(const char* path) override {
        auto handler = cui::CPrintController::GetWordIndexHandler(path);
        copies.push_back(GetTempCopy());
        return handler;
    }
};

class PrintControllerTest : public ::testing::Test {
protected:
    // The order matters: the GUID must be in aux before the transcript is written with it, and a
    // bundle must exist before it can take the record. A failed ASSERT here makes GoogleTest skip
    // the test body, but TearDown still runs.
    void SetUp() override {
        ui::ensureApplication();
        SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
        print::PrinterInfo p;
        p.name = "Image 100";
        p.device = printtest::printerSpec(100);
        // The printer is added but not made the default. Tests that print choose it by name, and
        // the failure test relies on there being no default at first.
        jobs = printers.addImagePrinter(p);
        GUIDFromText();
        aux.m_strTxTitle = "Smith deposition";
        path = WriteTestTranscriptPages("t.ptx", TestPages(3, 25), aux);
        ASSERT_FALSE(path.empty());
        // The bundle's record of the transcript.
        CPubBundleTranscript record;
        // The same GUID goes into the file's aux data and into this record. The tests' content id
        // holds only that GUID, so the locator path below is what ties it to the file.
        record.m_strGUID = kGuid;
        record.m_strTitle = "Smith deposition";
        record.m_strLocatorPath = path;
        record.m_strLocatorType = "ABSOLUTE";
        std::string folder;
        ASSERT_TRUE(CBundleManager::GetInstance()->NewBundle(folder));
        ASSERT_TRUE(CBundleManager::GetInstance()->GetCurrentBundle()->AddTranscript(record));
        ASSERT_TRUE(controller.Initialize());
    }
    // The controller is shut down while the managers still exist. The print theme is cleared
    // before the theme manager goes, so no theme stays selected after its manager is gone.
    void TearDown() override {
        controller.DeInitialize();
        CBundleManager::DestroyInstance();
        SetPrintTheme(nullptr);
        CThemeManager::DestroyThemeMgr(false);
        SetKvoSettingsKey("");
    }
    void GUIDFromText() { ASSERT_TRUE(GuidFromString(kGuid, aux.m_guidTx)); }
    // The print dialog: its OK button.
    void acceptPrintDialog() {
        // Must be called before the print, since Print doesn't return until its dialog is
        // answered. It serves one dialog, so a test with two prints calls it before each.
        driver.onNextDialog([](ui::Dialog& d) {
            d.control(ui::IDOK).click();
            return -1;
        });
    }
    // Texts come in the order the boxes were shown and pile up over the whole test, so a second
    // failure is found at index 1.
    std::vector<std::string> boxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : driver.messageBoxes()) texts.push_back(box.text);
        return texts;
    }

    // Members are destroyed in reverse order, so the two drivers declared here outlive the
    // controller that prints and shows dialogs through them.
    print::PrintTestDriver printers;
    ui::TestDriver driver;
    std::shared_ptr<plat::gfx::ImageJobLog> jobs;
    CTXAuxData aux;
    std::string path;
    ProbeController controller;
    const CContentId id{CContentId::kindTranscript, kGuid};
};

TEST_F(PrintControllerTest, PrintByIdPrintsACopyAndLeavesTheBundlesFileAlone) {
    print::setDefaultPrinter("Image 100");
    const std::string before = bytesOf(path);
    acceptPrintDialog();
    EXPECT_TRUE(controller.Print(id, 0, false, false, nullptr));
    ASSERT_EQ(jobs->jobs.size(), 1u);
    // One printed page for each of the three pages the fixture wrote.
    EXPECT_EQ(jobs->jobs[0].pages.size(), 3u);
    EXPECT_EQ(bytesOf(path), before);
    ASSERT_EQ(controller.copies.size(), 1u);
    // Searching backwards from position 0 can match only at the start of the name, so 0 means the
    // prefix is there and npos means it isn't.
    EXPECT_EQ(fs::path(controller.copies[0]).filename().string().rfind("~pr", 0), 0u);
    // The copy's name was noted during the print; by the time Print returns, the file must be
    // gone.
    EXPECT_FALSE(fs::exists(controller.copies[0]));
    EXPECT_EQ(controller.GetPrintsInProgress(), 0);
    EXPECT_TRUE(boxTexts().empty());
}

TEST_F(PrintControllerTest, TheWordIndexPrintsFromItsOwnCopyAndTranscriptPrintsCanAppendIt) {
    print::setDefaultPrinter("Image 100");
    const std::string before = bytesOf(path);
    // A transcript print of the same item first: its index goes with its job.
    acceptPrintDialog();
    EXPECT_TRUE(controller.Print(id, 0, false, false, nullptr));
    acceptPrintDialog();
    EXPECT_TRUE(controller.PrintWordIndex(id, nullptr));
    ASSERT_EQ(jobs->jobs.size(), 2u);
    EXPECT_GE(jobs->jobs[1].pages.size(), 1u) << "the index built for this job's copy has words";
    EXPECT_EQ(bytesOf(path), before);
    // One copy from each override: the transcript print and the word index print don't share a
    // file.
    ASSERT_EQ(controller.copies.size(), 2u);
    for (const std::string& copy : controller.copies) EXPECT_FALSE(fs::exists(copy));
    EXPECT_TRUE(boxTexts().empty());

    // Start-up lets transcript prints lay out their appended word index.
    ASSERT_NE(cui::SetupPrintController(false, true), nullptr);
    std::unique_ptr<cui::CBrevantTXPrintHandler> handler = controller.GetPreviewHandler(path.c_str(), false);
    ASSERT_NE(handler, nullptr);
    // The cast gives null both when there is no part and when it is of another type, so the next
    // check covers both cases.
    auto* part = dynamic_cast<cui::CPubWIPrintHandler*>(handler->GetWordIndexPart());
    ASSERT_NE(part, nullptr);
    EXPECT_TRUE(part->IsEmbedded());
    // No Print call surrounds this handler, so the test has to hand it back itself, and does so
    // before the set-up controller is destroyed.
    controller.ReleasePrintHandler(std::move(handler));
    cui::DestroyPrintController();
    std::unique_ptr<cui::CBrevantTXPrintHandler> after = controller.GetPreviewHandler(path.c_str(), false);
    EXPECT_EQ(after->GetWordIndexPart(), nullptr) << "exit removes it";
    controller.ReleasePrintHandler(std::move(after));
}

TEST_F(PrintControllerTest, ASecondPrintDuringTheFirstFocusesThePrintWindowAndAnswersFalse) {
    print::setDefaultPrinter("Image 100");
    ui::Window dialog;
    dialog.create(ui::WindowKind::TopLevel, {0, 0, 100, 50}, "Print");
    dialog.show();
    // Starts as true so that the later check for false also proves that the hook ran.
    bool second = true;
    controller.duringPrint = [&] {
        controller.duringPrint = nullptr;
        second = controller.Print(id, 0, false, false, nullptr);
    };
    // One answer is enough for two Print calls, because the nested one is refused before it shows
    // a dialog.
    acceptPrintDialog();
    EXPECT_TRUE(controller.Print(id, 0, false, false, nullptr));
    EXPECT_FALSE(second);
    // A single copy shows that the refused print never got as far as making a handler.
    EXPECT_EQ(controller.copies.size(), 1u);
    EXPECT_EQ(jobs->jobs.size(), 1u);
}

TEST_F(PrintControllerTest, UnknownDataTypesAnswerFalseAndLeaveTheCounter) {
    // No dialog answer is queued, since these types must be turned away before any dialog opens.
    // The counter is checked in every pass, so a type that leaves it raised is caught at once.
    for (int type : {2, -1, 7}) {
        EXPECT_FALSE(controller.Print(id, type, false, false, nullptr));
        EXPECT_FALSE(controller.PrintPreview(id, type, false, false, nullptr));
        EXPECT_FALSE(controller.PageSetup(id, type, false, nullptr));
        EXPECT_EQ(controller.GetPrintsInProgress(), 0);
    }
    EXPECT_TRUE(jobs->jobs.empty());
}

TEST_F(PrintControllerTest, FailuresShowTheirOwnTextAndTheNextPrintWorks) {
    // No default printer: the handler's failure says so.
    EXPECT_FALSE(controller.Print(id, 0, false, false, nullptr));
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_EQ(boxTexts()[0], cui::CPrintController::kNoPrinter);
    // The probe records only after the base call succeeds, so the empty list shows that this print
    // stopped before a handler came back.
    ASSERT_EQ(controller.copies.size(), 0u);
    EXPECT_EQ(controller.GetPrintsInProgress(), 0);

    // A file that is no transcript is reported as what it is, not as a missing printer.
    print::setDefaultPrinter("Image 100");
    const std::string broken = (fs::path(path).parent_path() / "broken.ptx").string();
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // Print opens the file.
    std::ofstream(broken) << "not a transcript";
    // This overload takes a path instead of a content id, so the file needs no record in the
    // bundle.
    EXPECT_FALSE(controller.Print(broken.c_str(), 0, false, false, nullptr));
    ASSERT_EQ(boxTexts().size(), 2u);
    EXPECT_NE(boxTexts()[1].find("broken.ptx"), std::string::npos) << boxTexts()[1];
    EXPECT_EQ(boxTexts()[1].find("There is no default printer"), std::string::npos);

    // Neither failed print reached the dialog, so the first answer is queued only now. The print
    // then succeeds, which shows that the failures left no print marked as running.
    acceptPrintDialog();
    EXPECT_TRUE(controller.Print(id, 0, false, false, nullptr));
    EXPECT_EQ(jobs->jobs.size(), 1u);
    for (const std::string& copy : controller.copies) EXPECT_FALSE(fs::exists(copy));
}

TEST_F(PrintControllerTest, APreviewsPageSetupCommandReopensTheSheetOfItsKind) {
    // The first two rows set the current kind to the kind expected of the sheet. The others set it
    // to 0, so their result follows from the category: 14300 gives 3 and 16000 gives 25.
    const struct {
        int category;
        int currentKind;
        int sheetKind;
    } cases[] = {{14100, 1, 1}, {14200, 2, 2}, {14300, 0, 3}, {14500, 0, 6}, {14600, 0, 7}, {16000, 0, 25}};
    for (const auto& c : cases) {
        controller.SetCurrentPrintKind(c.currentKind);
        CPageSetupEvent event(c.category, 21, nullptr);
        controller.OnEvent(&event);
        ASSERT_NE(controller.GetTranscriptSheet(), nullptr) << c.category;
        EXPECT_EQ(controller.GetTranscriptSheet()->GetDataType(), c.sheetKind) << c.category;
        // A sheet still on screen would be brought forward instead of replaced, and the next row
        // would then see the old kind.
        controller.GetTranscriptSheet()->hide();
    }
    // Other codes change nothing.
    CTxPageSetupSheet* last = controller.GetTranscriptSheet();
    // The category is the one from the first row, so only the code differs: 21 opens a sheet and
    // 13 must not.
    CPageSetupEvent changed(14100, 13, nullptr);
    controller.OnEvent(&changed);
    EXPECT_EQ(controller.GetTranscriptSheet(), last);
}

TEST_F(PrintControllerTest, AShownTranscriptSheetIsBroughtForwardInsteadOfReplaced) {
    print::setDefaultPrinter("Image 100");
    ASSERT_TRUE(controller.PageSetup(id, 0, false, nullptr));
    CTxPageSetupSheet* sheet = controller.GetTranscriptSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->isVisible());
    // The flag asks for a different sheet than the one shown, but a visible sheet wins: the call
    // answers false, shows the close-sheet message and keeps the same object.
    EXPECT_FALSE(controller.PageSetup(id, 0, true, nullptr));
    EXPECT_EQ(controller.GetTranscriptSheet(), sheet);
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_EQ(driver.messageBoxes()[0].text, cui::CPrintController::kCloseSheet);
    EXPECT_EQ(driver.messageBoxes()[0].icon(), mb::MB_ICONINFORMATION);
    sheet->hide();
    // Once the sheet is hidden the same request goes through, and type 0 with the flag set gives
    // sheet kind 2.
    EXPECT_TRUE(controller.PageSetup(id, 0, true, nullptr));
    EXPECT_EQ(controller.GetTranscriptSheet()->GetDataType(), 2);
}

TEST_F(PrintControllerTest, ImageAndDocumentSheetsTakeTheNoThemeDocumentSetups) {
    CThemeManager* themes = CThemeManager::GetThemeMgr(0);
    ASSERT_NE(themes, nullptr);
    CThemeVX* none = themes->GetNoTheme();
    ASSERT_NE(none, nullptr);
    // Both sheets draw on the same pair of setups, 10 for normal and 11 for condensed, and differ
    // only in kind: 14 or 15 for images, 16 or 17 for documents.
    for (bool condensed : {false, true}) {
        ASSERT_TRUE(controller.PageSetupImage("", 1, condensed, false));
        EXPECT_EQ(controller.GetImageSheet()->GetSetup(), none->GetPS(condensed ? 11 : 10));
        EXPECT_EQ(controller.GetImageSheet()->GetDataType(), condensed ? 15 : 14);
        ASSERT_TRUE(controller.PageSetupVT("", 1, condensed, false));
        EXPECT_EQ(controller.GetDocumentSheet()->GetSetup(), none->GetPS(condensed ? 11 : 10));
        EXPECT_EQ(controller.GetDocumentSheet()->GetDataType(), condensed ? 17 : 16);
    }
}

// An exporter that fails as it is told.
class FailingExporter : public cui::ICaseExporter {
public:
    struct Failure : cui::CCaseExportFailure {
        std::string text, details;
        std::string GetText() const override { return text; }
        std::string GetDetails() const override { return details; }
    };
    int mode = 0;  // 0 none, 1 a failure with these texts, 2 something else
    // Copied into the failure when it is thrown, so a test can change it between runs.
    std::string details;
    std::vector<std::string> targets;
    void Export(const char* target, CPubBundle*, const CContentId&) override {
        // Noted before any throw, so failed runs are counted too.
        targets.push_back(target);
        if (mode == 1) {
            // Thrown by pointer, so the object must be on the heap to outlive this call; it passes
            // to whoever catches it.
            auto* failure = new Failure;
            failure->text = "The case could not be written.";
            failure->details = details;
            // The cast makes the base pointer the thrown type, so a handler needs to know nothing
            // of this test's own struct.
            throw static_cast<cui::CCaseExportFailure*>(failure);
        }
        // An int matches no failure type, so this reaches the controller's handling of unknown
        // exceptions.
        if (mode == 2) throw 42;
    }
};

TEST_F(PrintControllerTest, RunExportReportsFailuresWithTheirDetails) {
    FailingExporter exporter;
    EXPECT_TRUE(controller.RunExport(exporter, "/tmp/out.sbf", CContentId()));
    EXPECT_TRUE(driver.messageBoxes().empty());
    exporter.mode = 1;
    EXPECT_FALSE(controller.RunExport(exporter, "/tmp/out.sbf", CContentId()));
    exporter.details = "Disk full";
    EXPECT_FALSE(controller.RunExport(exporter, "/tmp/out.sbf", CContentId()));
    exporter.mode = 2;
    EXPECT_FALSE(controller.RunExport(exporter, "/tmp/out.sbf", CContentId()));
    // Three boxes for four runs, as the first succeeds silently. Failure text stands alone without
    // details, and with them a blank line separates the two. The unknown exception has no text of
    // its own, so the message names the target instead.
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{
                              "The case could not be written.",
                              "The case could not be written.\n\nDisk full",
                              "An undetermined error occurred while exporting transcript to\n/tmp/out.sbf",
                          }));
    for (const auto& box : driver.messageBoxes()) EXPECT_EQ(box.icon(), mb::MB_ICONINFORMATION);
    EXPECT_EQ(exporter.targets.size(), 4u);
}

// Reads and writes "LastGUID" like the checker and counts the writes by their values.
class LastTranscript : public CKvoSettings {
public:
    const char* GetSectionKey() override { return "LastTranscript"; }
    std::string read() {
        std::string value;
        ReadString("LastGUID", value, "", 255);
        return value;
    }
    void write(const std::string& value) { WriteString("LastGUID", value.c_str()); }
};

TEST_F(PrintControllerTest, LastGuidIsWrittenOnlyWhenItChanges) {
    LastTranscript last;
    // A value no GUID can equal, so reading the GUID back proves that the checker wrote it. The
    // braces around the checker end its life before the read, which covers work done in its
    // constructor or its destructor.
    last.write("marker");
    { cui::CPrintSettingsChecker checker(id); }
    EXPECT_EQ(last.read(), kGuid);
    std::string lower = kGuid;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    last.write(lower);
    { cui::CPrintSettingsChecker checker(id); }
    // Had the checker compared without regard to case, the lower-case text would still be stored
    // here.
    EXPECT_EQ(last.read(), kGuid) << "letter case counts";
}

TEST_F(PrintControllerTest, StartAndExitRecordTheDefaultPrinterAndSetNone) {
    print::setDefaultPrinter("Image 100");
    cui::CPrintController* started = cui::SetupPrintController(false, true);
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(cui::CPrintUI::GetPrintUI(), started);
    EXPECT_EQ(started->GetStartupDefaultPrinter(), "Image 100");
    // The default changes between start and exit, so the last check can tell whether exit leaves
    // the current setting alone or puts back the name recorded at start.
    print::setDefaultPrinter("");
    cui::DestroyPrintController();
    EXPECT_EQ(cui::CPrintUI::GetPrintUI(), nullptr);
    EXPECT_EQ(print::defaultPrinter(), "");
}

}  // namespace
