#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "display/wordindex/WIRenderer.h"
#include "foundation/events/EventConsumer.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"
#include "printing/BasePrintHandler.h"
#include "transcript/auxdata/TXAuxData.h"

class CBasePS;
class CConcordedWord;
class CRTFPrintHandler;
class CTXFile;
class CWordIndexPS;
class CWordList;
class ISignatureProgress;

// Prints and previews a word list as a word index: the words in newspaper columns with their
// page:line references, a heading for each initial letter, continued from column to column and
// page to page. Layout is in printer pixels and is kept in a page table (the item and the
// reference each page starts at) while the printer context, the zoom and the setup stay the
// same, so a page is drawn from its first item and a page turn lays nothing out again. Every
// layout value comes from the current word-index setup, reloaded from its section when the
// index is paginated.
class CWIPrintHandler : public CPreviewHandler, public CWIRenderer {
public:
    // The observer is not used; the setup is not read (the current setups are).
    CWIPrintHandler(CWordList* words, void* observer, bool showProgress, CBasePS* setup);
    ~CWIPrintHandler() override;

    static constexpr const char* kProgressText = "Preparing word index page layout...";

    // Opens the progress of the first pagination over the parent; tests replace it. The
    // default is the long-process dialog.
    using ProgressFactory = std::function<std::unique_ptr<ISignatureProgress>(plat::ui::Window* parent)>;
    static void SetProgressFactory(ProgressFactory factory);

    int GetPrintType() override { return 3; }
    std::string GetDocumentTitle() override { return "Word Index"; }
    std::string GetFileDescriptor() override;
    CTXAuxData* GetAuxData() override { return m_pTxFile ? &m_auxData : nullptr; }
    CBasePS* GetPrintSetup() override;
    void SetZoom(float zoom) override { m_fZoom = zoom; }
    using CPreviewHandler::Paginate;
    int Paginate(plat::ui::Window* parent, plat::gfx::DC& printerIC) override;
    int Paginate(plat::ui::Window* parent, plat::gfx::DC* screen, plat::gfx::DC& printerIC,
                 bool duplex) override;
    int GetFirstPageNumber() override { return 1; }
    int GetLastPageNumber(int /*pageCount*/) override { return m_nPageCount ? m_nPageCount : 0xFFFF; }
    int PageNumberToIndex(int number, bool /*first*/) override { return number - 1; }
    int GetWordIndexPageCount() override { return m_nPageCount; }
    bool OnDrawPage(plat::gfx::DC& out, plat::gfx::DC& printerIC, int pageIndex, float zoom, bool backPage,
                    int pageNumberBase) override;

    // The word-index part of a transcript print: no cover page, and the header/footer spacing
    // of the full-size setup.
    virtual void SetEmbedded(bool embedded) { m_bEmbedded = embedded; }
    bool IsEmbedded() const { return m_bEmbedded; }

    // The page metrics for a printer context and zoom (fonts, body, columns).
    void SetupPageMetrics(plat::gfx::DC& printerIC, float zoom);
    // Lays the whole list out into the page table; when drawing, the progress is not shown.
    // False when cancelled or when an entry's layout fails.
    bool Repaginate(bool drawing);
    // Draws one word-index page at the current metrics; false for a page out of range.
    bool DoDrawPage(int page);

    // What the layout holds.
    int GetPageCount() const { return m_nPageCount; }
    const std::vector<std::pair<int, int>>& GetPageTable() const { return m_pages; }
    // How many times the list was laid out by a pagination (not by a drawing's re-layout).
    int GetLayoutCount() const { return m_nLayouts; }
    int GetUnit() const { return m_nUnit; }
    int GetGutter() const { return m_nGutter; }
    int GetColumnLeft() const { return m_nColumnLeft; }
    int GetColumnTop() const { return m_nColumnTop; }
    int GetColumnHeight() const { return m_nColumnHeight; }
    int GetColumnStep() const { return m_nColumnStep; }
    int GetTextWidth() const { return m_nTextWidth; }
    const plat::gfx::Rect& GetBodyRect() const { return m_rcBody; }

    // One laid-out line of references: where it went (printer pixels) and its text.
    struct SPlacedLine {
        int page, column, x, y;
        std::string text;
    };
    // Drawing records every line it draws here while set (tests read the layout through it).
    void SetLineRecorder(std::vector<SPlacedLine>* recorder) { m_pRecorder = recorder; }

protected:
    // The index's pages with the setup as read; the kept count while the printer context, the
    // zoom and the setup are those of the last layout.
    int PaginateIndex(plat::ui::Window* parent, plat::gfx::DC& printerIC);
    CWordIndexPS* Setup() const;
    // The word's text as printed: with its number of hits when the setup asks for it.
    std::string EntryText(CConcordedWord* word) const;
    // The width of a text in the word font by the printer's character widths.
    int WordWidth(const std::string& text) const;
    int Columns() const;

    // The entry layout: lays out the word's references from `first` on, the first line at
    // `firstX` (printer pixels from the column's left), the others indented by 1/8 inch, each
    // finished line through OutputLine. False stops the layout.
    virtual bool LayoutReferences(CConcordedWord* word, int first, int firstX);
    // The line-output hook: places a line of references of `height` in the current column,
    // moving to the next column or page when it does not fit, and draws it when drawing.
    // `reference` is the first reference on the line. False when the page is full.
    bool OutputLine(int x, const std::string& text, int width, int height, int reference);
    // The renderer's own layout reaches the line-output hook through these.
    bool ShouldDrawReference(int mode) override;
    void PrepareReferenceArea(plat::gfx::DC& dc, int* x, int* y, plat::gfx::Rect* area, int* indent,
                              CConcordedWord* word, int firstIndex, int lineHeight, int mode) override;
    void DrawReference(plat::gfx::DC& dc, int x, int* y, CWordOffset* reference, int index, const char* text,
                       int width, int lineHeight, int mode) override;
    const plat::gfx::FontSpec* GetReferenceFont() const override { return &m_refFontPrinter; }

    // The header, footer, page number, stationery and borders; measuring shrinks the body.
    virtual void DrawPageFurniture(plat::gfx::Rect* body, int number, bool measuring);
    virtual void DrawCustomWatermark(plat::gfx::Rect* rc);
    void MirrorMargins();
    void DeleteFonts();
    // A key of the setup values the layout depends on.
    std::string LayoutKey() const;

    CWordList* m_pWordList;
    bool m_bShowProgress;
    int m_nCancel = 0;
    std::unique_ptr<ISignatureProgress> m_pProgress;
    std::vector<std::pair<int, int>> m_pages;
    int m_nPageCount = 0;
    int m_nColumn = 0;
    int m_nY = 0;
    bool m_bPageFull = false;
    bool m_bDrawing = false;
    int m_nItem = 0;
    int m_nDrawPage = 0;
    int m_nPaginationDepth = 0;
    int m_nLayouts = 0;
    bool m_bLayoutValid = false;
    std::string m_strLayoutKey;
    plat::gfx::FontSpec m_wordFontPrinter, m_wordFontOut, m_refFontPrinter, m_refFontOut;
    int m_wordWidths[256] = {};
    bool m_bFonts = false;
    plat::gfx::DC* m_pDrawDC = nullptr;
    plat::gfx::DC* m_pPrinterDC = nullptr;
    plat::gfx::DC* m_pLayoutDC = nullptr;
    float m_fZoom = 2.0f;
    float m_fLayoutZoom = 2.0f;
    plat::gfx::Rect m_rcPage{};
    plat::gfx::Rect m_rcBody{};
    // The body before the page furniture took its room, and after (where its border goes).
    plat::gfx::Rect m_rcFrame{};
    plat::gfx::Rect m_rcBorder{};
    int m_nUnit = 0;
    int m_nGutter = 0;
    int m_nColumnStep = 0;
    int m_nTextWidth = 0;
    int m_nColumnLeft = 0;
    int m_nColumnTop = 0;
    int m_nColumnHeight = 0;
    int m_nAscentDiff = 0;
    int m_nWordHeight = 0;
    int m_nRefHeight = 0;
    bool m_bContinued = false;
    // The word shares the first line of the references being laid out.
    bool m_bWordOnFirstLine = false;
    bool m_bEmbedded = false;
    bool m_bMeasuringFurniture = false;
    // The renderer's line being laid out (its y) while its own layout runs.
    int m_nRendererLineY = -1;
    int m_nRendererLineRef = 0;
    int m_nRendererLineX = 0;
    std::string m_strRendererLine;
    int m_nRendererLineWidth = 0;
    int m_nRendererLineHeight = 0;
    CTXFile* m_pTxFile = nullptr;
    CTXAuxData m_auxData;
    bool m_bAuxRead = false;
    std::vector<SPlacedLine>* m_pRecorder = nullptr;
};

// A word index with the transcript's cover page in front of it and the transcript's aux data
// (header and footer, watermark, stationery). Re-lays itself out when the word-index page
// setup changes.
class CScxWIPrintHandler : public CWIPrintHandler, public CEventConsumer {
public:
    CScxWIPrintHandler(CTXFile* file, CWordList* words, bool showProgress, CBasePS* setup);
    ~CScxWIPrintHandler() override;

    const char* GetRegistryName() override { return "CScxWIPrintHandler"; }
    void OnEvent(CKvoEvent* event) override;

    using CWIPrintHandler::Paginate;
    int Paginate(plat::ui::Window* parent, plat::gfx::DC* screen, plat::gfx::DC& printerIC,
                 bool duplex) override;
    bool OnDrawPage(plat::gfx::DC& out, plat::gfx::DC& printerIC, int pageIndex, float zoom, bool backPage,
                    int pageNumberBase) override;
    int PageNumberToIndex(int number, bool first) override;
    int GetLastPageNumber(int pageCount) override;
    int GetCoverPageCount() override { return m_nCoverPages; }
    void ResetLayout() override;
    void SetZoom(float zoom) override;

    CRTFPrintHandler* GetCoverPart() const { return m_pCover.get(); }

protected:
    std::unique_ptr<CRTFPrintHandler> m_pCover;
    int m_nCoverPages = 0;
};

namespace cui {

// The word-index handler the program creates: references written page:line, "12:5,7 13:2".
class CPubWIPrintHandler : public CScxWIPrintHandler {
public:
    CPubWIPrintHandler(CTXFile* file, CWordList* words, bool showProgress, CBasePS* setup);
    ~CPubWIPrintHandler() override;

    // Makes transcript prints that append the word index build it through this handler.
    static void RegisterAsWordIndexPart();

protected:
    bool LayoutReferences(CConcordedWord* word, int first, int firstX) override;
};

}  // namespace cui
