/*
 * Exercises the key-fact import record mostly through SetProperty, which takes a property code, a
 * text and an error string. Its return value tells whether the text was taken whole, and the error
 * string carries the wording shown for a cut text. The tests read the record's public members
 * afterwards, because a call that returns false may still have stored something. The property
 * table and copying are checked apart from that.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "wizardlib/records/KeyfactImportData.h"

namespace {
// Renders a list as one string, so a single comparison covers order, count and flags: entries a
// and b with only b flagged give "[a][b*]". An empty entry shows as "[]", which keeps it apart
// from an empty list, shown as "".
std::string names(const CKeyfactImportData::Entries& list) {
    std::string out;
    for (const auto& [text, flag] : list) out += "[" + text + (flag ? "*" : "") + "]";
    return out;
}
}  // namespace

TEST(KeyfactImportData, StartValues) {
    CKeyfactImportData k;
    EXPECT_EQ(k.m_startDate.GetStatus(), OleDateTime::null);
    EXPECT_EQ(k.m_endDate.GetStatus(), OleDateTime::null);
    EXPECT_FALSE(k.m_undisputed);
    EXPECT_FALSE(k.m_titleSet);
}

TEST(KeyfactImportData, TextsAreCutToTheirLimits) {
    CKeyfactImportData k;
    std::string error;
    // 300 characters exceed the title limit of 255. The call returns false but still stores the
    // first 255 and marks the title as set, while the message quotes all 300.
    const std::string title(300, 't');
    EXPECT_FALSE(k.SetProperty(KF_TITLE, title, error));
    EXPECT_EQ(k.m_title, std::string(255, 't'));
    EXPECT_TRUE(k.m_titleSet);
    EXPECT_EQ(error, "String was truncated " + title + ".");

    // The next call is expected to leave the error text empty, so the title's message has to go
    // first.
    error.clear();
    EXPECT_TRUE(k.SetProperty(KF_DESCRIPTION, std::string(4000, 'd'), error));
    EXPECT_EQ(error, "");
    // The limit is inclusive: 4000 characters pass whole, and 4001 is the first length that gets
    // cut.
    EXPECT_FALSE(k.SetProperty(KF_DESCRIPTION, std::string(4001, 'd'), error));
    EXPECT_EQ(k.m_description.size(), 4000u);
}

TEST(KeyfactImportData, ListsSplitAtSemicolonsAndTrim) {
    struct Case {
        KEYFACTIMPORTPROPERTIES code;
        std::string value;
        bool result;
        // Expected list in the form names() gives. Left empty beside a non-empty value, it means
        // the list is not compared for that row.
        std::string entries;
        std::string error;
    };
    const std::string longIssue(126, 'i');
    // Splitting comes before trimming: ";a; ;b;;" drops the pieces with nothing between
    // semicolons, but the lone space survives as a piece and is then trimmed to an empty entry. An
    // issue holds 125 characters, so 126 are cut, while a character name of 255 passes. Several
    // cut entries share one message, joined by ", ".
    const Case cases[] = {
        {KF_ISSUES, ";a; ;b;;", true, "[a][][b]", ""},
        {KF_CHARACTERS, "  Smith ; Jones", true, "[Smith][Jones]", ""},
        {KF_FULLTEXTSOURCES, "", true, "", ""},
        {KF_ISSUES, longIssue + ";short", false, "[" + std::string(125, 'i') + "][short]",
         "String was truncated " + longIssue + "."},
        {KF_ISSUES, longIssue + ";" + longIssue + "x", false, "",
         "String was truncated " + longIssue + ", " + longIssue + "x."},
        {KF_CHARACTERS, std::string(255, 'c'), true, "[" + std::string(255, 'c') + "]", ""},
    };
    for (const Case& c : cases) {
        CKeyfactImportData k;
        std::string error;
        EXPECT_EQ(k.SetProperty(c.code, c.value, error), c.result) << c.value;
        // Codes other than issues and characters fall through to the full-text sources, so a row
        // for another list needs its own branch here.
        const auto& list = c.code == KF_ISSUES       ? k.m_issues
                           : c.code == KF_CHARACTERS ? k.m_characters
                                                     : k.m_fullTextSources;
        if (!c.entries.empty() || c.value.empty()) {
            EXPECT_EQ(names(list), c.entries) << c.value;
        }
        EXPECT_EQ(error, c.error) << c.value;
    }
}

TEST(KeyfactImportData, UndisputedMatchesYesWithCase) {
    const std::pair<std::string, bool> cases[] = {
        {"Yes", true}, {"Well, Yes", true}, {"yes", false}, {"YES", false}, {"", false}};
    for (const auto& [value, expected] : cases) {
        CKeyfactImportData k;
        // Starting from the opposite value proves that the call writes the flag, also when it has
        // to become false.
        k.m_undisputed = !expected;
        std::string error;
        EXPECT_TRUE(k.SetProperty(KF_UNDISPUTED, value, error));
        EXPECT_EQ(k.m_undisputed, expected) << value;
    }
}

TEST(KeyfactImportData, DatesAndUnknownCodes) {
    // The date texts are read by locale: under en_US "3/5/2014" is March 5, not May 3. The
    // variable belongs to the whole process, hence the unsetenv at the end.
    setenv("LC_ALL", "en_US.UTF-8", 1);
    CKeyfactImportData k;
    std::string error;
    EXPECT_TRUE(k.SetProperty(KF_STARTDATE, "3/5/2014", error));
    EXPECT_EQ(k.m_startDate, OleDateTime::FromFields(2014, 3, 5, 0, 0, 0));
    // A text that can't be read replaces the good date from the call before with an invalid one;
    // the old date is not kept.
    EXPECT_FALSE(k.SetProperty(KF_STARTDATE, "not a date", error));
    EXPECT_EQ(k.m_startDate.GetStatus(), OleDateTime::invalid);
    EXPECT_TRUE(k.SetProperty(KF_ENDDATE, "March 6, 2014", error));
    EXPECT_EQ(k.m_endDate, OleDateTime::FromFields(2014, 3, 6, 0, 0, 0));

    CKeyfactImportData other;
    EXPECT_FALSE(other.SetProperty(KF_UNUSED, "x", error));
    EXPECT_FALSE(other.SetProperty(static_cast<KEYFACTIMPORTPROPERTIES>(42), "x", error));
    EXPECT_EQ(other.m_title, "");
    unsetenv("LC_ALL");
}

TEST(KeyfactImportData, PropertyTable) {
    std::vector<KeyfactPropertyRow> table;
    CKeyfactImportData::FillPropertyTable(table);
    // Must be an ASSERT: the loop below runs to the table's size and would index past the eight
    // expected rows if the table were longer.
    ASSERT_EQ(table.size(), 8u);
    const std::pair<KEYFACTIMPORTPROPERTIES, const char*> expected[] = {
        {KF_TITLE, "Title"},
        {KF_DESCRIPTION, "Description"},
        {KF_CHARACTERS, "Characters"},
        {KF_STARTDATE, "Start Date"},
        {KF_ENDDATE, "End Date"},
        {KF_ISSUES, "Issues"},
        {KF_FULLTEXTSOURCES, "Full-Text Sources"},
        {KF_UNDISPUTED, "Undisputed"}};
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i]->first, expected[i].first);
        EXPECT_EQ(table[i]->second, expected[i].second);
    }
}

TEST(KeyfactImportData, CopyKeepsEveryMember) {
    CKeyfactImportData k;
    std::string error;
    k.SetProperty(KF_TITLE, "t", error);
    k.SetProperty(KF_ISSUES, "a;b", error);
    // SetProperty leaves the flags of new entries off, so one is switched on by hand to show that
    // the copy carries flags as well as texts.
    k.m_issues[1].second = true;
    k.SetProperty(KF_UNDISPUTED, "Yes", error);
    const CKeyfactImportData copy(k);
    EXPECT_EQ(copy.m_title, "t");
    EXPECT_TRUE(copy.m_titleSet);
    EXPECT_EQ(names(copy.m_issues), "[a][b*]");
    EXPECT_TRUE(copy.m_undisputed);
}
