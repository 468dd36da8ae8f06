#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/ContentWindow.h"
#include "display/TXFilePageSource.h"
#include "display/TxLayout.h"
#include "display/TxSigPicture.h"
#include "platform/gfx/DC.h"
#include "platform/ui/Window.h"
#include "shell/kit/KvoMouseWheel.h"
#include "transcript/text/TranscriptPoint.h"
#include "transcript/text/TranscriptRange.h"

class CNumberedLine;
class CPreviewHandler;
class CTXAuxData;
class CTXFile;
class CTXOptions;
class CTXSessionMgr;
class CTxPS;
class CTranscriptPage;

constexpr int IDC_TRANSCRIPT_MARGIN = 680;

// The window that shows one open transcript: all its pages one under the other as one
// vertically scrolling strip of numbered lines in a fixed-pitch font, the line numbers in a
// left margin. Layout and scrolling live in a CTxLayout; this window feeds it the metrics and
// the client size and turns its requests into scroll bars, moved pixels and repaints. The
// views derive from it and override its hooks.
class CTranscriptUI : public plat::ui::Window, public CKvoMouseWheel, public ZrtAx::IZrtAxWindowBase {
public:
    static constexpr int kMinZoom = 10;
    static constexpr int kMaxZoom = 1000;

    // The options are read for the display values; the documents go back to the session
    // manager when the renderer lets them go.
    CTranscriptUI(std::shared_ptr<CTXOptions> options, CTXSessionMgr* sessions);
    ~CTranscriptUI() override;

    // Loads the document (taken over from the session manager) and creates the child window.
    // An empty rectangle is the parent's client area below y = 20. The title and the two
    // further arguments are not used. Always 1.
    virtual int Create(plat::ui::Window* parent, CTXFile* document, const char* title, plat::gfx::Rect rect,
                       int unused1, int unused2, std::uint32_t style);
    virtual void Destroy();
    virtual void CloseDocument();
    // Reloads (the same document when none is given) and shows the window.
    virtual void SetDocument(CTXFile* document, CTxPS* printSetup);
    virtual void ApplyPrintSetup(CTxPS* printSetup);
    virtual void SetFocus();
    virtual bool HasFocus();
    virtual bool GetShowTimestamps();
    virtual int GetBoldMode();
    virtual void ShowWindow(bool show);
    virtual void MoveWindow(int x, int y, int width, int height);
    // Kept within 10..1000 percent; the top page stays, at its top.
    virtual void SetZoom(int percent);
    virtual int GetZoom();
    bool HasSelection() override;
    // Copies the ordered selection (an end at the start of a line ends at the line before),
    // headed by the citation when GetCopyCitation; false without a selection or clipboard.
    virtual bool CopySelection(bool withNumbers, bool keepLineBreaks);
    // The text of the ordered selection with the lines joined by blanks; empty without one.
    virtual std::string FormatSelection(bool headingCitation, bool withNumbers);
    // Points hold page indexes; an empty selection has both points equal. The range's start
    // becomes the anchor; only the rows whose selected columns change are painted again.
    virtual void SetSelection(const CTranscriptRange& range);
    void SetSelection(CTranscriptPoint anchor, CTranscriptPoint end) {
        SetSelection(CTranscriptRange(anchor, end));
    }
    virtual void ClearSelection();
    // The ordered selection; an end at position 0 of a line moves back to the end of the line
    // before, and the stored point takes that value. False without a document.
    virtual bool GetSelection(CTranscriptRange& range);
    CTranscriptPoint GetSelectionAnchor() const { return m_selAnchor; }
    CTranscriptPoint GetSelectionEnd() const { return m_selEnd; }
    bool IsLineMode() const { return m_bLineMode; }
    bool IsDragging() const { return m_bDragging; }
    // The points one line inside the window's top-left (position 1) and bottom-left (position
    // 255); false without a document.
    bool GetVisibleRange(CTranscriptPoint& start, CTranscriptPoint& end);
    // The selection in order, its end moved off the start of a line.
    CTranscriptRange GetOrderedSelection();
    virtual bool GetCopyPageLine();
    virtual bool GetCopyCitation();
    virtual void ScrollTo(int pageIndex, int line, bool redraw, bool atTop);
    virtual void GetScrollPosition(int& topPage, int& topOffset);
    virtual void SetScrollPosition(int topPage, int topOffset);
    virtual void Invalidate(bool flag);
    // The margin again after a display option changed.
    virtual void RefreshLayout();
    virtual bool IsVersionZero(std::uint16_t version);
    // The plain renderer never draws the draft label.
    virtual bool FilterDraftFlag(bool flag);
    virtual plat::gfx::Size GetClientSize();
    virtual bool GetAuxDraftFlag();
    virtual void UpdateScrollRanges();
    virtual void OnVScroll(int code, int pos);
    virtual void OnVisiblePagesChanged() {}
    virtual std::uint32_t GetTextColor() { return m_textColor; }
    virtual void SetTextColor(std::uint32_t color) { m_textColor = color; }
    // A line's label is drawn on a row of its own above the line.
    virtual bool TimestampOnOwnRow() { return true; }
    virtual bool IsWideLabelIndent() { return false; }
    virtual int GetTextLeft(int charWidth) { return 3 * charWidth; }
    virtual int GetPageDigits();
    virtual void CreateFonts(int zoom);
    // The height CreateFonts gives the fonts at a zoom (negative: the character height in pixels).
    virtual int FontHeight(int zoom);
    // Some shown signature lies on the page: its placement's page, or the default signature page
    // for one without a placement.
    virtual bool IsSignaturePage(int pageIndex);
    virtual bool SignaturesEnabled() { return true; }
    virtual void OnVScrolled(bool /*redraw*/, int /*oldPos*/, int /*newPos*/) {}
    virtual void OnTopPageChanged(int /*pageIndex*/) {}
    virtual void CreateBrushes() {}

    // ---- painting ----
    // Paints the client rectangle of the device context: white background, the pages from the top
    // page down to the bottom edge, and the hooks below. Assumes nothing about a window, so the
    // same code paints the window's off-screen image, print pages and pictures.
    virtual void OnDraw(plat::gfx::DC& dc, const plat::gfx::Rect& client);
    // The colour of the rules under the lines and of the margin line.
    virtual plat::gfx::Color GetRuleColor() { return plat::gfx::rgb(220, 220, 255); }
    virtual int AdjustTextLeft(int x) { return x; }
    // True when it painted the margin itself; the rest of the client area is then made white.
    virtual bool PaintMargin(plat::gfx::DC& /*dc*/, const plat::gfx::Rect& /*margin*/) { return false; }
    virtual void BeforePaint() {}
    // "Times New Roman" of the given (cell) height, regular.
    virtual plat::gfx::FontSpec CreateLabelFont(int height);
    // The custom watermark is on and the page number is in its page list.
    virtual bool PageShowsWatermark(int pageNumber);
    virtual bool IsSignatureShown(int /*index*/) { return true; }
    virtual int GetSealedSignatureIndex() { return 0; }
    // The pen of the line along the margin of each page; none: the rule pen.
    virtual std::optional<plat::gfx::Color> GetMarginPen() { return std::nullopt; }
    // True when it drew the line's number (and label) itself.
    virtual bool DrawLineNumberSpecial(plat::gfx::DC& /*dc*/, int /*pageIndex*/, int /*lineNumber*/,
                                       const std::string& /*number*/, const char* /*label*/, int /*y*/,
                                       const plat::gfx::TextMetrics& /*metrics*/) {
        return false;
    }
    // Before a row's text: the rule under the row when DrawRules is on and the page has no
    // signature. `ordinal` counts the line's rows from 0; the columns are the row's in the line.
    virtual void DrawLineDecoration(plat::gfx::DC& dc, int pageIndex, int lineNumber, int ordinal, int x,
                                    int y, const plat::gfx::TextMetrics& metrics, int right,
                                    const std::string& text, int firstColumn, int endColumn, bool labelDrawn);
    // Whether some exhibit link covers the line; its rows are then drawn by DrawLinkedText.
    virtual bool LineHasLinks(int /*pageIndex*/, int /*lineNumber*/) { return false; }
    // Draws the characters of a row at (x, y): `text` starts at column `firstColumn` of the line,
    // the row ends at `endColumn`. Plain text output here; views draw their links.
    virtual void DrawLinkedText(plat::gfx::DC& dc, int x, int y, std::string_view text, int firstColumn,
                                int endColumn, int pageIndex, int lineNumber,
                                const plat::gfx::TextMetrics& metrics);
    // After a row's text and its selection.
    virtual void DrawHitHighlight(plat::gfx::DC& /*dc*/, int /*pageIndex*/, int /*lineNumber*/, int /*x*/,
                                  int /*y*/, int /*firstColumn*/, int /*endColumn*/,
                                  const plat::gfx::TextMetrics& /*metrics*/) {}
    virtual void DrawLineOverlay(plat::gfx::DC& /*dc*/, int /*pageIndex*/, int /*lineNumber*/, int /*x*/,
                                 int /*y*/, int /*firstColumn*/, int /*endColumn*/,
                                 const plat::gfx::TextMetrics& /*metrics*/) {}
    virtual void OnAfterPaint(plat::gfx::DC& /*dc*/, const plat::gfx::TextMetrics& /*metrics*/) {}
    virtual void OnPaintCorner(plat::gfx::DC& /*dc*/, int /*x*/, int /*hOffset*/) {}
    // The off-screen picture of a paint; a null picture makes the paint go straight to the
    // window.
    virtual plat::gfx::Image CreatePaintImage(int width, int height);
    // A click on a signature page of a transcript with electronic signatures opens the
    // signature (ShowSignature) and goes no further.
    virtual bool OnLButtonDownHook(int x, int y);
    // The signature a click at the client point opens: the placed one on the point's page, or
    // signature 0 on the default page when none is placed; -1 for none.
    int SignatureIndexAt(int x, int y);
    virtual void ShowSignature(int /*index*/) {}
    // One display row that the last OnDraw painted (wholly or partly inside the client area):
    // its top, the line it belongs to and the characters drawn on it.
    struct PaintedRow {
        int top = 0;
        int pageIndex = 0;
        int lineNumber = 0;
        int ordinal = 0;  // the row's place among its line's rows, from 0
        std::string text;
    };
    const std::vector<PaintedRow>& GetPaintedRows() const { return m_paintedRows; }
    int GetFirstVisiblePage() const { return m_nFirstVisiblePage; }
    int GetLastVisiblePage() const { return m_nLastVisiblePage; }
    // The speaker labels that are never drawn bold; empty in the viewer.
    void SetSpeakerExclusions(std::vector<std::string> exclusions) {
        m_speakerExclusions = std::move(exclusions);
    }

    // ---- mouse selection ----
    virtual void OnLButtonDown(int x, int y, unsigned keys);
    virtual void OnLButtonUp();
    virtual void OnMouseMove(int x, int y, unsigned keys);
    virtual void OnSelectionEnd() {}
    virtual void OnSelectionChanged(bool /*final*/) {}

    // The place under a client point (page index, line number, position); false without a
    // document.
    bool PointFromPosition(int x, int y, CTranscriptPoint& point);
    void GetLineRect(int pageIndex, int line, plat::gfx::Rect& rect, int position);

    // ZrtAx::IZrtAxWindowBase
    plat::ui::Window* GetWindow() override { return this; }
    void ScrollToAnnotation(long) override {}
    void ScrollToExhibitLink(long) override {}
    void ScrollTo(std::shared_ptr<IContentLocation> location) override;
    void PrevPage() override;
    void NextPage() override;
    void PrevReportItem() override;
    void NextReportItem() override;
    void FitToWidth() override;
    void FitToHeight() override;
    void ActualSize() override {}
    void ResetZoom() override {}
    void Zoom(float factor) override;
    void GetZoom(float& factor) override;
    void CopySelectionToClipboard() override;
    void CopySelectionToClipboardWithCitation() override;
    void CopyOCRSelectionToClipboard(short first, long second) override;
    void CopyFullDocumentOCRToClipboard() override;
    void CopyActiveReportItemToClipboardWithCitation() override;
    void CopyFullReportToClipboardWithCitation() override;
    void GetPageCount(int& count) override;
    void GetCurrentPage(int& page) override;
    void GoToPage(int page) override;
    void GetReportItems(long argument) override;
    void GetActiveReportItem(long argument) override;
    void SetActiveReportItem(int item) override;

    CTXFile* GetDocument() const { return m_pDocument; }
    CTXAuxData* GetAuxData() const { return m_pAux.get(); }
    // The transcript print handler over the document and its aux data, made on the first call
    // through the factory that start-up registers; null without a document, a factory or a
    // default printer (logged).
    CPreviewHandler* GetPrintHandler();
    const CTxLayout& Layout() const { return m_layout; }
    int GetCharWidth() const { return m_nCharWidth; }
    int GetLineHeight() const { return m_nLineHeight; }
    int GetLabelColumn() const { return m_nLabelColumn; }
    int GetColumns() const { return m_nColumns; }
    int GetFirstPageNumber() const { return m_nFirstPageNumber; }
    int GetLastPageNumber() const { return m_nLastPageNumber; }
    bool IsFullText() const { return m_nFullText != 0; }
    bool IsDraft() const { return m_bDraft; }
    std::uint32_t GetSecurityVersion() const { return m_nSecurityVersion; }
    const plat::gfx::FontSpec& GetNormalFont() const { return m_normalFont; }
    const plat::gfx::FontSpec& GetBoldFont() const { return m_boldFont; }
    std::shared_ptr<CTXOptions> GetOptions() const { return m_pOptions; }

protected:
    void onSize(int width, int height) override;
    void onVScroll(int code, int pos) override;
    void onHScroll(int code, int pos) override;
    bool onKeyDown(int virtualKey) override;
    bool onMouseWheel(int delta, plat::gfx::Point screen, unsigned keys) override;
    plat::ui::Cursor cursorAt(plat::gfx::Point point) override;
    void onPaint(plat::gfx::DC& dc) override;
    void onTimer(int id) override;
    void onMouseDown(plat::ui::MouseButton button, plat::gfx::Point point, unsigned keys) override;
    void onMouseUp(plat::ui::MouseButton button, plat::gfx::Point point, unsigned keys) override;
    void onMouseMove(plat::gfx::Point point, unsigned keys) override;
    void ScrollStep(long first, int reserved, int backward, int unused) override;

    // Loads the document and its aux data; `inCreate` also fills the aux data's fields.
    void LoadDocument(CTXFile* document, bool inCreate);
    // Label column, page digits and text left for the current metrics.
    void ComputeMargin();

    std::uint32_t m_textColor = 0;
    int m_nZoom = 0;
    CTXFile* m_pDocument = nullptr;
    std::unique_ptr<CTXAuxData> m_pAux;
    std::shared_ptr<CPreviewHandler> m_pPrintHandler;
    std::uint16_t m_nFullText = 0;
    std::uint32_t m_nSecurityVersion = 0;
    bool m_bDraft = false;
    int m_nPageGap = 1;
    int m_nFocusAfterScroll = 0;
    int m_nFirstVisiblePage = 1;
    int m_nLastVisiblePage = 1;
    int m_nFirstPageNumber = 0;
    int m_nLastPageNumber = 0;
    int m_nColumns = 88;
    int m_nPageDigits = 0;
    int m_nLabelColumn = 0;
    int m_nTextIndent = 4;
    CTranscriptPoint m_selAnchor;
    CTranscriptPoint m_selEnd;
    bool m_bLineMode = false;
    bool m_bDragging = false;
    std::shared_ptr<CTXOptions> m_pOptions;
    CTXSessionMgr* m_pSessions;
    plat::gfx::FontSpec m_normalFont;
    plat::gfx::FontSpec m_boldFont;
    int m_nCharWidth = 0;
    int m_nLineHeight = 0;
    int m_nAveWidth = 0;
    // One picture per signature of the aux data, rebuilt when their number differs; the seal.
    std::vector<CTxSigPicture> m_sigPictures;
    std::unique_ptr<CTxSigPicture> m_pSealPicture;
    std::vector<std::string> m_speakerExclusions;
    std::vector<PaintedRow> m_paintedRows;

private:
    struct PaintState;
    void PaintPageTop(plat::gfx::DC& dc, PaintState& state, const CTranscriptPage& page);
    void PaintSignatures(plat::gfx::DC& dc, PaintState& state, const CTranscriptPage& page);
    // Paints one numbered line from state.y; true when one of its rows was wholly visible.
    bool PaintLine(plat::gfx::DC& dc, PaintState& state, const CNumberedLine& line, bool normalNumbers);
    // Repaints the rows on screen whose selected columns differ between the two ranges.
    void InvalidateSelectionChange(const CTranscriptRange& before, const CTranscriptRange& after);
    CTranscriptRange CurrentSelection() const { return CTranscriptRange(m_selAnchor, m_selEnd); }
    class Sink;
    // The copies share one rule: CopyCite forced to the wanted value for one copy.
    void CopyWithCitation(bool cite);
    void SyncLayout();

    CTXFilePageSource m_source;
    CTxLayout m_layout;
    std::unique_ptr<Sink> m_pSink;
};
