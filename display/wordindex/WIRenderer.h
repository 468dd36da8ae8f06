#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"

namespace plat::gfx {
class DC;
}
class CConcordedWord;
class CWordList;
class CWordOffset;

// Lays out the references of one word on lines of a given width: "12:5,7,9 13:2" (a comma and
// no space within a page, one space between pages, a new line when the next citation does not
// fit, and a line never starting with ",7"). One layout serves hit testing, painting and
// measuring; word-index print handlers derive from it too, so it keeps no screen state.
class CWIRenderer {
public:
    enum Mode { modeHitTest = 1, modePaint = 2, modeMeasure = 3 };

    // Where a reference points: a transcript reference has a line, others a page only.
    struct SCitation {
        bool hasLine = false;
        int page = 0;
        int line = 0;
    };

    CWIRenderer();
    virtual ~CWIRenderer();
    CWIRenderer(const CWIRenderer&) = delete;
    CWIRenderer& operator=(const CWIRenderer&) = delete;

    // Lays out the word's references from firstIndex on inside the area's left and right
    // edges; *y advances by the lines used. Always 1.
    virtual int FormatWordReferences(plat::gfx::DC& dc, int mode, int* y, plat::gfx::Rect* area,
                                     CConcordedWord* word, int firstIndex);
    // Whether any index below the word's count yields a reference that can be cited.
    virtual bool HasReferences(CConcordedWord* word);
    virtual CWordOffset* GetOffset(CConcordedWord* word, int index);
    // The chance to move the area (and, for print handlers, the start x and the indent) before
    // a layout; nothing here.
    virtual void PrepareReferenceArea(plat::gfx::DC& dc, int* x, int* y, plat::gfx::Rect* area, int* indent,
                                      CConcordedWord* word, int firstIndex, int lineHeight, int mode);
    virtual bool ShouldDrawReference(int mode);
    virtual void DrawReference(plat::gfx::DC& dc, int x, int* y, CWordOffset* reference, int index,
                               const char* text, int width, int lineHeight, int mode);

    // The width of the text from the width table; true when it fits on the line at x (always
    // at the start of a line).
    bool MeasureReference(plat::gfx::DC& dc, int x, int lineWidth, const char* text, int* textWidth);

protected:
    // The citation values of a reference; nothing for one that cannot be read (it is skipped).
    // Here the reference's transcript point gives page and line.
    virtual std::optional<SCitation> GetCitation(CWordOffset* reference);
    // The font references are laid out in; none keeps the context's font.
    virtual const plat::gfx::FontSpec* GetReferenceFont() const { return nullptr; }
    // Fills the widths of characters 32 to 58 (space to colon) from the context.
    virtual void FillCharWidths(plat::gfx::DC& dc);

    int m_nCharWidths[256] = {};
};

// The screen's word index: fonts, the word list, whole entries (letter headings and words),
// hit tests of a point against references, and the selected reference.
class CWIScreenRenderer : public CWIRenderer {
public:
    CWIScreenRenderer();
    ~CWIScreenRenderer() override;

    bool ShouldDrawReference(int mode) override;
    void DrawReference(plat::gfx::DC& dc, int x, int* y, CWordOffset* reference, int index, const char* text,
                       int width, int lineHeight, int mode) override;

    // Hit-tests entry `index` laid out from row->top; row->bottom becomes its end. *processed is
    // 0 when the walk over entries must stop here (the point is on a word's own text). The hit
    // flag.
    virtual int HitTestEntry(plat::gfx::DC& dc, int index, plat::gfx::Rect* row, int selectOnHit,
                             int* processed);
    virtual void CreateFonts() {}
    virtual void SetSelectedOffset(CWordOffset* reference) { m_pSelectedOffset = reference; }

    // Paints entry `index` from row->top; row->bottom becomes its end. 1.
    int DrawEntry(plat::gfx::DC& dc, int index, plat::gfx::Rect* row);
    // The word's references in the row narrowed by 4 pixels on each side.
    int DrawReferences(plat::gfx::DC& dc, CConcordedWord* word, plat::gfx::Rect* row, int* y, int mode);
    void SetWordList(std::shared_ptr<CWordList> list);
    CWordList* GetWordList() const { return m_pWordList.get(); }
    void SetHitPoint(int x, int y) { m_ptHit = plat::gfx::Point{x, y}; }

    const plat::gfx::Rect& GetSelectedRect() const { return m_rcSelected; }
    CConcordedWord* GetSelectedWord() const { return m_pSelectedWord; }
    CWordOffset* GetSelectedOffset() const { return m_pSelectedOffset; }
    bool IsSelectionMade() const { return m_bSelectionMade != 0; }

protected:
    const plat::gfx::FontSpec* GetReferenceFont() const override { return &m_refFont; }

    plat::gfx::Rect m_rcSelected;
    plat::gfx::FontSpec m_boldFont;
    plat::gfx::FontSpec m_refFont;
    int m_bSelectionMade = 0;
    int m_bSelectOnHit = 0;
    int m_bHit = 0;
    plat::gfx::Point m_ptHit;
    CConcordedWord* m_pSelectedWord = nullptr;
    CConcordedWord* m_pLayoutWord = nullptr;
    std::shared_ptr<CWordList> m_pWordList;
    CWordOffset* m_pSelectedOffset = nullptr;
};
