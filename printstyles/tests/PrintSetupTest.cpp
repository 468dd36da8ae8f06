/*
 * Runs the print setups of a theme against the settings store and compares what they read, correct
 * and write back. The expected contents of a section are tables layered over the base defaults,
 * and the comparison works in both directions, so a missing value fails as much as an extra one.
 * The first two tests take all setups through defaults and round trips; the later ones pick single
 * setups and check text limits, unit conversion, lists, load rules, queries and copying. Each test
 * builds its own theme, and a SectionStore opened on a setup's section key gives direct access to
 * the values that setup uses.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "printstyles/ThemeVX.h"
#include "printstyles/tests/ProgramKeyTest.h"
#include "printstyles/tests/TestStore.h"

using testsupport::SectionStore;
using testsupport::StoredValue;
using Table = std::map<std::string, StoredValue>;

namespace {

// The stored form of every setup's values as a fresh setup has them.
const Table kBaseDefaults = {
    {"ExternalBorder", 2},
    {"InternalBorder", 2},
    {"ExternalShadow", 1},
    {"BorderLeft", 1},
    {"BorderRight", 1},
    {"BorderTop", 1},
    {"BorderBottom", 1},
    {"BorderCover", 1},
    {"BorderBody", 1},
    {"LeftMargin", 1250},
    {"RightMargin", 750},
    {"TopMargin", 500},
    {"BottomMargin", 500},
    {"FullSizedFont", "Courier New"},
    {"FullSizedPitch", 13},
    {"FullSizedBold", 0},
    {"WordIndexFont", "Times New Roman"},
    {"WordIndexPitch", 12},
    {"WordIndexBold", 1},
    {"NoCoverPagePrint", 0},
    {"BlankDuplexAfterCover", 1},
    {"HdrFtrFont", "Courier New"},
    {"HdrFtrPitch", 13},
    {"HdrFtrBold", 0},
    {"HdrFtrPadding", 15},
    {"PageNumSwapDuplex", 1},
    {"PageNumPage", 1},
    {"PageNumPos", 2},
    {"PageNumInsideHdrFtr", 1},
    {"PageNumInMargin", 1},
    {"HdrOnCondensedPgs", 0},
    {"CondensedPagePos", 2},
    {"PageRangePos", 5},
    {"PageOrderPos", 5},
    {"PageNumberBrackets", 0},
    {"PageNumberFont", "Courier New"},
    {"PageNumberPitch", 13},
    {"PageNumberBold", 0},
    {"ZoomPercent", 100},
    {"ZoomScale", 0},
    {"IsBestFit", 1},
    {"PrintHeaderFooter", 0},
    {"PrintCustomWatermark", 0},
    {"CustomWatermarkText", ""},
    {"IsPortrait", 1},
};

// Yes/no values are stored as the numbers 0 and 1, so they are stated here as integers.
const Table kWordIndexDefaults = {
    {"WordIndexColumnCount", 5},
    {"WordIndexPageNumbering", -1},
    {"WordIndexIncludeHits", 0},
    {"WordIndexWordsSeparate", 0},
};

// The font and pitch replace entries of the base table. The word index's two yes/no values are
// absent, so a dictionary that stored them would fail the comparison.
const Table kDictionaryDefaults = {
    {"DictionaryColumnCount", 5},
    {"DictionaryPageNumbering", -1},
    {"FullSizedFont", "Times New Roman"},
    {"FullSizedPitch", 10},
};

// The selection lists read from an empty store as "all" and are written back that way.
const Table kTranscriptDefaults = {
    {"PageNumInMargin", 0},
    {"TranscriptColumns", 1},
    {"TranscriptRows", 1},
    {"RetroSel", -1},
    {"PageLayoutOrder", 1},
    {"TimeStampMode", 0},
    {"MarginTimeStamps", 0},
    {"AppendWordIndex", 0},
    {"StartFullSized", 1},
    {"EndFullSized", 0},
    {"NotesMode", 0},
    {"CentreNotesColumn", 0},
    {"ExpandBy", 0},
    {"UseSpacing", 1},
    {"DoubleSpacing", 1},
    {"FullPageHeight", 0},
    {"NoHdrFirstPage", 0},
    {"MarginLineNums", 0},
    {"LineToTextSpaces", 3},
    {"PrintPitch", 0},
    {"CondensedFont", "Times New Roman"},
    {"CondensedPageNum", 1},
    {"CondensedPageRange", 1},
    {"TextBold", 3},
    {"PrintUniqueID", 0},
    {"PrintSigDetails", 1},
    {"AnnotColorPrint", 0},
    {"ActiveIssuesOnly", 0},
    {"PrintQuickmarks", 0},
    {"IncludeNoIssues", 0},
    {"AnnotPrintMode", 0},
    {"DisplayAnnotationsInFooter", 0},
    {"SelectedIssues", "-1"},
    {"SelectAllIssues", 1},
    {"FirstHidePageNumber", 0},
    {"FirstPageLineNumber", 1},
    {"LastPagesLineNumber", 0},
    {"LineNumberParens", 0},
    {"SpeakerBolding", 0},
    {"TimeStampFont", "Courier New"},
    {"TimeStampPitch", 13},
    {"TimeStampBold", 0},
    {"AlternateFont", "Courier New"},
    {"AlternatePitch", 13},
    {"AlternateBold", 0},
    {"LineNumberFont", "Courier New"},
    {"LineNumberPitch", 13},
    {"LineNumberBold", 0},
    {"WhichCondensed", 1},
    {"PrintSigImage", 1},
    {"PrintSeal", 1},
    {"StartAlternate", 0},
    {"EndAlternate", 0},
    {"CreateNavObj", 1},
    {"SpeakerOnly", 1},
    {"DesignsLeftMargin", 0},
    {"DesignsRightMargin", 0},
    {"DisplayDesignsInFooter", 0},
    {"DesignsMultipages", 0},
    {"DsgWithNotesOnlyCondensed", 0},
    {"DsgWithNotesOnly", 0},
    {"DisplayDesignsColHeadings", 0},
    {"PrintDesignsLegend", 0},
    {"DesignsColHeadFont", "Courier New"},
    {"DesignsColHdrPitch", 13},
    {"DesignsColHdrBold", 0},
    {"DesignsColHdrItalic", 0},
    {"DesignsColHdrColHdrUnderline", 0},
    {"DesignsColHdrLeft", 0},
    {"DesignsColHdrRight", 0},
    {"DesignsColHdrLeftText", ""},
    {"DesignsColHdrRightText", ""},
    {"PrintDesignationsCondensed", 0},
    {"DisplayDesignsInFooterCondensed", 0},
    {"DisplayDesignsColHeadingsCondensed", 0},
    {"PrintDesignsLegendCondensed", 0},
    {"ColHdrFontCondensed", "Courier New"},
    {"ColHdrCondensedText", ""},
    {"ColHdrPitchCondensed", 13},
    {"ColHdrBoldCondensed", 0},
    {"ColHdrItalicCondensed", 0},
    {"ColHdrUnderlineCondensed", 0},
    {"DesignsBarWidthCondensed", 0},
    {"DesignsBarWidth", 0},
    {"SelectedTypesRight", "-1"},
    {"SelectedTypesLeft", "-1"},
    {"SelectedTypeCondensed", "-1"},
    {"DesignsLegendSpace", 130},
    {"DesignsLegendIconSz", 100},
    {"DesignsBarWidthStandard", 60},
    {"DesignsBarWidthCondensedStandard", 40},
    {"DesignsBarWidthNarrow", 30},
    {"DesignsBarWidthCondensedNarrow", 20},
    {"DesignsBarWidthWide", 90},
    {"DesignsBarWidthCondensedWide", 60},
    {"DesignsBarSpace", 4},
    {"DesignsBarSpaceCondensed", 4},
    {"BarsMarginSpace", 65},
    {"BarsMarginSpaceCondensed", 43},
    {"BarsLeftMarginPadding", 220},
    {"BarsLeftMarginPaddingCondensed", 255},
    {"BarsRightMarginPadding", 250},
    {"BarsRightMarginPaddingCondensed", 30},
    {"PrintDesignationPagesOnly", 0},
};

// The table is taken by value, which leaves the shared constants untouched. A name in both takes
// the value from changes, as InternalBorder goes from 2 to 0 for the cover page; a new name is
// added.
Table merged(Table table, const Table& changes) {
    for (const auto& [name, value] : changes) table[name] = value;
    return table;
}

struct SetupCase {
    const char* section;
    Table expected;
};

// The thirteen setups of a theme in the order of CThemeVX::GetPrintSetups, with their
// sections and the values a fresh theme gives them.
std::vector<SetupCase> setupCases() {
    const Table transcript = merged(kBaseDefaults, kTranscriptDefaults);
    // Condensed setups differ from the full-size ones by two rows and two columns in place of one
    // each.
    const Table condensed = merged(transcript, {{"TranscriptColumns", 2}, {"TranscriptRows", 2}});
    const Table research = {{"PageNumPos", -1}};
    const Table noInnerBorder = {{"InternalBorder", 0}};
    // The order matters: the defaults test pairs these entries with the theme's setups by index.
    return {
        {"TranscriptPrintSetup", transcript},
        {"CondensedTranscriptPrintSetup", condensed},
        {"WordIndexPrintSetup", merged(kBaseDefaults, kWordIndexDefaults)},
        {"DictionaryPrintSetup", merged(kBaseDefaults, kDictionaryDefaults)},
        {"FSCoverPrintSetup", merged(kBaseDefaults, noInnerBorder)},
        {"ErrataPrintSetup", merged(kBaseDefaults, noInnerBorder)},
        {"WitnessPrintSetup", merged(kBaseDefaults, noInnerBorder)},
        {"PleadingPrintSetup", transcript},
        {"CondensedPleadingPrintSetup", condensed},
        {"DocumentPrintSetup", transcript},
        {"CondensedDocumentPrintSetup", condensed},
        {"ResearchPrintSetup", merged(transcript, research)},
        {"CondensedResearchPrintSetup", merged(condensed, research)},
    };
}

// Texts get quotes, so that a failure message tells the number 0 from the text "0".
std::string describe(const StoredValue& value) {
    return std::holds_alternative<int>(value) ? std::to_string(std::get<int>(value))
                                              : "\"" + std::get<std::string>(value) + "\"";
}

// Every value of the section, as the test states stored values.
Table storedTable(const std::string& section) {
    SectionStore store(section);
    Table table;
    for (const std::string& name : store.valueNames()) {
        // The name comes from the section's own list, so the value is there to be dereferenced.
        // One that can't be decoded is reported and left out of the table.
        auto decoded = testsupport::decode(*store.value(name));
        EXPECT_TRUE(decoded.has_value()) << section << " " << name;
        if (decoded) table[name] = *decoded;
    }
    return table;
}

// The first loop finds missing and differing values, the second finds values nobody expected.
void expectTable(const Table& expected, const Table& stored, const std::string& section) {
    for (const auto& [name, value] : expected) {
        const auto found = stored.find(name);
        // This has to be an assertion that leaves the function, because the next line dereferences
        // the iterator. The caller goes on with its next setup.
        ASSERT_NE(found, stored.end()) << section << " lacks " << name;
        EXPECT_EQ(found->second, value) << section << " " << name << ": stored " << describe(found->second)
                                        << ", expected " << describe(value);
    }
    for (const auto& [name, value] : stored)
        EXPECT_TRUE(expected.count(name)) << section << " holds an unexpected value " << name;
}

// For these names changed() swaps 0 and 1, since a yes/no value can't bring back a number such as
// 7: PrintSeal goes from 1 to 0 and PageNumberBrackets from 0 to 1.
const std::set<std::string> kYesNoValues = {
    "PageNumberBrackets", "IsBestFit",       "WordIndexIncludeHits", "WordIndexWordsSeparate",
    "UseSpacing",         "SelectAllIssues", "LineNumberParens",     "SpeakerBolding",
    "PrintSigImage",      "PrintSeal",       "SpeakerOnly",          "PrintDesignationPagesOnly"};

// A value different from the default that the load rules keep as it is.
StoredValue changed(const std::string& name, const StoredValue& value) {
    if (const int* number = std::get_if<int>(&value)) {
        if (kYesNoValues.count(name)) return *number ? 0 : 1;
        // 3 differs from the default of both kinds, 1 for full size and 2 for condensed.
        if (name == "TranscriptColumns" || name == "TranscriptRows") return 3;
        // LeftMargin, for example, goes from 1250 to 1257, and a PageNumPos of -1 becomes 6.
        return *number + 7;
    }
    const std::string& text = std::get<std::string>(value);
    if (text == "-1") return std::string("4,9");  // a selection list
    // Using the name as the text gives each text value its own content, so two mixed-up members
    // would show. The cut to 20 characters keeps it within the 31 that a font name may have.
    return std::string(name.substr(0, 20));
}

using PrintSetupTest = testsupport::ProgramKeyTest;

}  // namespace

TEST_F(PrintSetupTest, EverySetupStoresItsDefaultsWhenLoadedFromAnEmptyStore) {
    CThemeVX theme("", "00000000-0000-0000-0000-000000000000", "Test");
    const auto setups = theme.GetPrintSetups();
    const auto cases = setupCases();
    for (std::size_t i = 0; i < setups.size(); ++i) {
        // Checked before anything is loaded, so that a changed order ends the test and doesn't
        // compare a setup with another one's table.
        ASSERT_STREQ(setups[i]->GetSectionKey(), cases[i].section);
        EXPECT_TRUE(setups[i]->Load());
        EXPECT_TRUE(setups[i]->Save());
        // The tables have no names for the notary seal adjustment, so a Save that wrote it would
        // fail here.
        expectTable(cases[i].expected, storedTable(cases[i].section), cases[i].section);

        // The notary seal adjustment of an empty store: no offset, hundredths, both flags on.
        const auto seal = setups[i]->GetAdjustment(CDocItemAdjustment::kNotarySeal);
        // The adjustment is dereferenced below, so a null pointer has to end the test first.
        ASSERT_NE(seal, nullptr);
        EXPECT_EQ(seal->GetVerticalOffset(), 0.0f);
        EXPECT_EQ(seal->GetHorizontalOffset(), 0.0f);
        EXPECT_FLOAT_EQ(seal->GetUnitScale(), 0.01f);
        EXPECT_TRUE(seal->ForceSealRight());
        EXPECT_TRUE(seal->AdjustNotaryText());
    }
}

TEST_F(PrintSetupTest, EveryStoredValueSurvivesALoadAndSaveRoundTrip) {
    const auto cases = setupCases();
    for (const SetupCase& setupCase : cases) {
        // Serves twice: as the values put into the store and as the values expected back after the
        // round trip.
        Table written;
        SectionStore store(setupCase.section);
        for (const auto& [name, value] : setupCase.expected) {
            written[name] = changed(name, value);
            if (const int* number = std::get_if<int>(&written[name]))
                store.WriteInt(name.c_str(), *number);
            else
                store.WriteString(name.c_str(), std::get<std::string>(written[name]).c_str());
        }
        // A full-size page always holds one transcript page.
        if (!std::string(setupCase.section).starts_with("Condensed") &&
            setupCase.expected.count("TranscriptColumns")) {
            // The store already holds a 3 for both, so this alters the expectation alone: Load has
            // to bring the two values down to 1, and Save has to write that.
            written["TranscriptColumns"] = 1;
            written["TranscriptRows"] = 1;
        }

        CThemeVX theme("", "00000000-0000-0000-0000-000000000000", "Test");
        // Found by section name, not by index, so this test doesn't depend on the order of the
        // setups.
        CBasePS* setup = nullptr;
        for (CBasePS* candidate : theme.GetPrintSetups())
            if (std::string(candidate->GetSectionKey()) == setupCase.section) setup = candidate;
        ASSERT_NE(setup, nullptr);
        setup->Load();
        // Emptying the section between Load and Save means that whatever is compared below came
        // out of the setup's members. Without it, values that Save forgot would still be there
        // from the first writing.
        ASSERT_TRUE(store.DeleteSection());
        setup->Save();
        expectTable(written, storedTable(setupCase.section), setupCase.section);
    }
}

TEST_F(PrintSetupTest, TextsThatDoNotFitTheirRoomReadAsTheDefault) {
    CThemeVX theme("", "", "Test");
    CTxPS& setup = theme.GetFullSizePS();
    SectionStore store(setup.GetSectionKey());
    // 31 characters still fit a font name and the 32 of the next line don't, so the two lines mark
    // both sides of the limit.
    store.WriteString("FullSizedFont", std::string(31, 'a').c_str());
    store.WriteString("HdrFtrFont", std::string(32, 'b').c_str());
    store.WriteString("DesignsColHdrLeftText", std::string(60, 'c').c_str());
    setup.Load();
    EXPECT_EQ(setup.m_strFullSizedFont, std::string(31, 'a'));
    EXPECT_EQ(setup.m_strHdrFtrFont, "Courier New");
    // Sixty characters are too many for this heading text, whose default is empty.
    EXPECT_EQ(setup.m_strDesignsColHdrLeftText, "");
}

TEST_F(PrintSetupTest, NotarySealOffsetsAreConvertedToInches) {
    struct Case {
        int units;
        float expectedInches;
    };
    // The same 25 is read in four units: 25 hundredths of an inch are 0.25, 25 millimeters are
    // about 0.984, 25 whole inches stay 25, and 25 parts of 1/1440 inch are about 0.0174.
    for (const Case& c : {Case{2, 0.25f}, Case{4, 25.0f / 25.4f}, Case{9, 25.0f}, Case{7, 25.0f / 1440.0f}}) {
        // Each case needs a new theme, because the check before Load expects a setup that has no
        // adjustment yet. The store section stays the same and its values are overwritten.
        CThemeVX theme("", "", "Test");
        CBasePS& setup = theme.GetCoverPagePS();
        SectionStore store(setup.GetSectionKey());
        store.WriteString("VerticalNotarySealAdjustment", "25");
        // The offsets are stored as text, and one that isn't a number counts as 0.
        store.WriteString("HorizontalNotarySealAdjustment", "not a number");
        store.WriteInt("AdjustmentUnits", c.units);
        store.WriteInt("ForceSealRight", 0);
        EXPECT_EQ(setup.GetAdjustment(CDocItemAdjustment::kNotarySeal), nullptr);
        setup.Load();
        const auto seal = setup.GetAdjustment(CDocItemAdjustment::kNotarySeal);
        ASSERT_NE(seal, nullptr);
        // The tolerance allows for rounding in the single-precision division.
        EXPECT_NEAR(seal->GetVerticalOffset(), c.expectedInches, 1e-6) << "units " << c.units;
        EXPECT_EQ(seal->GetHorizontalOffset(), 0.0f);
        EXPECT_FALSE(seal->ForceSealRight());
        // No value was written for this flag, so it keeps its default although its neighbor was
        // turned off.
        EXPECT_TRUE(seal->AdjustNotaryText());
    }
}

TEST_F(PrintSetupTest, IntegerListsAreStoredAsCommaSeparatedText) {
    CThemeVX theme("", "", "Test");
    CBasePS& setup = theme.GetErrataSheetPS();
    SectionStore store(setup.GetSectionKey());

    setup.WriteIntList("List", {3, 7, 12});
    EXPECT_EQ(testsupport::decode(*store.value("List")), StoredValue(std::string("3,7,12")));
    setup.WriteIntList("Empty", {});
    // An empty list needs a text of its own, because an empty text reads back as -1, the mark for
    // "all".
    EXPECT_EQ(testsupport::decode(*store.value("Empty")), StoredValue(std::string("0")));

    struct Case {
        const char* stored;  // null: the value is missing
        std::vector<int> expected;
    };
    // A 0 is dropped on reading, so "0" gives an empty list and "0,5" gives just 5. Empty places
    // between commas are skipped as well.
    const Case cases[] = {
        {nullptr, {-1}}, {"", {-1}}, {"0", {}}, {"0,5", {5}}, {"3,,7,", {3, 7}}, {"3,7,12", {3, 7, 12}},
    };
    for (const Case& c : cases) {
        store.WriteString("Read", c.stored);
        // The 99 has to be gone afterwards: reading replaces the list and doesn't append to it.
        std::vector<int> list{99};
        setup.ReadIntList("Read", list);
        EXPECT_EQ(list, c.expected) << (c.stored ? c.stored : "(missing)");
    }

    // Writing stops before the text would reach 4096 characters.
    std::vector<int> many(1000, 123456);
    // An entry takes seven characters with its comma, so all 1000 would need 6999. 585 entries
    // make 585 * 7 - 1 = 4094 characters, and one more would make 4101.
    setup.WriteIntList("Long", many);
    const auto longText = std::get<std::string>(*testsupport::decode(*store.value("Long")));
    EXPECT_LT(longText.size(), 4096u);
    // The lower bound is 4088, which 584 entries with their 4087 characters would miss. The list
    // may therefore not stop earlier than it must.
    EXPECT_GT(longText.size(), 4096u - 8u);
    // The text ends with a whole number, not with the comma of an entry that was left out.
    EXPECT_NE(longText.back(), ',');
}

TEST_F(PrintSetupTest, TranscriptLoadRulesCorrectColumnsRowsAndOlderNames) {
    CThemeVX theme("", "", "Test");
    CTxPS& full = theme.GetFullSizePS();
    CTxPS& condensed = theme.GetCondensedPS();
    SectionStore fullStore(full.GetSectionKey());
    SectionStore condensedStore(condensed.GetSectionKey());

    fullStore.WriteInt("TranscriptColumns", 3);
    fullStore.WriteInt("TranscriptRows", 2);
    // A mode of -1 turns the time stamps off. The condensed section gets no mode, and its default
    // of 0 leaves them on.
    fullStore.WriteInt("TimeStampMode", -1);
    fullStore.WriteInt("FirstPageFullSize", 0);
    condensedStore.WriteInt("TranscriptColumns", 1);
    condensedStore.WriteInt("TranscriptRows", 4);

    full.Load();
    condensed.Load();
    EXPECT_EQ(full.m_nTranscriptColumns, 1);
    EXPECT_EQ(full.m_nTranscriptRows, 1);
    EXPECT_EQ(full.m_nTimeStampsOn, 0);
    // StartFullSized is missing from the store and defaults to 1, so the 0 can only come from
    // FirstPageFullSize.
    EXPECT_EQ(full.m_nStartFullSized, 0);
    // Condensed setups are raised to at least two columns, so the stored 1 becomes 2, while the 4
    // rows stay as they are.
    EXPECT_EQ(condensed.m_nTranscriptColumns, 2);
    EXPECT_EQ(condensed.m_nTranscriptRows, 4);
    EXPECT_EQ(condensed.m_nTimeStampsOn, 1);

    condensedStore.WriteInt("TranscriptColumns", 4);
    // Loading the same object again takes the new column count, and 4 is not corrected.
    condensed.Load();
    EXPECT_EQ(condensed.m_nTranscriptColumns, 4);

    full.Save();
    // The value read under the older name is written under StartFullSized, and the corrected
    // column count replaces the stored 3.
    EXPECT_EQ(testsupport::decode(*fullStore.value("StartFullSized")), StoredValue(0));
    EXPECT_EQ(testsupport::decode(*fullStore.value("TranscriptColumns")), StoredValue(1));
}

TEST_F(PrintSetupTest, DesignationTypesFollowTheMarginsAndLists) {
    CThemeVX theme("", "", "Test");
    CTxPS& setup = theme.GetFullSizePS();
    std::vector<int> types;

    setup.Load();  // every list missing: all types
    setup.m_nDesignsLeftMargin = 1;
    EXPECT_TRUE(setup.GetDesignationTypes(types));
    // The result is true when no restriction applies, and the list then holds the single entry -1.
    EXPECT_EQ(types, std::vector<int>{-1});

    setup.m_nDesignsLeftMargin = 0;
    setup.m_nDesignsRightMargin = 1;
    setup.m_vSelectedTypesRight = {};
    types.clear();
    // With the right margin on, an empty list also gives true.
    EXPECT_TRUE(setup.GetDesignationTypes(types));

    setup.m_nDesignsLeftMargin = 1;
    setup.m_vSelectedTypesLeft = {9, 2};
    setup.m_vSelectedTypesRight = {4, 9};
    EXPECT_FALSE(setup.GetDesignationTypes(types));
    // The left list comes first in its own order, then the entries of the right list that aren't
    // there yet: 9 is in both and appears once.
    EXPECT_EQ(types, (std::vector<int>{9, 2, 4}));

    CTxPS& condensed = theme.GetCondensedPS();
    condensed.m_nPrintDesignationsCondensed = 1;
    condensed.m_vSelectedTypeCondensed = {5};
    condensed.m_nDesignsRightMargin = 1;
    condensed.m_vSelectedTypesRight = {6};
    types.clear();
    EXPECT_FALSE(condensed.GetDesignationTypes(types));
    // A condensed setup goes by its own list. The right margin is on and names type 6, but that
    // doesn't reach the result.
    EXPECT_EQ(types, std::vector<int>{5});
}

TEST_F(PrintSetupTest, QueriesDependOnTheKind) {
    CThemeVX theme("", "", "Test");
    CTxPS& full = theme.GetFullSizePS();
    CTxPS& condensed = theme.GetCondensedPS();

    full.m_nDesignsBarWidth = 1;
    condensed.m_nDesignsBarWidthCondensed = 2;
    // Code 1 picks the narrow width, 30 at full size, and code 2 the wide one, 60 for condensed.
    // The widths are the constructor's defaults, as nothing is loaded here.
    EXPECT_EQ(full.GetDesignsBarWidth(), 30);
    EXPECT_EQ(condensed.GetDesignsBarWidth(), 60);
    full.m_nDesignsBarWidth = 7;
    // An unknown code falls back to the standard width of 60.
    EXPECT_EQ(full.GetDesignsBarWidth(), 60);

    full.m_nIsPortrait = 0;
    condensed.m_nIsPortrait = 0;
    EXPECT_EQ(full.IsPortraitLayout(), 0);
    // The condensed setup reports portrait although its member says 0; the full-size setup follows
    // the member.
    EXPECT_EQ(condensed.IsPortraitLayout(), 1);

    full.m_nDisplayDesignsInFooter = 1;
    // The footer flag alone isn't enough: designations must also be switched on for a margin.
    EXPECT_EQ(full.DesignationsInFooter(), 0);
    full.m_nDesignsRightMargin = 1;
    EXPECT_EQ(full.DesignationsInFooter(), 1);
    EXPECT_EQ(full.HasDesignations(), 1);
    EXPECT_EQ(condensed.HasDesignations(), 0);

    full.m_nAnnotColorPrint = 1;
    EXPECT_EQ(full.AnnotationsInFooter(), 0);
    full.m_nDisplayAnnotationsInFooter = 1;
    EXPECT_EQ(full.AnnotationsInFooter(), 1);

    condensed.m_nPrintDesignsLegend = 1;
    // The full-size legend flag has no effect on a condensed setup, which looks at its two
    // condensed members below.
    EXPECT_EQ(condensed.PrintDesignationsLegend(), 0);
    condensed.m_nPrintDesignationsCondensed = 1;
    condensed.m_nPrintDesignsLegendCondensed = 1;
    EXPECT_EQ(condensed.PrintDesignationsLegend(), 1);
}

TEST_F(PrintSetupTest, CopyingKeepsTheTargetsKeySelectionAndAdjustments) {
    CThemeVX source("", "", "Source");
    CThemeVX target("Root", "", "Target");

    CTxPS& from = source.GetFullSizePS();
    from.m_nLeftMargin = 2000;
    from.m_nTimeStampMode = -1;
    from.m_nTimeStampsOn = 0;
    from.m_nAnnotPrintMode = 3;
    from.m_vSelectedTypesLeft = {4};
    from.m_bSelectAllIssues = false;
    from.GetHdrFtr().SetCenter(0, "title");
    CTxPS& to = target.GetFullSizePS();
    // Loading gives the target an adjustment, which the source lacks because it is never loaded.
    // The check for a non-null adjustment below would fail if the assignment took the source's.
    to.Load();

    to = from;
    EXPECT_EQ(to.m_nLeftMargin, 2000);
    EXPECT_EQ(to.m_nTimeStampMode, -1);
    EXPECT_EQ(to.m_nTimeStampsOn, 0);
    // The print mode, the selected types and the issue selection stay as the target had them,
    // despite 3, {4} and false in the source.
    EXPECT_EQ(to.m_nAnnotPrintMode, 0);
    EXPECT_EQ(to.m_vSelectedTypesLeft, std::vector<int>{-1});
    EXPECT_TRUE(to.m_bSelectAllIssues);
    EXPECT_EQ(to.GetHdrFtr().GetCenter(0), "title");
    // The header texts are copied into the target's own profile, so the two setups don't share
    // one.
    EXPECT_NE(&to.GetHdrFtr(), &from.GetHdrFtr());
    EXPECT_EQ(to.GetRoot(), "Root");
    EXPECT_NE(to.GetAdjustment(CDocItemAdjustment::kNotarySeal), nullptr);

    CDictionaryPS& dictionary = target.GetDictionaryPS();
    source.GetDictionaryPS().m_nColumnCount = 3;
    // CDictionaryPS declares no assignment of its own, so this goes through
    // CWordIndexPS::operator=, which copies the column count while the root and subkey stay the
    // target's.
    dictionary = source.GetDictionaryPS();
    EXPECT_EQ(dictionary.m_nColumnCount, 3);
    EXPECT_EQ(dictionary.GetSubKey(), "DictionaryPS");
    EXPECT_EQ(dictionary.GetRoot(), "Root");
    EXPECT_TRUE(dictionary.m_bWordIndex);
}
