/*
 * Checks how a header and footer profile expands page tokens, keeps its three columns of lines and
 * stores them. The expansion tests write into a second profile and leave the first as the pattern.
 * The storage test saves under one section key, looks at the raw section, spoils one value and
 * loads a fresh profile from the same section.
 */
#include <gtest/gtest.h>

#include "printstyles/HdrFtr.h"
#include "printstyles/tests/TestStore.h"

namespace {

struct ExpandCase {
    const char* line;
    const char* pageHeader;
    const char* pageFooter;
    std::string expected;
};

// Expands one center line of a profile against the page's header and footer.
std::string expand(const std::string& line, const std::string& header, const std::string& footer) {
    CHdrFtr profile(nullptr, nullptr, "HdrFtr");
    profile.SetCenter(0, line);
    CHdrFtr out(nullptr, nullptr, "HdrFtr");
    profile.ExpandFields(out, header, footer);
    return out.GetCenter(0);
}

}  // namespace

TEST(HdrFtr, ExpandsPageTokensFromThePagesOwnHeaderAndFooter) {
    const std::string x130(130, 'x');
    const std::string long120(120, 'h');
    // Token names match in upper and lower case. TITLE is no page token, so it loses its opening
    // bracket and stays as text, while an index past the last line, such as 3 for a two-line
    // footer, expands to nothing.
    const ExpandCase cases[] = {
        {"<PAGEHDR[1]>", "first\nsecond", "", "first"},
        {"<PAGEHDR[2]>", "first\nsecond", "", "second"},
        {"<pagehdr>", "first\nsecond", "", "first"},
        {"<PAGEFTR>", "", "foot one\nfoot two", "foot one"},
        {"<PageFtr[2]>", "", "foot one\nfoot two", "foot two"},
        {"Page <PAGEFTR[3]>!", "", "foot one\nfoot two", "Page !"},
        {"Case <TITLE>", "h", "f", "Case TITLE>"},
        {"<PAGEHDR[0]>", "first\nsecond", "", "first"},  // a digit below 1 gives the first line
        {"a<PAGEHDR>b<PAGEFTR>c", "H", "F", "aHbFc"},
        {"", "H", "F", ""},
        {"<PAGEHDR", "H1\nH2", "", "H1"},  // cut-off tokens expand as if complete
        {"<PAGEHDR[", "H1\nH2", "", "H1"},
        {"<PAGEHDR[2", "H1\nH2", "", "H2"},
        {"<", "H", "", ""},
    };
    for (const ExpandCase& c : cases)
        EXPECT_EQ(expand(c.line, c.pageHeader, c.pageFooter), c.expected) << "line \"" << c.line << "\"";

    // Text without tokens is cut as well: the last 3 of the 130 characters go.
    EXPECT_EQ(expand(x130, "", ""), std::string(127, 'x'));
    // An indexed line that would pass 127 characters is left out; an unindexed one is cut.
    EXPECT_EQ(expand("12345678<PAGEHDR[1]>", long120, ""), "12345678");
    // 8 + 120 = 128 characters, one too many, so the cut drops the last h.
    EXPECT_EQ(expand("12345678<PAGEHDR>", long120, ""), ("12345678" + long120).substr(0, 127));
}

TEST(HdrFtr, ExpandFieldsFillsEveryLineOfEveryColumn) {
    CHdrFtr profile(nullptr, nullptr, "HdrFtr");
    profile.SetLine(0, "L<PAGEHDR[1]>", "<PAGEHDR[1]>", "R");
    profile.SetLine(1, "", "<PAGEHDR[2]>", "");
    // The right column has no index and gets the first footer line, the same as the center column
    // with index 1.
    profile.SetLine(2, "", "<PAGEFTR[1]>", "<PAGEFTR>");
    profile.SetLine(3, "x", "<PAGEFTR[2]>", "");
    CHdrFtr out(nullptr, nullptr, nullptr);
    profile.ExpandFields(out, "Head 1\nHead 2", "Foot 1\nFoot 2");
    EXPECT_EQ(out.GetLeft(0), "LHead 1");
    EXPECT_EQ(out.GetCenter(0), "Head 1");
    EXPECT_EQ(out.GetRight(0), "R");
    EXPECT_EQ(out.GetCenter(1), "Head 2");
    EXPECT_EQ(out.GetCenter(2), "Foot 1");
    EXPECT_EQ(out.GetRight(2), "Foot 1");
    EXPECT_EQ(out.GetLeft(3), "x");
    EXPECT_EQ(out.GetCenter(3), "Foot 2");
}

TEST(HdrFtr, LinesOutsideAColumnAreEmptyAndSettingGrowsIt) {
    CHdrFtr profile(nullptr, nullptr, "HdrFtr");
    EXPECT_EQ(profile.GetRight(4), "");
    EXPECT_EQ(profile.GetLeft(-1), "");
    // Index 4 lies past the four lines that SetLines fills in a column, so the column has to grow.
    profile.SetRight(4, "fifth");
    EXPECT_EQ(profile.GetRight(4), "fifth");

    std::array<std::string, 12> texts;
    for (int i = 0; i < 12; ++i) texts[i] = "t" + std::to_string(i);
    profile.SetLines(texts);
    EXPECT_EQ(profile.GetLeft(0), "t0");
    EXPECT_EQ(profile.GetLeft(3), "t3");
    EXPECT_EQ(profile.GetCenter(0), "t4");
    EXPECT_EQ(profile.GetRight(3), "t11");
    profile.Clear();
    EXPECT_EQ(profile.GetCenter(2), "");
}

TEST(HdrFtr, LoadsDefaultsFromAnEmptyStoreAndRoundTripsItsLines) {
    SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
    CHdrFtr profile(nullptr, nullptr, "HdrFtr");
    // Load has to replace these texts even though the store has nothing to offer.
    profile.SetLine(0, "stale", "stale", "stale");
    EXPECT_TRUE(profile.Load());
    const char* centers[] = {"<PAGEHDR[1]>", "<PAGEHDR[2]>", "<PAGEFTR[1]>", "<PAGEFTR[2]>"};
    for (int line = 0; line < CHdrFtr::kLineCount; ++line) {
        EXPECT_EQ(profile.GetLeft(line), "");
        EXPECT_EQ(profile.GetCenter(line), centers[line]);
        EXPECT_EQ(profile.GetRight(line), "");
    }

    profile.SetLine(1, "left", "", "right");
    profile.SetFullKey("HeaderFooter");
    EXPECT_TRUE(profile.Save());
    testsupport::SectionStore store("HeaderFooter");
    EXPECT_EQ(testsupport::decode(*store.value("Left Top 1")), testsupport::StoredValue(std::string("left")));
    EXPECT_EQ(testsupport::decode(*store.value("Right Top 1")),
              testsupport::StoredValue(std::string("right")));
    // Four lines in three columns: empty lines are stored too.
    EXPECT_EQ(store.valueNames().size(), 12u);
    // A stored text longer than 254 characters reads as the default.
    store.WriteString("Center Bottom", std::string(255, 'c').c_str());

    CHdrFtr loaded(nullptr, nullptr, nullptr);
    loaded.SetFullKey("HeaderFooter");
    loaded.Load();
    EXPECT_EQ(loaded.GetLeft(1), "left");
    // An empty text that was stored stays empty and doesn't turn into the default <PAGEHDR[2]>.
    EXPECT_EQ(loaded.GetCenter(1), "");
    EXPECT_EQ(loaded.GetRight(1), "right");
    EXPECT_EQ(loaded.GetCenter(2), "<PAGEFTR[1]>");
    SetKvoSettingsKey("");
}
