#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "display/wordindex/WIRenderer.h"
#include "platform/gfx/DC.h"
#include "platform/ui/Application.h"
#include "search/words/ConcordedWord.h"
#include "search/words/WordOffset.h"

namespace gfx = plat::gfx;

namespace {

// A word whose references are the given places; a page of 0 marks one that cannot be read.
class Word : public CConcordedWord {
public:
    explicit Word(std::vector<CTranscriptPoint> points)
        : CConcordedWord("word", static_cast<int>(points.size()), nullptr) {
        for (const CTranscriptPoint& p : points) m_offsets.emplace_back(p);
    }
    CWordOffset* GetOccurrence(int index) override {
        return index >= 0 && index < static_cast<int>(m_offsets.size()) ? &m_offsets[index] : nullptr;
    }

private:
    std::vector<CWordOffset> m_offsets;
};

// A layout with a fixed width table (digits 6, ':' and ',' 3, space 4) that records where each
// citation goes. With `pagesOnly` the references cite pages (a document word), else page:line.
class Layout : public CWIRenderer {
public:
    explicit Layout(bool pagesOnly = false) : m_pagesOnly(pagesOnly) {}
    bool ShouldDrawReference(int) override { return true; }
    void DrawReference(gfx::DC&, int x, int* y, CWordOffset*, int, const char* text, int width, int,
                       int) override {
        placed.push_back({x, *y, text, width});
    }
    // The lines as text: a gap between citations becomes one blank.
    std::vector<std::string> lines() const {
        std::map<int, std::string> byY;
        std::map<int, int> endX;
        for (const auto& p : placed) {
            std::string& line = byY[p.y];
            if (!line.empty() && p.x > endX[p.y]) line += ' ';
            line += p.text;
            endX[p.y] = p.x + p.width;
        }
        std::vector<std::string> out;
        for (const auto& [y, text] : byY) out.push_back(text);
        return out;
    }
    struct Placed {
        int x;
        int y;
        std::string text;
        int width;
    };
    std::vector<Placed> placed;

protected:
    void FillCharWidths(gfx::DC&) override {
        for (int c = '0'; c <= '9'; ++c) m_nCharWidths[c] = 6;
        for (const unsigned char c : {':', ','}) m_nCharWidths[c] = 3;
        m_nCharWidths[static_cast<unsigned char>(' ')] = 4;
    }
    std::optional<SCitation> GetCitation(CWordOffset* reference) override {
        if (reference->m_point.GetPage() == 0) return std::nullopt;
        if (m_pagesOnly) return SCitation{false, static_cast<int>(reference->m_point.GetPage()), 0};
        return CWIRenderer::GetCitation(reference);
    }

private:
    bool m_pagesOnly;
};

class WIRenderer : public ::testing::Test {
protected:
    void SetUp() override { plat::ui::ensureApplication(); }
};

CTranscriptPoint at(unsigned page, unsigned line) {
    return CTranscriptPoint(page, line, 0);
}

// Lays the word out at y 0 in an area of the given width; the final y.
int layOut(Layout& layout, Word& word, int width, int mode = CWIRenderer::modePaint) {
    gfx::DC dc = gfx::DC::measuring(96, 96);
    gfx::Rect area{10, 0, 10 + width, 0};
    int y = 0;
    EXPECT_EQ(layout.FormatWordReferences(dc, mode, &y, &area, &word, 0), 1);
    return y;
}

}  // namespace

TEST_F(WIRenderer, CitationsJoinWithinAPageAndGapBetweenPages) {
    const struct {
        std::vector<CTranscriptPoint> refs;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {{at(12, 5)}, 200, {"12:5"}},
        {{at(12, 5), at(12, 7)}, 200, {"12:5,7"}},
        {{at(12, 5), at(12, 7), at(12, 9), at(13, 2), at(14, 25)}, 200, {"12:5,7,9 13:2 14:25"}},
        // ",7" does not fit after "12:5" (21 + 9 > 25): the next line starts with the full citation.
        {{at(12, 5), at(12, 7)}, 25, {"12:5", "12:7"}},
        // "13:2" needs a gap and does not fit either.
        {{at(12, 5), at(13, 2)}, 40, {"12:5", "13:2"}},
        // Wider than the line: still placed, one to a line.
        {{at(12, 5), at(130, 25)}, 10, {"12:5", "130:25"}},
        // References that cannot be read are skipped.
        {{at(0, 1), at(12, 5), at(0, 2), at(12, 6)}, 200, {"12:5,6"}},
    };
    for (const auto& c : cases) {
        Layout layout;
        Word word(c.refs);
        gfx::DC dc = gfx::DC::measuring(96, 96);
        const int lineHeight = dc.textMetrics().height;
        const int y = layOut(layout, word, c.width);
        EXPECT_EQ(layout.lines(), c.lines) << c.width;
        EXPECT_EQ(y, lineHeight * static_cast<int>(c.lines.size()));
        ASSERT_FALSE(layout.placed.empty());
        EXPECT_EQ(layout.placed.front().x, 10);  // the area's left edge
    }
}

TEST_F(WIRenderer, DocumentWordsCitePagesOnly) {
    Layout layout(true);
    Word word({at(3, 1), at(3, 9), at(7, 2)});
    layOut(layout, word, 200);
    EXPECT_EQ(layout.lines(), (std::vector<std::string>{"3,3 7"}));
}

TEST_F(WIRenderer, MeasuringUsesTheTableAndAWordWithoutReadableReferencesHasNone) {
    Layout layout;
    Word word({at(12, 5)});
    gfx::DC dc = gfx::DC::measuring(96, 96);
    layOut(layout, word, 200);  // fills the table
    int width = 0;
    EXPECT_TRUE(layout.MeasureReference(dc, 0, 5, "12:345", &width));  // always fits at a line's start
    EXPECT_EQ(width, 33);
    EXPECT_FALSE(layout.MeasureReference(dc, 1, 33, "12:345", &width));
    EXPECT_TRUE(layout.MeasureReference(dc, 0, 33, "12:345", &width));

    EXPECT_TRUE(layout.HasReferences(&word));
    Word unreadable({at(0, 1), at(0, 2)});
    EXPECT_FALSE(layout.HasReferences(&unreadable));
    EXPECT_EQ(layOut(layout, unreadable, 200), 0);
}
