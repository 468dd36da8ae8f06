#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/TxTypedTextFind.h"
#include "display/tests/TestTranscript.h"
#include "printstyles/ThemeManager.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXSessionMgr.h"

namespace {

// A hit as the view shades it: page index, line, first column; and where it ends.
struct Hit {
    unsigned page, line, first, endPage, endLine, end;
    bool operator==(const Hit&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Hit& h) {
    return out << h.page << ":" << h.line << ":" << h.first << "-" << h.endPage << ":" << h.endLine << ":"
               << h.end;
}

class TxTypedTextFindTest : public ::testing::Test {
protected:
    void SetUp() override {
        pages = DepositionPages();
        CTXAuxData aux;
        const std::string path = WriteTestTranscriptPages("deposition.ptx", pages, aux);
        ASSERT_FALSE(path.empty());
        file = sessions.OpenSession(path.c_str(), "");
        ASSERT_NE(file, nullptr);
    }
    void TearDown() override {
        sessions.CloseAllSessions();
        CThemeManager::DestroyThemeMgr(false);
    }
    std::vector<Hit> Find(const std::string& typed) {
        std::vector<Hit> out;
        for (const CTranscriptRange& r : FindTypedText(*file, CTypedTextFinder(typed)))
            out.push_back({r.GetStart().GetPage(), r.GetStart().GetLine(), r.GetStart().GetPosition(),
                           r.GetEnd().GetPage(), r.GetEnd().GetLine(), r.GetEnd().GetPosition()});
        return out;
    }
    // The hit on one line that covers `shown`, the nth time it stands there.
    Hit On(unsigned page, unsigned line, const std::string& shown, int nth = 1) const {
        const std::string& text = pages[page].lines[line - 1].text;
        std::size_t at = std::string::npos;
        for (int i = 0; i < nth; ++i) at = text.find(shown, at == std::string::npos ? 0 : at + 1);
        EXPECT_NE(at, std::string::npos) << shown;
        const auto first = static_cast<unsigned>(at);
        return {page, line, first, page, line, first + static_cast<unsigned>(shown.size())};
    }

    std::vector<TestPage> pages;
    CTXSessionMgr sessions;
    CTXFile* file = nullptr;
};

TEST_F(TxTypedTextFindTest, FindsTheTypedTextWhereItStandsAndNothingInsideOtherWords) {
    const struct {
        const char* typed;
        std::vector<Hit> hits;
    } cases[] = {
        // Case, exhibit, telephone and form numbers.
        {"CV-2023-0417", {On(0, 2, "CV-2023-0417")}},
        {"Exhibit 12-A", {On(1, 1, "Exhibit 12-A")}},
        {"(555) 867-5309", {On(1, 6, "(555) 867-5309")}},
        {"form w-9", {On(2, 1, "Form W-9")}},
        // Amounts with and without the dollar sign; "139,347.20" is another amount.
        {"$39,347.20", {On(1, 2, "$39,347.20")}},
        {"39,347.20", {On(1, 2, "39,347.20")}},
        {"3.5%", {On(1, 2, "3.5%")}},
        // Dates and times: "10" is found only where it stands alone, never in 10:02, 04/10/2023
        // or 3:10.
        {"04/10/2023", {On(1, 3, "04/10/2023")}},
        {"10", {On(0, 4, "10")}},
        {"10:02 a.m.", {On(0, 4, "10:02 a.m.")}},
        {"3:10 p.m.", {On(2, 3, "3:10 p.m."), On(2, 4, "3:10 p.m.")}},
        {"\"3:10 p.m.\"", {On(2, 3, "3:10 p.m."), On(2, 4, "3:10 p.m.")}},
        // Hyphenated words, also over a line's end, and never "six kilos" of "thirty-six kilos".
        {"twenty-six kilos",
         {{1, 4, 20, 1, 5, 5}, On(1, 6, "Twenty-six kilos"), On(3, 24, "twenty-six kilos")}},
        {"twenty-six", {On(1, 4, "twenty-six"), On(1, 6, "Twenty-six"), On(3, 24, "twenty-six")}},
        {"six kilos", {}},
        {"kilos", {On(1, 5, "kilos"), On(1, 5, "kilos", 2), On(1, 6, "kilos"), On(3, 24, "kilos")}},
        // Apostrophes, straight or curly; "O'Brien's" is a word of its own, "Dont" another.
        {"O'Brien", {On(0, 3, "O'BRIEN"), On(1, 7, "O'Brien")}},
        {"O\x92"
         "Brien",
         {On(0, 3, "O'BRIEN"), On(1, 7, "O'Brien")}},
        {"O'Brien's invoice", {On(1, 1, "O'Brien's invoice")}},
        {"don't", {On(1, 3, "don't"), On(2, 2, "don't")}},
        {"I don't have", {On(1, 3, "I don't have")}},
        // E-mail address, section and paragraph marks.
        {"jvesey@example.com", {On(1, 7, "jvesey@example.com")}},
        {"\xA7 1983", {On(2, 1, "\xA7 1983")}},
        {"\xB6 12", {On(2, 1, "\xB6 12")}},
        // Blanks typed around and inside the text are any white space.
        {"  Case   No.  ", {On(0, 2, "Case No.")}},
        {"0417", {}},
        {"walrus", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Find(c.typed), c.hits) << c.typed;
}

}  // namespace
