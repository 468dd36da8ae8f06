#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "bundle/model/ItemDataGroupDlgFn.h"
#include "devkit/VXLogger.h"
#include "platform/reg/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TestDriver.h"
#include "platform/ui/VirtualKeys.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "platform/ui/sheet/WizardSheet.h"
#include "platform/ui/window/InputDriver.h"
#include "shell/kit/frame/HelpFile.h"
#include "shell/kit/help/HtmlHelp.h"
#include "tools/testsupport/TestEnvironment.h"
#include "wizardlib/importwiz/FileSelectDialogs.h"
#include "wizardlib/importwiz/FileSelectWizPage.h"
#include "wizardlib/importwiz/WizardSheet.h"
#include "wizardlib/loadfile/LoadFileContentProcessor.h"
#include "wizardlib/loadfile/LoadFileMgr.h"
#include "wizardlib/loadfile/LoadFileTypes.h"
#include "wizardlib/loadfile/tests/LoadFileDescriptionWriter.h"
#include "wizardlib/loadfile/tests/LoadFileWriter.h"
#include "wizardlib/loadfile/ui/DataValidationDlg.h"
#include "wizardlib/loadfile/ui/LoadFileDelimFieldsPg.h"
#include "wizardlib/loadfile/ui/LoadFileMapFieldsPg.h"

namespace ui = plat::ui;
namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using Delim = CLoadFileDelimFieldsPg;
using Map = CLoadFileMapFieldsPg;

namespace {

class HostSettings : public IContentPropertySettings {
public:
    CLoadFileDataStore store;
    CLoadFileDataStore& GetLoadFileDataStore() override { return store; }
    bool AllowOCREdit() override { return true; }
    bool GetDefaultOCR() override { return false; }
    void SetDefaultOCR(bool) override {}
    unsigned long GetNavCatID() override { return 7; }
    void SetNavCatID(unsigned long) override {}
};

// The host's person register: records every name it is handed.
class NameCache : public ICharacterCache {
public:
    std::map<std::string, long> GetWitnessLastNames() override { return {}; }
    std::map<std::string, long> GetWitnessFirstNames() override { return {}; }
    std::map<std::string, long> GetAttorneyFirstNames() override { return {}; }
    std::map<std::string, long> GetAttorneyLastNames() override { return {}; }
    void LogLine(const char*) override {}
};

class PersonRegister : public ICharacterCtlr {
public:
    bool RegisterPerson(const char*, const char*, int) override { return true; }
    void AddCharacter(const char* first, const char* last, bool, bool) override {
        added.push_back(std::string(first) + "|" + last);
    }
    Names added;
};

// A sheet on the real file-selection page and the real load-file pages.
class LoadWizard : public CWizardSheet {
public:
    LoadWizard(HostSettings& settings, ICharacterCache* cache = nullptr, ICharacterCtlr* controller = nullptr,
               ICustPropDefCollection* defs = nullptr, bool keyFacts = false)
        : CWizardSheet(m_processor, settings, std::make_shared<CNoItemDataGroupDlgFn>()),
          m_cache(cache),
          m_controller(controller),
          m_keyFacts(keyFacts) {
        m_pCustPropDefs = defs;
        m_processor.SetCustPropDefs(defs);
    }
    void Init() override {
        m_pFileSelectPage = std::make_unique<CDataImportFileSelectWizPage>("Documents", false);
        CWizardSheet::Init();
    }
    int GetContentImportDataType() override { return 12; }
    void autoLoad(const std::string& file, const std::string& description) {
        m_file = file;
        m_description = description;
        m_pAutoLoadFile = m_file.c_str();
        m_pLoadFileDescription = m_description.c_str();
    }
    Delim& delim() { return dynamic_cast<Delim&>(*m_pDelimPage); }
    Map& map() { return dynamic_cast<Map&>(*m_pMapFieldsPage); }
    CDataImportFileSelectWizPage& first() {
        return dynamic_cast<CDataImportFileSelectWizPage&>(*m_pFileSelectPage);
    }

protected:
    std::unique_ptr<CTZWizardPage> CreateMapFieldsPage(ICustPropDefCollection* defs) override {
        return std::make_unique<Map>(m_cache, m_controller, m_cache != nullptr, defs, m_keyFacts);
    }

private:
    CLoadFileContentProcessor m_processor;
    ICharacterCache* m_cache;
    ICharacterCtlr* m_controller;
    bool m_keyFacts;
    std::string m_file, m_description;
};

// The host's custom properties: one with an ampersand in its name; stored values recorded.
class CustomProperties : public ICustPropDefCollection {
public:
    bool LoadDefinitions(const char*) override { return true; }
    bool CheckCustomProperties(XMLDoc&, CXmlNode&) override { return true; }
    std::vector<SDefinition> GetDefinitions() override { return {{5, "R&D", 8}, {9, "Budget", 5}}; }
    std::vector<SMessage> StoreValue(CDataImportData&, unsigned long id, const char* name,
                                     const char* value) override {
        stored.push_back(std::to_string(id) + " " + name + "=" + value);
        return {};
    }
    Names stored;
};

std::string text(ui::Window& page, int id) {
    return page.control(id).text();
}

// Picks an entry of a box as the user does.
void pick(ui::Window& page, int id, const std::string& entry) {
    ui::ListControl box(page.control(id));
    const int index = box.findStringExact(entry);
    ASSERT_GE(index, 0) << entry;
    box.setCurSel(index);
    page.routeCommand(id, ui::notify::kSelChange);
    ui::processEvents();
}

// Types into an emptied delimiter box.
void typeInto(ui::Window& page, int id, const std::string& typed) {
    page.control(id).setText("");
    page.control(id).typeText(typed);
    ui::processEvents();
}

Names headings(ui::ListView& list) {
    Names out;
    for (int c = 0; c < list.columnCount(); ++c) out.push_back(list.columnText(c));
    return out;
}

Names targets(LoadWizard& wizard) {
    Names out;
    for (const CLoadFileColumn& column : wizard.GetLoadFileMgr().GetCurrentSettings().m_columns)
        out.push_back(column.m_strTarget);
    return out;
}

Names messages(const ui::TestDriver& driver) {
    Names out;
    for (const auto& box : driver.messageBoxes()) out.push_back(box.text);
    return out;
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
    for (unsigned y = 0; y < 8; ++y) TIFFWriteScanline(tif, row, y, 0);
    TIFFClose(tif);
}

// Collects the log at debug and above while it lives.
class LogCapture {
public:
    LogCapture() : m_path(testsupport::testRoot() / ("pages" + std::to_string(++s_count) + ".log")) {
        CVXLogger::Reset();
        CVXLogger::InitLoggerWithLogFileName(m_path.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
        CVXLogger::GetLogger()->SetLogLevel(0);
    }
    ~LogCapture() { CVXLogger::Destroy(); }
    std::string text() {
        CVXLogger::Destroy();
        return testsupport::readFile(m_path);
    }

private:
    static inline int s_count = 0;
    fs::path m_path;
};

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

class LoadFilePagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui::ensureApplication();
        dir = testsupport::makeTempDir("pages").string();
    }
    std::string write(const std::string& name, const std::string& content) {
        const std::string path = dir + "/" + name;
        testsupport::writeFile(path, content);
        return path;
    }
    // A wizard on the load file, with the load-file pages behind the first page, shown.
    std::unique_ptr<LoadWizard> openOn(const std::string& path, const std::string& type,
                                       ICharacterCache* cache = nullptr, ICharacterCtlr* controller = nullptr,
                                       ICustPropDefCollection* defs = nullptr, bool keyFacts = false) {
        auto wizard = std::make_unique<LoadWizard>(settings, cache, controller, defs, keyFacts);
        wizard->Init();
        EXPECT_TRUE(wizard->GetLoadFileMgr().ValidLoadFile(path));
        wizard->GetLoadFileMgr().GetCurrentTypeName() = type;
        wizard->SetupLoadFilePages();
        EXPECT_TRUE(wizard->create());
        ui::processEvents();
        return wizard;
    }
    bool activate(LoadWizard& wizard, ui::PropertyPage& page) {
        const bool done = wizard.setActivePage(&page);
        ui::processEvents();
        return done && wizard.activePage() == &page;
    }
    // Maps a column through the field and name boxes.
    static void mapTo(LoadWizard& wizard, int column, const std::string& name) {
        Map& map = wizard.map();
        ui::ListControl fields(map.control(Map::kField));
        fields.setCurSel(column);
        map.routeCommand(Map::kField, ui::notify::kSelChange);
        pick(map, Map::kName, name);
    }
    std::string dir;
    ui::TestDriver driver;
    HostSettings settings;
};

const std::string kTabFile = "a\tb\tc\r\n1\t2\t3\r\n";

}  // namespace

// Mapping confirmation dialog -------------------------------------------------------------

TEST_F(LoadFilePagesTest, ConfirmationFinishesOnFinishAndEnterAndModifiesOnModifyEscAndClose) {
    using D = CDataValidationDlg;
    const std::string longText(2000, 'x');
    struct Case {
        const char* how;
        std::function<void(ui::Dialog&)> act;
        int result;
    };
    ui::InputDriver input;
    const Case cases[] = {
        {"Finish", [](ui::Dialog& d) { d.control(D::kFinishButton).click(); }, D::kResultFinish},
        {"Enter", [&](ui::Dialog& d) { input.keyDown(d, ui::vk::kReturn); }, D::kResultFinish},
        {"Modify", [](ui::Dialog& d) { d.control(D::kModifyButton).click(); }, D::kResultModify},
        {"Esc", [&](ui::Dialog& d) { input.keyDown(d, ui::vk::kEscape); }, D::kResultModify},
        {"close box", [](ui::Dialog& d) { d.close(); }, D::kResultModify},
    };
    for (const Case& c : cases) {
        D dialog;
        dialog.m_strMessage = longText;
        driver.onNextDialog([&](ui::Dialog& d) {
            EXPECT_EQ(d.text(), "Vantor Quillan");
            EXPECT_EQ(d.itemText(D::kMessage), longText);
            // A long message is cut off by its control: the dialog keeps its size.
            EXPECT_EQ(d.clientRect().width(), d.mapDialogRect({0, 0, 305, 104}).width());
            c.act(d);
            return -1;
        });
        EXPECT_EQ(dialog.doModal(), c.result) << c.how;
        EXPECT_EQ(D::kResultFinish, ui::IDCANCEL);
    }
}

// Delimiter page -------------------------------------------------------------------------

TEST_F(LoadFilePagesTest, AnInvalidDelimiterIsFlaggedKeepsThePreviewAndRefusesNext) {
    const std::string path = write("tabs.txt", kTabFile);
    auto wizard = openOn(path, "Custom");
    Delim& page = wizard->delim();
    ASSERT_TRUE(activate(*wizard, page));
    ui::ListView& list = *page.GetPreviewList();
    // Custom splits at blanks: one column.
    EXPECT_EQ(text(page, Delim::kFieldDelim), "{space}");
    ASSERT_EQ(list.columnCount(), 1);
    EXPECT_EQ(list.itemText(1, 0), "1\t2\t3");
    EXPECT_FALSE(page.control(Delim::kFieldAsterisk).isVisible());

    typeInto(page, Delim::kFieldDelim, "[9");
    EXPECT_TRUE(page.control(Delim::kFieldAsterisk).isVisible());
    EXPECT_FALSE(page.control(Delim::kQualAsterisk).isVisible());
    EXPECT_EQ(list.columnCount(), 1);
    EXPECT_EQ(list.itemText(1, 0), "1\t2\t3");
    // The asterisk is red, and its tip is the refusal's text (lines of at most 600 pixels).
    const plat::gfx::Rect star = page.control(Delim::kFieldAsterisk).rect();
    plat::gfx::Image shot = page.grab();
    int red = 0;
    for (int y = star.top; y < star.bottom; ++y)
        for (int x = star.left; x < star.right; ++x) {
            const plat::gfx::Color c = shot.pixel(x, y);
            if (plat::gfx::redOf(c) > 180 && plat::gfx::greenOf(c) < 90 && plat::gfx::blueOf(c) < 90) ++red;
        }
    EXPECT_GT(red, 0);
    ui::InputDriver input;
    std::string tip = input.hover(page, {(star.left + star.right) / 2, (star.top + star.bottom) / 2});
    std::string expected = Delim::kInvalidInputMessage;
    for (std::size_t at; (at = expected.find("\r\n")) != std::string::npos;) expected.replace(at, 2, "\n");
    std::replace(tip.begin(), tip.end(), '\n', ' ');
    std::replace(expected.begin(), expected.end(), '\n', ' ');
    EXPECT_EQ(tip, expected);

    wizard->pressButton(ui::kIdWizNext);
    ui::processEvents();
    EXPECT_EQ(messages(driver), Names{Delim::kInvalidInputMessage});
    EXPECT_EQ(wizard->activePage(), &page);
    EXPECT_TRUE(page.control(Delim::kRowDelim).hasFocus());

    // The closing bracket: valid, the file split at tabs.
    page.control(Delim::kFieldDelim).typeText("]");
    ui::processEvents();
    EXPECT_FALSE(page.control(Delim::kFieldAsterisk).isVisible());
    ASSERT_EQ(list.columnCount(), 3);
    EXPECT_EQ(list.itemCount(), 2);
    EXPECT_EQ(list.itemText(1, 2), "3");
    EXPECT_EQ(wizard->GetLoadFileMgr().GetCurrentSettings().m_fieldDelim.GetChars(), "\t");
    EXPECT_EQ(input.hover(page, {(star.left + star.right) / 2, (star.top + star.bottom) / 2}), "");
    wizard->pressButton(ui::kIdWizNext);
    ui::processEvents();
    EXPECT_EQ(wizard->activePage(), &wizard->map());
}

TEST_F(LoadFilePagesTest, ConcordanceSelectsItsDelimitersAndCustomKeepsThem) {
    const std::string path = write(
        "export.dat",
        loadfile_test::writeLoadFile({{"BEGDOC", "TITLE"}, {"A1", "Memo, one"}}, "\x14", "\xfe", "\r\n"));
    auto wizard = openOn(path, "Comma Separated Values");
    Delim& page = wizard->delim();
    ASSERT_TRUE(activate(*wizard, page));
    EXPECT_EQ(text(page, Delim::kFileType), "Comma Separated Values");
    EXPECT_EQ(text(page, Delim::kFieldDelim), ",");

    pick(page, Delim::kFileType, "Concordance");
    EXPECT_EQ(text(page, Delim::kFieldDelim), "[20]");
    EXPECT_EQ(text(page, Delim::kTextQual), "[254]");
    EXPECT_EQ(text(page, Delim::kRowDelim), "{newline}");
    EXPECT_EQ(wizard->GetLoadFileMgr().GetCurrentTypeName(), "Concordance");
    ui::ListView& list = *page.GetPreviewList();
    ASSERT_EQ(list.columnCount(), 2);
    EXPECT_EQ(list.itemText(1, 1), "Memo, one");

    // Custom keeps the delimiters and reads the file again (the Custom type keeps qualifiers).
    pick(page, Delim::kFileType, "Custom");
    EXPECT_EQ(text(page, Delim::kFieldDelim), "[20]");
    EXPECT_EQ(text(page, Delim::kTextQual), "[254]");
    EXPECT_EQ(text(page, Delim::kRowDelim), "{newline}");
    EXPECT_EQ(wizard->GetLoadFileMgr().GetCurrentTypeName(), "Custom");
    ASSERT_EQ(list.columnCount(), 2);
    EXPECT_EQ(list.itemText(1, 1), "\xfeMemo, one\xfe");

    // A delimiter picked from its box reads the file again too (the columns stay, as mapped).
    pick(page, Delim::kFieldDelim, "{tab}");
    EXPECT_EQ(list.itemText(1, 1), "");
}

TEST_F(LoadFilePagesTest, PreviewListsEveryRowAndPadsTheMappings) {
    std::vector<std::vector<std::string>> rows{{"H1", "H2", "H3", "H4"}};
    for (int i = 1; i <= 11; ++i) rows.push_back({"r" + std::to_string(i), "x", "y"});
    const std::string path = write("rows.csv", loadfile_test::writeLoadFile(rows, ",", "\"", "\r\n"));
    auto wizard = openOn(path, "Comma Separated Values");
    Delim& page = wizard->delim();
    ASSERT_TRUE(activate(*wizard, page));
    ui::ListView& list = *page.GetPreviewList();
    ASSERT_EQ(list.itemCount(), 12);  // the first row of names too
    EXPECT_EQ(list.itemText(0, 3), "H4");
    EXPECT_EQ(list.itemText(2, 0), "r2");
    EXPECT_EQ(list.itemText(10, 0), "r10");
    EXPECT_EQ(list.itemText(11, 3), "");
    EXPECT_EQ(headings(list), Names(4, ""));
    EXPECT_EQ(targets(*wizard), Names(4, "[none]"));
    EXPECT_GT(list.columnWidth(0), 0);
    EXPECT_EQ(wizard->wizardButtons(), unsigned(PSWIZB_BACK | PSWIZB_NEXT));
}

TEST_F(LoadFilePagesTest, ALoadFileThatCannotBeOpenedRefusesThePage) {
    const std::string path = write("gone.txt", kTabFile);
    auto wizard = openOn(path, "Custom");
    fs::remove(path);
    EXPECT_FALSE(activate(*wizard, wizard->delim()));
    ASSERT_EQ(driver.messageBoxes().size(), 1u);
    EXPECT_NE(driver.messageBoxes()[0].text.find("Unable to open Load File " + path), std::string::npos);
}

TEST_F(LoadFilePagesTest, SavingTwiceUnderOneNameAddsItOnceAndOverwritesItsValues) {
    const std::string path = write("tabs.txt", kTabFile);
    auto wizard = openOn(path, "Custom");
    Delim& page = wizard->delim();
    ASSERT_TRUE(activate(*wizard, page));
    auto save = [&](const std::string& name) {
        driver.onNextDialog([name](ui::Dialog& d) {
            d.setItemText(CLoadFileSaveMappingDlg::kNameEditId, name);
            d.control(ui::IDOK).click();
            return -1;
        });
        page.control(Delim::kSaveType).click();
        ui::processEvents();
    };
    typeInto(page, Delim::kFieldDelim, "{tab}");
    save("Mine");
    typeInto(page, Delim::kFieldDelim, ";");
    save("Mine");
    ui::ListControl types(page.control(Delim::kFileType));
    int count = 0;
    for (int i = 0; i < types.count(); ++i) count += types.itemText(i) == "Mine";
    EXPECT_EQ(count, 1);
    EXPECT_EQ(text(page, Delim::kFileType), "Mine");
    EXPECT_EQ(wizard->GetLoadFileMgr().GetCurrentTypeName(), "Custom");
    plat::reg::Key key;
    ASSERT_EQ(
        plat::reg::Key::root(plat::reg::Hive::CurrentUser)
            .open(std::string(kWizardSettingsKey) + "\\ImportWiz\\Mappings\\Mine", plat::reg::kRead, key),
        plat::reg::kSuccess);
    plat::reg::Value value;
    ASSERT_EQ(key.getValue("Field Delimiter", value), plat::reg::kSuccess);
    EXPECT_EQ(std::string(value.data.c_str()), ";");
    // A cancelled name dialog stores nothing.
    driver.onNextDialog([](ui::Dialog&) { return -1; });
    page.control(Delim::kSaveType).click();
    EXPECT_EQ(types.count(), static_cast<int>(wizard->GetLoadFileMgr().GetTypes().size()));
}

// Mapping page ---------------------------------------------------------------------------

TEST_F(LoadFilePagesTest, PathConflictsFollowTheOrderTheyWereMappedIn) {
    const std::string path = write("four.csv", "a,b,c,d\r\n");
    struct Step {
        int column;
        const char* name;
    };
    struct Case {
        std::vector<Step> steps;
        Names result;
        std::size_t partialRemoved, fullRemoved;
    };
    const Case cases[] = {
        // Partial path first: the full path joins it.
        {{{1, "File Path"}, {2, "File Path and Name"}},
         {"[none]", "File Path", "File Path and Name", "[none]"},
         0,
         0},
        // Full path first: a later full path removes the partial path mapped in between.
        {{{2, "File Path and Name"}, {1, "File Path"}, {3, "File Path and Name"}},
         {"[none]", "[none]", "[none]", "File Path and Name"},
         1,
         0},
        // Column 0 starts the count afresh: a partial path there removes the full path.
        {{{2, "File Path and Name"}, {0, "File Name"}}, {"File Name", "[none]", "[none]", "[none]"}, 0, 1},
    };
    for (const Case& c : cases) {
        LogCapture log;
        auto wizard = openOn(path, "Comma Separated Values");
        ASSERT_TRUE(activate(*wizard, wizard->map()));
        for (const Step& step : c.steps) mapTo(*wizard, step.column, step.name);
        EXPECT_EQ(targets(*wizard), c.result);
        EXPECT_EQ(headings(*wizard->map().GetList()), c.result);
        const std::string lines = log.text();
        EXPECT_EQ(occurrences(lines, "Removed Partial Path column - Full Path specified first"),
                  c.partialRemoved);
        EXPECT_EQ(occurrences(lines, "Removed Full Path column - Partial Path specified first"),
                  c.fullRemoved);
    }
}

TEST_F(LoadFilePagesTest, ASecondColumnTakesANameFromTheFirstUnlessSeveralMayShareIt) {
    const std::string path = write("five.csv", "a,b,c,d,e\r\n1,2,3,4,5\r\n");
    auto wizard = openOn(path, "Comma Separated Values");
    Map& map = wizard->map();
    ASSERT_TRUE(activate(*wizard, map));
    EXPECT_EQ(text(map, Map::kNote), "NOTE: 0 column(s) have been mapped to 5 available fields");
    EXPECT_EQ(text(map, Map::kField), "1   ([none])");
    mapTo(*wizard, 0, "Author");
    mapTo(*wizard, 2, "Author");
    mapTo(*wizard, 1, "Doc-Level Issues");
    mapTo(*wizard, 3, "Doc-Level Issues");
    mapTo(*wizard, 4, "Doc-Level Notes & Authors");
    const Names expected{"[none]", "Doc-Level Issues", "Author", "Doc-Level Issues",
                         "Doc-Level Notes && Authors"};
    EXPECT_EQ(targets(*wizard), expected);
    EXPECT_EQ(headings(*map.GetList()), expected);
    EXPECT_EQ(text(map, Map::kNote), "NOTE: 4 column(s) have been mapped to 5 available fields");
    // Selecting a column shows its name and widens it by 40 pixels.
    const int width = map.GetList()->columnWidth(2);
    map.OnHeaderClick(2);
    EXPECT_EQ(text(map, Map::kName), "Author");
    EXPECT_EQ(text(map, Map::kField), "3   ([none])");
    EXPECT_EQ(map.GetList()->columnWidth(2), width + Map::kWidenBy);
    map.OnHeaderClick(4);
    EXPECT_EQ(text(map, Map::kName), "Doc-Level Notes & Authors");
}

TEST_F(LoadFilePagesTest, IproMarksNewDocumentsAndRefusesAnEmptyFirstMark) {
    fs::create_directories(dir + "/IMAGES");
    for (const char* name : {"D1.tif", "D1-2.tif", "D2.tif"}) writeTiff(dir + "/IMAGES/" + name);
    const std::string refused = write("refused.lfp",
                                      "D1,VOL1,,,@VOL1;IMAGES;D1.tif;2,extra\r\n"
                                      "D2,VOL1,Y,,@VOL1;IMAGES;D2.tif;1\r\n");
    auto wizard = openOn(refused, "IPRO");
    ASSERT_TRUE(activate(*wizard, wizard->delim()));
    Map& map = wizard->map();
    ASSERT_TRUE(activate(*wizard, map));
    const Names expected{"[none]", "[none]", "[none]", "[none]", "File Path and Name", "[none]"};
    EXPECT_EQ(headings(*map.GetList()), expected);
    mapTo(*wizard, 2, "[none]");
    EXPECT_EQ(ui::Button(map.control(Map::kNewDoc)).checked(), 1);
    EXPECT_TRUE(map.control(Map::kWhen).isEnabled());
    EXPECT_EQ(text(map, Map::kWhen), "Not empty");
    mapTo(*wizard, 1, "[none]");
    EXPECT_EQ(ui::Button(map.control(Map::kNewDoc)).checked(), 0);
    EXPECT_FALSE(map.control(Map::kWhen).isEnabled());

    wizard->pressButton(ui::kIdWizFinish);
    ui::processEvents();
    EXPECT_EQ(messages(driver),
              Names{"Field 3 indicates start of new document and must not be empty in first row."});
    EXPECT_EQ(wizard->activePage(), &map);
    EXPECT_TRUE(wizard->GetData().empty());
    // The mapping is as it was before the run.
    EXPECT_EQ(targets(*wizard), expected);
    EXPECT_FALSE(wizard->GetLoadFileMgr().GetCurrentSettings().m_columns[0].m_bSkip);
    EXPECT_EQ(wizard->GetLoadFileMgr().GetCurrentSettings().m_columns[2].m_nNewDocMode, 1);

    // A load file over an image tree: one record per marked row, with the pages that follow.
    const std::string good = write("good.lfp",
                                   "D1,VOL1,Y,,@VOL1;IMAGES;D1.tif;2\r\n"
                                   "D1-2,VOL1,,,@VOL1;IMAGES;D1-2.tif;\r\n"
                                   "D2,VOL1,Y,,@VOL1;IMAGES;D2.tif;1\r\n");
    auto second = openOn(good, "IPRO");
    ASSERT_TRUE(activate(*second, second->delim()));
    ASSERT_TRUE(activate(*second, second->map()));
    EXPECT_EQ(second->map().GetList()->itemData(2), 3);
    second->pressButton(ui::kIdWizFinish);
    ui::processEvents();
    ASSERT_EQ(second->GetData().size(), 2u);
    const Names firstFiles{fs::path(dir + "/IMAGES/D1.tif").string(),
                           fs::path(dir + "/IMAGES/D1-2.tif").string()};
    EXPECT_EQ(second->GetData()[0].GetFileNames(), firstFiles);
    EXPECT_EQ(second->GetData()[1].GetFileNames(), Names{fs::path(dir + "/IMAGES/D2.tif").string()});
    EXPECT_TRUE(second->GetErrorList().empty());
}

TEST_F(LoadFilePagesTest, FinishWithoutAFileFieldIsRefused) {
    const std::string path = write("plain.csv", "a,b\r\n");
    auto wizard = openOn(path, "Comma Separated Values");
    ASSERT_TRUE(activate(*wizard, wizard->map()));
    mapTo(*wizard, 0, "Author");
    wizard->pressButton(ui::kIdWizFinish);
    ui::processEvents();
    EXPECT_EQ(messages(driver), Names{"A field identifying files to import must be specified."});
    EXPECT_EQ(targets(*wizard), (Names{"Author", "[none]"}));
    EXPECT_FALSE(wizard->GetLoadFileMgr().GetCurrentSettings().m_columns[1].m_bSkip);
}

TEST_F(LoadFilePagesTest, FirstRowBoxMapsTheNamesItKnows) {
    const std::string path =
        write("named.csv", "Author,Title,Colour\r\nSmith,Memo,Red\r\nJones,Note,Blue\r\n");
    LogCapture log;
    auto wizard = openOn(path, "Comma Separated Values");
    Map& map = wizard->map();
    ASSERT_TRUE(activate(*wizard, map));
    EXPECT_TRUE(map.control(Map::kFirstRow).isVisible());
    EXPECT_EQ(text(map, Map::kFirstRow), "Map existing fields in first row to matching column headings");
    EXPECT_EQ(map.GetList()->itemCount(), 3);
    map.control(Map::kFirstRow).click();
    ui::processEvents();
    EXPECT_EQ(targets(*wizard), (Names{"Author", "Title", "[none]"}));
    EXPECT_EQ(headings(*map.GetList()), (Names{"Author", "Title", "[none]"}));
    EXPECT_EQ(text(map, Map::kNote), "NOTE: 2 column(s) have been mapped to 3 available fields");
    // The first row is names, not data.
    ASSERT_EQ(map.GetList()->itemCount(), 2);
    EXPECT_EQ(map.GetList()->itemText(1, 2), "Blue");
    EXPECT_EQ(map.GetList()->itemData(0), 2);
    ui::ListControl fields(map.control(Map::kField));
    EXPECT_EQ(fields.itemText(2), "3   (Colour)");
    EXPECT_EQ(wizard->GetLoadFileState().m_fieldNames, (Names{"Author", "Title", "Colour"}));
    EXPECT_TRUE(wizard->GetLoadFileMgr().GetCurrentSettings().m_bFirstRowIsFieldNames);
    EXPECT_EQ(occurrences(log.text(), "Load file being processed " + path + ". "), 1u);
}

TEST_F(LoadFilePagesTest, AFieldBeyondTheFirstRowIsNotMappedAutomatically) {
    const std::string path = write("short.csv", "Author\r\nSmith,Memo\r\n");
    LogCapture log;
    auto wizard = openOn(path, "Comma Separated Values");
    Map& map = wizard->map();
    ASSERT_TRUE(activate(*wizard, map));
    // Two columns: the type's (none) padded to the first row's one field, the second row cut.
    wizard->GetLoadFileMgr().GetCurrentSettings().m_columns.resize(2);
    map.AutoMapping();
    EXPECT_EQ(targets(*wizard), (Names{"Author", "[none]"}));
    EXPECT_EQ(occurrences(log.text(), "The load file field cannot be mapped to a destination field."), 1u);
}

// A described export with a date column over a string property, and a person register.
class DescribedExport : public LoadFilePagesTest {
protected:
    std::unique_ptr<LoadWizard> openDescribed(ICharacterCache* cache = nullptr,
                                              ICharacterCtlr* controller = nullptr) {
        writeTiff(dir + "/one.tif");
        writeTiff(dir + "/two.tif");
        const std::string load = write("export.dat", "Memo|Smith|one.tif\r\nNote|Jones|two.tif\r\n");
        loadfile_test::Description description;
        description.config = {{"FieldDelimiter", "|"}, {"SubFieldDelimiter", ";"}};
        description.columns = {{{"Type", "Title"}, {"DataType", "date"}},
                               {{"Type", "Author"}, {"DataType", "nvarchar"}},
                               {{"Type", "File Path and Name"}, {"DataType", "nvarchar"}}};
        description.libraryGuids = {"LIB-1"};
        const std::string xml = write("export.xml", loadfile_test::writeDescription(description));
        auto wizard = std::make_unique<LoadWizard>(settings, cache, controller);
        wizard->autoLoad(load, xml);
        wizard->Init();
        EXPECT_TRUE(wizard->create());
        ui::processEvents();
        EXPECT_EQ(wizard->activePage(), &wizard->map());
        return wizard;
    }
};

TEST_F(DescribedExport, ADataTypeWarningAnsweredModifyKeepsThePageThenFinishImports) {
    auto wizard = openDescribed();
    Map& map = wizard->map();
    EXPECT_FALSE(map.control(Map::kFirstRow).isVisible());
    EXPECT_EQ(targets(*wizard), (Names{"Title", "Author", "File Path and Name"}));
    // The date column mapped to a text property.
    mapTo(*wizard, 0, "Type");
    auto warning = [](const std::string& target) {
        return "The Dovemark field 'Title' is 'Date' datatype and does not match the mapped to Quillan "
               "property "
               "name '" +
               target +
               "', which is 'String' datatype.\n If you click Finish, some information may be lost.Click "
               "Modify "
               "to change to a different Quillan property Name.";
    };
    EXPECT_EQ(map.GetPendingWarning(), warning("Type"));

    Names shown;
    auto answer = [&](int button) {
        driver.onNextDialog([&shown, button](ui::Dialog& d) {
            shown.push_back(d.itemText(CDataValidationDlg::kMessage));
            d.control(button).click();
            return -1;
        });
        wizard->pressButton(ui::kIdWizFinish);
        ui::processEvents();
    };
    // Modify: the column's name before the warning comes back, twice over.
    for (int round = 0; round < 2; ++round) {
        answer(CDataValidationDlg::kModifyButton);
        EXPECT_EQ(wizard->activePage(), &map);
        EXPECT_TRUE(wizard->GetData().empty());
        EXPECT_EQ(text(map, Map::kName), "Title");
        EXPECT_EQ(map.GetList()->columnText(0), "Title");
        EXPECT_EQ(targets(*wizard)[0], "Title");
    }
    EXPECT_EQ(shown, (Names{warning("Type"), warning("Title")}));

    answer(CDataValidationDlg::kFinishButton);
    EXPECT_EQ(shown.size(), 3u);
    ASSERT_EQ(wizard->GetData().size(), 2u);
    EXPECT_EQ(wizard->GetData()[0].GetTitle(), "Memo");
    EXPECT_EQ(wizard->GetData()[1].GetAuthor(), "Jones");
    EXPECT_EQ(wizard->GetData()[1].GetDvmLibraryGUID(), "LIB-1");
}

TEST_F(DescribedExport, CancelImportsAndRegistersNothingWhileFinishRegistersTheNames) {
    NameCache cache;
    PersonRegister persons;
    {
        auto wizard = openDescribed(&cache, &persons);
        wizard->pressButton(ui::IDCANCEL);
        ui::processEvents();
        EXPECT_TRUE(wizard->GetData().empty());
        EXPECT_TRUE(persons.added.empty());
    }
    auto wizard = openDescribed(&cache, &persons);
    driver.onNextDialog([](ui::Dialog& d) {
        d.control(CDataValidationDlg::kFinishButton).click();
        return -1;
    });
    wizard->pressButton(ui::kIdWizFinish);
    ui::processEvents();
    EXPECT_EQ(wizard->GetData().size(), 2u);
    EXPECT_EQ(persons.added, (Names{"|Smith", "|Jones"}));
}

// Through the first page: the load file picked, Next, Next, the columns mapped, Finish.
TEST_F(LoadFilePagesTest, AConcordanceFileFromTheFirstPageToRecords) {
    writeTiff(dir + "/a.tif");
    writeTiff(dir + "/b.tif");
    const std::string path =
        write("export.dat",
              loadfile_test::writeLoadFile({{"BEGDOC", "FILE", "NOTES", "GROUPS", "DATE"},
                                            {"A1", "a.tif", "first\r\nline", "\"G1\"|\"G2\"", "03/04/2005"},
                                            {"A2", "b.tif", "", "", ""}},
                                           "\x14", "\xfe", "\r\n"));
    auto wizard = std::make_unique<LoadWizard>(settings);
    wizard->Init();
    ASSERT_TRUE(wizard->create());
    ui::processEvents();
    driver.onNextDialog([&](ui::Dialog& d) {
        auto& dialog = dynamic_cast<ui::FileDialog&>(d);
        dialog.openFolder(dir);
        dialog.setTypedName("export.dat");
        dialog.accept();
        return -1;
    });
    wizard->first().control(CDataImportFileSelectWizPage::kLoadFile).click();
    ui::processEvents();
    ASSERT_EQ(wizard->GetLoadFileMgr().GetCurrentTypeName(), "Concordance");
    wizard->pressButton(ui::kIdWizNext);
    ui::processEvents();
    ASSERT_EQ(wizard->activePage(), &wizard->delim());
    EXPECT_EQ(wizard->delim().GetPreviewList()->itemText(1, 2), "first\r\nline");
    wizard->pressButton(ui::kIdWizNext);
    ui::processEvents();
    ASSERT_EQ(wizard->activePage(), &wizard->map());
    EXPECT_EQ(wizard->wizardButtons(), unsigned(PSWIZB_BACK | PSWIZB_FINISH));
    wizard->map().control(Map::kFirstRow).click();
    ui::processEvents();
    mapTo(*wizard, 0, "Bates Number");
    mapTo(*wizard, 1, "File Path and Name");
    mapTo(*wizard, 2, "Doc-Level Notes");
    mapTo(*wizard, 3, "Data Groups");
    mapTo(*wizard, 4, "Date");
    wizard->pressButton(ui::kIdWizFinish);
    ui::processEvents();
    ASSERT_EQ(wizard->GetData().size(), 2u);
    CDataImportData& first = wizard->GetData()[0];
    EXPECT_EQ(first.GetBatesStart(), "A1");
    EXPECT_EQ(first.GetFileNames(), Names{fs::path(dir + "/a.tif").string()});
    EXPECT_EQ(wizard->GetData()[1].GetBatesStart(), "A2");
}

TEST_F(LoadFilePagesTest, CustomPropertiesAreOfferedAndReachTheHostWithTheirIds) {
    writeTiff(dir + "/c.tif");
    const std::string path = write("custom.csv", "c.tif,Lab,100\r\n");
    CustomProperties defs;
    auto wizard = openOn(path, "Comma Separated Values", nullptr, nullptr, &defs);
    Map& map = wizard->map();
    ASSERT_TRUE(activate(*wizard, map));
    ui::ListControl names(map.control(Map::kName));
    ASSERT_EQ(names.count(), 28);  // the 26 target names, then the custom properties
    EXPECT_EQ(names.itemText(0), "[none]");
    EXPECT_EQ(names.itemText(26), "R&D");
    EXPECT_EQ(names.itemData(26), 5);
    EXPECT_EQ(names.itemData(25), 0);
    mapTo(*wizard, 0, "File Path and Name");
    mapTo(*wizard, 1, "R&D");
    mapTo(*wizard, 2, "Budget");
    EXPECT_EQ(targets(*wizard), (Names{"File Path and Name", "R&&D", "Budget"}));
    map.OnHeaderClick(1);
    EXPECT_EQ(text(map, Map::kName), "R&D");
    wizard->pressButton(ui::kIdWizFinish);
    ui::processEvents();
    ASSERT_EQ(wizard->GetData().size(), 1u);
    EXPECT_EQ(defs.stored, (Names{"5 R&&D=Lab", "9 Budget=100"}));
}

TEST_F(LoadFilePagesTest, KeyFactsModeOffersTheKeyFactNamesWithoutNewDocuments) {
    const std::string path = write("facts.csv", "Title,Start\r\n");
    CustomProperties defs;
    auto wizard = openOn(path, "Comma Separated Values", nullptr, nullptr, &defs, true);
    Map& map = wizard->map();
    ASSERT_TRUE(activate(*wizard, map));
    ui::ListControl names(map.control(Map::kName));
    Names offered;
    for (int i = 0; i < names.count(); ++i) offered.push_back(names.itemText(i));
    EXPECT_EQ(offered, (Names{"[none]", "Description", "Start Date", "End Date", "Issues",
                              "Full-Text Sources", "Characters", "Undisputed", "Title", "R&D", "Budget"}));
    EXPECT_EQ(map.headerTitle(), "Key Facts Import");
    EXPECT_EQ(text(map, Map::kGroup), "Key Fact Mappings");
    EXPECT_FALSE(map.control(Map::kNewDoc).isVisible());
    EXPECT_FALSE(map.control(Map::kWhen).isVisible());
    // No file field is asked for: the rows become records with key facts.
    mapTo(*wizard, 0, "Title");
    wizard->pressButton(ui::kIdWizFinish);
    ui::processEvents();
    EXPECT_TRUE(messages(driver).empty());
    EXPECT_EQ(wizard->GetData().size(), 1u);
}

TEST_F(LoadFilePagesTest, EachPageOpensItsHelpTopic) {
    const std::string help = write("help.htm", "<html/>");
    SetHelpFilePath(help);
    Names opened;
    SetDesktopOpener([&](const std::string& address) {
        opened.push_back(address);
        return 0ul;
    });
    const std::string path = write("plain.csv", "a,b\r\n");
    auto wizard = openOn(path, "Comma Separated Values");
    auto facts = openOn(path, "Comma Separated Values", nullptr, nullptr, nullptr, true);
    wizard->delim().DoHelp();
    wizard->map().DoHelp();
    facts->map().DoHelp();
    SetDesktopOpener({});
    SetHelpFilePath("");
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_NE(opened[0].find("cshid=3007"), std::string::npos) << opened[0];
    EXPECT_NE(opened[1].find("cshid=3008"), std::string::npos) << opened[1];
    EXPECT_NE(opened[2].find("cshid=166"), std::string::npos) << opened[2];
}

TEST_F(LoadFilePagesTest, AHundredThousandRowsAreListedFromTheRowStore) {
    std::string content;
    for (int i = 1; i <= 100000; ++i)
        content += "B" + std::to_string(i) + ",file" + std::to_string(i) + ".tif,Smith,Some title\r\n";
    const std::string path = write("big.csv", content);
    auto wizard = openOn(path, "Comma Separated Values");
    ASSERT_TRUE(activate(*wizard, wizard->delim()));
    ui::ListView& preview = *wizard->delim().GetPreviewList();
    EXPECT_TRUE(preview.rowsOnDemand());
    ASSERT_EQ(preview.itemCount(), 100000);
    EXPECT_EQ(preview.itemText(99999, 1), "file100000.tif");
    ASSERT_TRUE(activate(*wizard, wizard->map()));
    ui::ListView& list = *wizard->map().GetList();
    EXPECT_TRUE(list.rowsOnDemand());
    ASSERT_EQ(list.itemCount(), 100000);
    EXPECT_EQ(list.itemData(9), 10);
    EXPECT_EQ(list.itemData(99999), 100000);
    EXPECT_EQ(list.itemText(99999, 0), "B100000");
}

TEST_F(LoadFilePagesTest, AFirstRowOfTooManyFieldsIsCutToTheColumnLimit) {
    const std::string path = write("wide.csv", std::string(3000, ',') + "\r\na,b\r\n");
    auto wizard = openOn(path, "Comma Separated Values");
    ASSERT_TRUE(activate(*wizard, wizard->delim()));
    EXPECT_EQ(wizard->delim().GetPreviewList()->columnCount(), CLoadFileRows::kMaxColumns);
    EXPECT_EQ(wizard->delim().GetPreviewList()->itemText(1, 1), "b");
    ASSERT_TRUE(activate(*wizard, wizard->map()));
    EXPECT_EQ(wizard->map().GetList()->columnCount(), CLoadFileRows::kMaxColumns);
    EXPECT_EQ(targets(*wizard).size(), static_cast<std::size_t>(CLoadFileRows::kMaxColumns));
}

TEST_F(LoadFilePagesTest, SkipNewDocumentAndWhenBoxesSetTheSelectedColumn) {
    const std::string path = write("three.csv", "a,b,c\r\n");
    auto wizard = openOn(path, "Comma Separated Values");
    Map& map = wizard->map();
    ASSERT_TRUE(activate(*wizard, map));
    auto columns = [&] { return wizard->GetLoadFileMgr().GetCurrentSettings().m_columns; };
    map.SelectColumn(0);
    map.control(Map::kSkip).click();
    EXPECT_TRUE(columns()[0].m_bSkip);
    map.control(Map::kNewDoc).click();
    EXPECT_EQ(columns()[0].m_nNewDocMode, 1);
    EXPECT_TRUE(map.control(Map::kWhen).isEnabled());
    // Another column takes the mark: only one column starts documents.
    map.SelectColumn(2);
    EXPECT_EQ(ui::Button(map.control(Map::kSkip)).checked(), 0);
    EXPECT_FALSE(map.control(Map::kWhen).isEnabled());
    map.control(Map::kNewDoc).click();
    pick(map, Map::kWhen, "Value changes");
    EXPECT_EQ(columns()[0].m_nNewDocMode, 0);
    EXPECT_EQ(columns()[2].m_nNewDocMode, 2);
    map.SelectColumn(0);
    EXPECT_EQ(ui::Button(map.control(Map::kSkip)).checked(), 1);
    map.control(Map::kSkip).click();
    EXPECT_FALSE(columns()[0].m_bSkip);
    map.SelectColumn(2);
    EXPECT_EQ(text(map, Map::kWhen), "Value changes");
    map.control(Map::kNewDoc).click();
    EXPECT_EQ(columns()[2].m_nNewDocMode, 0);
    EXPECT_FALSE(map.control(Map::kWhen).isEnabled());
}

TEST_F(DescribedExport, BackToTheDelimiterPageStartsFromTheDescribedDelimiters) {
    auto wizard = openDescribed();
    wizard->pressButton(ui::kIdWizBack);
    ui::processEvents();
    Delim& page = wizard->delim();
    ASSERT_EQ(wizard->activePage(), &page);
    // The Custom type's own delimiters are blanks and double quotes; the description's stay.
    EXPECT_EQ(text(page, Delim::kFileType), "Custom");
    EXPECT_EQ(text(page, Delim::kFieldDelim), "|");
    EXPECT_EQ(text(page, Delim::kTextQual), "\"");
    ASSERT_EQ(page.GetPreviewList()->columnCount(), 3);
    EXPECT_EQ(page.GetPreviewList()->itemText(1, 1), "Jones");
    // The described mappings are kept for the way forward.
    EXPECT_EQ(targets(*wizard), (Names{"Title", "Author", "File Path and Name"}));
}
