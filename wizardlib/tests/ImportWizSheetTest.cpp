/*
 * Runs the import wizard through its UI: the sheet, its file-selection and properties pages, the
 * file dialogs, and the records that come out. TestWizard builds the sheet with one of four first
 * pages. open() shows it modeless so a test can click and read between steps, while tests that
 * call doModal() work from a callback registered beforehand. Files go in through add(), and the
 * result is read from GetAddImportData() after Next or from GetData() after Finish. The sample
 * files are made once for the suite in a temporary folder that the tests share.
 */
#include <gtest/gtest.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "devkit/VXLogger.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Input.h"
#include "platform/ui/Resources.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "platform/ui/sheet/PropertySheet.h"
#include "shell/kit/frame/HelpFile.h"
#include "shell/kit/help/HtmlHelp.h"
#include "wizardlib/importwiz/FileSelectDialogs.h"
#include "wizardlib/importwiz/FileSelectWizPage.h"
#include "wizardlib/importwiz/WizardSheet.h"
#include "wizardlib/loadfile/LoadFileContentProcessor.h"
#include "wizardlib/loadfile/LoadFileTypes.h"

namespace ui = plat::ui;
namespace fs = std::filesystem;
using Names = std::vector<std::string>;

namespace {

// The host's settings; with a file check when asked.
class HostSettings : public IContentPropertySettings {
public:
    CLoadFileDataStore store;
    bool defaultOcr = false;
    // Collects the values the wizard reports, oldest first. The setter leaves defaultOcr alone, so
    // a report never changes what GetDefaultOCR() answers later in the test.
    std::vector<bool> ocrReports;
    std::vector<unsigned long> navCats;
    CLoadFileDataStore& GetLoadFileDataStore() override { return store; }
    bool AllowOCREdit() override { return true; }
    bool GetDefaultOCR() override { return defaultOcr; }
    void SetDefaultOCR(bool ocr) override { ocrReports.push_back(ocr); }
    // The answer stays 7 whatever is reported through SetNavCatID(), which just adds to navCats.
    unsigned long GetNavCatID() override { return 7; }
    void SetNavCatID(unsigned long id) override { navCats.push_back(id); }
};

// The file check is a second interface on the same settings object. The sheet finds it there, so a
// wizard made with plain HostSettings has no validate callback.
class ValidatingSettings : public HostSettings, public IWizardFileValidate {
public:
    Names asked;
    bool ValidateFile(std::string& path, ui::Window*) override {
        asked.push_back(path);
        // Approves every file, so whatever is missing from the list was turned down by the wizard
        // itself.
        return true;
    }
};

// The host's group dialog: answers from a queue, leaving the ids given.
class HostGroups : public IItemDataGroupDlgFn {
public:
    std::deque<std::pair<int, std::list<std::string>>> answers;
    Names titles;
    std::vector<int> kinds;
    int ShowGroupDialog(int kind, int, const char* title, std::list<std::string>& groups, bool& chosen,
                        ui::Window*) override {
        titles.push_back(title);
        kinds.push_back(kind);
        // Takes the front entry without looking whether there is one, so a test has to queue an
        // answer for each time the dialog is opened.
        auto [answer, ids] = answers.front();
        answers.pop_front();
        // The ids are handed back for Cancel as well, while chosen is set for OK alone. This lets
        // a test see what the sheet does with a list changed by a cancelled dialog.
        groups = ids;
        if (answer == ui::IDOK) chosen = true;
        return answer;
    }
    bool IsAvailable() override { return true; }
};

// A properties page standing for the wizards' own.
class PropsPage : public CWizardPage {
public:
    PropsPage() : CWizardPage(registered(), true) { setHeaderTitle("Properties"); }
    // Static because it is called for the base class argument, before the page object exists. It
    // returns the id of the template it makes sure is registered.
    static unsigned registered() {
        // The template table outlives a page, so the template is added for the first page and
        // found again by later ones.
        if (!ui::res::findDialog(10899)) {
            ui::DialogTemplate t;
            t.caption = "Data Import Wizard";
            t.width = 317;
            t.height = 143;
            t.controls = {{4031, ui::ControlKind::Edit, "", 7, 7, 100, 12}};
            ui::res::addDialog(10899, t);
        }
        return 10899;
    }
};

enum class FirstPage { Plain, Batch, Research, ResearchBatch };

class TestWizard : public CWizardSheet {
public:
    TestWizard(HostSettings& settings, std::shared_ptr<IItemDataGroupDlgFn> groups, FirstPage first)
        : CWizardSheet(m_processor, settings, groups), m_first(first) {}
    // Creates the pages and then calls the base Init(), which needs them in place. The constructor
    // makes no pages, so a sheet without Init() has no first page; some tests use that state on
    // purpose.
    void Init() override {
        switch (m_first) {
            case FirstPage::Plain:
                m_pFileSelectPage = std::make_unique<CDataImportFileSelectWizPage>("Documents", false);
                break;
            case FirstPage::Batch:
                m_pFileSelectPage = std::make_unique<CPubDataImportFileSelectWizPage>("Document", false);
                break;
            case FirstPage::Research:
                m_pFileSelectPage = std::make_unique<CResearchFileSelectWizPage>();
                break;
            case FirstPage::ResearchBatch:
                m_pFileSelectPage = std::make_unique<CResearchBatchFileSelectWizPage>();
                break;
        }
        m_pPropertiesPage = std::make_unique<PropsPage>();
        CWizardSheet::Init();
    }
    // The kind handed to the host's group dialog; the groups test expects to see this 12 there.
    int GetContentImportDataType() override { return 12; }
    // Stores the pointer and not the list, so the list must live as long as the wizard uses it.
    // Call it before the sheet is shown.
    void autoAdd(const Names* files) { m_pAutoAddFileList = files; }
    std::vector<SCommonNavigationCateogry> categories;
    std::string category;
    // Init() comes first because first() needs the page, and the category list goes in before one
    // of its names can be selected. The test fills categories and category beforehand.
    void Init2() {
        Init();
        first().SetCategorylist(categories);
        first().SetCategoryInCmb(category);
    }
    // A null description is allowed here; the sheet is expected to give up on it when it starts.
    // Call this before Init().
    void autoLoad(const char* file, const char* description) {
        m_pAutoLoadFile = file;
        m_pLoadFileDescription = description;
    }
    // Works for all four kinds of first page, since the batch and research pages are also plain
    // file-selection pages. It needs Init() to have run.
    CDataImportFileSelectWizPage& first() {
        return dynamic_cast<CDataImportFileSelectWizPage&>(*GetFileSelectPage());
    }
    // For wizards with a batch first page; with another page the cast to a reference throws
    // std::bad_cast.
    CPubDataImportFileSelectWizPage& batch() {
        return dynamic_cast<CPubDataImportFileSelectWizPage&>(*GetFileSelectPage());
    }
    Names listed() { return first().GetFiles(); }
    bool enabled(int id) { return first().control(id).isEnabled(); }
    bool checked(int id) { return ui::Button(first().control(id)).checked() == 1; }
    // Runs waiting events before reading, so a button change that is still queued is counted.
    unsigned buttons() {
        ui::processEvents();
        return wizardButtons();
    }

private:
    CLoadFileContentProcessor m_processor;
    FirstPage m_first;
};

// Writes names the way a file dialog's name box holds them: a single name stays bare, while two
// become "a.jpg" "b.jpg", each in quotes with a space between.
std::string quoted(const Names& names) {
    if (names.size() == 1) return names.front();
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "\"" : " \"") + n + "\"";
    return text;
}

// Returns void because ASSERT_NE leaves the function with a plain return when it fails.
void writeTiff(const std::string& path, int pages) {
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    for (int p = 0; p < pages; ++p) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 8);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 8);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 8);
        // Pixels of 0 with MINISBLACK give a black 8 by 8 page of one byte per pixel, the smallest
        // content the tests need.
        unsigned char row[8] = {0};
        for (int y = 0; y < 8; ++y) TIFFWriteScanline(tif, row, static_cast<unsigned>(y), 0);
        // Closes the current page and starts the next, so the file has as many directories as
        // pages. The fields are set again on each pass because they belong to one directory.
        TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
}

class ImportWizSheetTest : public ::testing::Test {
protected:
    // The application is made in SetUp, after the test environment has chosen the offscreen
    // platform for the test; the suite's files come first.
    void SetUp() override { ui::ensureApplication(); }
    static void SetUpTestSuite() {
        // The process id in the name keeps test runs at the same time out of each other's folder.
        dir = (fs::temp_directory_path() / ("importwiz-" + std::to_string(::getpid()))).string();
        fs::create_directories(dir + "/sub.folder");
        // A.JPG and a.jpg differ in case alone and serve the test for duplicates. On a file system
        // that ignores case they are one file.
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "A.JPG", "report.pdf", "memo.doc", "brief.pex",
                                 "study.vzx", "depo.tvx", "notes.txt"})
            std::ofstream(dir + "/" + name) << "content";
        // Opening and closing the stream at once leaves a file of zero bytes.
        std::ofstream(dir + "/empty.jpg");
        writeTiff(dir + "/one.tif", 1);
        writeTiff(dir + "/three.tif", 3);
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }
    std::string at(const std::string& name) const { return dir + "/" + name; }
    // The next file dialog opens the test folder, shows these names in its name box and OKs.
    void pick(const Names& names) {
        // names is captured by value because the callback runs later, after pick() has returned.
        // dir needs no capture, being static.
        driver.onNextDialog([names](ui::Dialog& d) {
            auto& dialog = dynamic_cast<ui::FileDialog&>(d);
            dialog.openFolder(dir);
            dialog.setTypedName(quoted(names));
            dialog.accept();
            return -1;
        });
    }
    // A wizard made and shown modeless, with its first page open.
    std::unique_ptr<TestWizard> open(FirstPage first, HostSettings& settings,
                                     std::shared_ptr<IItemDataGroupDlgFn> groups = nullptr) {
        // Without a group dialog from the test the sheet gets one that offers nothing, and then
        // shows no Groups button.
        if (!groups) groups = std::make_shared<CNoItemDataGroupDlgFn>();
        auto wizard = std::make_unique<TestWizard>(settings, groups, first);
        wizard->Init();
        EXPECT_TRUE(wizard->create());
        ui::processEvents();
        return wizard;
    }
    // The answer has to be registered before the click, because the click opens the file dialog
    // and comes back when it has closed.
    void add(TestWizard& wizard, const Names& names) {
        pick(names);
        wizard.first().control(CDataImportFileSelectWizPage::kAdd).click();
        ui::processEvents();
    }
    // Static, since the suite's set-up runs before any fixture object exists.
    static std::string dir;
    ui::TestDriver driver;
    HostSettings settings;
};
std::string ImportWizSheetTest::dir;

std::vector<std::string> messages(const ui::TestDriver& driver) {
    Names texts;
    for (const auto& box : driver.messageBoxes()) texts.push_back(box.text);
    return texts;
}

}  // namespace

// Sheet ------------------------------------------------------------------------------------

TEST_F(ImportWizSheetTest, FileTypeHelpersLookAtTheLastPathElementOnly) {
    struct Case {
        std::string path, ext;
        bool image;
    };
    // Extensions come back in lower case, so SCAN.TIF gives .tif. The dot in sub.folder belongs to
    // the folder, so that path has no extension. A PDF counts as image content and a .doc does
    // not.
    const Case cases[] = {
        {"/x/SCAN.TIF", ".tif", true},   {"/x/noext", "", false},        {"/x/sub.folder/name", "", false},
        {"/x/report.pdf", ".pdf", true}, {"/x/memo.Doc", ".doc", false}, {"/x/y.jbig2", ".jbig2", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CWizardSheet::GetFileExtension(c.path), c.ext) << c.path;
        EXPECT_EQ(CWizardSheet::IsImageContent(c.path), c.image) << c.path;
        // For these paths the two kinds exclude each other: what is not image content is VT
        // content.
        EXPECT_EQ(CWizardSheet::IsVTContent(c.path), !c.image) << c.path;
    }
    // Both files end in .tif, so the answer has to come from the number of pages inside. A .jpg is
    // never a multipage TIF.
    EXPECT_FALSE(CWizardSheet::IsMpTIF(at("one.tif")));
    EXPECT_TRUE(CWizardSheet::IsMpTIF(at("three.tif")));
    EXPECT_FALSE(CWizardSheet::IsMpTIF(at("a.jpg")));
}

TEST_F(ImportWizSheetTest, AutoAddStartsOnTheFilesOrGivesUp) {
    // No files: the message and Cancel.
    {
        TestWizard wizard(settings, std::make_shared<CNoItemDataGroupDlgFn>(), FirstPage::Batch);
        // The list is given but empty, which still counts as an auto add start. Passing no list
        // would start the wizard normally.
        Names none;
        wizard.autoAdd(&none);
        wizard.Init();
        // The callback does nothing to the dialog: the sheet has to end itself with IDCANCEL.
        driver.onNextDialog([](ui::Dialog&) { return -1; });
        EXPECT_EQ(wizard.doModal(), ui::IDCANCEL);
        EXPECT_EQ(messages(driver), Names{"Unable to process auto add file command line import."});
    }
    // One file, on the batch page and on the plain one: the properties page with the file.
    for (FirstPage first : {FirstPage::Batch, FirstPage::Plain}) {
        TestWizard wizard(settings, std::make_shared<CNoItemDataGroupDlgFn>(), first);
        const Names one{at("a.jpg")};
        wizard.autoAdd(&one);
        wizard.Init();
        ASSERT_TRUE(wizard.create());
        ui::processEvents();
        EXPECT_EQ(wizard.activePage(), wizard.GetPropertiesPage());
        // The single file is already in the import data although nobody pressed Next.
        EXPECT_EQ(wizard.GetAddImportData().GetFileNames(), one);
    }
    // Two files: the first page stays, batch ticked.
    TestWizard wizard(settings, std::make_shared<CNoItemDataGroupDlgFn>(), FirstPage::Batch);
    // With two files the wizard cannot move on by itself, so both are listed and the user decides
    // on the first page.
    const Names two{at("a.jpg"), at("b.jpg")};
    wizard.autoAdd(&two);
    wizard.Init();
    ASSERT_TRUE(wizard.create());
    ui::processEvents();
    EXPECT_EQ(wizard.activeIndex(), 0);
    EXPECT_EQ(wizard.listed(), two);
    EXPECT_TRUE(wizard.checked(CDataImportFileSelectWizPage::kBatch));
}

TEST_F(ImportWizSheetTest, AutoLoadFileWithoutAUsableDescriptionGivesUp) {
    // Fields are wrapped in 0xFE and separated by 0x14. The literal is split after 0xFE where a
    // letter from A to F follows, because a hex escape takes in every hex digit after it: the B of
    // BEGDOC would become part of the number.
    std::ofstream(at("load.dat")) << "\xfe"
                                     "BEGDOC\xfe\x14\xfe"
                                     "ENDDOC\xfe\n";
    // The cast gives both list elements the type const char*; a bare nullptr next to a string
    // literal would leave the loop's type undeduced.
    for (const char* description : {static_cast<const char*>(nullptr), "/nonexistent/desc.xml"}) {
        // A driver for each pass starts with an empty message list, so each pass can expect
        // exactly one message.
        ui::TestDriver local;
        TestWizard wizard(settings, std::make_shared<CNoItemDataGroupDlgFn>(), FirstPage::Plain);
        const std::string load = at("load.dat");
        wizard.autoLoad(load.c_str(), description);
        wizard.Init();
        local.onNextDialog([](ui::Dialog&) { return -1; });
        EXPECT_EQ(wizard.doModal(), ui::IDCANCEL);
        EXPECT_EQ(messages(local), Names{"Unable to process load file command line import."});
    }
}

TEST_F(ImportWizSheetTest, AValidDescribedLoadFileKeepsTheWizardOnTheLoadFile) {
    std::ofstream(at("export.dat")) << "a|b|c|d|e\r\n1|2|3|4|5\r\n";
    // A description with nothing but its root element is enough to be accepted, and the load file
    // type then becomes Custom.
    std::ofstream(at("desc.xml")) << "<LoadFileConfig/>";
    TestWizard wizard(settings, std::make_shared<CNoItemDataGroupDlgFn>(), FirstPage::Plain);
    const std::string load = at("export.dat"), description = at("desc.xml");
    wizard.autoLoad(load.c_str(), description.c_str());
    wizard.Init();
    driver.onNextDialog([&](ui::Dialog&) {
        EXPECT_EQ(wizard.listed(), Names{load});
        EXPECT_EQ(wizard.first().GetListMode(), CDataImportFileSelectWizPage::ListMode::LoadFile);
        EXPECT_EQ(wizard.GetLoadFileMgr().GetCurrentTypeName(), "Custom");
        // The sheet stays open after a good start, so the test has to cancel it.
        wizard.pressButton(ui::IDCANCEL);
        return -1;
    });
    EXPECT_EQ(wizard.doModal(), ui::IDCANCEL);
    // The result is IDCANCEL here and in the case where the sheet gives up. The missing message is
    // what tells the two apart.
    EXPECT_TRUE(messages(driver).empty());
}

TEST_F(ImportWizSheetTest, HelpGoesToTheActivePageElseToTheContents) {
    std::ofstream(at("help.htm")) << "<html/>";
    SetHelpFilePath(at("help.htm"));
    Names opened;
    SetDesktopOpener([&](const std::string& address) {
        opened.push_back(address);
        return 0ul;
    });
    // Each pass asks for help twice, by the system command and by OnHelpInfo(). Two pages and the
    // sheet without pages make the 2 x 2 + 1 = 5 addresses counted below.
    for (FirstPage first : {FirstPage::Plain, FirstPage::Research}) {
        auto wizard = open(first, settings);
        wizard->sysCommand(ui::kSysContextHelp);
        EXPECT_TRUE(wizard->OnHelpInfo());
    }
    // Without Init() there is no active page, so the request falls through to the help contents.
    TestWizard empty(settings, nullptr, FirstPage::Plain);
    empty.OnHelpInfo();
    // The opener refers to the local list opened, so it has to go before the test returns.
    SetDesktopOpener({});
    SetHelpFilePath("");
    ASSERT_EQ(opened.size(), 5u);
    // The plain page has topic 3003 and the research page 3005. Both ways of asking on one page
    // must give the same address.
    EXPECT_NE(opened[0].find("3003"), std::string::npos) << opened[0];
    EXPECT_EQ(opened[1], opened[0]);
    EXPECT_NE(opened[2].find("3005"), std::string::npos) << opened[2];
    EXPECT_EQ(opened[4].find("cshid=300"), std::string::npos) << opened[4];  // the contents
}

TEST_F(ImportWizSheetTest, GroupsButtonOnlyWithTheHostsDialogAndItsChoiceReachesTheRecords) {
    {
        auto wizard = open(FirstPage::Plain, settings);
        EXPECT_FALSE(wizard->control(CWizardSheet::kGroupsButtonId).isValid());
        // Sends the command directly, since there is no button to click. The sheet reports it as
        // handled but must not record a choice.
        ui::CommandMessage msg{CWizardSheet::kGroupsButtonId};
        EXPECT_TRUE(wizard->onCmdMsg(msg));  // swallowed, nothing happens
        EXPECT_FALSE(wizard->GroupsChosen());
    }
    auto groups = std::make_shared<HostGroups>();
    // The first click is answered with OK and ids 3 and 5, the second with Cancel and id 5 alone.
    groups->answers = {{ui::IDOK, {"3", "5"}}, {ui::IDCANCEL, {"5"}}};
    auto wizard = open(FirstPage::Plain, settings, groups);
    ui::Control button = wizard->control(CWizardSheet::kGroupsButtonId);
    ASSERT_TRUE(button.isValid());
    const auto cancel = wizard->control(ui::IDCANCEL).rect();
    const auto sheet = wizard->clientRect();
    // The Groups button mirrors Cancel: it is as far from the left edge as Cancel is from the
    // right, and at the same height.
    EXPECT_EQ(button.rect().left, sheet.right - cancel.right);
    EXPECT_EQ(button.rect().top, cancel.top);
    EXPECT_EQ(button.text(), "&Groups...");

    add(*wizard, {"brief.pex"});
    button.click();
    button.click();
    // The dialog title is the file name without folder and extension, so brief.pex gives brief.
    EXPECT_EQ(groups->titles, (Names{"brief", "brief"}));
    EXPECT_EQ(groups->kinds, (std::vector<int>{12, 12}));
    EXPECT_TRUE(wizard->GroupsChosen());
    EXPECT_TRUE(wizard->buttons() & PSWIZB_FINISH);
    wizard->pressButton(ui::kIdWizFinish);
    ASSERT_EQ(wizard->GetData().size(), 1u);
    EXPECT_EQ(wizard->GetData()[0].GetFileNames(), Names{at("brief.pex")});
    EXPECT_TRUE(wizard->GetData()[0].GroupIdsSet());
    // The record carries the list as the last call left it, turned into numbers, even though that
    // call was cancelled. GroupsChosen() stays true from the first OK.
    EXPECT_EQ(wizard->GetData()[0].GetGroupIds(), (std::list<std::uint32_t>{5}));
}

TEST_F(ImportWizSheetTest, ClearAndSetDataKeepsOneCopy) {
    TestWizard wizard(settings, nullptr, FirstPage::Plain);
    // Three empty records go in first, so a count of one afterwards shows that the old ones were
    // dropped and not added to.
    wizard.GetData().resize(3);
    CDataImportData record;
    record.SetTitle("kept", false);
    wizard.ClearAndSetData(record);
    ASSERT_EQ(wizard.GetData().size(), 1u);
    EXPECT_EQ(wizard.GetData()[0].GetTitle(), "kept");
    // No category was chosen, so the sheet passes on the host's id 7.
    EXPECT_EQ(wizard.GetNavCatID(), 7u);
    EXPECT_EQ(wizard.GetFileValidateCallback(), nullptr);
    ValidatingSettings validating;
    TestWizard checked(validating, nullptr, FirstPage::Plain);
    EXPECT_NE(checked.GetFileValidateCallback(), nullptr);
}

// Dialogs ----------------------------------------------------------------------------------

TEST_F(ImportWizSheetTest, ContentSelectionRulesAsATable) {
    struct Case {
        Names names;
        std::string error;
    };
    // An empty error means the names are accepted. PDF, non-image and multipage TIF files must
    // each stand alone, so three.tif passes by itself but not beside a.jpg, while depo.tvx is
    // refused even alone. The message names the file the check stopped at.
    const Case cases[] = {
        {{"a.jpg", "b.jpg"}, ""},
        {{"a.jpg", "report.pdf"},
         "If a selected file is a PDF file it must be the only file selected.\nDetected while analyzing file "
         "report.pdf"},
        {{"a.jpg", "memo.doc"},
         "If a selected file is not an image it must be the only file selected.\nDetected while analyzing "
         "file memo.doc"},
        {{"three.tif"}, ""},
        {{"a.jpg", "three.tif"},
         "If a selected file is a multipage TIF file it must be the only file selected.\nDetected while "
         "analyzing file "
         "three.tif"},
        {{"a.jpg", "one.tif"}, ""},
        {{"depo.tvx"},
         "The document import wizard does not import .tvx files.\nDetected while analyzing file depo.tvx"},
    };
    for (const Case& c : cases) {
        driver.onNextDialog([&](ui::Dialog& d) {
            auto& dialog = dynamic_cast<CNewContentFileSelectDialog&>(d);
            dialog.openFolder(dir);
            dialog.setTypedName(quoted(c.names));
            std::string error;
            EXPECT_EQ(dialog.ValidateFileList(error), c.error.empty()) << quoted(c.names);
            EXPECT_EQ(error, c.error);
            dialog.cancel();
            return -1;
        });
        CNewContentFileSelectDialog dialog("All (*.*)|*.*||", nullptr);
        dialog.doModal();
    }
}

TEST_F(ImportWizSheetTest, AnInvalidSelectionIsTakenBackAndAFolderChangeEmptiesTheName) {
    driver.onNextDialog([&](ui::Dialog& d) {
        auto& dialog = dynamic_cast<CNewContentFileSelectDialog&>(d);
        dialog.openFolder(dir);
        // An accepted selection is remembered in the quoted form of the name box. It is what the
        // dialog returns to after a refused one.
        dialog.selectFiles({"a.jpg", "b.jpg"});
        EXPECT_EQ(dialog.LastValidNames(), "\"a.jpg\" \"b.jpg\"");
        // Adding the PDF breaks the rule, so the selection and the name box must fall back to the
        // two pictures.
        dialog.selectFiles({"a.jpg", "b.jpg", "report.pdf"});
        Names selected = dialog.selectedNames();
        // Sorted because the order in which the dialog reports the selection does not matter here.
        std::sort(selected.begin(), selected.end());
        EXPECT_EQ(selected, (Names{"a.jpg", "b.jpg"}));
        EXPECT_EQ(dialog.typedName(), "\"a.jpg\" \"b.jpg\"");
        // The remembered names belong to the old folder, so a folder change has to clear them
        // along with the name box.
        dialog.openFolder(dir + "/sub.folder");
        EXPECT_EQ(dialog.typedName(), "");
        EXPECT_EQ(dialog.LastValidNames(), "");
        // OK with a refused selection keeps the dialog open.
        dialog.openFolder(dir);
        dialog.setTypedName("depo.tvx");
        dialog.accept();
        EXPECT_TRUE(dialog.isCreated());
        dialog.cancel();
        return -1;
    });
    CNewContentFileSelectDialog dialog("All (*.*)|*.*||", nullptr);
    EXPECT_EQ(dialog.doModal(), ui::IDCANCEL);
    const Names texts = messages(driver);
    // The number of messages is left open. The first must be about the PDF and the last about the
    // .tvx file.
    ASSERT_GE(texts.size(), 2u);
    EXPECT_NE(texts.front().find("PDF file"), std::string::npos);
    EXPECT_NE(texts.back().find(".tvx files"), std::string::npos);
}

// Names typed into the name box get the check of picked ones, also with the last quote left
// open (which the box's own split reads as one name, the dialog's as two files).
TEST_F(ImportWizSheetTest, TypedNamesGetTheCheckOfPickedOnes) {
    struct Case {
        std::string typed;
        bool accepted;
        Names files;
    };
    const Case cases[] = {
        {"\"a.jpg\" \"report.pdf\"", false, {}},
        {"\"a.jpg\" \"report.pdf", false, {}},
        {"\"report.pdf\" \"a.jpg", false, {}},
        {"\"a.jpg\" \"b.jpg", true, {"a.jpg", "b.jpg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The driver keeps the messages of earlier rows, so each row looks at the growth: none
        // when accepted, one when refused.
        const std::size_t before = messages(driver).size();
        Names chosen;
        driver.onNextDialog([&](ui::Dialog& d) {
            auto& dialog = dynamic_cast<CNewContentFileSelectDialog&>(d);
            dialog.openFolder(dir);
            dialog.setTypedName(c.typed);
            dialog.accept();
            // A refused selection keeps the dialog open: the user cancels it then.
            return ui::IDCANCEL;
        });
        CNewContentFileSelectDialog dialog("All (*.*)|*.*||", nullptr);
        const int result = dialog.doModal();
        EXPECT_EQ(result == ui::IDOK, c.accepted);
        if (c.accepted) {
            // pathNames() gives full paths; the folder is cut off so the table can hold bare
            // names.
            for (const std::string& path : dialog.pathNames())
                chosen.push_back(fs::path(path).filename().string());
            EXPECT_EQ(chosen, c.files);
            EXPECT_EQ(messages(driver).size(), before);
        } else {
            ASSERT_EQ(messages(driver).size(), before + 1);
            EXPECT_NE(messages(driver).back().find(
                          "If a selected file is a PDF file it must be the only file selected."),
                      std::string::npos)
                << messages(driver).back();
        }
    }
}

TEST_F(ImportWizSheetTest, LoadFileFilterNamesItsType) {
    CLoadFileMgr mgr;
    mgr.Init(settings.store, nullptr);
    const std::string filter = mgr.GetFilterText();
    // All files: the extension decides.
    driver.onNextDialog([&](ui::Dialog& d) {
        auto& dialog = dynamic_cast<ui::FileDialog&>(d);
        dialog.openFolder(dir);
        // The file is written before the name is accepted, because the dialog insists on an
        // existing file. The extension in capitals shows that the type is found regardless of
        // case.
        std::ofstream(at("export.CSV")) << "a,b";
        dialog.setTypedName("export.CSV");
        dialog.accept();
        return -1;
    });
    CLoadFileSelectDialog all(filter, ui::ofn::kFileMustExist, nullptr);
    ASSERT_EQ(all.doModal(), ui::IDOK);
    EXPECT_EQ(all.GetCustomFilterDescription(" "), "Comma Separated Values");
    // Each preset's own filter names it, "Summation ASCII" too.
    std::vector<CLSPDataStore> presets;
    settings.store.GetLSPData(presets);
    ASSERT_FALSE(presets.empty());
    TestWizard wizard(settings, nullptr, FirstPage::Plain);
    for (const CLSPDataStore& preset : presets) {
        // A preset for all files names no type of its own, so its filter would tell nothing.
        if (preset.m_strFilter.rfind("All Files", 0) == 0) continue;
        int index = 1;
        // Filter indexes start at 1. The loop rebuilds each entry as description, bar and pattern
        // until it equals the preset's filter, and an empty description marks the end of the list.
        while (FilterDescription(filter, index) + "|" + FilterPattern(filter, index) != preset.m_strFilter &&
               !FilterDescription(filter, index).empty())
            ++index;
        CLoadFileSelectDialog dialog(filter, ui::ofn::kFileMustExist, nullptr);
        dialog.SetTypeFilters(wizard.GetLoadFileTypeFilters());
        dialog.setFilterIndex(index);
        const std::string type = dialog.GetCustomFilterDescription(" ");
        EXPECT_TRUE(type == preset.m_strName || mgr.GetTypes().count(type) == 0)
            << preset.m_strName << " " << type;
        EXPECT_EQ(type, preset.m_strName);
    }
}

TEST_F(ImportWizSheetTest, OpenDialogCutsTheDescriptionAndAllowsSeveralForSinglePictureTypes) {
    const char* scans = "All (*.*)|*.*|Scans - TIFF|*.tif||";
    // The second filter is cut at the separator, so "Scans - TIFF" gives "Scans". A separator that
    // does not occur in the description gives an empty text.
    CFileOpenDialog cut(nullptr, nullptr, 0, scans, nullptr);
    cut.setFilterIndex(2);
    EXPECT_EQ(cut.GetCustomFilterDescription(" - "), "Scans");
    EXPECT_EQ(cut.GetCustomFilterDescription(" + "), "");
    cut.setFilterIndex(1);
    EXPECT_EQ(cut.GetCustomFilterDescription(" - "), "");

    const char* types =
        "TIFF Document(*.tif;*.tiff;*.jfx)|*.tif;*.tiff;*.jfx|PDF Document(*.pdf)|*.pdf|JPEG "
        "Image(*.jpg)|*.jpg"
        "|PNG Image(*.png)|*.png|Bitmap(*.bmp)|*.bmp|Anything|*||";
    struct Case {
        int index;
        bool several;
    };
    // Index 1 (TIFF), 3 (JPEG) and 5 (Bitmap) take several files; 2, 4 and 6 take one. The order
    // makes the expected answer change at each step, so a flag left over from the previous type
    // would be noticed.
    const Case cases[] = {{2, false}, {1, true}, {4, false}, {3, true}, {6, false}, {5, true}};
    driver.onNextDialog([&](ui::Dialog& d) {
        auto& dialog = dynamic_cast<CFileOpenDialog&>(d);
        for (const Case& c : cases) {
            dialog.pickType(c.index);
            EXPECT_EQ(dialog.isMultiSelect(), c.several) << c.index;
        }
        dialog.cancel();
        return -1;
    });
    CFileOpenDialog dialog(nullptr, nullptr, ui::ofn::kFileMustExist, types, nullptr);
    dialog.doModal();
    // Without the multiple-selection flag the third form never takes several.
    driver.onNextDialog([&](ui::Dialog& d) {
        auto& single = dynamic_cast<CFileOpenDialog&>(d);
        single.pickType(3);
        EXPECT_FALSE(single.isMultiSelect());
        single.cancel();
        return -1;
    });
    CFileOpenDialog single(true, 1, nullptr, nullptr, ui::ofn::kFileMustExist, types, nullptr);
    single.doModal();
}

// File-selection page ----------------------------------------------------------------------

TEST_F(ImportWizSheetTest, AddStaysOpenOnlyAfterASinglePictureImage) {
    struct Case {
        const char* name;
        bool addEnabled;
    };
    // After a single-page picture more may follow, so Add stays on. A PDF, a multipage TIF or a
    // non-image file has to stand alone and turns it off.
    for (const Case& c : {Case{"one.tif", true}, Case{"report.pdf", false}, Case{"three.tif", false},
                          Case{"memo.doc", false}}) {
        auto wizard = open(FirstPage::Plain, settings);
        add(*wizard, {c.name});
        EXPECT_EQ(wizard->listed(), Names{at(c.name)});
        EXPECT_EQ(wizard->enabled(CDataImportFileSelectWizPage::kAdd), c.addEnabled) << c.name;
        // Once files are listed the load file button is off, as the list holds either content
        // files or a load file.
        EXPECT_FALSE(wizard->enabled(CDataImportFileSelectWizPage::kLoadFile));
    }
}

TEST_F(ImportWizSheetTest, ANonImageReplacesTheListAndEmptyFilesAreRefused) {
    auto wizard = open(FirstPage::Plain, settings);
    // The empty file is left out with a message and does not stop the other two, which keep their
    // order.
    add(*wizard, {"a.jpg", "empty.jpg", "b.jpg"});
    EXPECT_EQ(wizard->listed(), (Names{at("a.jpg"), at("b.jpg")}));
    EXPECT_EQ(messages(driver), Names{"The file \"empty.jpg\" is empty"});
    // A document cannot stand beside pictures, so it takes the place of both listed files instead
    // of being refused.
    add(*wizard, {"memo.doc"});
    EXPECT_EQ(wizard->listed(), Names{at("memo.doc")});
}

TEST_F(ImportWizSheetTest, FinishOnlyForAPortableExhibitNextCarriesAllFiles) {
    auto wizard = open(FirstPage::Plain, settings);
    add(*wizard, {"brief.pex"});
    // The mask leaves out other button bits. Equality with Finish means that Finish is on and Next
    // is off.
    EXPECT_EQ(wizard->buttons() & (PSWIZB_FINISH | PSWIZB_NEXT), PSWIZB_FINISH);
    wizard->pressButton(ui::kIdWizFinish);
    ASSERT_EQ(wizard->GetData().size(), 1u);
    EXPECT_EQ(wizard->GetData()[0].GetFileNames(), Names{at("brief.pex")});
    // The OCR choice is reported to the host once, at Finish, as the false the page started with.
    EXPECT_EQ(settings.ocrReports, std::vector<bool>{false});

    auto second = open(FirstPage::Plain, settings);
    add(*second, {"a.jpg", "b.jpg"});
    EXPECT_FALSE(second->first().OnWizardFinish()) << "content files go through the properties page";
    EXPECT_TRUE(second->GetData().empty());
    second->pressButton(ui::kIdWizNext);
    EXPECT_EQ(second->activePage(), second->GetPropertiesPage());
    // Next hands over the whole list in its order as one set of import data.
    EXPECT_EQ(second->GetAddImportData().GetFileNames(), (Names{at("a.jpg"), at("b.jpg")}));
}

TEST_F(ImportWizSheetTest, UpDownAndTheDeleteKeyRearrangeTheList) {
    auto wizard = open(FirstPage::Plain, settings);
    add(*wizard, {"a.jpg", "b.jpg", "c.jpg"});
    ui::ListView& list = *wizard->first().GetFileList();
    // Selects one row and clears the others. The last argument is the mask of state bits to
    // change, so other bits of a row stay as they are.
    auto select = [&](int row) {
        for (int i = 0; i < list.itemCount(); ++i)
            list.setItemState(i, i == row ? ui::itemstate::kSelected : 0, ui::itemstate::kSelected);
    };
    const Names start{at("a.jpg"), at("b.jpg"), at("c.jpg")};
    const std::string logPath = at("wizard.log");
    // Points the shared logger at a file of this test, because a refused move shows itself in the
    // log.
    CVXLogger::Reset();
    CVXLogger::InitLoggerWithLogFileName(logPath.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
    CVXLogger::GetLogger()->SetLogLevel(0);
    select(0);
    EXPECT_FALSE(wizard->enabled(CDataImportFileSelectWizPage::kUp));
    // Calls the handler directly, since a disabled button would not let a click through. The first
    // row cannot go up, and the last row below cannot go down.
    wizard->first().OnUpButtonClick();
    select(2);
    EXPECT_FALSE(wizard->enabled(CDataImportFileSelectWizPage::kDown));
    wizard->first().OnDownButtonClick();
    // The logger is shut down before its file is read, so the file is complete by then.
    CVXLogger::Destroy();
    std::ifstream logFile(logPath);
    const std::string logged((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find("Invalid Up Button Click - selected index = 0"), std::string::npos) << logged;
    EXPECT_NE(logged.find("Invalid Down Button Click - selected index = 2"), std::string::npos) << logged;
    EXPECT_EQ(wizard->listed(), start);
    select(1);
    // The moved file stays selected, so repeated clicks carry the same file along. From a, b, c
    // with b selected, Up gives b, a, c; the two Downs below give a, b, c and then a, c, b.
    wizard->first().control(CDataImportFileSelectWizPage::kUp).click();
    EXPECT_EQ(wizard->listed(), (Names{at("b.jpg"), at("a.jpg"), at("c.jpg")}));
    EXPECT_EQ(list.itemState(0, ui::itemstate::kSelected), ui::itemstate::kSelected);
    wizard->first().control(CDataImportFileSelectWizPage::kDown).click();
    wizard->first().control(CDataImportFileSelectWizPage::kDown).click();
    EXPECT_EQ(wizard->listed(), (Names{at("a.jpg"), at("c.jpg"), at("b.jpg")}));

    for (int i = 0; i < list.itemCount(); ++i)
        list.setItemState(i, ui::itemstate::kSelected, ui::itemstate::kSelected);
    // With all rows selected, Delete empties the list, and the page goes back to its starting
    // state: no Next, and both Add and the load file button on.
    list.pressKey(ui::vk::kDelete);
    EXPECT_TRUE(wizard->listed().empty());
    EXPECT_EQ(wizard->buttons() & PSWIZB_NEXT, 0u);
    EXPECT_TRUE(wizard->enabled(CDataImportFileSelectWizPage::kAdd));
    EXPECT_TRUE(wizard->enabled(CDataImportFileSelectWizPage::kLoadFile));
}

TEST_F(ImportWizSheetTest, ResearchHidesTheDestinationAndAResearchFileFinishes) {
    auto wizard = open(FirstPage::Research, settings);
    EXPECT_FALSE(wizard->first().control(CDataImportFileSelectWizPage::kDestination).isVisible());
    EXPECT_FALSE(wizard->first().control(CDataImportFileSelectWizPage::kDestinationLabel).isVisible());
    add(*wizard, {"study.vzx"});
    EXPECT_EQ(wizard->buttons() & (PSWIZB_FINISH | PSWIZB_NEXT), PSWIZB_FINISH);

    // The plain page is opened for comparison: the destination is hidden by the research page and
    // not by the shared one.
    auto document = open(FirstPage::Plain, settings);
    EXPECT_TRUE(document->first().control(CDataImportFileSelectWizPage::kDestination).isVisible());
}

// Batch page -------------------------------------------------------------------------------

TEST_F(ImportWizSheetTest, BatchOfPicturesIsOneItemUnlessTicked) {
    auto wizard = open(FirstPage::Batch, settings);
    add(*wizard, {"a.jpg", "b.jpg", "c.jpg"});
    EXPECT_TRUE(wizard->enabled(CDataImportFileSelectWizPage::kBatch));
    // Three pictures can be one item or three. Unticked, they stay one item and go to the
    // properties page together.
    EXPECT_FALSE(wizard->checked(CDataImportFileSelectWizPage::kBatch));
    wizard->pressButton(ui::kIdWizNext);
    EXPECT_EQ(wizard->activePage(), wizard->GetPropertiesPage());
    EXPECT_EQ(wizard->GetAddImportData().GetFileNames().size(), 3u);

    auto ticked = open(FirstPage::Batch, settings);
    add(*ticked, {"a.jpg", "b.jpg", "c.jpg"});
    // Ticking the box makes each file an item of its own, so there are no shared properties to
    // fill in and Finish takes the place of Next.
    ticked->first().control(CDataImportFileSelectWizPage::kBatch).click();
    EXPECT_EQ(ticked->buttons() & (PSWIZB_FINISH | PSWIZB_NEXT), PSWIZB_FINISH);
    ticked->pressButton(ui::kIdWizFinish);
    ASSERT_EQ(ticked->GetData().size(), 3u);
    // Each record is titled with its file name without extension, and the records follow the order
    // of the list.
    EXPECT_EQ(ticked->GetData()[2].GetTitle(), "c");
    EXPECT_EQ(ticked->GetData()[2].GetFileNames(), Names{at("c.jpg")});
    EXPECT_EQ(ticked->GetData()[1].GetTitle(), "b");
}

TEST_F(ImportWizSheetTest, BatchIsForcedByAPdfButAPdfAloneIsOneItem) {
    auto wizard = open(FirstPage::Batch, settings);
    add(*wizard, {"a.jpg"});
    add(*wizard, {"report.pdf"});
    EXPECT_TRUE(wizard->checked(CDataImportFileSelectWizPage::kBatch));
    // A PDF cannot share an item with a picture, so the box is ticked and the user cannot untick
    // it. Finish then gives two records.
    EXPECT_FALSE(wizard->enabled(CDataImportFileSelectWizPage::kBatch));
    wizard->pressButton(ui::kIdWizFinish);
    EXPECT_EQ(wizard->GetData().size(), 2u);

    auto alone = open(FirstPage::Batch, settings);
    add(*alone, {"report.pdf"});
    EXPECT_TRUE(alone->checked(CDataImportFileSelectWizPage::kBatch));
    // The box is ticked for a lone PDF as well, but one file leaves nothing to separate.
    // FilesSeparate() therefore says no, and the way leads through the properties page.
    EXPECT_FALSE(alone->batch().FilesSeparate());
    alone->pressButton(ui::kIdWizNext);
    EXPECT_EQ(alone->activePage(), alone->GetPropertiesPage());
    EXPECT_EQ(alone->GetAddImportData().GetFileNames(), Names{at("report.pdf")});
}

TEST_F(ImportWizSheetTest, BatchSkipsDuplicatesAndEmptyFilesWhateverTheHostSays) {
    ValidatingSettings validating;
    auto wizard = open(FirstPage::Batch, validating);
    add(*wizard, {"a.jpg"});
    // A.JPG counts as the listed a.jpg because names are compared without case, and it is skipped
    // without a message. empty.jpg is skipped with one.
    add(*wizard, {"A.JPG", "empty.jpg", "b.jpg"});
    EXPECT_EQ(wizard->listed(), (Names{at("a.jpg"), at("b.jpg")}));
    // The host is asked about files that have passed the page's own checks. Neither the duplicate
    // nor the empty file gets that far.
    EXPECT_EQ(validating.asked, (Names{at("a.jpg"), at("b.jpg")}));
    EXPECT_EQ(messages(driver), Names{"The file \"empty.jpg\" is empty or locked"});
}

TEST_F(ImportWizSheetTest, EmptyPublisherPageFinishesWithoutRecordsAndResearchBatchReportsNoCategory) {
    auto wizard = open(FirstPage::Batch, settings);
    // Turns Finish on by hand so that it can be pressed while the list is empty.
    wizard->setWizardButtons(PSWIZB_FINISH);
    wizard->pressButton(ui::kIdWizFinish);
    EXPECT_TRUE(wizard->GetData().empty());

    auto research = open(FirstPage::ResearchBatch, settings);
    EXPECT_FALSE(research->first().control(CDataImportFileSelectWizPage::kDestination).isVisible());
    add(*research, {"a.jpg", "b.jpg"});
    research->pressButton(ui::kIdWizNext);
    // The research batch page has no destination, so Next reports category 0. Both wizards share
    // these settings, so the single entry also shows that the empty Finish reported none.
    EXPECT_EQ(settings.navCats, std::vector<unsigned long>{0});
}

TEST_F(ImportWizSheetTest, BatchRecordsCarryTheChosenDestination) {
    // Built by hand and not with open(), because the categories must be filled in before Init2()
    // runs.
    auto wizard =
        std::make_unique<TestWizard>(settings, std::make_shared<CNoItemDataGroupDlgFn>(), FirstPage::Batch);
    wizard->categories = {{"", "Pleadings", 41}, {"", "Exhibits", 42}};
    wizard->category = "Exhibits";
    wizard->Init2();
    ASSERT_TRUE(wizard->create());
    ui::processEvents();
    add(*wizard, {"a.jpg", "report.pdf"});
    wizard->pressButton(ui::kIdWizFinish);
    ASSERT_EQ(wizard->GetData().size(), 2u);
    // The chosen name Exhibits is looked up in the list, and its id 42 goes into the records in
    // place of the host's 7.
    EXPECT_EQ(wizard->GetData()[1].GetNavCatID(), 42u);
    EXPECT_EQ(wizard->GetData()[1].GetTitle(), "report");
    EXPECT_EQ(wizard->GetTitleForImport(), "Exhibits");
}

TEST_F(ImportWizSheetTest, LoadFileButtonTakesTheTypeFromTheChosenFile) {
    std::ofstream(at("export.dat")) << "a|b\r\n";
    auto wizard = open(FirstPage::Plain, settings);
    // The load file button opens a file dialog as Add does, so the answer is registered before the
    // click.
    pick({"export.dat"});
    wizard->first().control(CDataImportFileSelectWizPage::kLoadFile).click();
    EXPECT_EQ(wizard->listed(), Names{at("export.dat")});
    EXPECT_EQ(wizard->first().GetListMode(), CDataImportFileSelectWizPage::ListMode::LoadFile);
    // Without a description file the type follows from the chosen file, which gives Concordance
    // here and not Custom.
    EXPECT_EQ(wizard->GetLoadFileMgr().GetCurrentTypeName(), "Concordance");
    EXPECT_FALSE(wizard->enabled(CDataImportFileSelectWizPage::kAdd));
}

TEST_F(ImportWizSheetTest, DocumentReviewDataGoesToTheRecordWithItsGuid) {
    TestWizard wizard(settings, nullptr, FirstPage::Plain);
    CLoadFileImportState& state = wizard.GetLoadFileState();
    state.m_strLibraryGUID = "LIB";
    CDataImportData::ItemDocData first{"DOC1", {}}, second{"DOC1", {}}, other{"DOC2", {}};
    second.m_entries.resize(2);
    // DOC1 appears twice, with DOC2 between its entries. Only the second DOC1 has two entries, so
    // their count tells which one was taken.
    state.m_docData = {first, other, second};
    CDataImportData record;
    record.SetDvmDocGUID("DOC1");
    CDataImportData plain;
    wizard.GetData() = {plain, record};
    wizard.SetDVMLibData();
    // A record without a document GUID matches nothing and must stay untouched, even though the
    // state holds library data.
    EXPECT_FALSE(wizard.GetData()[0].IsFromDvm());
    EXPECT_TRUE(wizard.GetData()[0].DocDataIsEmpty());
    EXPECT_TRUE(wizard.GetData()[1].IsFromDvm());
    EXPECT_EQ(wizard.GetData()[1].GetDvmLibraryGUID(), "LIB");
    // The last entry with the GUID is kept.
    EXPECT_EQ(wizard.GetData()[1].GetFirstDocData().m_entries.size(), 2u);
}

TEST_F(ImportWizSheetTest, SaveMappingDialogGivesTheTypedName) {
    driver.onNextDialog([](ui::Dialog& d) {
        EXPECT_EQ(d.text(), "Save File Type");
        d.control(CLoadFileSaveMappingDlg::kNameEditId).typeText("Vendor export");
        d.control(ui::IDOK).click();
        return -1;
    });
    CLoadFileSaveMappingDlg dialog(nullptr);
    EXPECT_EQ(dialog.doModal(), ui::IDOK);
    // The name is read after the dialog has closed, so the dialog has to keep it apart from the
    // edit field.
    EXPECT_EQ(dialog.GetFileTypeName(), "Vendor export");
}

TEST_F(ImportWizSheetTest, OcrChoiceFollowsTheFirstPagesBox) {
    // Set before the wizard opens, because the first page takes the starting state of its box from
    // the host.
    settings.defaultOcr = true;
    auto wizard = open(FirstPage::Plain, settings);
    EXPECT_TRUE(wizard->checked(CDataImportFileSelectWizPage::kOcr));
    EXPECT_TRUE(wizard->GetOCRCheck());
    wizard->first().control(CDataImportFileSelectWizPage::kOcr).click();
    // The host's default is still true here, so the answer must come from the box on the page.
    EXPECT_FALSE(wizard->GetOCRCheck());
    TestWizard pageless(settings, nullptr, FirstPage::Plain);
    EXPECT_TRUE(pageless.GetOCRCheck());  // no first page: the host's default
}
