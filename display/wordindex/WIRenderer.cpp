/*
 * Turns an indexed word's occurrences into wrapped rows of page and line citations, and on screen
 * paints them or finds the one under a point. FormatWordReferences places each citation and passes
 * it to virtual hooks that draw nothing in the base class; CWIScreenRenderer overrides them to
 * output text or compare rectangles. DrawEntry and HitTestEntry must advance by the same heights,
 * or clicks would land on the wrong reference. A hit test needs the word list and hit point set
 * beforehand and leaves its result in the selection members.
 */
#include "display/wordindex/WIRenderer.h"

#include <string>

#include "platform/gfx/DC.h"
#include "search/words/ConcordedWord.h"
#include "search/words/WordList.h"
#include "search/words/WordOffset.h"
#include "shell/kit/frame/WindowHelpers.h"

namespace gfx = plat::gfx;

namespace {

// This range covers every character a citation is built from: digits, comma, colon and the space
// between pages. Characters outside it keep width 0 in the table, so a new separator may need a
// wider range.
constexpr int kFirstMeasured = 32;  // space
constexpr int kLastMeasured = 58;   // colon

// Restores the context's font when the scope ends.
class FontScope {
public:
    // The previous font is read in the initializer list, before the body selects the new one. With
    // a null font nothing is selected and nothing is restored.
    FontScope(gfx::DC& dc, const gfx::FontSpec* font)
        : m_dc(dc), m_previous(dc.font()), m_selected(font != nullptr) {
        if (m_selected) m_dc.selectFont(*font);
    }
    ~FontScope() {
        if (m_selected) m_dc.selectFont(m_previous);
    }
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;

private:
    gfx::DC& m_dc;
    gfx::FontSpec m_previous;
    bool m_selected;
};

}  // namespace

// CWIRenderer ------------------------------------------------------------------------------------

CWIRenderer::CWIRenderer() = default;
CWIRenderer::~CWIRenderer() = default;

void CWIRenderer::FillCharWidths(gfx::DC& dc) {
    const std::vector<int> widths = dc.charWidths(kFirstMeasured, kLastMeasured);
    // The table is indexed by character code, so widths[0], the space, lands in slot 32.
    for (std::size_t i = 0; i < widths.size(); ++i) m_nCharWidths[kFirstMeasured + i] = widths[i];
}

int CWIRenderer::FormatWordReferences(gfx::DC& dc, int mode, int* y, gfx::Rect* area, CConcordedWord* word,
                                      int firstIndex) {
    FontScope font(dc, GetReferenceFont());
    // Widths belong to the selected font, so the table is refilled after the font is chosen and
    // before anything is measured.
    FillCharWidths(dc);
    const int spaceWidth = m_nCharWidths[static_cast<unsigned char>(' ')];
    const int lineHeight = dc.textMetrics().height;

    int x = 0;
    int previousPage = -1;
    int indent = 0;
    PrepareReferenceArea(dc, &x, y, area, &indent, word, firstIndex, lineHeight, mode);
    // Taken only now because PrepareReferenceArea may have moved the edges.
    const int lineWidth = area->right - area->left;

    for (int i = firstIndex; i < word->GetCount(); ++i) {
        CWordOffset* reference = GetOffset(word, i);
        // A skipped occurrence leaves previousPage alone, so the next one on the same page still
        // gets the short form.
        if (reference == nullptr) continue;
        const std::optional<SCitation> citation = GetCitation(reference);
        if (!citation) continue;

        std::string text;
        int width = 0;
        bool full = true;
        // With characters 8 wide and a line of 60, "12:5" ends at 32 and ",7" at 48; ",9" would
        // end at 64, so the line breaks. full is then still true, and the block below rewrites the
        // citation as "12:9".
        if (citation->page == previousPage) {
            text = "," + std::to_string(citation->hasLine ? citation->line : citation->page);
            if (MeasureReference(dc, x, lineWidth, text.c_str(), &width)) {
                full = false;
            } else {
                *y += lineHeight;
                x = 0;
            }
        }
        if (full) {
            if (x > 0) x += spaceWidth;
            text = std::to_string(citation->page);
            if (citation->hasLine) text += ":" + std::to_string(citation->line);
            // MeasureReference has to be the first operand: it sets width even when it returns
            // false, and that width still holds after the wrap because it does not depend on x.
            if (!MeasureReference(dc, x, lineWidth, text.c_str(), &width) && x > 0) {
                *y += lineHeight;
                x = 0;
            }
        }
        if (ShouldDrawReference(mode))
            DrawReference(dc, area->left + x, y, reference, i, text.c_str(), width, lineHeight, mode);
        previousPage = citation->page;
        x += width;
    }
    // Counts the last, partly filled line; a word with nothing to cite leaves *y unchanged.
    if (x > 0) *y += lineHeight;
    return 1;
}

// Applies the same two tests as the layout loop and stops at the first success. Words that fail
// get no row at all, neither when painted nor when hit-tested.
bool CWIRenderer::HasReferences(CConcordedWord* word) {
    if (word == nullptr) return false;
    for (int i = 0; i < word->GetCount(); ++i) {
        CWordOffset* reference = GetOffset(word, i);
        if (reference != nullptr && GetCitation(reference)) return true;
    }
    return false;
}

CWordOffset* CWIRenderer::GetOffset(CConcordedWord* word, int index) {
    return word != nullptr ? word->GetOccurrence(index) : nullptr;
}

void CWIRenderer::PrepareReferenceArea(gfx::DC&, int*, int*, gfx::Rect*, int*, CConcordedWord*, int, int,
                                       int) {}

bool CWIRenderer::ShouldDrawReference(int) {
    return false;
}

void CWIRenderer::DrawReference(gfx::DC&, int, int*, CWordOffset*, int, const char*, int, int, int) {}

bool CWIRenderer::MeasureReference(gfx::DC&, int x, int lineWidth, const char* text, int* textWidth) {
    int width = 0;
    // The cast keeps characters above 127 from becoming negative indexes where char is signed.
    for (const char* c = text; *c != '\0'; ++c) width += m_nCharWidths[static_cast<unsigned char>(*c)];
    *textWidth = width;
    return x == 0 || x + width <= lineWidth;
}

std::optional<CWIRenderer::SCitation> CWIRenderer::GetCitation(CWordOffset* reference) {
    const CTranscriptPoint point = reference->m_point;
    return SCitation{true, static_cast<int>(point.GetPage()), static_cast<int>(point.GetLine())};
}

// CWIScreenRenderer ------------------------------------------------------------------------------

CWIScreenRenderer::CWIScreenRenderer() {
    // The control makes the fonts for its window's resolution; until then these serve.
    m_boldFont = gfx::FontSpec{"MS Sans Serif", gfx::heightForPoints(10, 96), 700};
    m_refFont = gfx::FontSpec{"Courier New", gfx::heightForPoints(9, 96), 400};
}

CWIScreenRenderer::~CWIScreenRenderer() = default;

bool CWIScreenRenderer::ShouldDrawReference(int mode) {
    // Measuring draws nothing; the layout then only advances *y.
    return mode == modeHitTest || mode == modePaint;
}

void CWIScreenRenderer::DrawReference(gfx::DC& dc, int x, int* y, CWordOffset* reference, int,
                                      const char* text, int width, int lineHeight, int mode) {
    if (mode == modePaint) {
        dc.textOut(x, *y, text);
        return;
    }
    if (mode != modeHitTest) return;
    const gfx::Rect rect{x, *y, x + width, *y + lineHeight};
    if (!rect.contains(m_ptHit)) return;
    m_bHit = 1;
    // A hit is reported either way, but the selection changes only on request, so a caller can
    // probe a point without disturbing it. The word comes from m_pLayoutWord because this hook
    // receives only the occurrence.
    if (m_bSelectOnHit) {
        m_rcSelected = rect;
        m_pSelectedWord = m_pLayoutWord;
        SetSelectedOffset(reference);
        m_bSelectionMade = 1;
    }
}

int CWIScreenRenderer::HitTestEntry(gfx::DC& dc, int index, gfx::Rect* row, int selectOnHit, int* processed) {
    *processed = 0;
    // Kept in members because DrawReference, called deep inside the layout, has no parameter for
    // them.
    m_bSelectOnHit = selectOnHit;
    m_bHit = 0;
    FontScope font(dc, &m_boldFont);
    const int lineHeight = dc.textMetrics().height;
    int y = row->top;
    const WordListEntry* entry = m_pWordList ? m_pWordList->GetEntry(index) : nullptr;
    if (entry != nullptr && entry->kind == WordListEntry::kHeading) {
        // The 2 extra pixels match the rules DrawEntry paints above and below the letter.
        y = row->top + lineHeight + 2;
    } else if (entry != nullptr && HasReferences(entry->word)) {
        m_pLayoutWord = entry->word;
        const gfx::Rect text{row->left, y, row->left + dc.textExtent(entry->word->GetText()).cx,
                             y + lineHeight};
        // A point on the word itself drops the selection and returns with *processed at 0 and
        // row->bottom untouched, so the caller must not use that bottom.
        if (text.contains(m_ptHit)) {
            m_bHit = 0;
            m_bSelectionMade = 0;
            return 0;
        }
        y += lineHeight;
        DrawReferences(dc, entry->word, row, &y, modeHitTest);
    }
    row->bottom = y;
    *processed = 1;
    return m_bHit;
}

int CWIScreenRenderer::DrawEntry(gfx::DC& dc, int index, gfx::Rect* row) {
    FontScope font(dc, &m_boldFont);
    const int lineHeight = dc.textMetrics().height;
    int y = row->top;
    const WordListEntry* entry = m_pWordList ? m_pWordList->GetEntry(index) : nullptr;
    if (entry != nullptr && entry->kind == WordListEntry::kHeading) {
        dc.moveTo(row->left, y);
        dc.lineTo(row->right, y);
        y += 1;
        const std::string letter(1, static_cast<char>(entry->heading));
        // Centres the letter: in a row from 0 to 200, a letter 10 wide starts at 95.
        dc.textOut((row->left + row->right) / 2 - dc.textExtent(letter).cx / 2, y, letter);
        y += lineHeight;
        dc.moveTo(row->left, y);
        dc.lineTo(row->right, y);
        y += 1;
    } else if (entry != nullptr && HasReferences(entry->word)) {
        DrawTextEllipsis(dc, row->left, y, entry->word->GetText(), row->width());
        y += lineHeight;
        DrawReferences(dc, entry->word, row, &y, modePaint);
    }
    // A missing entry, or a word without citations, ends where it began and takes no height.
    row->bottom = y;
    return 1;
}

int CWIScreenRenderer::DrawReferences(gfx::DC& dc, CConcordedWord* word, gfx::Rect* row, int* y, int mode) {
    const gfx::FontSpec previous = dc.font();
    // A local copy, so a PrepareReferenceArea override can move the edges without altering the
    // caller's row. A row from 10 to 210 gives 14 to 206.
    gfx::Rect area{row->left + 4, row->top, row->right - 4, row->bottom};
    FormatWordReferences(dc, mode, y, &area, word, 0);
    dc.selectFont(previous);
    return 1;
}

void CWIScreenRenderer::SetWordList(std::shared_ptr<CWordList> list) {
    m_pWordList = std::move(list);
}
