#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "devkit/VXLogger.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "shell/kit/controls/CheckboxSelectionList.h"
#include "shell/kit/frame/HelpFile.h"
#include "shell/kit/help/HtmlHelp.h"
#include "wizardlib/importwiz/FileSelectWizPage.h"
#include "wizardlib/importwiz/ImportWizards.h"
#include "wizardlib/importwiz/PropertiesPages.h"
#include "wizardlib/importwiz/TranscriptLinkPage.h"

namespace ui = plat::ui;
namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using Page = CDataImportFilePropertiesWizPage;

namespace {

class HostSettings : public IContentPropertySettings {
public:
    CLoadFileDataStore store;
    bool allowOcrEdit = true;
    bool defaultOcr = false;
    std::vector<bool> ocrReports;
    CLoadFileDataStore& GetLoadFileDataStore() override { return store; }
    bool AllowOCREdit() override { return allowOcrEdit; }
    bool GetDefaultOCR() override { return defaultOcr; }
    void SetDefaultOCR(bool ocr) override { ocrReports.push_back(ocr); }
    unsigned long GetNavCatID() override { return 7; }
    void SetNavCatID(unsigned long) override {}
};

class HostCharacters : public ICharacterCache, public ICharacterCtlr {
public:
    std::vector<std::pair<std::string, std::string>> added;
    std::map<std::string, long> GetWitnessLastNames() override { return {{"Smith", 1}}; }
    std::map<std::string, long> GetWitnessFirstNames() override { return {{"Ann", 1}}; }
    std::map<std::string, long> GetAttorneyFirstNames() override { return {{"Bob", 2}}; }
    std::map<std::string, long> GetAttorneyLastNames() override { return {{"Jones", 2}}; }
    void LogLine(const char*) override {}
    bool RegisterPerson(const char*, const char*, int) override { return true; }
    void AddCharacter(const char* first, const char* last, bool, bool) override {
        added.emplace_back(first, last);
    }
};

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

std::string quoted(const Names& names) {
    if (names.size() == 1) return names.front();
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "\"" : " \"") + n + "\"";
    return text;
}

void writeTiff(const std::string& path) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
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

class ImportWizardsTest : public ::testing::Test {
protected:
    void SetUp() override { ui::ensureApplication(); }
    static void SetUpTestSuite() {
        dir = (fs::temp_directory_path() / ("importwizards-" + std::to_string(::getpid()))).string();
        fs::create_directories(dir);
        for (const char* name : {"Report 2.pdf", "a.jpg", "b.jpg", "c.jpg", "memo.doc", "brief.pex"})
            std::ofstream(dir + "/" + name) << "content";
        writeTiff(dir + "/scan.tif");
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }
    static std::string at(const std::string& name) { return dir + "/" + name; }

    // The next file dialog opens the test folder, takes these names and OKs.
    void pick(const Names& names) {
        driver.onNextDialog([names](ui::Dialog& d) {
            auto& dialog = dynamic_cast<ui::FileDialog&>(d);
            dialog.openFolder(dir);
            dialog.setTypedName(quoted(names));
            dialog.accept();
            return -1;
        });
    }
    static CDataImportFileSelectWizPage& first(CWizardSheet& wizard) {
        return dynamic_cast<CDataImportFileSelectWizPage&>(*wizard.GetFileSelectPage());
    }
    void add(CWizardSheet& wizard, const Names& names) {
        pick(names);
        first(wizard).control(CDataImportFileSelectWizPage::kAdd).click();
        ui::processEvents();
    }
    static void show(CWizardSheet& wizard) {
        ASSERT_TRUE(wizard.create());
        ui::processEvents();
    }
    static unsigned buttons(CWizardSheet& wizard) {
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
        auto wizard = std::make_unique<CDataImportWizard>(settings, std::make_shared<CNoItemDataGroupDlgFn>(),
                                                          people, people, registerNames, false, nullptr);
        wizard->Init("Document", false);
        show(*wizard);
        add(*wizard, files);
        press(*wizard, ui::kIdWizNext);
        return wizard;
    }
    static std::vector<CTZWizardPage*> pages(CWizardSheet& wizard) {
        std::vector<CTZWizardPage*> list;
        for (int i = 0; i < wizard.pageCount(); ++i)
            list.push_back(dynamic_cast<CTZWizardPage*>(wizard.page(i)));
        return list;
    }

    static std::string dir;
    ui::TestDriver driver;
    HostSettings settings;
};
std::string ImportWizardsTest::dir;

}  // namespace

// Properties pages -------------------------------------------------------------------------

TEST_F(ImportWizardsTest, DocumentPageTitlesFromTheFirstFileAndFinishFollowsTheTitle) {
    auto wizard = documentOn({"Report 2.pdf"});
    Page& page = *wizard->GetPropsPage();
    ASSERT_EQ(wizard->activePage(), &page);
    EXPECT_EQ(page.control(Page::kTitle).text(), "Report 2");
    EXPECT_EQ(buttons(*wizard), PSWIZB_BACK | PSWIZB_FINISH);
    EXPECT_EQ(page.headerTitle(), "Document Properties");
    // The record exists from the moment the page shows.
    ASSERT_EQ(wizard->GetData().size(), 1u);
    EXPECT_EQ(wizard->GetData()[0].GetTitle(), "Report 2");

    page.control(Page::kTitle).setText("");
    EXPECT_EQ(buttons(*wizard) & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH), PSWIZB_DISABLEDFINISH);
    page.control(Page::kTitle).typeText("X");
    EXPECT_EQ(buttons(*wizard) & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH), PSWIZB_FINISH);
}

TEST_F(ImportWizardsTest, DocumentFinishMakesOneRecordWithTheFieldsAndOneNote) {
    HostCharacters people;
    auto wizard = documentOn({"a.jpg", "b.jpg"}, &people, true);
    Page& page = *wizard->GetPropsPage();
    page.control(Page::kTitle).setText("Exhibit 4");
    page.control(Page::kType).setText("Letter");
    page.control(Page::kAuthor).setText("Ann Smith");
    page.control(Page::kRecipient).setText("Bob Jones");
    page.control(Page::kBatesStart).setText("ABC001");
    page.control(Page::kBatesEnd).setText("ABC009");
    page.control(Page::kNotes).setText("first line\nsecond line");
    page.control(Page::kDateSet).click();
    EXPECT_TRUE(page.control(Page::kDate).isEnabled());
    press(*wizard, ui::kIdWizFinish);
    ASSERT_EQ(wizard->GetData().size(), 1u);
    CDataImportData& r = wizard->GetData()[0];
    EXPECT_EQ(r.GetFileNames(), (Names{at("a.jpg"), at("b.jpg")}));
    EXPECT_EQ(r.GetTitle(), "Exhibit 4");
    EXPECT_FALSE(r.IsTitleAutoGenerated());
    EXPECT_EQ(r.GetType(), "Letter");
    EXPECT_EQ(r.GetAuthor(), "Ann Smith");
    EXPECT_EQ(r.GetTo(), "Bob Jones");
    EXPECT_EQ(r.GetBatesStart(), "ABC001");
    EXPECT_EQ(r.GetBatesEnd(), "ABC009");
    EXPECT_TRUE(r.GetDate().IsValid());
    ASSERT_EQ(r.GetItemNoteDataList().size(), 1u);
    EXPECT_EQ(r.GetItemNoteDataList().front().m_text, "first line\nsecond line");
    EXPECT_EQ(r.GetItemNoteDataList().front().m_author, "");
    // The whole text is the first name, author then recipient.
    EXPECT_EQ(people.added,
              (std::vector<std::pair<std::string, std::string>>{{"Ann Smith", ""}, {"Bob Jones", ""}}));
}

TEST_F(ImportWizardsTest, EmptyNamesAndUnsetRegistrationRegisterNoOne) {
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
    const Case cases[] = {
        {"memo.doc", true, false, true, false},  {"memo.doc", false, true, false, false},
        {"scan.tif", true, true, true, true},    {"scan.tif", true, false, false, true},
        {"scan.tif", false, true, false, false},
    };
    for (const Case& c : cases) {
        settings.allowOcrEdit = c.allow;
        settings.defaultOcr = c.defaultOcr;
        settings.ocrReports.clear();
        auto wizard = documentOn({c.file});
        ui::Button box(wizard->GetPropsPage()->control(Page::kOcr));
        EXPECT_EQ(box.checked() == 1, c.checked) << c.file << c.allow << c.defaultOcr;
        EXPECT_EQ(box.isEnabled(), c.enabled) << c.file << c.allow << c.defaultOcr;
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
    list.GetFileList()->setItemState(1, ui::itemstate::kSelected, ui::itemstate::kSelected);
    list.control(CDataImportFileSelectWizPage::kRemove).click();
    press(*wizard, ui::kIdWizNext);
    ASSERT_EQ(wizard->activePage(), wizard->GetPropsPage());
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
    for (int id : {Page::kBatesStart, Page::kBatesEnd, Page::kBatesLabel, Page::kThroughLabel})
        EXPECT_FALSE(page.control(id).isVisible()) << id;
    // Against the document page's own positions.
    auto documents = documentOn({"memo.doc"});
    Page& plain = *documents->GetPropsPage();
    const int row = plain.control(Page::kBatesStart).rect().top - plain.control(Page::kRecipient).rect().top;
    ASSERT_GT(row, 0);
    for (int id : {Page::kDateSet, Page::kDate, Page::kOcr, Page::kNotes}) {
        EXPECT_EQ(page.control(id).rect().top, plain.control(id).rect().top - row) << id;
        EXPECT_EQ(page.control(id).rect().height(), plain.control(id).rect().height()) << id;
    }
    EXPECT_EQ(page.control(Page::kNotesLabel).rect().top, plain.control(Page::kNotesLabel).rect().top);
}

TEST_F(ImportWizardsTest, ResearchPageKeepsATypedTitleAndFinishesWithFiveOrNine) {
    CResearchWizard wizard(settings, std::make_shared<CNoItemDataGroupDlgFn>(), false, nullptr);
    wizard.Init();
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
    page.control(CDataImportResearchPropertiesPage::kTitle).setText("");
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
    empty.setActivePage(empty.GetPropsPage());
    EXPECT_EQ(buttons(empty), PSWIZB_BACK | PSWIZB_DISABLEDFINISH);
}

TEST_F(ImportWizardsTest, PagesShowTheirHelpTopics) {
    Names opened;
    std::ofstream(at("help.htm")) << "<html/>";
    SetHelpFilePath(at("help.htm"));
    SetDesktopOpener([&](const std::string& address) {
        opened.push_back(address);
        return 0ul;
    });
    Page document(nullptr, nullptr, false, 0);
    CPleadingsPropsWizPage pleading(nullptr, nullptr, false);
    CDataImportResearchPropertiesPage research;
    CTranscriptLinkPage links;
    document.DoHelp();
    pleading.DoHelp();
    research.DoHelp();
    links.DoHelp();
    SetDesktopOpener({});
    SetHelpFilePath("");
    ASSERT_EQ(opened.size(), 4u);
    const char* topics[] = {"3001", "3006", "3004", "3000"};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NE(opened[i].find(topics[i]), std::string::npos) << opened[i];
}
