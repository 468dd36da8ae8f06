/*
 * Drives the import wizards through their user interface and checks the pages they show, the
 * buttons they offer and the records they hand back. The shared fixture gives each test a folder
 * of small files, a driver that answers dialogs and host objects that feed or record what the
 * wizards exchange with their host. A test usually builds a wizard, calls Init, sets its lists,
 * shows it or runs it modally, presses buttons and then reads GetData. A dialog's answer has to be
 * queued on the driver before the click or DoModal call that opens it. Two derived fixtures add
 * the steps for key-fact CSV files and for load files.
 */
#include <gtest/gtest.h>
#include <tiffio.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "devkit/VXLogger.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "shell/kit/controls/CheckboxSelectionList.h"
#include "shell/kit/frame/HelpFile.h"
#include "shell/kit/help/HtmlHelp.h"
#include "tools/testsupport/TestEnvironment.h"
#include "wizardlib/dialogs/WizardResources.h"
#include "wizardlib/importwiz/FileSelectDialogs.h"
#include "wizardlib/importwiz/FileSelectWizPage.h"
#include "wizardlib/importwiz/ImportWizResources.h"
#include "wizardlib/importwiz/ImportWizards.h"
#include "wizardlib/importwiz/KeyFactImportWizard.h"
#include "wizardlib/importwiz/PropertiesPages.h"
#include "wizardlib/importwiz/TranscriptLinkPage.h"
#include "wizardlib/loadfile/tests/LoadFileDescriptionWriter.h"
#include "wizardlib/loadfile/tests/LoadFileWriter.h"
#include "wizardlib/loadfile/ui/LoadFileDelimFieldsPg.h"
#include "wizardlib/loadfile/ui/LoadFileMapFieldsPg.h"
#include "wizardlib/loadfile/ui/LoadFileUiResources.h"
#include "wizardlib/tests/LabelFit.h"

namespace ui = plat::ui;
namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using Page = CDataImportFilePropertiesWizPage;

namespace {

// The host's side of the settings interface. The public members let a test choose what the wizards
// read and see what they send back: allowOcrEdit and defaultOcr go in, ocrReports comes out.
class HostSettings : public IContentPropertySettings {
public:
    CLoadFileDataStore store;
    bool allowOcrEdit = true;
    bool defaultOcr = false;
    // Each value handed to SetDefaultOCR is appended in order, so an empty list means the wizard
    // reported nothing. SetDefaultOCR leaves defaultOcr alone, so a report cannot change what the
    // next wizard of the same test reads.
    std::vector<bool> ocrReports;
    // Returns a reference to the one member, so wizards that share a HostSettings also share this
    // data store for the length of a test.
    CLoadFileDataStore& GetLoadFileDataStore() override { return store; }
    bool AllowOCREdit() override { return allowOcrEdit; }
    bool GetDefaultOCR() override { return defaultOcr; }
    void SetDefaultOCR(bool ocr) override { ocrReports.push_back(ocr); }
    unsigned long GetNavCatID() override { return 7; }
    void SetNavCatID(unsigned long) override {}
};

// One object plays both roles, the source of known names and the receiver of new ones, so
// documentOn can pass the same pointer for both constructor arguments. The four maps hold four
// different names, which is why the name boxes are expected to list four entries.
class HostCharacters : public ICharacterCache, public ICharacterCtlr {
public:
    std::vector<std::pair<std::string, std::string>> added;
    std::map<std::string, long> GetWitnessLastNames() override { return {{"Smith", 1}}; }
    std::map<std::string, long> GetWitnessFirstNames() override { return {{"Ann", 1}}; }
    std::map<std::string, long> GetAttorneyFirstNames() override { return {{"Bob", 2}}; }
    std::map<std::string, long> GetAttorneyLastNames() override { return {{"Jones", 2}}; }
    void LogLine(const char*) override {}
    // Accepts the person without recording it; only AddCharacter calls show up in `added`.
    bool RegisterPerson(const char*, const char*, int) override { return true; }
    // Keeps the two name parts in call order and drops both flags, so a test can check who was
    // registered and in which order but not with which flags.
    void AddCharacter(const char* first, const char* last, bool, bool) override {
        added.emplace_back(first, last);
    }
};

// Answers the group question at once, without opening a window: group "4" is chosen and confirmed.
// A test can therefore click the Groups button without queuing a dialog answer, and should expect
// group 4 in the record.
class HostGroups : public IItemDataGroupDlgFn {
public:
    int ShowGroupDialog(int, int, const char*, std::list<std::string>& groups, bool& chosen,
                        ui::Window*) override {
        groups = {"4"};
        chosen = true;
        return ui::IDOK;
    }
    bool IsAvailable() override { return true; }
};

// Builds the text typed into a file dialog. A single name goes in bare; several are each put in
// quotes and parted by a space, so {"a.jpg", "b.jpg"} becomes "a.jpg" "b.jpg" with the quotes
// included. An empty list gives an empty text.
std::string quoted(const Names& names) {
    if (names.size() == 1) return names.front();
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "\"" : " \"") + n + "\"";
    return text;
}

// Writes a real 8 by 8 grey image, since the other test files hold only the word "content" under
// an image or document extension. With 8 bits and one sample per pixel a row takes 8 bytes, which
// is the size of the buffer passed for each of the 8 scanlines.
void writeTiff(const std::string& path) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    // A failed ASSERT returns from this helper only. The calling test is marked as failed but runs
    // on, so later failures may merely follow from the image that could not be created.
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 8);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 8);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 8);
    unsigned char row[8] = {0};
    for (int y = 0; y < 8; ++y) TIFFWriteScanline(tif, row, static_cast<unsigned>(y), 0);
    TIFFClose(tif);
}

// Base fixture for all tests here. Its helpers take the wizard as a CWizardSheet, so the same
// steps work for the document, publisher, pleading, research and key-fact wizards alike. The
// helpers that click or press also process pending events, so the wizard has reacted before the
// next check.
class ImportWizardsTest : public ::testing::Test {
protected:
    // The files of each test live in its own folder, which the test environment removes.
    void SetUp() override {
        // Comes first because the tests create windows and controls, which need the application
        // object.
        ui::ensureApplication();
        dir = testsupport::makeTempDir("importwizards").string();
        for (const char* name : {"Report 2.pdf", "a.jpg", "b.jpg", "c.jpg", "memo.doc", "brief.pex"})
            std::ofstream(dir + "/" + name) << "content";
        // The one listed file with real image content; the OCR test uses it as its image case.
        writeTiff(dir + "/scan.tif");
    }
    static std::string at(const std::string& name) { return dir + "/" + name; }

    // The next file dialog opens the test folder, takes these names and OKs.
    void pick(const Names& names) {
        // The handler runs later, when the dialog opens, and by then pick has returned. It
        // therefore captures the names by copy; the folder needs no capture because `dir` is
        // static.
        driver.onNextDialog([names](ui::Dialog& d) {
            auto& dialog = dynamic_cast<ui::FileDialog&>(d);
            dialog.openFolder(dir);
            dialog.setTypedName(quoted(names));
            dialog.accept();
            return -1;
        });
    }
    // The cast is to a reference, so a wizard whose first page is of another kind throws
    // std::bad_cast here rather than letting a test go on with a wrong page. Publisher, pleading
    // and research wizards pass too, as their first pages derive from this class.
    static CDataImportFileSelectWizPage& first(CWizardSheet& wizard) {
        return dynamic_cast<CDataImportFileSelectWizPage&>(*wizard.GetFileSelectPage());
    }
    void add(CWizardSheet& wizard, const Names& names) {
        // The answer is queued before the click, because the click is what opens the file dialog.
        pick(names);
        first(wizard).control(CDataImportFileSelectWizPage::kAdd).click();
        ui::processEvents();
    }
    static void show(CWizardSheet& wizard) {
        // Shows the wizard without a modal loop, so the test body keeps control and presses the
        // buttons itself. Tests that need the return code use DoModal with a queued handler
        // instead.
        ASSERT_TRUE(wizard.create());
        ui::processEvents();
    }
    static unsigned buttons(CWizardSheet& wizard) {
        // Pending events are handled before the flags are read, so a button change still waiting
        // from the previous step is counted.
        ui::processEvents();
        return wizard.wizardButtons();
    }
    static void press(CWizardSheet& wizard, int id) {
        wizard.pressButton(id);
        ui::processEvents();
    }
    // A document wizard shown with its first page, the files added and Next pressed.
    std::unique_ptr<CDataImportWizard> documentOn(const Names& files, HostCharacters* people = nullptr,
                                                  bool registerNames = false) {
        // `people` is passed twice, once as the source of names and once as the receiver of new
        // ones; null leaves the wizard with neither. The wizard also gets a reference to the
        // fixture's settings, so set those before calling this helper.
        auto wizard = std::make_unique<CDataImportWizard>(settings, std::make_shared<CNoItemDataGroupDlgFn>(),
                                                          people, people, registerNames, false, nullptr);
        // Init has to come before show and add, since it creates the pages that those steps use.
        wizard->Init("Document", false);
        show(*wizard);
        add(*wizard, files);
        press(*wizard, ui::kIdWizNext);
        return wizard;
    }
    // Lists the sheet's current pages in order. A page that is not a CTZWizardPage would appear as
    // a null pointer, so the position in the list always matches the page index in the sheet.
    static std::vector<CTZWizardPage*> pages(CWizardSheet& wizard) {
        std::vector<CTZWizardPage*> list;
        for (int i = 0; i < wizard.pageCount(); ++i)
            list.push_back(dynamic_cast<CTZWizardPage*>(wizard.page(i)));
        return list;
    }

    // Static so that the static helpers such as at() can reach it. SetUp gives it a new value for
    // each test, so a path built from it must not be kept from one test to the next.
    static std::string dir;
    ui::TestDriver driver;
    // Wizards are handed a reference to this member. Those made inside a test body are destroyed
    // before the fixture is, so the reference stays valid for their whole life.
    HostSettings settings;
};
std::string ImportWizardsTest::dir;

}  // namespace

// Properties pages -------------------------------------------------------------------------

TEST_F(ImportWizardsTest, DocumentPageTitlesFromTheFirstFileAndFinishFollowsTheTitle) {
    auto wizard = documentOn({"Report 2.pdf"});
    // A reference to the page the wizard owns; it is valid only while `wizard` lives.
    Page& page = *wizard->GetPropsPage();
    ASSERT_EQ(wizard->activePage(), &page);
    EXPECT_EQ(page.control(Page::kTitle).text(), "Report 2");
    // The whole set of flags is compared here, so a Next button on this last page would fail the
    // test as well as a missing Finish.
    EXPECT_EQ(buttons(*wizard), PSWIZB_BACK | PSWIZB_FINISH);
    EXPECT_EQ(page.headerTitle(), "Document Properties");
    // The record exists from the moment the page shows.
    ASSERT_EQ(wizard->GetData().size(), 1u);
    EXPECT_EQ(wizard->GetData()[0].GetTitle(), "Report 2");

    page.control(Page::kTitle).setText("");
    // The mask leaves only the two Finish flags, so the check says which one is set whatever the
    // state of Back. An empty title must give the disabled form, and the one character typed next
    // must bring the enabled form back.
    EXPECT_EQ(buttons(*wizard) & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH), PSWIZB_DISABLEDFINISH);
    page.control(Page::kTitle).typeText("X");
    EXPECT_EQ(buttons(*wizard) & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH), PSWIZB_FINISH);
}

TEST_F(ImportWizardsTest, DocumentFinishMakesOneRecordWithTheFieldsAndOneNote) {
    HostCharacters people;
    // Two files without the batch box give one record, so both paths are expected in the same
    // GetFileNames list, in the order they were added.
    auto wizard = documentOn({"a.jpg", "b.jpg"}, &people, true);
    Page& page = *wizard->GetPropsPage();
    // The name boxes offer the cache's persons, sorted.
    ui::ComboBox authors(page.control(Page::kAuthor));
    // The four cached names Ann, Bob, Jones and Smith are merged into one sorted list, first and
    // last names together, so Ann stands at row 0 and Smith at row 3.
    ASSERT_EQ(authors.count(), 4);
    EXPECT_EQ(authors.itemText(0), "Ann");
    EXPECT_EQ(authors.itemText(3), "Smith");
    EXPECT_EQ(ui::ComboBox(page.control(Page::kRecipient)).count(), 4);
    page.control(Page::kTitle).setText("Exhibit 4");
    page.control(Page::kType).setText("Letter");
    page.control(Page::kAuthor).setText("Ann Smith");
    page.control(Page::kRecipient).setText("Bob Jones");
    page.control(Page::kBatesStart).setText("ABC001");
    page.control(Page::kBatesEnd).setText("ABC009");
    page.control(Page::kNotes).setText("first line\nsecond line");
    // The date box can be edited only once this box is ticked, and the record's date is then
    // expected to be valid although no date was typed.
    page.control(Page::kDateSet).click();
    EXPECT_TRUE(page.control(Page::kDate).isEnabled());
    press(*wizard, ui::kIdWizFinish);
    ASSERT_EQ(wizard->GetData().size(), 1u);
    CDataImportData& r = wizard->GetData()[0];
    EXPECT_EQ(r.GetFileNames(), (Names{at("a.jpg"), at("b.jpg")}));
    EXPECT_EQ(r.GetTitle(), "Exhibit 4");
    // The title was replaced by the user, so the record must no longer count it as derived from
    // the file name.
    EXPECT_FALSE(r.IsTitleAutoGenerated());
    EXPECT_EQ(r.GetType(), "Letter");
    EXPECT_EQ(r.GetAuthor(), "Ann Smith");
    EXPECT_EQ(r.GetTo(), "Bob Jones");
    EXPECT_EQ(r.GetBatesStart(), "ABC001");
    EXPECT_EQ(r.GetBatesEnd(), "ABC009");
    EXPECT_TRUE(r.GetDate().IsValid());
    // The two lines typed into the notes box make one note with the line break inside it, not one
    // note for each line.
    ASSERT_EQ(r.GetItemNoteDataList().size(), 1u);
    EXPECT_EQ(r.GetItemNoteDataList().front().m_text, "first line\nsecond line");
    EXPECT_EQ(r.GetItemNoteDataList().front().m_author, "");
    // The whole text is the first name, author then recipient.
    EXPECT_EQ(people.added,
              (std::vector<std::pair<std::string, std::string>>{{"Ann Smith", ""}, {"Bob Jones", ""}}));
}

TEST_F(ImportWizardsTest, EmptyNamesAndUnsetRegistrationRegisterNoOne) {
    // Both wizards share this object, so the single check at the end covers two cases: a name
    // typed with registration off, and registration on with the name boxes left empty.
    HostCharacters people;
    auto quiet = documentOn({"a.jpg"}, &people, false);
    quiet->GetPropsPage()->control(Page::kAuthor).setText("Ann Smith");
    press(*quiet, ui::kIdWizFinish);
    auto empty = documentOn({"a.jpg"}, &people, true);
    press(*empty, ui::kIdWizFinish);
    EXPECT_TRUE(people.added.empty());
    EXPECT_TRUE(empty->GetData()[0].ItemNoteDataIsEmpty());
}

TEST_F(ImportWizardsTest, OcrBoxFollowsTheFirstFileAndTheHostsSettings) {
    struct Case {
        const char* file;
        bool allow, defaultOcr, checked, enabled;
    };
    // For memo.doc the box is locked and its tick equals `allow`: allow true gives a ticked box
    // even with defaultOcr false. For scan.tif the box can be changed when `allow` is true, and it
    // is ticked only if both settings are true, so allow false with defaultOcr true gives an
    // unticked, locked box.
    const Case cases[] = {
        {"memo.doc", true, false, true, false},  {"memo.doc", false, true, false, false},
        {"scan.tif", true, true, true, true},    {"scan.tif", true, false, false, true},
        {"scan.tif", false, true, false, false},
    };
    for (const Case& c : cases) {
        settings.allowOcrEdit = c.allow;
        settings.defaultOcr = c.defaultOcr;
        // The settings object lives through the whole loop, so the reports of the previous case
        // must be removed or the final check would see them.
        settings.ocrReports.clear();
        auto wizard = documentOn({c.file});
        ui::Button box(wizard->GetPropsPage()->control(Page::kOcr));
        EXPECT_EQ(box.checked() == 1, c.checked) << c.file << c.allow << c.defaultOcr;
        EXPECT_EQ(box.isEnabled(), c.enabled) << c.file << c.allow << c.defaultOcr;
        // Finish has not been pressed yet; the record already carries the state of the box because
        // it is made when the page is shown.
        EXPECT_EQ(wizard->GetData()[0].GetOCR(), c.checked);
        // Only an image's choice goes back to the host.
        EXPECT_EQ(settings.ocrReports.empty(), std::string(c.file) == "memo.doc");
    }
}

TEST_F(ImportWizardsTest, BackRemoveNextGivesARecordOfTheRemainingFiles) {
    auto wizard = documentOn({"a.jpg", "b.jpg", "c.jpg"});
    press(*wizard, ui::kIdWizBack);
    CDataImportFileSelectWizPage& list = first(*wizard);
    ASSERT_EQ(wizard->activePage(), &list);
    // The first kSelected is the value and the second the mask, so only the selection bit of row 1
    // changes. Row 1 is b.jpg, which Remove then takes out of the list.
    list.GetFileList()->setItemState(1, ui::itemstate::kSelected, ui::itemstate::kSelected);
    list.control(CDataImportFileSelectWizPage::kRemove).click();
    press(*wizard, ui::kIdWizNext);
    ASSERT_EQ(wizard->activePage(), wizard->GetPropsPage());
    // Going forward a second time must replace the record made on the first visit. If it were
    // added to the list instead, there would be two records, the older one still naming b.jpg.
    ASSERT_EQ(wizard->GetData().size(), 1u);
    EXPECT_EQ(wizard->GetData()[0].GetFileNames(), (Names{at("a.jpg"), at("c.jpg")}));
    EXPECT_EQ(wizard->GetData()[0].GetTitle(), "a");
}

TEST_F(ImportWizardsTest, PleadingPageHidesBatesAndMovesTheRowsBelowUpOneRow) {
    CPleadingsImportWizard wizard(settings, std::make_shared<CNoItemDataGroupDlgFn>(), nullptr, nullptr,
                                  false, false, nullptr);
    wizard.Init("Pleading");
    show(wizard);
    add(wizard, {"memo.doc"});
    press(wizard, ui::kIdWizNext);
    CPleadingsPropsWizPage& page = *wizard.GetPropsPage();
    ASSERT_EQ(wizard.activePage(), &page);
    EXPECT_EQ(page.headerTitle(), "Pleading Properties");
    // The pleading page has the same control ids as the document page, so the Bates fields and
    // their labels can be looked up there and must merely be invisible.
    for (int id : {Page::kBatesStart, Page::kBatesEnd, Page::kBatesLabel, Page::kThroughLabel})
        EXPECT_FALSE(page.control(id).isVisible()) << id;
    // Against the document page's own positions.
    auto documents = documentOn({"memo.doc"});
    Page& plain = *documents->GetPropsPage();
    // One row is the distance between the recipient box and the Bates box on the document page. If
    // those stood at 100 and 125, the row would be 25, and a date box at 150 on the document page
    // would be expected at 125 on the pleading page.
    const int row = plain.control(Page::kBatesStart).rect().top - plain.control(Page::kRecipient).rect().top;
    // With a distance of zero the comparisons below would pass without any control having moved.
    ASSERT_GT(row, 0);
    for (int id : {Page::kDateSet, Page::kDate, Page::kOcr, Page::kNotes}) {
        EXPECT_EQ(page.control(id).rect().top, plain.control(id).rect().top - row) << id;
        EXPECT_EQ(page.control(id).rect().height(), plain.control(id).rect().height()) << id;
    }
    // The notes label is the exception: it keeps the position it has on the document page while
    // the notes box beside it moves up.
    EXPECT_EQ(page.control(Page::kNotesLabel).rect().top, plain.control(Page::kNotesLabel).rect().top);
}

// The numbers in the test's name are the button flags. Five is Back (1) with Finish (4); nine is
// Back (1) with the disabled Finish (8).
TEST_F(ImportWizardsTest, ResearchPageKeepsATypedTitleAndFinishesWithFiveOrNine) {
    CResearchWizard wizard(settings, std::make_shared<CNoItemDataGroupDlgFn>(), false, nullptr);
    wizard.Init();
    // The lists are set after Init and before the window is created, and the combo boxes are still
    // expected to be filled: two types and one author.
    wizard.SetTypeList({"Case law", "Statute"});
    wizard.SetAuthorList({"Clerk"});
    show(wizard);
    add(wizard, {"a.jpg"});
    press(wizard, ui::kIdWizNext);
    CDataImportResearchPropertiesPage& page = *wizard.GetPropsPage();
    ASSERT_EQ(wizard.activePage(), &page);
    EXPECT_EQ(page.control(CDataImportResearchPropertiesPage::kTitle).text(), "a");
    EXPECT_EQ(buttons(wizard), PSWIZB_BACK | PSWIZB_FINISH);
    EXPECT_EQ(ui::ComboBox(page.control(CDataImportResearchPropertiesPage::kType)).count(), 2);
    EXPECT_EQ(ui::ComboBox(page.control(CDataImportResearchPropertiesPage::kAuthor)).count(), 1);
    // An emptied title is filled again from the file name when the page is entered once more,
    // giving "a". A title the user typed survives the same trip, as the second Back and Next show.
    page.control(CDataImportResearchPropertiesPage::kTitle).setText("");
    EXPECT_EQ(buttons(wizard) & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH), PSWIZB_DISABLEDFINISH);
    press(wizard, ui::kIdWizBack);
    press(wizard, ui::kIdWizNext);
    EXPECT_EQ(page.control(CDataImportResearchPropertiesPage::kTitle).text(), "a");
    page.control(CDataImportResearchPropertiesPage::kTitle).setText("Typed");
    press(wizard, ui::kIdWizBack);
    press(wizard, ui::kIdWizNext);
    EXPECT_EQ(page.control(CDataImportResearchPropertiesPage::kTitle).text(), "Typed");
    page.control(CDataImportResearchPropertiesPage::kNotes).setText("why");
    press(wizard, ui::kIdWizFinish);
    ASSERT_EQ(wizard.GetData().size(), 1u);
    EXPECT_EQ(wizard.GetData()[0].GetTitle(), "Typed");
    EXPECT_EQ(wizard.GetData()[0].GetItemNoteDataList().size(), 1u);
    EXPECT_EQ(wizard.GetData()[0].GetFileNames(), Names{at("a.jpg")});

    // An empty title on entry: Back with the disabled Finish.
    CResearchWizard empty(settings, std::make_shared<CNoItemDataGroupDlgFn>(), false, nullptr);
    empty.Init();
    show(empty);
    // Jumps straight to the properties page, past the file page. No file is listed, so there is no
    // name to derive a title from and the title stays empty.
    empty.setActivePage(empty.GetPropsPage());
    EXPECT_EQ(buttons(empty), PSWIZB_BACK | PSWIZB_DISABLEDFINISH);
}

TEST_F(ImportWizardsTest, TitleRowsWidenByATenthOfTheGrowthAndTheNotesFillIt) {
    auto wizard = documentOn({"memo.doc"});
    Page& page = *wizard->GetPropsPage();
    // Sizes and positions are noted before the window grows, because the checks compare growth and
    // not fixed coordinates.
    const int width = page.clientRect().width(), height = page.clientRect().height();
    const plat::gfx::Rect title = page.control(Page::kTitle).rect();
    const plat::gfx::Rect notes = page.control(Page::kNotes).rect();
    const plat::gfx::Rect type = page.control(Page::kType).rect();
    plat::gfx::Rect outer = wizard->windowRect();
    outer.right += 200;
    outer.bottom += 100;
    wizard->moveWindow(outer);
    ui::processEvents();
    // The growth is measured on the page, since that is the area its controls are laid out in,
    // rather than assumed to equal the 200 and 100 added to the window.
    const int grownX = page.clientRect().width() - width, grownY = page.clientRect().height() - height;
    // Guards the checks that follow: with more than 100 pixels of growth a tenth is over 10, well
    // beyond the tolerance of 1, so a box that did not widen at all would be noticed.
    ASSERT_GT(grownX, 100);
    EXPECT_EQ(page.control(Page::kTitle).rect().left, title.left);
    // A page that grows by 200 moves the right edge of the title by 20. The tolerance of one pixel
    // allows for rounding when the growth is not a multiple of ten.
    EXPECT_NEAR(page.control(Page::kTitle).rect().right, title.right + grownX / 10.0, 1);
    EXPECT_NEAR(page.control(Page::kType).rect().right, type.right + grownX / 10.0, 1);
    EXPECT_EQ(page.control(Page::kNotes).rect().top, notes.top);
    // The notes box takes the full growth in both directions with its top edge fixed, so no
    // tolerance is needed here.
    EXPECT_EQ(page.control(Page::kNotes).rect().right, notes.right + grownX);
    EXPECT_EQ(page.control(Page::kNotes).rect().bottom, notes.bottom + grownY);
}

TEST_F(ImportWizardsTest, FieldsTakeNoMoreThanTheirLimits) {
    auto documents = documentOn({"memo.doc"});
    CResearchWizard research(settings, std::make_shared<CNoItemDataGroupDlgFn>(), false, nullptr);
    research.Init();
    show(research);
    add(research, {"a.jpg"});
    press(research, ui::kIdWizNext);
    struct Case {
        ui::Dialog* page;
        // Control ids are meaningful only together with their page, which is why each case carries
        // both.
        int id;
        std::size_t limit;
    };
    ui::Dialog* document = documents->GetPropsPage();
    ui::Dialog* researchPage = research.GetPropsPage();
    const Case cases[] = {
        {document, Page::kTitle, 255},
        {document, Page::kType, 255},
        {document, Page::kAuthor, 255},
        {document, Page::kRecipient, 255},
        {document, Page::kBatesStart, 168},
        {document, Page::kBatesEnd, 168},
        {researchPage, CDataImportResearchPropertiesPage::kTitle, 1024},
        {researchPage, CDataImportResearchPropertiesPage::kType, 255},
        {researchPage, CDataImportResearchPropertiesPage::kAuthor, 255},
        {researchPage, CDataImportResearchPropertiesPage::kNotes, 1024},
    };
    for (const Case& c : cases) {
        // The box is emptied first, because a title already filled in from the file name would use
        // up part of the limit.
        c.page->control(c.id).setText("");
        // Five characters too many are typed. For a Bates box that is 173 characters, of which 168
        // must remain.
        c.page->control(c.id).typeText(std::string(c.limit + 5, 'x'));
        EXPECT_EQ(c.page->control(c.id).text().size(), c.limit) << c.id;
    }
}

TEST_F(ImportWizardsTest, PagesShowTheirHelpTopics) {
    Names opened;
    std::ofstream(at("help.htm")) << "<html/>";
    SetHelpFilePath(at("help.htm"));
    // The opener is replaced for the whole process, so the help addresses are collected here and
    // nothing is opened on the desktop. The lambda refers to the local `opened` and must not
    // outlive this test.
    SetDesktopOpener([&](const std::string& address) {
        opened.push_back(address);
        return 0ul;
    });
    // The pages are built without a wizard and never shown; DoHelp is expected to work on its own.
    Page document(nullptr, nullptr, false, 0);
    CPleadingsPropsWizPage pleading(nullptr, nullptr, false);
    CDataImportResearchPropertiesPage research;
    CTranscriptLinkPage links;
    document.DoHelp();
    pleading.DoHelp();
    research.DoHelp();
    links.DoHelp();
    // The opener and the help path are put back before the first assertion. An ASSERT that fails
    // returns at once, and a later test would then still call a lambda that refers to a destroyed
    // vector.
    SetDesktopOpener({});
    SetHelpFilePath("");
    ASSERT_EQ(opened.size(), 4u);
    // The order matches the four DoHelp calls above: document, pleading, research and links. A new
    // page must be added at the same place in both lists.
    const char* topics[] = {"3001", "3006", "3004", "3000"};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NE(opened[i].find(topics[i]), std::string::npos) << opened[i];
}

// Wizards ----------------------------------------------------------------------------------

namespace {

// Makes a new provider on each call, so no two wizards built with it share one.
std::shared_ptr<IItemDataGroupDlgFn> noGroups() {
    return std::make_shared<CNoItemDataGroupDlgFn>();
}

}  // namespace

TEST_F(ImportWizardsTest, InitPutsEachWizardsPagesInOrder) {
    CDataImportWizard document(settings, noGroups(), nullptr, nullptr, false, false, nullptr);
    CDataImportWizard publisherPage(settings, noGroups(), nullptr, nullptr, false, true, nullptr);
    CPubDataImportWizard plain(settings, nullptr, nullptr, false, false, 0);
    CPubDataImportWizard linked(settings, nullptr, nullptr, false, true, 0);
    CPleadingsImportWizard pleading(settings, noGroups(), nullptr, nullptr, false, false, nullptr);
    CResearchWizard research(settings, noGroups(), false, nullptr);
    CResearchWizard researchBatch(settings, noGroups(), true, nullptr);
    document.Init("Document", false);
    publisherPage.Init("Exhibit", true);
    plain.Init(false);
    linked.Init(false);
    linked.Init(false);  // a second call keeps the pages
    pleading.Init("Pleading");
    research.Init();
    researchBatch.Init();

    // Each case holds a reference to a wizard declared above and plain function pointers. The
    // lambdas convert to such pointers only because they capture nothing; one with a capture would
    // not compile here.
    struct Case {
        CWizardSheet& wizard;
        bool (*firstKind)(CTZWizardPage*);
        bool (*propsKind)(CTZWizardPage*);
        bool links;
        int dataType;
    };
    // typeid compares the exact class. The special first pages derive from
    // CDataImportFileSelectWizPage, so a dynamic_cast would also accept a publisher or pleading
    // page where the plain one is expected.
    auto plainFirst = [](CTZWizardPage* p) { return typeid(*p) == typeid(CDataImportFileSelectWizPage); };
    auto pubFirst = [](CTZWizardPage* p) { return typeid(*p) == typeid(CPubDataImportFileSelectWizPage); };
    auto pleadingFirst = [](CTZWizardPage* p) { return typeid(*p) == typeid(CPleadingsFileSelectionPage); };
    auto researchFirst = [](CTZWizardPage* p) { return typeid(*p) == typeid(CResearchFileSelectWizPage); };
    auto researchBatchFirst = [](CTZWizardPage* p) {
        return typeid(*p) == typeid(CResearchBatchFileSelectWizPage);
    };
    auto documentProps = [](CTZWizardPage* p) {
        return typeid(*p) == typeid(CDataImportFilePropertiesWizPage);
    };
    auto pleadingProps = [](CTZWizardPage* p) { return typeid(*p) == typeid(CPleadingsPropsWizPage); };
    auto researchProps = [](CTZWizardPage* p) {
        return typeid(*p) == typeid(CDataImportResearchPropertiesPage);
    };
    const Case cases[] = {
        {document, plainFirst, documentProps, false, 12},
        {publisherPage, pubFirst, documentProps, false, 12},
        {plain, pubFirst, documentProps, false, 12},
        {linked, pubFirst, documentProps, true, 12},
        {pleading, pleadingFirst, pleadingProps, false, 19},
        {research, researchFirst, researchProps, false, 20},
        {researchBatch, researchBatchFirst, researchProps, false, 20},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::vector<CTZWizardPage*> list = pages(c.wizard);
        // Each wizard has four pages after Init: files, properties, delimiters and field mapping.
        // The link page, if asked for, comes fifth, so only `linked` is expected to have five.
        const int expected = 4 + (c.links ? 1 : 0);
        ASSERT_EQ(static_cast<int>(list.size()), expected) << index;
        EXPECT_TRUE(c.firstKind(list[0])) << index;
        EXPECT_TRUE(c.propsKind(list[1])) << index;
        EXPECT_NE(dynamic_cast<CLoadFileDelimFieldsPg*>(list[2]), nullptr) << index;
        EXPECT_EQ(list[3], c.wizard.GetMapFieldsPage()) << index;
        EXPECT_EQ(dynamic_cast<CTranscriptLinkPage*>(list.back()) != nullptr, c.links) << index;
        EXPECT_EQ(c.wizard.IsUsingTranscriptPage(), c.links) << index;
        EXPECT_EQ(c.wizard.GetContentImportDataType(), c.dataType) << index;
        // The counter goes into the failure messages, since the cases carry no name; index 3, for
        // example, is the wizard with the link page.
        ++index;
    }
    EXPECT_EQ(document.GetDocPropertyOptions(), 0);
    // Despite its name, GetFileSelectPropsPage returns the first page, the one where files are
    // chosen.
    EXPECT_EQ(static_cast<CTZWizardPage*>(pleading.GetFileSelectPropsPage()), pages(pleading)[0]);
}

TEST_F(ImportWizardsTest, SettersBeforeInitDoNothingAfterInitTheyReachThePages) {
    CPubDataImportWizard wizard(settings, nullptr, nullptr, false, true, 0);
    // Init creates the pages, so these calls have nowhere to put their lists. They must neither
    // crash nor be remembered: after Init the lists are expected to be empty, which makes it the
    // caller's duty to set them afterwards.
    wizard.SetAuthorList({"early"});
    wizard.SetTranscriptList({"early"});
    wizard.SetTranscriptIDList({"E"});
    CDataImportWizard document(settings, noGroups(), nullptr, nullptr, false, false, nullptr);
    document.SetTypeList({"early"});
    std::vector<SCommonNavigationCateogry> categories{{"", "Exhibits", 42}};
    document.SetCategorylist(categories);
    CResearchWizard research(settings, noGroups(), false, nullptr);
    research.SetTypeList({"early"});
    wizard.Init(false);
    document.Init("Document", false);
    research.Init();
    EXPECT_TRUE(wizard.GetPropsPage()->GetAuthorList().empty());
    EXPECT_TRUE(wizard.GetTransLinkPage().GetTranscriptNames().empty());
    EXPECT_TRUE(document.GetPropsPage()->GetTypeList().empty());
    EXPECT_TRUE(research.GetPropsPage()->GetTypeList().empty());

    wizard.SetAuthorList({"Ann"});
    wizard.SetRecipientList({"Bob", "Cy"});
    document.SetTypeList({"Letter", "Memo"});
    research.SetAuthorList({"Clerk"});
    EXPECT_EQ(wizard.GetPropsPage()->GetAuthorList(), Names{"Ann"});
    EXPECT_EQ(wizard.GetPropsPage()->GetRecipientList(), (Names{"Bob", "Cy"}));
    EXPECT_EQ(document.GetPropsPage()->GetTypeList(), (Names{"Letter", "Memo"}));
    EXPECT_EQ(research.GetPropsPage()->GetAuthorList(), Names{"Clerk"});

    // The category list reaches the first page's destination box.
    document.SetCategorylist(categories);
    std::string chosen = "Exhibits";
    // The choice is made by name before the window exists and must still be in force once the box
    // has been created. The box's item data is the category's number, 42 here, not its row.
    document.SetCategoryInCmb(chosen);
    show(document);
    ui::ComboBox destination(
        document.GetFileSelectPropsPage()->control(CDataImportFileSelectWizPage::kDestination));
    ASSERT_EQ(destination.count(), 1);
    EXPECT_EQ(destination.itemData(0), 42);
    EXPECT_EQ(destination.curSel(), 0);
}

TEST_F(ImportWizardsTest, OneTranscriptCanBeLinkedAndUnequalListsKeepThePagesLists) {
    const std::string logPath = at("transcripts.log");
    // The logger is shared by the whole process, so it is reset and pointed at a file of this test
    // before the wizard is made.
    CVXLogger::Reset();
    CVXLogger::InitLoggerWithLogFileName(logPath.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
    CVXLogger::GetLogger()->SetLogLevel(0);
    CPubDataImportWizard wizard(settings, nullptr, nullptr, false, true, 0);
    wizard.Init(false);
    wizard.SetTranscriptList({"Smith deposition"});
    wizard.SetTranscriptIDList({"T1"});
    CTranscriptLinkPage& page = wizard.GetTransLinkPage();
    EXPECT_EQ(page.GetTranscriptNames(), Names{"Smith deposition"});
    EXPECT_EQ(page.GetTranscriptIds(), Names{"T1"});
    // Names and ids are set by separate calls, so the two lists can differ in length for a while.
    // The page still holds one pair at this point; neither the empty list nor the two names fit
    // the single id, and the page must keep the pair it has.
    wizard.SetTranscriptList({});
    wizard.SetTranscriptList({"A", "B"});
    // The logger is shut down before its file is read, so what it wrote is there to be found.
    CVXLogger::Destroy();
    EXPECT_EQ(page.GetTranscriptNames(), Names{"Smith deposition"});
    EXPECT_EQ(page.GetTranscriptIds(), Names{"T1"});
    std::ifstream log(logPath);
    const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find("Transcript names (2) and transcript ids (1) differ"), std::string::npos) << logged;
    // Two names with two ids.
    wizard.SetTranscriptIDList({"T1", "T2"});
    // Only the ids were set again, yet A and B appear. The wizard had kept the two names that did
    // not fit before and hands both lists to the page once their lengths agree.
    EXPECT_EQ(page.GetTranscriptNames(), (Names{"A", "B"}));
    EXPECT_EQ(page.GetTranscriptIds(), (Names{"T1", "T2"}));
}

TEST_F(ImportWizardsTest, StartUpButtonsAndThePublishersOptions) {
    auto groups = std::make_shared<HostGroups>();
    CDataImportWizard document(settings, groups, nullptr, nullptr, false, false, nullptr);
    document.Init("Document", false);
    show(document);
    // Finish in Next's place, disabled while no file is listed: pressing it would finish nothing.
    EXPECT_EQ(buttons(document) & (PSWIZB_NEXT | PSWIZB_FINISH | PSWIZB_DISABLEDFINISH),
              PSWIZB_DISABLEDFINISH);
    EXPECT_FALSE(document.control(ui::kIdWizFinish).isEnabled());
    // Pressing the disabled button must have no effect: the window stays open and no record is
    // made.
    press(document, ui::kIdWizFinish);
    EXPECT_TRUE(document.isVisible());
    EXPECT_TRUE(document.GetData().empty());
    // A listed file gives Next.
    add(document, {"memo.doc"});
    EXPECT_EQ(buttons(document) & (PSWIZB_NEXT | PSWIZB_FINISH), PSWIZB_NEXT);
    // The button exists because the HostGroups provider reports itself as available.
    EXPECT_TRUE(document.control(CWizardSheet::kGroupsButtonId).isValid());

    CPleadingsImportWizard pleading(settings, groups, nullptr, nullptr, false, false, nullptr);
    pleading.Init("Pleading");
    show(pleading);
    EXPECT_EQ(buttons(pleading) & PSWIZB_FINISH, 0u);
    CResearchWizard research(settings, groups, false, nullptr);
    research.Init();
    // With this flag set, the research wizard is expected to start with Finish in place of Next,
    // although no file is listed.
    research.SetVZXFlag();
    show(research);
    EXPECT_EQ(buttons(research) & (PSWIZB_NEXT | PSWIZB_FINISH), PSWIZB_FINISH);

    // The publisher's wizard: no Groups button; options 1 hide the notes, the plain wizard's 0 not.
    CPubDataImportWizard hidden(settings, nullptr, nullptr, false, false, 1);
    hidden.Init(false);
    EXPECT_EQ(hidden.GetDocPropertyOptions(), 1);
    show(hidden);
    EXPECT_FALSE(hidden.control(CWizardSheet::kGroupsButtonId).isValid());
    add(hidden, {"a.jpg"});
    press(hidden, ui::kIdWizNext);
    ASSERT_EQ(hidden.activePage(), hidden.GetPropsPage());
    EXPECT_TRUE(hidden.GetPropsPage()->HidesNotes());
    EXPECT_FALSE(hidden.GetPropsPage()->control(Page::kNotes).isVisible());
    EXPECT_FALSE(hidden.GetPropsPage()->control(Page::kNotesLabel).isVisible());
    // The counterpart with options 0, showing that the notes are hidden by the option and not by
    // the kind of file.
    auto shown = documentOn({"a.jpg"});
    EXPECT_TRUE(shown->GetPropsPage()->control(Page::kNotes).isVisible());
}

TEST_F(ImportWizardsTest, ResearchFilesOpenOnTheFirstPageWithOrWithoutBatch) {
    const Names files{at("a.jpg"), at("b.jpg")};
    for (bool batch : {false, true}) {
        // The files go in through the constructor here. Both ways the wizard must list them and
        // stay on its first page, unlike the document wizard, which opens a single given file on
        // the properties page. Only with batch does GetAutoAddFileList return a list.
        CResearchWizard wizard(settings, files, noGroups(), batch, nullptr);
        wizard.Init();
        show(wizard);
        EXPECT_EQ(wizard.activeIndex(), 0) << batch;
        EXPECT_EQ(first(wizard).GetFiles(), files) << batch;
        EXPECT_EQ(wizard.GetAutoAddFileList() != nullptr, batch);
    }
}

// The records a wizard hands back ----------------------------------------------------------

TEST_F(ImportWizardsTest, HostRunsTheDocumentWizardModallyAndReadsOneRecord) {
    // 1-4: construct, Init, the lists, DoModal; the test driver plays the user.
    CDataImportWizard wizard(settings, noGroups(), nullptr, nullptr, false, false, nullptr);
    wizard.Init("Document", false);
    wizard.SetTypeList({"Letter", "Memo"});
    // The handler runs inside DoModal below. It calls add, which queues a further answer for the
    // file dialog that opens on top of the wizard, so answers may be queued from within a running
    // handler.
    driver.onNextDialog([&](ui::Dialog& shown) {
        // The window is titled by its pages, not by the program.
        EXPECT_EQ(shown.text(), "Data Import Wizard");
        add(wizard, {"a.jpg", "b.jpg"});
        press(wizard, ui::kIdWizNext);
        EXPECT_EQ(shown.text(), "Data Import Wizard");
        CDataImportFilePropertiesWizPage& page = *wizard.GetPropsPage();
        EXPECT_EQ(ui::ComboBox(page.control(Page::kType)).count(), 2);
        page.control(Page::kType).setText("Memo");
        // Finish is what ends the modal loop and gives IDOK. A handler that left the wizard open
        // would keep DoModal from returning.
        press(wizard, ui::kIdWizFinish);
        return -1;
    });
    // 5: after IDOK, the records.
    EXPECT_EQ(wizard.DoModal(), ui::IDOK);
    ASSERT_EQ(wizard.GetData().size(), 1u);
    EXPECT_EQ(wizard.GetData()[0].GetFileNames(), (Names{at("a.jpg"), at("b.jpg")}));
    EXPECT_EQ(wizard.GetData()[0].GetTitle(), "a");
    EXPECT_EQ(wizard.GetData()[0].GetType(), "Memo");
}

TEST_F(ImportWizardsTest, OneAutoAddFileOpensThePropertiesPageWithItsTitle) {
    std::vector<std::string> files{at("Report 2.pdf")};
    // The overload with a file list fills the first page without a file dialog, so no call to add
    // is needed.
    CDataImportWizard wizard(settings, files, noGroups(), nullptr, nullptr, false, false, nullptr);
    wizard.Init("Document", false);
    driver.onNextDialog([&](ui::Dialog&) {
        EXPECT_EQ(wizard.activePage(), wizard.GetPropsPage());
        EXPECT_EQ(wizard.GetPropsPage()->control(Page::kTitle).text(), "Report 2");
        // Back is offered although the wizard opened on its second page, so the user can still
        // return to the file list.
        EXPECT_EQ(buttons(wizard) & (PSWIZB_FINISH | PSWIZB_BACK), unsigned(PSWIZB_FINISH | PSWIZB_BACK));
        press(wizard, ui::kIdWizFinish);
        return -1;
    });
    // ASSERT rather than EXPECT, since the records are of interest only if the wizard ended with
    // IDOK.
    ASSERT_EQ(wizard.DoModal(), ui::IDOK);
    ASSERT_EQ(wizard.GetData().size(), 1u);
    EXPECT_EQ(wizard.GetData()[0].GetFileNames(), files);
    EXPECT_EQ(wizard.GetData()[0].GetTitle(), "Report 2");
}

TEST_F(ImportWizardsTest, APortableExhibitFirstFinishesWithThatFileAlone) {
    auto groups = std::make_shared<HostGroups>();
    CDataImportWizard wizard(settings, groups, nullptr, nullptr, false, false, nullptr);
    wizard.Init("Document", false);
    show(wizard);
    add(wizard, {"brief.pex"});
    wizard.control(CWizardSheet::kGroupsButtonId).click();
    // Finish works directly on the first page for this kind of file, so the properties page is
    // never visited.
    press(wizard, ui::kIdWizFinish);
    ASSERT_EQ(wizard.GetData().size(), 1u);
    EXPECT_EQ(wizard.GetData()[0].GetFileNames(), Names{at("brief.pex")});
    // The groups chosen are applied at Finish.
    EXPECT_EQ(wizard.GetData()[0].GetGroupIds(), (std::list<std::uint32_t>{4}));
}

TEST_F(ImportWizardsTest, BatchMakesOneRecordPerFileAndTheLinkPageAddsCheckedIdsLastRowFirst) {
    CPubDataImportWizard wizard(settings, nullptr, nullptr, false, true, 0);
    wizard.Init(false);
    // The lists belong together by position: row 0 is "One" with T1, and row 2 is "Three" with T3.
    wizard.SetTranscriptList({"One", "Two", "Three"});
    wizard.SetTranscriptIDList({"T1", "T2", "T3"});
    show(wizard);
    add(wizard, {"a.jpg", "b.jpg", "c.jpg"});
    first(wizard).control(CDataImportFileSelectWizPage::kBatch).click();
    EXPECT_EQ(buttons(wizard) & (PSWIZB_NEXT | PSWIZB_FINISH), PSWIZB_NEXT);
    press(wizard, ui::kIdWizNext);
    CTranscriptLinkPage& page = wizard.GetTransLinkPage();
    // In batch mode Next passes over the properties page and goes straight to the links, since one
    // title could not serve three files.
    ASSERT_EQ(wizard.activePage(), &page);
    EXPECT_EQ(buttons(wizard) & (PSWIZB_NEXT | PSWIZB_FINISH | PSWIZB_BACK), PSWIZB_FINISH | PSWIZB_BACK);
    CCheckboxSelectionListCtrlEx* list = page.GetList();
    ASSERT_EQ(list->itemCount(), 3);
    // Column 1 holds the transcript's name, so row 1 must read "Two".
    EXPECT_EQ(list->itemText(1, 1), "Two");
    EXPECT_EQ(list->columnText(1), "Transcripts");
    list->SetTick(0, true);
    list->SetTick(2, true);
    // Back and forward again keeps the ticks.
    press(wizard, ui::kIdWizBack);
    press(wizard, ui::kIdWizNext);
    ASSERT_EQ(wizard.activePage(), &page);
    // The list is fetched again because the page has been left and entered since the pointer was
    // taken.
    list = page.GetList();
    EXPECT_TRUE(list->IsTicked(0));
    EXPECT_FALSE(list->IsTicked(1));
    EXPECT_TRUE(list->IsTicked(2));
    press(wizard, ui::kIdWizFinish);
    ASSERT_EQ(wizard.GetData().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        // The ticked rows are read from the bottom up: row 2 gives T3, then row 0 gives T1. Each
        // record gets both ids in that order.
        EXPECT_EQ(wizard.GetData()[i].GetTranscriptLinkIDs(), (Names{"T3", "T1"})) << i;
        // The titles come from the file names, and 'a' + i spells them: i = 0 gives "a" and i = 2
        // gives "c".
        EXPECT_EQ(wizard.GetData()[i].GetTitle(), std::string(1, static_cast<char>('a' + i)));
    }
}

TEST_F(ImportWizardsTest, LinkPageWithoutTicksLeavesTheRecordsAsTheyWere) {
    CPubDataImportWizard wizard(settings, nullptr, nullptr, false, true, 0);
    wizard.Init(false);
    wizard.SetTranscriptList({"One"});
    wizard.SetTranscriptIDList({"T1"});
    show(wizard);
    add(wizard, {"a.jpg"});
    press(wizard, ui::kIdWizNext);
    // One picture is one item: the properties page with Next to the links.
    ASSERT_EQ(wizard.activePage(), wizard.GetPropsPage());
    EXPECT_EQ(buttons(wizard) & (PSWIZB_NEXT | PSWIZB_FINISH), PSWIZB_NEXT);
    // The properties page is not the last page here, so going on to the links must work without
    // ticking anything there.
    press(wizard, ui::kIdWizNext);
    ASSERT_EQ(wizard.activePage(), &wizard.GetTransLinkPage());
    press(wizard, ui::kIdWizFinish);
    ASSERT_EQ(wizard.GetData().size(), 1u);
    EXPECT_TRUE(wizard.GetData()[0].GetTranscriptLinkIDs().empty());
    EXPECT_EQ(wizard.GetData()[0].GetTitle(), "a");
}

// Key facts --------------------------------------------------------------------------------

namespace {

using OpenPage = CKeyFactOpenFilePage;

// Returns the texts of the boxes the driver has recorded so far, oldest first. The record belongs
// to the whole test, so one that runs several wizards has to compare with the count from before.
Names messagesOf(const ui::TestDriver& driver) {
    Names out;
    for (const auto& box : driver.messageBoxes()) out.push_back(box.text);
    return out;
}

// Gives the target of each column in file order. A column without a mapping appears as "[none]",
// so the result also shows how many columns the settings hold.
Names targetsOf(CWizardSheet& wizard) {
    Names out;
    for (const CLoadFileColumn& column : wizard.GetLoadFileMgr().GetCurrentSettings().m_columns)
        out.push_back(column.m_strTarget);
    return out;
}

}  // namespace

class KeyFactWizardTest : public ImportWizardsTest {
protected:
    void SetUp() override {
        ImportWizardsTest::SetUp();
        // The counter goes up for each test of this fixture, giving csv-1, csv-2 and so on, which
        // keeps the CSV folder apart from the base folder and distinct between tests.
        other = dir + "/csv-" + std::to_string(++s_count);
        fs::create_directories(other);
    }
    std::string writeCsv(const std::string& name, const std::string& content) {
        const std::string path = other + "/" + name;
        // Binary mode keeps the line ends exactly as given, which the tests on CR, LF and CR LF
        // depend on. Writing the same name again replaces the earlier content, as the loops over
        // several variants need.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // Browse picks the file in the CSV folder.
    void browse(CKeyFactImportWizard& wizard, const std::string& name) {
        // `name` is copied because the handler runs after the argument may be gone, and `this` is
        // captured to reach the folder, which is not static here.
        driver.onNextDialog([this, name](ui::Dialog& d) {
            auto& dialog = dynamic_cast<ui::FileDialog&>(d);
            dialog.openFolder(other);
            dialog.setTypedName(name);
            dialog.accept();
            return -1;
        });
        wizard.GetOpenFilePage()->control(OpenPage::kBrowse).click();
        ui::processEvents();
    }
    // Answers the wizard's next run as a person does: Browse to the file, Next, "Map existing
    // fields in first row", Finish; `targets` gets the targets the columns were mapped to.
    void finishMappedByFirstRow(CKeyFactImportWizard& wizard, const std::string& name, Names& targets) {
        // Only queues the answer; the caller starts the run with DoModal afterwards. The wizard
        // and `targets` are captured by reference, so both must still exist at that point.
        driver.onNextDialog([this, &wizard, name, &targets](ui::Dialog&) {
            browse(wizard, name);
            press(wizard, ui::kIdWizNext);
            auto& map = dynamic_cast<CLoadFileMapFieldsPg&>(*wizard.GetMapFieldsPage());
            map.control(CLoadFileMapFieldsPg::kFirstRow).click();
            ui::processEvents();
            // Read before Finish is pressed, so it shows what the first-row button mapped and
            // nothing that finishing might change.
            targets = targetsOf(wizard);
            press(wizard, ui::kIdWizFinish);
            return -1;
        });
    }
    std::string other;
    static inline int s_count = 0;
};

TEST_F(KeyFactWizardTest, OpensOnTheCurrentFolderWithNextOffUntilABrowse) {
    CKvoSettings* stored = nullptr;
    {
        CKeyFactImportWizard wizard(settings, nullptr);
        wizard.Init();
        EXPECT_EQ(wizard.GetContentImportDataType(), 21);
        ASSERT_EQ(wizard.pageCount(), 2);
        EXPECT_EQ(wizard.page(0), wizard.GetOpenFilePage());
        EXPECT_EQ(wizard.page(1), wizard.GetMapFieldsPage());
        EXPECT_EQ(wizard.GetLoadFileMgr().GetCurrentSettings().m_textQual.GetChars(), "\"");
        // A first run: no folder stored yet.
        stored = wizard.GetOpenFilePage();
        // Removes any folder remembered by an earlier run. It is written through the settings base
        // class of the page, before the window is shown, because the page fills its path box from
        // the stored value on opening.
        stored->WriteString("OpenPath", nullptr);
        show(wizard);
        OpenPage& page = *wizard.GetOpenFilePage();
        EXPECT_EQ(page.headerTitle(), "Key Facts Import");
        EXPECT_EQ(page.control(OpenPage::kPathEdit).text(), fs::current_path().string());
        EXPECT_EQ(buttons(wizard) & PSWIZB_NEXT, 0u);
        // Typing does not enable Next.
        page.control(OpenPage::kPathEdit).typeText("x");
        // Next depends on a file chosen through Browse, not on the text in the box.
        EXPECT_EQ(buttons(wizard) & PSWIZB_NEXT, 0u);
        writeCsv("facts.csv", "Title\r\nOne\r\n");
        browse(wizard, "facts.csv");
        EXPECT_EQ(page.control(OpenPage::kPathEdit).text(), other + "/facts.csv");
        // The exact comparison also rules out Back, as this is the first page.
        EXPECT_EQ(buttons(wizard), unsigned(PSWIZB_NEXT));
        EXPECT_TRUE(page.IsFileChosen());
        // Next, Back: the page comes back with Next alone.
        press(wizard, ui::kIdWizNext);
        ASSERT_EQ(wizard.activePage(), wizard.GetMapFieldsPage());
        press(wizard, ui::kIdWizBack);
        ASSERT_EQ(wizard.activePage(), wizard.GetOpenFilePage());
        EXPECT_EQ(buttons(wizard), unsigned(PSWIZB_NEXT));
    }
    // The next run starts in the folder of the file chosen.
    CKeyFactImportWizard again(settings, nullptr);
    again.Init();
    show(again);
    EXPECT_EQ(again.GetOpenFilePage()->control(OpenPage::kPathEdit).text(), other);
}

TEST_F(KeyFactWizardTest, AFolderOrAMissingFileKeepsThePage) {
    CKeyFactImportWizard wizard(settings, nullptr);
    wizard.Init();
    show(wizard);
    writeCsv("facts.csv", "Title\r\n");
    // A real file is chosen first to switch Next on; the text is then replaced, so the check made
    // on leaving the page is what stops the user.
    browse(wizard, "facts.csv");
    OpenPage& page = *wizard.GetOpenFilePage();
    for (const std::string& typed : {other, other + "/missing.csv"}) {
        page.control(OpenPage::kPathEdit).setText(typed);
        press(wizard, ui::kIdWizNext);
        EXPECT_EQ(wizard.activePage(), &page) << typed;
    }
    // One message for each attempt, in the order of the loop: the folder first, then the missing
    // file.
    EXPECT_EQ(messagesOf(driver), (Names{"The filename entered is a directory", "The file does not exist"}));
}

TEST_F(KeyFactWizardTest, TheHeaderRowPadsTheMappingsButNeverCutsThem) {
    CKeyFactImportWizard wizard(settings, nullptr);
    wizard.Init();
    show(wizard);
    // A reference into the wizard's own settings, so the two mappings set here are the ones the
    // page works on and later changes can be read through it.
    std::vector<CLoadFileColumn>& columns = wizard.GetLoadFileMgr().GetCurrentSettings().m_columns;
    columns.assign(2, CLoadFileColumn{});
    columns[0].m_strTarget = "Title";
    writeCsv("wide.csv", "a,b,c,d\r\n1,2,3,4\r\n");
    browse(wizard, "wide.csv");
    // Called directly instead of pressing Next, so the wizard stays on its first page and a second
    // file can be chosen.
    EXPECT_TRUE(wizard.GetOpenFilePage()->CanLeaveForward());
    // The file has four header fields and there were two mappings, so two more are appended.
    // "Title" stays in front, as existing mappings are not touched.
    EXPECT_EQ(targetsOf(wizard), (Names{"Title", "[none]", "[none]", "[none]"}));
    EXPECT_EQ(wizard.GetLoadFileMgr().GetLoadFilePath(), other + "/wide.csv");
    writeCsv("narrow.csv", "a\r\n");
    browse(wizard, "narrow.csv");
    EXPECT_TRUE(wizard.GetOpenFilePage()->CanLeaveForward());
    // One header field is fewer than the four mappings, and all four stay.
    EXPECT_EQ(columns.size(), 4u);
}

TEST_F(KeyFactWizardTest, ACsvBecomesRecordsWithKeyFactsAndTheErrorList) {
    const std::string longTitle(300, 'T');
    // The data rows cover different cases: a title of 300 characters, a comma inside quotes, two
    // issues parted by a semicolon, a quoted line break, empty fields and a missing title.
    const std::string csv = "Title,Description,Issues,Start Date,Undisputed\r\n" + longTitle +
                            ",\"Said, then done\",Fraud; Delay,03/04/2005,Yes\r\n"
                            "Meeting,\"two\r\nlines\",Delay,,No\r\n"
                            ",no title,,,\r\n";
    writeCsv("facts.csv", csv);
    // A log at the warning level a host keeps.
    const std::string logPath = at("facts.log");
    CVXLogger::Reset();
    CVXLogger::InitLoggerWithLogFileName(logPath.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
    CVXLogger::GetLogger()->SetLogLevel(2);
    CKeyFactImportWizard wizard(settings, nullptr);
    wizard.Init();
    driver.onNextDialog([&](ui::Dialog&) {
        browse(wizard, "facts.csv");
        press(wizard, ui::kIdWizNext);
        auto& map = dynamic_cast<CLoadFileMapFieldsPg&>(*wizard.GetMapFieldsPage());
        EXPECT_EQ(wizard.activePage(), &map);
        map.control(CLoadFileMapFieldsPg::kFirstRow).click();
        ui::processEvents();
        EXPECT_EQ(targetsOf(wizard), (Names{"Title", "Description", "Issues", "Start Date", "Undisputed"}));
        press(wizard, ui::kIdWizFinish);
        return -1;
    });
    ASSERT_EQ(wizard.DoModal(), ui::IDOK);
    ASSERT_EQ(wizard.GetData().size(), 3u);
    const CKeyfactImportData* first = wizard.GetData()[0].KeyfactImportData();
    // Checked before use: a null pointer followed with -> would end the whole test program instead
    // of failing this test.
    ASSERT_NE(first, nullptr);
    // The title is cut to 255 characters and the row is still imported, with the cut reported in
    // the error list.
    EXPECT_EQ(first->m_title, std::string(255, 'T'));
    EXPECT_EQ(first->m_description, "Said, then done");
    // The field "Fraud; Delay" is split at the semicolon and the blank after it is dropped.
    EXPECT_EQ(first->m_issues, (CKeyfactImportData::Entries{{"Fraud", false}, {"Delay", false}}));
    EXPECT_EQ(first->m_startDate.GetYear(), 2005);
    EXPECT_TRUE(first->m_undisputed);
    const CKeyfactImportData* second = wizard.GetData()[1].KeyfactImportData();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_title, "Meeting");
    EXPECT_EQ(second->m_description, "two\r\nlines");
    EXPECT_FALSE(second->m_undisputed);
    // The row without a title still takes a place among the records but carries no key fact, so
    // whoever reads the list must check the pointer for null.
    EXPECT_EQ(wizard.GetData()[2].KeyfactImportData(), nullptr);
    const Names& errors = wizard.GetErrorList();
    ASSERT_EQ(errors.size(), 2u);
    // rfind with position 0 can match only at the start, so the comparison is "begins with". The
    // rest of the message is left open because it repeats the long title.
    EXPECT_EQ(
        errors[0].rfind(
            "Error row 2: The file named facts.csv contains invalid data for the field Title; Data = TTT", 0),
        0u)
        << errors[0];
    // Rows are counted as records with the header as row 1. The quoted line break makes this the
    // fifth line of the text, but it is the fourth row, and that is the number reported.
    EXPECT_EQ(
        errors[1],
        "Error row 4: The file named facts.csv contains invalid data for the field Title; Data = Missing");
    // The user is told at the end, in one box, and the log keeps each.
    const Names boxes = messagesOf(driver);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Problems found in the rows of facts.csv:\n\n" + errors[0] + "\n" + errors[1]);
    CVXLogger::Destroy();
    std::ifstream log(logPath);
    const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    for (const std::string& error : errors)
        EXPECT_NE(logged.find("Load file facts.csv: " + error), std::string::npos) << logged;
}

// A key-facts file with LF, CR LF or CR line ends gives one record per row: the header's last
// field never runs into the next row's first.
TEST_F(KeyFactWizardTest, EveryLineEndEndsARow) {
    for (const std::string end : {"\n", "\r\n", "\r"}) {
        // Names the line end in the failure message; PrintToString shows it as an escape, where
        // the raw character would be invisible.
        SCOPED_TRACE(testing::PrintToString(end));
        // The line end under test also stands inside a quoted field. There it belongs to the value
        // and must not end the row, so four data rows are expected, not five.
        const std::string csv = "Title,Description" + end + "Caf\xE9 meeting,first" + end +
                                "\x93Quoted\x94 call,\"two" + end + "lines\"" + end + "Letter,third" + end +
                                "\xCE\xB1 note,fourth" + end;
        writeCsv("facts.csv", csv);
        CKeyFactImportWizard wizard(settings, nullptr);
        wizard.Init();
        Names targets;
        finishMappedByFirstRow(wizard, "facts.csv", targets);
        ASSERT_EQ(wizard.DoModal(), ui::IDOK);
        EXPECT_EQ(targets, (Names{"Title", "Description"}));
        ASSERT_EQ(wizard.GetData().size(), 4u);
        const CKeyfactImportData* second = wizard.GetData()[1].KeyfactImportData();
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->m_title, "\x93Quoted\x94 call");
        EXPECT_EQ(second->m_description, "two" + end + "lines");
        const CKeyfactImportData* fourth = wizard.GetData()[3].KeyfactImportData();
        ASSERT_NE(fourth, nullptr);
        // These two bytes would be a single Greek letter in UTF-8, but the lone \xE9 and \x93 in
        // the earlier rows are not valid UTF-8. The file is therefore taken as Windows-1252 and
        // the bytes come through unchanged.
        EXPECT_EQ(fourth->m_title, "\xCE\xB1 note");
        EXPECT_EQ(fourth->m_description, "fourth");
        EXPECT_TRUE(wizard.GetErrorList().empty());
    }
}

// A key-facts file saved in UTF-8 (with or without its mark) gives the same records, field by
// field, as the file saved in Windows-1252: accented letters and curly quotes, the right one
// (whose UTF-8 form ends in 0x9D) too. A UTF-8 file holding Greek, which the system's code page
// lacks, is refused, naming the letters, and the page stays.
TEST_F(KeyFactWizardTest, AUtf8FileGivesTheKeyFactsOfItsWindows1252Twin) {
    // The literal is broken after \x93 because a hex escape takes in all the hex digits that
    // follow, and the C of "Clos" is one. The same break is needed in the expected text below.
    const std::string cp1252 =
        "Title,Description,Characters\r\n"
        "Caf\xE9 M\xFCller,\"The \x93" "Clos\xE9\x94 sign\",Ana Mu\xF1oz; Zo\xEB\r\n"
        "\x91Second\x92 \x96 na\xEFve,\xC0 la carte \x85,R. Hale\r\n";
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"Windows-1252", cp1252},
        {"UTF-8", plat::text::cp1252ToUtf8(cp1252)},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + plat::text::cp1252ToUtf8(cp1252)},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        writeCsv("facts.csv", file.bytes);
        // The driver keeps the boxes of all three runs, so a silent run is one that leaves the
        // count unchanged.
        const std::size_t boxesBefore = driver.messageBoxes().size();
        CKeyFactImportWizard wizard(settings, nullptr);
        wizard.Init();
        Names targets;
        finishMappedByFirstRow(wizard, "facts.csv", targets);
        ASSERT_EQ(wizard.DoModal(), ui::IDOK);
        EXPECT_EQ(targets, (Names{"Title", "Description", "Characters"}));
        ASSERT_EQ(wizard.GetData().size(), 2u);
        const CKeyfactImportData* first = wizard.GetData()[0].KeyfactImportData();
        const CKeyfactImportData* second = wizard.GetData()[1].KeyfactImportData();
        ASSERT_TRUE(first != nullptr && second != nullptr);
        // The expected texts are in Windows-1252 for all three files: what was read from UTF-8 is
        // converted before it reaches the record.
        EXPECT_EQ(first->m_title, "Caf\xE9 M\xFCller");
        EXPECT_EQ(first->m_description, "The \x93" "Clos\xE9\x94 sign");
        EXPECT_EQ(first->m_characters,
                  (CKeyfactImportData::Entries{{"Ana Mu\xF1oz", false}, {"Zo\xEB", false}}));
        EXPECT_EQ(second->m_title, "\x91Second\x92 \x96 na\xEFve");
        EXPECT_EQ(second->m_description, "\xC0 la carte \x85");
        EXPECT_EQ(second->m_characters, (CKeyfactImportData::Entries{{"R. Hale", false}}));
        EXPECT_TRUE(wizard.GetErrorList().empty());
        EXPECT_EQ(driver.messageBoxes().size(), boxesBefore);
    }

    writeCsv("greek.csv", "Title\r\n\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1 of Zo\xC3\xAB\r\n");
    CKeyFactImportWizard wizard(settings, nullptr);
    wizard.Init();
    show(wizard);
    const std::size_t boxesBefore = driver.messageBoxes().size();
    browse(wizard, "greek.csv");
    press(wizard, ui::kIdWizNext);
    // The refusal comes on leaving the page, since Browse itself accepts the file and enables
    // Next.
    EXPECT_EQ(wizard.activePage(), wizard.GetOpenFilePage());
    const Names boxes = messagesOf(driver);
    ASSERT_EQ(boxes.size(), boxesBefore + 1);
    EXPECT_NE(boxes.back().find("greek.csv"), std::string::npos) << boxes.back();
    EXPECT_NE(
        boxes.back().find("cannot be kept: U+03A9 GREEK CAPITAL LETTER OMEGA, U+03BC GREEK SMALL LETTER MU, "
                          "U+03AD GREEK SMALL LETTER EPSILON WITH TONOS, U+03B3 GREEK SMALL LETTER GAMMA, "
                          "U+03B1 GREEK SMALL LETTER ALPHA (the first on line 2)."),
        std::string::npos)
        << boxes.back();
}

// "Map existing fields in first row" maps a column headed "Date" to the start date, and one
// headed "Issue" to the issues.
TEST_F(KeyFactWizardTest, ColumnsHeadedDateAndIssueFillTheStartDateAndTheIssues) {
    // "issue" is written in lower case and in the singular, so the match with "Issues" must allow
    // for both.
    writeCsv("facts.csv", "Title,Date,End Date,issue\r\nMeeting,03/04/2005,03/05/2005,Budget; Staff\r\n");
    CKeyFactImportWizard wizard(settings, nullptr);
    wizard.Init();
    Names targets;
    finishMappedByFirstRow(wizard, "facts.csv", targets);
    ASSERT_EQ(wizard.DoModal(), ui::IDOK);
    EXPECT_EQ(targets, (Names{"Title", "Start Date", "End Date", "Issues"}));
    ASSERT_EQ(wizard.GetData().size(), 1u);
    const CKeyfactImportData* fact = wizard.GetData()[0].KeyfactImportData();
    ASSERT_NE(fact, nullptr);
    EXPECT_EQ(fact->m_startDate.GetYear(), 2005);
    // This also settles the order of day and month. Read month first, the dates are the 4th and
    // 5th of March, one day apart; read day first, both would fall on day 3 and the check would
    // fail.
    EXPECT_EQ(fact->m_startDate.GetDay(), fact->m_endDate.GetDay() - 1);
    EXPECT_EQ(fact->m_issues, (CKeyfactImportData::Entries{{"Budget", false}, {"Staff", false}}));
}

// Load files through the wizards -----------------------------------------------------------

namespace {

// Maps a column of the mapping page through its field and name boxes, as the user does.
void mapColumn(CLoadFileMapFieldsPg& map, int column, const std::string& name) {
    ui::ListControl fields(map.control(CLoadFileMapFieldsPg::kField));
    fields.setCurSel(column);
    map.routeCommand(CLoadFileMapFieldsPg::kField, ui::notify::kSelChange);
    ui::ListControl names(map.control(CLoadFileMapFieldsPg::kName));
    const int index = names.findStringExact(name);
    // A negative index means the name is not offered for this column. The ASSERT leaves the helper
    // only, so the calling test goes on with the column unmapped.
    ASSERT_GE(index, 0) << name;
    names.setCurSel(index);
    map.routeCommand(CLoadFileMapFieldsPg::kName, ui::notify::kSelChange);
    ui::processEvents();
}

}  // namespace

// Finish with no column mapped to the title refuses and keeps the page, as a document load file
// without a file column does; once the title is mapped the rows are imported.
TEST_F(KeyFactWizardTest, FinishRefusesWhileTheTitleIsUnmapped) {
    writeCsv("facts.csv", "Subject,Description\r\nMeeting,Planned\r\nCall,Made\r\n");
    CKeyFactImportWizard wizard(settings, nullptr);
    wizard.Init();
    driver.onNextDialog([&](ui::Dialog&) {
        browse(wizard, "facts.csv");
        press(wizard, ui::kIdWizNext);
        auto& map = dynamic_cast<CLoadFileMapFieldsPg&>(*wizard.GetMapFieldsPage());
        EXPECT_EQ(wizard.activePage(), &map);
        map.control(CLoadFileMapFieldsPg::kFirstRow).click();
        ui::processEvents();
        // "Subject" matches no target and stays at "[none]", which leaves the title unmapped and
        // sets up the refusal.
        EXPECT_EQ(targetsOf(wizard), (Names{"[none]", "Description"}));
        press(wizard, ui::kIdWizFinish);
        // The refused Finish leaves the modal loop running, so the same handler can correct the
        // mapping and press Finish again.
        EXPECT_EQ(wizard.activePage(), &map);
        EXPECT_TRUE(wizard.GetData().empty());
        EXPECT_EQ(messagesOf(driver), Names{"Title is a required field"});
        mapColumn(map, 0, "Title");
        press(wizard, ui::kIdWizFinish);
        return -1;
    });
    ASSERT_EQ(wizard.DoModal(), ui::IDOK);
    ASSERT_EQ(wizard.GetData().size(), 2u);
    ASSERT_NE(wizard.GetData()[1].KeyfactImportData(), nullptr);
    EXPECT_EQ(wizard.GetData()[1].KeyfactImportData()->m_title, "Call");
    EXPECT_TRUE(wizard.GetErrorList().empty());
}

// Adds the Load File button and typed access to the mapping page to the base fixture. Load files
// are written into the test folder itself, beside the images they name.
class LoadFileWizardTest : public ImportWizardsTest {
protected:
    // The Load File button takes this file of the test folder.
    void loadFile(CWizardSheet& wizard, const std::string& name) {
        // Queued before the click, as in add; the Load File button opens the file dialog that this
        // answers.
        pick({name});
        first(wizard).control(CDataImportFileSelectWizPage::kLoadFile).click();
        ui::processEvents();
    }
    CLoadFileMapFieldsPg& map(CWizardSheet& wizard) {
        // Throws std::bad_cast if the wizard's mapping page is of another class, so a test cannot
        // go on with a wrong page.
        return dynamic_cast<CLoadFileMapFieldsPg&>(*wizard.GetMapFieldsPage());
    }
};

TEST_F(LoadFileWizardTest, AConcordanceFileThroughTheDocumentWizardToRecords) {
    writeTiff(at("one.tif"));
    writeTiff(at("two.tif"));
    writeTiff(at("three.tif"));
    // Several values in one field: each value's end, the separator "|" and the next value's start.
    const std::string between = "\xfe|\xfe";
    std::string ten;
    std::list<std::string> tenGroups;
    for (int i = 1; i <= 10; ++i) {
        tenGroups.push_back("Group " + std::to_string(i));
        // The separator is put in front of each group but the first, so ten groups are joined by
        // nine separators and none is left at the end. `tenGroups` keeps the plain names for the
        // comparison at the end.
        ten += (i > 1 ? between : "") + tenGroups.back();
    }
    std::ofstream(at("export.dat"), std::ios::binary) << loadfile_test::writeLoadFile(
        {{"BEGDOC", "FILE", "NOTES", "GROUPS", "DATE"},
         {"A1", "one.tif", "first\r\nsecond", "G1", "03/04/2005"},
         {"A2", "two.tif", "", "", ""},
         {"A3", "three.tif", "third\r\nline" + between + "fourth", "G1" + between + "G2", "05/06/2007"},
         {"A4", "one.tif", "", ten, ""}},
        "\x14", "\xfe", "\r\n");
    CDataImportWizard wizard(settings, noGroups(), nullptr, nullptr, false, false, nullptr);
    wizard.Init("Document", false);
    driver.onNextDialog([&](ui::Dialog&) {
        loadFile(wizard, "export.dat");
        EXPECT_EQ(wizard.GetLoadFileMgr().GetCurrentTypeName(), "Concordance");
        press(wizard, ui::kIdWizNext);
        // After Init the second page was the properties page. Loading a file of this kind puts the
        // delimiter page in its place, since the properties now come from the rows.
        EXPECT_EQ(wizard.activePage(), pages(wizard)[1]);
        EXPECT_NE(dynamic_cast<CLoadFileDelimFieldsPg*>(wizard.activePage()), nullptr);
        press(wizard, ui::kIdWizNext);
        CLoadFileMapFieldsPg& page = map(wizard);
        EXPECT_EQ(wizard.activePage(), &page);
        page.control(CLoadFileMapFieldsPg::kFirstRow).click();
        ui::processEvents();
        // The headers are matched first and each column is then mapped by hand, so the test does
        // not depend on which of these headers the first-row button recognises.
        mapColumn(page, 0, "Bates Number");
        mapColumn(page, 1, "File Path and Name");
        mapColumn(page, 2, "Doc-Level Notes");
        mapColumn(page, 3, "Data Groups");
        mapColumn(page, 4, "Date");
        press(wizard, ui::kIdWizFinish);
        return -1;
    });
    ASSERT_EQ(wizard.DoModal(), ui::IDOK);
    EXPECT_TRUE(wizard.GetErrorList().empty()) << ::testing::PrintToString(wizard.GetErrorList());
    ASSERT_EQ(wizard.GetData().size(), 4u);
    CDataImportData& a1 = wizard.GetData()[0];
    EXPECT_EQ(a1.GetBatesStart(), "A1");
    // The load file gives a bare file name; the record must hold the full path, formed with the
    // load file's own folder.
    EXPECT_EQ(a1.GetFileNames(), Names{at("one.tif")});
    ASSERT_EQ(a1.GetItemNoteDataList().size(), 1u);
    EXPECT_EQ(a1.GetItemNoteDataList().front().m_text, "first\r\nsecond");
    EXPECT_EQ(a1.GetItemGroups(), std::list<std::string>{"G1"});
    EXPECT_EQ(a1.GetDate().GetYear(), 2005);
    CDataImportData& a2 = wizard.GetData()[1];
    EXPECT_EQ(a2.GetBatesStart(), "A2");
    EXPECT_EQ(a2.GetFileNames(), Names{at("two.tif")});
    EXPECT_TRUE(a2.ItemNoteDataIsEmpty());
    // Empty fields must leave no note and no group at all, rather than an entry with an empty
    // text.
    EXPECT_TRUE(a2.ItemGroupDataIsEmpty());
    CDataImportData& a3 = wizard.GetData()[2];
    EXPECT_EQ(a3.GetItemGroups(), (std::list<std::string>{"G1", "G2"}));
    std::vector<std::string> notes;
    for (const auto& note : a3.GetItemNoteDataList()) notes.push_back(note.m_text);
    // The bar splits the field into two notes, while the CR LF inside the first one remains part
    // of its text.
    EXPECT_EQ(notes, (std::vector<std::string>{"third\r\nline", "fourth"}));
    EXPECT_EQ(a3.GetDate().GetYear(), 2007);
    EXPECT_EQ(wizard.GetData()[3].GetItemGroups(), tenGroups);
}

TEST_F(LoadFileWizardTest, AnIproFileOverATiffTreeThroughThePleadingWizard) {
    fs::create_directories(at("IMAGES/001"));
    for (const char* name : {"D1.tif", "D1-2.tif", "D2.tif"})
        writeTiff(at(std::string("IMAGES/001/") + name));
    // A Y in the third field starts a new document and a row without it adds a page to the one
    // before. The second row therefore belongs to D1, and three rows make two records.
    std::ofstream(at("images.lfp"), std::ios::binary) << "D1,VOL1,Y,,@VOL1;IMAGES/001;D1.tif;2\r\n"
                                                         "D1-2,VOL1,,,@VOL1;IMAGES/001;D1-2.tif;1\r\n"
                                                         "D2,VOL1,Y,,@VOL1;IMAGES/001;D2.tif;1\r\n";
    CPleadingsImportWizard wizard(settings, noGroups(), nullptr, nullptr, false, false, nullptr);
    wizard.Init("Pleading");
    show(wizard);
    // The IPRO filter chosen in the dialog names the type.
    const std::string filter = wizard.GetLoadFileMgr().GetFilterText();
    // Filter positions count from 1. The loop stops at the first description that begins with
    // "IPRO", or at the first empty one, which keeps it from running on if there is no such
    // filter.
    int ipro = 1;
    while (!FilterDescription(filter, ipro).empty() && FilterDescription(filter, ipro).rfind("IPRO", 0) != 0)
        ++ipro;
    driver.onNextDialog([&](ui::Dialog& d) {
        auto& dialog = dynamic_cast<ui::FileDialog&>(d);
        dialog.openFolder(dir);
        // The type must be picked before the dialog is accepted, because here the chosen filter
        // decides how the file is read.
        dialog.pickType(ipro);
        dialog.setTypedName("images.lfp");
        dialog.accept();
        return -1;
    });
    first(wizard).control(CDataImportFileSelectWizPage::kLoadFile).click();
    ui::processEvents();
    EXPECT_EQ(wizard.GetLoadFileMgr().GetCurrentTypeName(), "IPRO");
    // The first Next leads to the delimiter page and the second to the mapping page, where Finish
    // works without any column having been mapped by hand.
    press(wizard, ui::kIdWizNext);
    press(wizard, ui::kIdWizNext);
    ASSERT_EQ(wizard.activePage(), &map(wizard));
    press(wizard, ui::kIdWizFinish);
    ASSERT_EQ(wizard.GetData().size(), 2u) << ::testing::PrintToString(wizard.GetErrorList());
    ASSERT_EQ(wizard.GetData()[0].GetFileNames().size(), 2u);
    const std::string d1 = wizard.GetData()[0].GetFileNames()[1];
    // Only the last 8 characters are compared, the length of "D1-2.tif", so the check does not
    // depend on how the folders in front are written.
    EXPECT_EQ(d1.substr(d1.size() - 8), "D1-2.tif") << d1;
    EXPECT_EQ(wizard.GetData()[1].GetFileNames().size(), 1u);
    const std::string d2 = wizard.GetData()[1].GetFileNames()[0];
    EXPECT_EQ(d2.substr(d2.size() - 6), "D2.tif") << d2;
}

TEST_F(LoadFileWizardTest, CancelOnAnAutomaticLoadFileImportsAndRegistersNothing) {
    writeTiff(at("one.tif"));
    writeTiff(at("two.tif"));
    // There is no header row: the first line is data already, so two lines must give two records.
    std::ofstream(at("export.dat"), std::ios::binary) << "Memo|Smith|one.tif\r\nNote|Jones|two.tif\r\n";
    loadfile_test::Description description;
    description.config = {{"FieldDelimiter", "|"}, {"SubFieldDelimiter", ";"}};
    // The description supplies the mapping in column order: title, author, file. For the first
    // line that means "Memo", "Smith" and one.tif.
    description.columns = {{{"Type", "Title"}, {"DataType", "nvarchar"}},
                           {{"Type", "Author"}, {"DataType", "nvarchar"}},
                           {{"Type", "File Path and Name"}, {"DataType", "nvarchar"}}};
    std::ofstream(at("export.xml")) << loadfile_test::writeDescription(description);
    // Held in named strings because the constructor is given their character pointers; a temporary
    // would be gone after the call.
    const std::string load = at("export.dat"), xml = at("export.xml");
    for (const int button : {ui::IDCANCEL, ui::kIdWizFinish}) {
        // A new object for each button, so names registered by one run cannot be mistaken for
        // those of the other.
        HostCharacters people;
        CDataImportWizard wizard(settings, load.c_str(), xml.c_str(), noGroups(), &people, &people, true,
                                 false, nullptr);
        wizard.Init("Document", false);
        driver.onNextDialog([&](ui::Dialog&) {
            // With both the load file and its description given, there is nothing left to ask on
            // the earlier pages and the wizard opens on the mapping page.
            EXPECT_EQ(wizard.activePage(), wizard.GetMapFieldsPage());
            EXPECT_EQ(buttons(wizard) & (PSWIZB_FINISH | PSWIZB_BACK), unsigned(PSWIZB_FINISH | PSWIZB_BACK));
            press(wizard, button);
            return -1;
        });
        if (button == ui::IDCANCEL) {
            EXPECT_EQ(wizard.DoModal(), ui::IDCANCEL);
            // Cancel must leave nothing behind even though registration is switched on and the
            // rows name two authors.
            EXPECT_TRUE(wizard.GetData().empty());
            EXPECT_TRUE(people.added.empty());
        } else {
            EXPECT_EQ(wizard.DoModal(), ui::IDOK) << ::testing::PrintToString(messagesOf(driver));
            ASSERT_EQ(wizard.GetData().size(), 2u) << ::testing::PrintToString(wizard.GetErrorList());
            EXPECT_EQ(wizard.GetData()[1].GetAuthor(), "Jones");
            // The mapping page registers the names the wizard was told to register.
            EXPECT_FALSE(people.added.empty());
        }
    }
}

// Every label of the wizards' templates shows its whole text in its own font.
TEST_F(ImportWizardsTest, EveryLabelOfTheWizardsHoldsItsText) {
    // The libraries' own templates, and those the wizards register when they are made.
    EnsureWizardResources();
    EnsureImportWizardResources();
    EnsureLoadFilePageResources();
    CDataImportWizard document(settings, noGroups(), nullptr, nullptr, false, false, nullptr);
    document.Init("Document", false);
    CPubDataImportWizard publisher(settings, nullptr, nullptr, false, true, 0);
    publisher.Init(false);
    CResearchWizard research(settings, noGroups(), false, nullptr);
    research.Init();
    CKeyFactImportWizard facts(settings, nullptr);
    facts.Init();
    std::vector<int> ids;
    // Tries each possible 16-bit dialog number and keeps those that are registered, so a new
    // template is checked without being listed here. The scan has to come after the wizards above
    // are initialised, or templates they register themselves would be missed.
    for (int id = 1; id < 65536; ++id)
        if (ui::res::findDialog(id) != nullptr) ids.push_back(id);
    // Without any template found, the label check below would pass on an empty list.
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(labelfit::clippedLabels(ids), std::vector<std::string>{});
}
