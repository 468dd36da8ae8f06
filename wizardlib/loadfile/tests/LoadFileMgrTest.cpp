/*
 * Checks how delimiter notation turns into characters and how CLoadFileMgr builds its load file
 * types from a data store and the registry. The fixture clears the stored settings and captures
 * message boxes, so a test starts from a known state and can compare the exact texts shown. Tests
 * that need stored types write them before calling Init, because Init merges them with the store's
 * presets. The last test covers opening a load file, which works without Init.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/msgbox/MessageBox.h"
#include "wizardlib/loadfile/LoadFileMgr.h"

namespace {

struct MarkerCase {
    const char* text;
    std::string chars;
    // Separate from chars, because text can resolve to characters and still be rejected: "tab"
    // stands for itself but is not valid.
    bool valid;
};

TEST(LoadFileMarker, NotationTable) {
    // Digits are read up to the first other character, so "[2a]" resolves to code 2 yet is not
    // valid. A pair of codes such as "[13][10]" also resolves but is refused as user input.
    const MarkerCase cases[] = {
        {"{newline}", "\r\n", true},
        {"{tab}", "\t", true},
        {"{space}", " ", true},
        {"{none}", "", true},
        {"[10]", "\n", true},
        {"[254]", "\xFE", true},
        {"[20]", "\x14", true},
        {"[9]", "\t", true},
        {"[0]", "[0]", true},  // code 0 stands for nothing, so the text stands for itself
        {"[2a]", "\x02", false},
        {"tab", "tab", false},
        {"[1234]", "\xD2", false},  // low 8 bits of 1234
        {"[20", "[20", false},      // no closing bracket: literal, with a warning
        {"[]", "[]", false},
        {"[13][10]", "\r\n", false},
        {"[13]x", "[13]x", false},  // text after the bracket that is not a second code
        {"[13][10]x", "[13][10]x", false},
        {";", ";", true},
        {"~", "~", true},
        {"", "", false},
    };
    for (const auto& c : cases) {
        CLoadFileMarker marker;
        marker.SetDisplayText(c.text);
        // The display text has to survive unchanged even when the notation is malformed.
        EXPECT_EQ(marker.GetDisplayText(), c.text) << c.text;
        EXPECT_EQ(marker.GetChars(), c.chars) << c.text;
        EXPECT_EQ(CLoadFileMarker::IsValid(c.text), c.valid) << c.text;
    }
    EXPECT_EQ(CKnownLoadFileMarkers::Get().size(), 4u);
}

// Stands in for the real message box: it keeps the text, ignores caption and flags, and answers OK
// at once so that no test waits for a user.
class RecordingSink : public plat::msgbox::Sink {
public:
    int show(const std::string& text, const std::string&, unsigned) override {
        texts.push_back(text);
        return plat::msgbox::IDOK;
    }
    std::vector<std::string> texts;
};

class LoadFileMgrTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = plat::msgbox::setSink(&sink_);
        // Removes the whole settings tree, since types stored by an earlier test would otherwise
        // be read by the next Init and change the expected counts.
        CLoadFileMgr cleaner;
        cleaner.DeleteKeyTree(cleaner.OpenAppKey(), "ImportWiz");
    }
    // The sink is a member of the fixture, so the previous one must be back in place before the
    // fixture is destroyed.
    void TearDown() override { plat::msgbox::setSink(previous_); }

    // Writes a stored type straight into the registry, as an earlier session left it.
    static void storeType(const std::string& name, const std::string& field, const std::string& qual,
                          const std::string& row, std::uint32_t firstRow) {
        plat::reg::Key key;
        // A failed ASSERT returns only from this helper, not from the calling test. It also
        // requires the helper to return void.
        ASSERT_EQ(plat::reg::Key::root(plat::reg::Hive::CurrentUser)
                      .create(std::string(kWizardSettingsKey) + "\\ImportWiz\\Mappings\\" + name,
                              plat::reg::kAllAccess, key),
                  plat::reg::kSuccess);
        key.setString("Field Delimiter", field);
        key.setString("Text Qualifier", qual);
        key.setString("Row Delimiter", row);
        key.setDword("First Row is Field Name", firstRow);
    }

    RecordingSink sink_;
    plat::msgbox::Sink* previous_ = nullptr;
};

TEST_F(LoadFileMgrTest, InitFromThePresets) {
    CLoadFileDataStore store;
    CLoadFileMgr mgr;
    mgr.Init(store, nullptr);

    // Each entry is a description and a pattern, both closed by a bar. "All Files" comes first and
    // the others follow in alphabetical order.
    EXPECT_EQ(mgr.GetFilterText(),
              "All Files (*.*)|*.*|"
              "CaseCentral ASCII Load File(*.txt)|*.txt|"
              "Comma Separated Values Load File(*.csv)|*.csv|"
              "Concordance ASCII Load File(*.dat)|*.dat|"
              "IPRO ASCII Load File(*.lfp)|*.lfp|"
              "Lextranet ASCII Load File(*.txt)|*.txt|"
              "Opticon ASCII Load File(*.opt)|*.opt|"
              "Summation ASCII Load File(*.txt)|*.txt|");

    auto& types = mgr.GetTypes();
    ASSERT_EQ(types.size(), 8u);
    EXPECT_EQ(mgr.GetCurrentTypeName(), "CaseCentral");
    const auto& concordance = types.at("Concordance");
    // Markers are compared by resolved characters: 0x14 is code 20 and 0xFE is code 254.
    EXPECT_EQ(concordance.m_fieldDelim.GetChars(), "\x14");
    EXPECT_EQ(concordance.m_textQual.GetChars(), "\xFE");
    EXPECT_EQ(concordance.m_rowDelim.GetChars(), "\r\n");
    EXPECT_EQ(concordance.m_subfieldDelim.GetChars(), "|");
    EXPECT_TRUE(concordance.m_columns.empty());

    // IPRO: five columns, the third marks a new document when it is not empty.
    const auto& ipro = types.at("IPRO").m_columns;
    ASSERT_EQ(ipro.size(), 5u);
    EXPECT_EQ(ipro[2].m_nNewDocMode, 1);
    EXPECT_EQ(ipro[2].m_strTarget, "[none]");
    EXPECT_EQ(ipro[4].m_strTarget, "File Path and Name");
    EXPECT_EQ(ipro[4].m_nNewDocMode, 0);
    const auto& opticon = types.at("Opticon").m_columns;
    ASSERT_EQ(opticon.size(), 4u);
    EXPECT_EQ(opticon[2].m_strTarget, "File Path and Name");
    EXPECT_EQ(opticon[3].m_nNewDocMode, 1);

    std::vector<std::string> fieldKeys, qualKeys;
    // The maps are keyed by display text and iterate in byte order, which puts "{space}" and
    // "{tab}" (0x7B) after ";" (0x3B) and before "|" (0x7C).
    for (auto& [k, v] : mgr.GetFieldDelims()) fieldKeys.push_back(k);
    for (auto& [k, v] : mgr.GetTextQuals()) qualKeys.push_back(k);
    EXPECT_EQ(fieldKeys, (std::vector<std::string>{",", ";", "{space}", "{tab}", "|"}));
    EXPECT_EQ(qualKeys, (std::vector<std::string>{"\"", "'", "{none}"}));
    EXPECT_EQ(mgr.GetFieldDelims().at("{tab}").GetChars(), "\t");
    ASSERT_EQ(mgr.GetRowDelims().size(), 1u);
    EXPECT_EQ(mgr.GetRowDelims().at("{newline}").GetChars(), "\r\n");
    ASSERT_EQ(mgr.GetTargetNames().size(), 26u);
    EXPECT_EQ(mgr.GetTargetNames()[1], "Author");
}

// A host's store with custom lists (double blanks, mapping modes "*", empty pieces) and no presets.
TEST_F(LoadFileMgrTest, HostStoreWithCustomListsAndNoPresets) {
    // Runs of blanks count as one separator, so the custom list adds two delimiters, "~" and
    // "[20]", to the five standard ones, making seven. The mapping list drops its empty pieces and
    // replaces the default target names, keeping the host's order.
    struct HostStore : CLoadFileDataStore {
        std::string GetCustomFieldDelims() override { return "  ~   [20] "; }
        std::string GetFieldMappings() override { return ",Title,,Author,"; }
        void GetLSPData(std::vector<CLSPDataStore>& out) override { out.clear(); }
    } store;
    CLoadFileMgr mgr;
    mgr.Init(store, nullptr);
    // With no presets from the store, one type named "Custom" still exists, so there is a current
    // type to select.
    ASSERT_EQ(mgr.GetTypes().size(), 1u);
    EXPECT_EQ(mgr.GetCurrentTypeName(), "Custom");
    EXPECT_EQ(mgr.GetFilterText(), "All Files (*.*)|*.*|");
    EXPECT_EQ(mgr.GetFieldDelims().size(), 7u);
    EXPECT_EQ(mgr.GetFieldDelims().at("[20]").GetChars(), "\x14");
    EXPECT_EQ(mgr.GetTargetNames(), (std::vector<std::string>{"Title", "Author"}));

    struct ModeStore : CLoadFileDataStore {
        void GetLSPData(std::vector<CLSPDataStore>& out) override {
            // The mapping splits into "*Bates Start", an empty piece and "%Title". The empty piece
            // makes no column, leaving two; the prefix is stripped from the target and sets the
            // mode, "*" giving 2 and "%" giving 1. A column to be skipped in place needs a target
            // such as "[none]", as in the IPRO preset.
            out = {CLSPDataStore("Mine", ",", "{none}", "{newline}", "Mine(*.m)|*.m", 1,
                                 "*Bates Start,,%Title")};
        }
    } modes;
    CLoadFileMgr other;
    other.Init(modes, nullptr);
    const auto& mine = other.GetTypes().at("Mine");
    EXPECT_TRUE(mine.m_bFirstRowIsFieldNames);
    ASSERT_EQ(mine.m_columns.size(), 2u);
    EXPECT_EQ(mine.m_columns[0].m_strTarget, "Bates Start");
    EXPECT_EQ(mine.m_columns[0].m_nNewDocMode, 2);
    EXPECT_EQ(mine.m_columns[1].m_strTarget, "Title");
    EXPECT_EQ(mine.m_columns[1].m_nNewDocMode, 1);
    // Without an "All Files" filter the presets' filters stay in their order.
    EXPECT_EQ(other.GetFilterText(), "Mine(*.m)|*.m|");
}

TEST_F(LoadFileMgrTest, StoredConcordanceOverridesThePresetsDelimitersWithFirstRowOff) {
    // The stored value and the preset below both turn the first-row flag on, so the false expected
    // later can come from neither of them.
    storeType("Concordance", ";", "{none}", "[10]", 1);
    storeType("Zeta", "{tab}", "\"", "{newline}", 0);
    struct FirstRowStore : CLoadFileDataStore {
        void GetLSPData(std::vector<CLSPDataStore>& out) override {
            CLoadFileDataStore::GetLSPData(out);
            // Relies on the position of Concordance in the base class's list; reordering the
            // presets would change a different type.
            out[1].m_nFirstRowIsFieldNames = 1;  // Concordance
        }
    } store;
    CLoadFileMgr mgr;
    mgr.Init(store, nullptr);
    auto& types = mgr.GetTypes();
    // Eight preset types plus Zeta: the stored Concordance merges into the existing entry instead
    // of adding one.
    ASSERT_EQ(types.size(), 9u);
    const auto& concordance = types.at("Concordance");
    EXPECT_EQ(concordance.m_fieldDelim.GetChars(), ";");
    EXPECT_EQ(concordance.m_textQual.GetChars(), "");
    EXPECT_EQ(concordance.m_rowDelim.GetChars(), "\n");
    EXPECT_FALSE(concordance.m_bFirstRowIsFieldNames);
    EXPECT_EQ(types.at("Zeta").m_fieldDelim.GetChars(), "\t");
    EXPECT_EQ(types.at("Zeta").m_textQual.GetChars(), "\"");
}

TEST_F(LoadFileMgrTest, StoredTextLongerThanTheLimitReadsAsEmpty) {
    // Only the overlong field is lost; the type itself and its other delimiters still load.
    storeType("Long", std::string(300, 'x'), "\"", "{newline}", 0);
    CLoadFileDataStore store;
    CLoadFileMgr mgr;
    mgr.Init(store, nullptr);
    const auto& entry = mgr.GetTypes().at("Long");
    EXPECT_EQ(entry.m_fieldDelim.GetDisplayText(), "");
    EXPECT_EQ(entry.m_fieldDelim.GetChars(), "");
    EXPECT_EQ(entry.m_textQual.GetChars(), "\"");
}

TEST_F(LoadFileMgrTest, SaveTypeIsNewOnceThenUpdatesAndIsReadBack) {
    CLoadFileDataStore store;
    CLoadFileMgr mgr;
    mgr.Init(store, nullptr);
    // The result tells whether the name was new, not whether saving worked: false on the second
    // call goes with an updated delimiter.
    EXPECT_TRUE(mgr.SaveType(CLSPDataStore("Mine", "~", "'", "[10]", "", 0, "")));
    EXPECT_FALSE(mgr.SaveType(CLSPDataStore("Mine", ";", "'", "[10]", "", 0, "")));
    EXPECT_EQ(mgr.GetTypes().at("Mine").m_fieldDelim.GetChars(), ";");
    // The name counts as known because a preset already has it, even though nothing was stored for
    // it before.
    EXPECT_FALSE(mgr.SaveType(CLSPDataStore("IPRO", "|", "{none}", "{newline}", "", 0, "")));

    plat::reg::Key key;
    ASSERT_EQ(
        plat::reg::Key::root(plat::reg::Hive::CurrentUser)
            .open(std::string(kWizardSettingsKey) + "\\ImportWiz\\Mappings\\Mine", plat::reg::kRead, key),
        plat::reg::kSuccess);
    plat::reg::Value value;
    ASSERT_EQ(key.getValue("Row Delimiter", value), plat::reg::kSuccess);
    // The length of 5 takes in the terminating null, which is part of the stored data. What is
    // stored is the notation, not the line feed it resolves to.
    EXPECT_EQ(value.data, std::string("[10]", 5));
    ASSERT_EQ(key.getValue("First Row is Field Name", value), plat::reg::kSuccess);
    EXPECT_EQ(value.type, plat::reg::kTypeDword);

    // A second manager has to find the types in the registry, as it shares no memory with the
    // first.
    CLoadFileMgr again;
    again.Init(store, nullptr);
    ASSERT_EQ(again.GetTypes().size(), 9u);
    EXPECT_EQ(again.GetTypes().at("Mine").m_fieldDelim.GetChars(), ";");
    EXPECT_EQ(again.GetTypes().at("Mine").m_rowDelim.GetChars(), "\n");
    EXPECT_EQ(again.GetTypes().at("IPRO").m_fieldDelim.GetChars(), "|");
    // IPRO was saved with an empty mapping, yet its five columns return: the delimiters come from
    // the stored type and the columns from the preset.
    EXPECT_EQ(again.GetTypes().at("IPRO").m_columns.size(), 5u);
}

TEST_F(LoadFileMgrTest, ValidLoadFileMessages) {
    const auto folder = std::filesystem::temp_directory_path() / "loadfile-valid";
    std::filesystem::create_directories(folder);
    const std::string present = (folder / "load.dat").string();
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // the file is checked.
    std::ofstream(present) << "a,b\r\n";
    const std::string missing = (folder / "missing.dat").string();

    CLoadFileMgr mgr;
    EXPECT_TRUE(mgr.ValidLoadFile(present));
    EXPECT_EQ(mgr.GetLoadFilePath(), present);
    EXPECT_TRUE(sink_.texts.empty());

    EXPECT_FALSE(mgr.ValidLoadFile(missing));
    // A failed check also clears the path accepted earlier.
    EXPECT_EQ(mgr.GetLoadFilePath(), "");
    // Only "%s" is replaced by the path; "%d" must come out literally, so the text can't be
    // handled as a general printf format.
    EXPECT_FALSE(mgr.ValidLoadFile(missing, "The load file %s is gone; 100%d sure"));
    const std::string unreadable = (folder / "locked.dat").string();
    std::ofstream(unreadable) << "x";
    std::filesystem::permissions(unreadable, std::filesystem::perms::none);
    // Root can read the file despite its permissions, so the test tries to open it and derives the
    // expected result from that.
    const bool runAsRoot = std::ifstream(unreadable).good();
    EXPECT_EQ(mgr.ValidLoadFile(unreadable), runAsRoot);
    EXPECT_FALSE(mgr.ValidLoadFile(folder.string()));
    // Messages are compared in call order, so the optional one has to be added between the missing
    // file's and the folder's. Cause 2 is reported for a missing file, cause 5 for denied access
    // and for a folder.
    std::vector<std::string> expected = {"Unable to open Load File " + missing + ". CFile cause 2",
                                         "The load file " + missing + " is gone; 100%d sure"};
    if (!runAsRoot) expected.push_back("Unable to open Load File " + unreadable + ". CFile cause 5");
    expected.push_back("Unable to open Load File " + folder.string() + ". CFile cause 5");
    EXPECT_EQ(sink_.texts, expected);
    std::filesystem::remove_all(folder);
}

}  // namespace
