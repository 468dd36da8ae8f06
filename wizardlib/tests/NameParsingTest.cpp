/*
 * Checks how a full name is divided into first and last name, which steps get logged on the way,
 * and the splitting and trimming helpers. A small cache class supplies the interface that
 * ParseNameString is called on and collects its log lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bundle/model/ItemDataGroupDlgFn.h"
#include "wizardlib/records/NameParsing.h"

namespace {
// Returns empty name maps, so the outcomes below rest on the text alone, and keeps its own copy of
// each logged line.
class LoggingCache : public ICharacterCache {
public:
    std::map<std::string, long> GetWitnessLastNames() override { return {}; }
    std::map<std::string, long> GetWitnessFirstNames() override { return {}; }
    std::map<std::string, long> GetAttorneyFirstNames() override { return {}; }
    std::map<std::string, long> GetAttorneyLastNames() override { return {}; }
    void LogLine(const char* text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};
}  // namespace

TEST(NameParsing, SplitsFirstAndLastName) {
    struct Case {
        const char* name;
        const char* first;
        const char* last;
    };
    // With a comma, the text before the first one is the last name and the rest, later commas
    // included, the first name. Without one, the last space-separated word is the last name and
    // runs of spaces shrink to one. A single remaining piece, as in ",John", counts as the last
    // name. Tabs don't separate words, and the byte A0 is not trimmed.
    const Case cases[] = {
        {"Smith, John", "John", "Smith"},
        {"Smith, John, Jr.", "John, Jr.", "Smith"},
        {"John  Q.  Public", "John Q.", "Public"},
        {"Cher", "", "Cher"},
        {",John", "", "John"},
        {"Mary\tAnn", "", "Mary\tAnn"},
        {",,,", "", ""},
        {"   ", "", ""},
        {"", "", ""},
        {" \xA0Smith\xA0 ", "", "\xA0Smith\xA0"},
    };
    for (const Case& c : cases) {
        LoggingCache cache;
        // The old contents must be overwritten even when the name yields nothing.
        TZFC::LString first = "old", last = "old";
        cache.ParseNameString(c.name, first, last);
        EXPECT_EQ(first, c.first) << c.name;
        EXPECT_EQ(last, c.last) << c.name;
    }
}

TEST(NameParsing, LogsEachStep) {
    LoggingCache cache;
    TZFC::LString first, last;
    cache.ParseNameString("Smith, John", first, last);
    EXPECT_EQ(cache.lines, (std::vector<std::string>{"ParseNameString name:Smith, John",
                                                     "ParseNameString found comma format",
                                                     "ParseNameString first:John last:Smith"}));
    // Lines pile up across calls, so the list is emptied before each name to keep the index and
    // the count below valid.
    cache.lines.clear();
    cache.ParseNameString("John Public", first, last);
    EXPECT_EQ(cache.lines[1], "ParseNameString found space format");
    cache.lines.clear();
    cache.ParseNameString("Cher", first, last);
    // A single word logs one line fewer than the three of a name that was divided.
    EXPECT_EQ(cache.lines.size(), 2u);
}

TEST(NameParsing, SplitAndTrim) {
    // The leftover entry shows that Split empties the list before filling it, also for an empty
    // text.
    std::vector<TZFC::LString> tokens{"stale"};
    EXPECT_EQ(wizard::Split(";;a;;b;", ";", tokens), 2);
    EXPECT_EQ(tokens, (std::vector<TZFC::LString>{"a", "b"}));
    EXPECT_EQ(wizard::Split("", ";", tokens), 0);
    EXPECT_TRUE(tokens.empty());

    TZFC::LString text = "\t\n x y \r\n";
    wizard::TrimLeft(text);
    EXPECT_EQ(text, "x y \r\n");
    wizard::TrimRight(text);
    EXPECT_EQ(text, "x y");
    // Trimming an empty text must leave it empty.
    TZFC::LString empty;
    wizard::TrimLeft(empty);
    wizard::TrimRight(empty);
    EXPECT_EQ(empty, "");
}
