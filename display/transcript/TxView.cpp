/*
 * Draws a transcript's line numbers, links, search hits and hit block, and turns mouse input into
 * links followed, signatures opened, context menus and selection events. CBaseTxUI does the
 * drawing and input on top of CTranscriptUI and leaves signatures, the menu choice and the events
 * to CViewerTxUI. A left press passes OnLButtonDownHook, which may note a signature that
 * OnSelectionEnd opens later. A finished selection goes through OnSelectionChanged to
 * FireSelection. Internally pages are zero-based indexes, while dialogs, line labels and an
 * event's start and end points use the document's own page numbers.
 */
#include "display/transcript/TxView.h"

#include <algorithm>
#include <cstdio>

#include "bundle/manager/BundleManager.h"
#include "controllers/core/AppManager.h"
#include "controllers/core/OptionsController.h"
#include "controllers/core/SignatureDlg.h"
#include "devkit/VXLogger.h"
#include "display/TXOptions.h"
#include "display/TranscriptOps.h"
#include "display/TxHitStepping.h"
#include "display/links/TxExhibitLinkRenderer.h"
#include "foundation/text/TextHelpers.h"
#include "platform/ui/Resources.h"
#include "platform/ui/frame/Desktop.h"
#include "platform/ui/window/PopupMenu.h"
#include "shell/kit/dialogs/GoToPageDlg.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TranscriptPage.h"
#include "transcript/text/TranscriptRangeText.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

// Stands for the end of a line whose length is not at hand. Hit shading cuts it down to the row
// through overlap(), and the hit block uses it as the last position of a line.
constexpr unsigned kLineEnd = 255;

// Null while there is no options controller, so each caller brings its own fallback: timestamps
// off, bold mode 3, page and line and citation included in copies.
CTranscriptDisplayOptions* displayOptions() {
    COptionsController* options = RqxGetOptionsController();
    return options ? options->GetTranscriptDisplayOptions() : nullptr;
}

// A row's columns [first, end) against a hit's columns on the same line.
bool overlap(int first, int end, int hitFirst, int hitEnd, int& from, int& to) {
    // Both spans are half-open. A row of columns 0 to 40 and a hit of 30 to 55 give 30 to 40; a
    // hit starting at 40 gives an empty span and false, as it belongs to the next row.
    from = std::max(first, hitFirst);
    to = std::min(end, hitEnd);
    return from < to;
}

}  // namespace

void RegisterTxViewResources() {
    // The static's initializer runs once per process, so every view's constructor can call this
    // without adding the menu again.
    static const bool registered = [] {
        ui::Menu menu;
        // Stays empty and takes the first position, which makes the viewer's popup the second. The
        // submenu number that GetContextMenu hands out has to agree with this order.
        menu.appendPopup("Transcript Context");
        ui::Menu& viewer = menu.appendPopup("Viewer Selected Text Context");
        viewer.append(CViewerTxUI::IDM_CONTEXT_COPY, "&Copy");
        viewer.append(CViewerTxUI::IDM_PLAY_VIDEO, "&Play Video");
        ui::res::addMenu(CViewerTxUI::kContextMenu, menu);
        return true;
    }();
    (void)registered;
}

// The start and end points carry page numbers, while the range keeps page indexes; FireSelection
// fills them that way. The content id is not a parameter and is set by the sender afterwards.
CViewerSelectionEvent::CViewerSelectionEvent(int code, CTXFile* document, CTranscriptPoint start,
                                             CTranscriptPoint end, const CTranscriptRange& range)
    : CKvoEvent(kCategory, code), m_pDocument(document), m_start(start), m_end(end), m_range(range) {
    m_bFlag = 1;
}

// Goes through the copy constructor, so a content id set after construction comes along. The
// document itself is not duplicated.
std::unique_ptr<CKvoEvent> CViewerSelectionEvent::Clone() const {
    return std::make_unique<CViewerSelectionEvent>(*this);
}

// ---- CBaseTxUI ----

CBaseTxUI::CBaseTxUI(std::shared_ptr<CTXOptions> options, const CContentId& id,
                     ITranscriptSearchHitProvider* hits, CTXFile* document, ITxUiCmd* listener)
    : CTranscriptUI(std::move(options), RqxGetTranscriptManager()),
      m_contentId(id),
      m_pListener(listener),
      m_pLinks(std::make_unique<CTxExhibitLinkRenderer>(document, id)),
      m_pHits(hits) {
    RegisterTxViewResources();
    m_nPageGap = 0;
    m_nTextIndent = 10;
}

CBaseTxUI::~CBaseTxUI() = default;

int CBaseTxUI::Create(ui::Window* parent, CTXFile* document, const char* title, gfx::Rect rect, int unused1,
                      int unused2, std::uint32_t style) {
    const int result = CTranscriptUI::Create(parent, document, title, rect, unused1, unused2, style);
    // Runs after the base has been given the document, and whatever the base's result was; that
    // result is returned unchanged.
    if (m_pLinks) m_pLinks->BuildLinks();
    return result;
}

bool CBaseTxUI::GetShowTimestamps() {
    const CTranscriptDisplayOptions* o = displayOptions();
    return o != nullptr && o->m_bShowTimeStamps;
}

// Translates the stored mode into the renderer's: 1, 2 and 4 pass through, 3 becomes 0, and
// everything else becomes 3. A stored 0 also takes the last path, so it is written back as 0 and
// drawn as 3.
int CBaseTxUI::GetBoldMode() {
    CTranscriptDisplayOptions* o = displayOptions();
    if (o == nullptr) return 3;
    const int mode = o->m_nBoldMode;
    if (mode == 1 || mode == 2 || mode == 4) return mode;
    if (mode == 3) return 0;
    // An unknown stored mode is put back to "none" and drawn as the renderer's mode 3 (none).
    o->m_nBoldMode = 0;
    return 3;
}

bool CBaseTxUI::GetCopyPageLine() {
    const CTranscriptDisplayOptions* o = displayOptions();
    return o == nullptr || o->m_bIncludePageLine;
}

bool CBaseTxUI::GetCopyCitation() {
    const CTranscriptDisplayOptions* o = displayOptions();
    return o == nullptr || o->m_bIncludeCitation;
}

void CBaseTxUI::OnVisiblePagesChanged() {
    if (m_pListener != nullptr)
        m_pListener->OnVisiblePages(GetFirstVisiblePage(), GetLastVisiblePage(), m_nFirstPageNumber,
                                    m_nLastPageNumber);
}

// Opens the signature noted by the mouse press, provided the press did not grow into a selection.
// Dragging across a signature therefore selects text and drops the pending signature.
void CBaseTxUI::OnSelectionEnd() {
    if (HasSelection()) {
        m_bSignaturePending = false;
        return;
    }
    if (m_bSignaturePending) {
        // Cleared before the call because the viewer's ShowSignature runs a modal dialog; a
        // selection end arriving meanwhile finds nothing pending and opens no second one.
        m_bSignaturePending = false;
        ShowSignature(m_nPendingSignature);
    }
}

void CBaseTxUI::OnSelectionChanged(bool final) {
    // Intermediate changes are dropped here, so consumers get one event for a finished selection
    // and not one for each step of a drag.
    if (!final) return;
    if (HasSelection()) {
        const CTranscriptRange range = GetOrderedSelection();
        char text[64];
        std::snprintf(text, sizeof text, "TopEnd: %d:%d:%d", range.GetStart().GetPage(),
                      range.GetStart().GetLine(), range.GetStart().GetPosition());
        VXLogPPDebug(text);
        std::snprintf(text, sizeof text, "BottomEnd: %d:%d:%d", range.GetEnd().GetPage(),
                      range.GetEnd().GetLine(), range.GetEnd().GetPosition());
        VXLogPPDebug(text);
    }
    FireSelection(!HasSelection());
}

bool CBaseTxUI::PaintMargin(gfx::DC& dc, const gfx::Rect& margin) {
    dc.fillRect(margin, kMarginColor);
    return true;
}

// The text's left edge before horizontal scrolling. With no label column, five page digits and a
// character width of 8 it is 8 * (5 + 0 + 3) = 64. Line numbers are aligned to this edge and
// clicks left of it are swallowed, so both follow a change made here.
int CBaseTxUI::GetTextLeft(int charWidth) {
    return charWidth * (GetPageDigits() + m_nLabelColumn + 3);
}

int CBaseTxUI::FontHeight(int zoom) {
    // The vertical resolution of the view's screen; a view not yet created measures at 96 dpi.
    const int dpi = isCreated() ? measuringDC().dpiY() : 96;
    const int pointsTwelve = (12 * dpi + 36) / 72;  // MulDiv(12, dpi, 72), rounded
    // Negative, as GDI asks for a character height rather than a cell height. At 96 dpi twelve
    // points give 1188 / 72 = 16 pixels, so zoom 150 yields -24 and zoom 87 yields -13, the
    // fraction being cut off.
    return -(zoom * pointsTwelve / 100);
}

int CBaseTxUI::GetPageDigits() {
    // Without a label column the width is fixed at five digits, whatever the document's page
    // numbers; otherwise the base class measures it.
    if (m_nLabelColumn == 0) return 5;
    return CTranscriptUI::GetPageDigits();
}

bool CBaseTxUI::DrawLineNumberSpecial(gfx::DC& dc, int pageIndex, int lineNumber, const std::string& number,
                                      const char* label, int y, const gfx::TextMetrics&) {
    if (m_pDocument == nullptr) return false;
    const int w = m_nAveWidth;
    const int hOffset = Layout().HOffset();
    const int textLeft = GetTextLeft(m_nCharWidth);
    const bool hasLabel = label != nullptr && *label != '\0' && GetShowTimestamps();
    // Matches no line number, so when the page cannot be had or has no lines, the number is drawn
    // as it was passed in.
    int firstLine = -1;
    if (CTranscriptPage* page = m_pDocument->GetPage(static_cast<unsigned>(pageIndex))) {
        if (const CNumberedLine* first = page->GetFirstLine()) firstLine = first->GetLineNumber();
        // Every page obtained from GetPage is given back with ReleasePage. The line number has
        // been copied out by now, so nothing points into the page afterwards.
        m_pDocument->ReleasePage(page);
    }
    std::string shown = number;
    if (lineNumber == firstLine) {
        char text[32];
        std::snprintf(text, sizeof text, "%d:%d", static_cast<int>(m_pDocument->GetPageNumber(pageIndex)),
                      lineNumber);
        shown = text;
        if (hasLabel) dc.textOut(w / 2 - hOffset, y, std::string(label) + " ");
    } else if (hasLabel) {
        dc.textOut(w / 2 - hOffset + 8, y, label);
    }
    // Right-aligned so that the number ends half a character before the text. With the text at 64,
    // w of 8 and "12:1", it starts at 64 - 4 - 32 = 28, less the scroll offset.
    dc.textOut(textLeft - w / 2 - static_cast<int>(shown.size()) * w - hOffset, y, shown);
    return true;
}

void CBaseTxUI::DrawLineDecoration(gfx::DC& dc, int pageIndex, int lineNumber, int ordinal, int x, int y,
                                   const gfx::TextMetrics& metrics, int right, const std::string& text,
                                   int firstColumn, int endColumn, bool labelDrawn) {
    CTranscriptUI::DrawLineDecoration(dc, pageIndex, lineNumber, ordinal, x, y, metrics, right, text,
                                      firstColumn, endColumn, labelDrawn);
    if (m_pHits == nullptr) return;
    const int w = m_nAveWidth;
    const int h = m_nLineHeight;
    // The provider is asked again for each row drawn, so changed hits show with the next repaint
    // and no copy is kept here. A line wrapped over several rows gets the same hits for each, and
    // overlap() picks the row's share.
    for (const CTranscriptRange& hit : m_pHits->GetHitsOnLine(m_contentId, pageIndex, lineNumber)) {
        int hitFirst = 0;
        int hitEnd = 0;
        const CTranscriptPoint start = hit.GetStart();
        const CTranscriptPoint end = hit.GetEnd();
        // A zero start marks a hit that has just its end point set; that point is where the word
        // begins, and its length is taken from the line's text.
        if (start.GetValue() == 0) {
            // A point hit: the word that starts there.
            hitFirst = static_cast<int>(end.GetPosition());
            hitEnd = hitFirst + GetWordLength(text.c_str(), static_cast<int>(text.size()), hitFirst);
        } else {
            hitFirst = start.GetLine() == static_cast<unsigned>(lineNumber) &&
                               start.GetPage() == static_cast<unsigned>(pageIndex)
                           ? static_cast<int>(start.GetPosition())
                           : 0;
            hitEnd = end.GetLine() == static_cast<unsigned>(lineNumber) &&
                             end.GetPage() == static_cast<unsigned>(pageIndex)
                         ? static_cast<int>(end.GetPosition())
                         : static_cast<int>(kLineEnd);
        }
        int from = 0;
        int to = 0;
        if (!overlap(firstColumn, endColumn, hitFirst, hitEnd, from, to)) continue;
        // Columns count from the start of the line, but x is where this row begins. On a row
        // starting at column 40, a hit from column 45 starts five characters in.
        const int left = x + w * (from - firstColumn);
        dc.fillRect(gfx::Rect{left, y, left + w * (to - from), y + h}, kHitShade);
    }
}

bool CBaseTxUI::LineHasLinks(int pageIndex, int lineNumber) {
    return m_pLinks && m_pLinks->LineHasLink(pageIndex, lineNumber);
}

void CBaseTxUI::DrawLinkedText(gfx::DC& dc, int x, int y, std::string_view text, int firstColumn, int,
                               int pageIndex, int lineNumber, const gfx::TextMetrics& metrics) {
    // Uses the link renderer without a null test. The constructor creates it, and LineHasLinks
    // answers false when there is none.
    m_pLinks->DrawLineText(dc, x, y, text.data(), static_cast<int>(text.size()), firstColumn, pageIndex,
                           lineNumber, metrics, false, GetBoldFont());
}

void CBaseTxUI::DrawHitHighlight(gfx::DC& dc, int pageIndex, int lineNumber, int x, int y, int firstColumn,
                                 int endColumn, const gfx::TextMetrics&) {
    if (!m_bHitBlockShown) return;
    const CTranscriptPoint lineStart(static_cast<unsigned>(pageIndex), static_cast<unsigned>(lineNumber), 0);
    const CTranscriptPoint lineEnd(static_cast<unsigned>(pageIndex), static_cast<unsigned>(lineNumber),
                                   kLineEnd);
    if (lineEnd < m_hitBlock.GetStart() || m_hitBlock.GetEnd() < lineStart) return;
    (void)firstColumn;
    (void)endColumn;
    // The block covers whole lines, so each of its rows is boxed from the text's left edge.
    const gfx::Rect box{x - m_nTextIndent + 4, y, clientRect().right, y + m_nLineHeight};
    // The AND fill keeps the text visible: only the white behind it takes the colour.
    dc.fillRect(box, kHitBlockFill, gfx::RasterOp::And);
    dc.fillRect(gfx::Rect{box.left, box.top, box.right, box.top + 1}, kHitBlockEdge);
    dc.fillRect(gfx::Rect{box.left, box.bottom - 1, box.right, box.bottom}, kHitBlockEdge);
}

// True means the click is used up here; false lets the base class go on with its selection. The
// order matters: a link is followed first, then the margin swallows the click, and then a
// signature is looked for.
bool CBaseTxUI::OnLButtonDownHook(int x, int y) {
    m_bSignaturePending = false;
    if (m_pDocument == nullptr) return false;
    CTranscriptPoint point;
    const bool onText = PointFromPosition(x, y, point);
    if (onText && m_pLinks && m_pLinks->FollowLink(point)) return true;
    // The margin takes no click: no selection, no focus.
    if (x + Layout().HOffset() < GetTextLeft(m_nCharWidth)) return true;
    const int index = SignatureIndexAt(x, y);
    if (index >= 0) {
        // Noted but not opened yet, and the press still goes on to the base class, so a drag that
        // begins on a signature can select text. OnSelectionEnd decides.
        m_nPendingSignature = index;
        m_bSignaturePending = true;
    }
    return false;
}

// A right release goes to the context menu and does not reach the base class; the other buttons
// do.
void CBaseTxUI::onMouseUp(ui::MouseButton button, gfx::Point point, unsigned keys) {
    if (button == ui::MouseButton::Right) {
        OnRButtonUp(point.x, point.y);
        return;
    }
    CTranscriptUI::onMouseUp(button, point, keys);
}

ui::Cursor CBaseTxUI::cursorAt(gfx::Point point) {
    CTranscriptPoint at;
    std::string exhibit;
    int type = 0;
    if (m_pLinks && PointFromPosition(point.x, point.y, at) &&
        m_pLinks->HitTest(at, exhibit, type, false, nullptr))
        return ui::Cursor{ui::Cursor::Shape::Hand};
    return CTranscriptUI::cursorAt(point);
}

// Leaves what was clicked in m_strContextLink, m_contextRange and m_contextPoint before the menu
// opens. They are reset first, so a click off the text, which shows no menu, does not leave the
// previous click's values behind.
void CBaseTxUI::OnRButtonUp(int x, int y) {
    SetFocus();
    m_strContextLink.clear();
    m_contextRange = CTranscriptRange();
    m_contextPoint = CTranscriptPoint();
    if (!PointFromPosition(x, y, m_contextPoint)) return;
    std::string exhibit;
    int type = 0;
    CTranscriptRange linkRange;
    // A link takes precedence over a selection beneath the same point, and its range becomes the
    // context range.
    if (m_pLinks && m_pLinks->HitTest(m_contextPoint, exhibit, type, true, &linkRange)) {
        m_strContextLink = exhibit;
        m_contextRange = linkRange;
    } else if (HasSelection()) {
        const CTranscriptRange selection = GetOrderedSelection();
        // Both ends of the selection count as inside. A click elsewhere clears the selection and
        // leaves the context range empty.
        if (!(m_contextPoint < selection.GetStart()) && !(selection.GetEnd() < m_contextPoint))
            m_contextRange = selection;
        else
            ClearSelection();
    }
    int submenu = 0;
    const int menuId = GetContextMenu(m_strContextLink, submenu);
    const ui::Menu* menu = ui::contextMenuResource(menuId, submenu);
    if (menu == nullptr) return;
    // The commands go along the main window's route; this window's while there is none.
    ui::Window* target = ui::mainWindow();
    if (target == nullptr) target = this;
    ui::trackPopupMenu(*menu, clientToScreen(gfx::Point{x, y}), target, this);
}

void CBaseTxUI::CopyCommand() {
    if (HasSelection()) CopySelection(GetCopyPageLine(), true);
}

void CBaseTxUI::GoToPageCommand() {
    if (m_pDocument == nullptr) return;
    int topPage = 0;
    int topOffset = 0;
    GetScrollPosition(topPage, topOffset);
    CGoToPageDlg dlg(this);
    // The dialog works in the document's page numbers, so the top page's index is converted for it
    // here, and its answer is turned back into an index below.
    dlg.SetPageRange(static_cast<int>(m_pDocument->GetPageNumber(topPage)), m_nFirstPageNumber,
                     m_nLastPageNumber);
    if (dlg.doModal() != ui::IDOK) return;
    std::uint16_t index = m_pDocument->FindPageIndex(static_cast<std::uint32_t>(dlg.GetPage()), true);
    // A number with no page, or an index past the end, goes to the last page: index 199 in a
    // document of 200 pages.
    if (index == 0xFFFF || index >= m_pDocument->GetPageCount()) index = m_pDocument->GetPageCount() - 1;
    ScrollTo(index, 0, true, true);
}

// Counts by walking the page's line list, and answers 0 when there is no document or page.
// ShowHitLines uses it to carry line numbers over a page break.
int CBaseTxUI::PageLineCount(int pageIndex) {
    if (m_pDocument == nullptr) return 0;
    CTranscriptPage* page = m_pDocument->GetPage(static_cast<unsigned>(pageIndex));
    if (page == nullptr) return 0;
    int count = 0;
    for (const CNumberedLine* line = page->GetFirstLine(); line != nullptr; line = line->GetNext()) ++count;
    m_pDocument->ReleasePage(page);
    return count;
}

// Marks the line with `context` lines on either side and scrolls to it. Three zeros, or a missing
// document, remove the block instead.
void CBaseTxUI::ShowHitLines(int pageIndex, int line, int context) {
    if ((pageIndex == 0 && line == 0 && context == 0) || m_pDocument == nullptr) {
        m_bHitBlockShown = false;
        m_hitBlock = CTranscriptRange();
        Invalidate(true);
        return;
    }
    const int pages = m_pDocument->GetPageCount();
    int startPage = pageIndex;
    int startLine = line - context;
    if (startLine < 1) {
        if (pageIndex > 0) {
            startPage = pageIndex - 1;
            startLine = PageLineCount(startPage) + line - context;
        } else {
            startLine = 1;
        }
    }
    int endPage = pageIndex;
    int endLine = line + context;
    const int rows = PageLineCount(pageIndex);
    if (endLine > rows) {
        if (pageIndex + 1 < pages) {
            endPage = pageIndex + 1;
            endLine = line + context - rows;
        } else {
            endLine = rows;
        }
    }
    m_hitBlock = CTranscriptRange(CTranscriptPoint(startPage, startLine, 0),
                                  CTranscriptPoint(endPage, endLine, kLineEnd));
    m_bHitBlockShown = true;
    ScrollTo(pageIndex, line, true, false);
    Invalidate(true);
}

void CBaseTxUI::ShowDocumentProperties() {
    if (ITranscriptOps* ops = GetTranscriptOps()) ops->TranscriptProperties(m_contentId, this);
}

// ---- CViewerTxUI ----

CViewerTxUI::CViewerTxUI(std::shared_ptr<CTXOptions> options, const CContentId& id,
                         ITranscriptSearchHitProvider* hits, CTXFile* document, std::string wordIndexFolder,
                         ITxHitPainter* painter, ITxUiCmd* listener)
    : CBaseTxUI(std::move(options), id, hits, document, listener),
      m_strWordIndexFolder(std::move(wordIndexFolder)),
      m_strDocumentPath(document ? document->GetFileName() : std::string()),
      m_pPainter(painter) {
    // Covers the two codes FireSelection sends; a further code would need its own registration
    // here.
    RegisterProducer(CViewerSelectionEvent::kCategory, CViewerSelectionEvent::kSelected);
    RegisterProducer(CViewerSelectionEvent::kCategory, CViewerSelectionEvent::kCleared);
}

CViewerTxUI::~CViewerTxUI() = default;

std::string CViewerTxUI::SelectionKey() {
    // The store is keyed by the content id's text, as the transcript page fills it.
    return m_contentId.m_strId;
}

bool CViewerTxUI::IsSignatureShown(int index) {
    CPublisherAppManager* manager = RqxGetAppManager();
    // With no application manager there are no stored choices, so every signature counts as shown.
    return manager == nullptr || manager->m_signatureSelections.IsSelected(SelectionKey(), index);
}

int CViewerTxUI::GetSealedSignatureIndex() {
    CPublisherAppManager* manager = RqxGetAppManager();
    return manager ? manager->m_signatureSelections.FirstSelected(SelectionKey()) : 0;
}

void CViewerTxUI::ShowSignature(int index) {
    // The signature that was clicked, not the first flagged one. The dialog starts at the first
    // shown record when its ordinal is 0, so the clicked record's place among the shown ones
    // goes with it.
    CPublisherAppManager* manager = RqxGetAppManager();
    // The ordinal counts from 0 among the shown records: with records 1, 3 and 4 shown, a click on
    // 4 passes 2. A negative answer is raised to 0.
    const int ordinal =
        manager ? std::max(0, manager->m_signatureSelections.SelectedOrdinal(SelectionKey(), index)) : 0;
    CSignatureDlg dlg(m_contentId, "", index, this, ordinal);
    dlg.doModal();
}

int CViewerTxUI::GetContextMenu(const std::string&, int& submenu) {
    submenu = kContextSubmenu;
    return kContextMenu;
}

// Sends the cleared event with empty points and range, but still with the document and content id,
// so a consumer can tell whose selection went away.
void CViewerTxUI::FireSelection(bool empty) {
    if (empty) {
        CViewerSelectionEvent event(CViewerSelectionEvent::kCleared, m_pDocument, CTranscriptPoint(),
                                    CTranscriptPoint(), CTranscriptRange());
        event.m_contentId = m_contentId;
        Fire(&event);
        return;
    }
    const CTranscriptRange range = GetOrderedSelection();
    CTranscriptPoint start;
    CTranscriptPoint end;
    if (m_pDocument != nullptr) {
        // Start and end are converted to page numbers for consumers, while the event's range keeps
        // the indexes. Without a document both points stay empty.
        PagePointFromIndexPoint(*m_pDocument, start, range.GetStart());
        PagePointFromIndexPoint(*m_pDocument, end, range.GetEnd());
    }
    CViewerSelectionEvent event(CViewerSelectionEvent::kSelected, m_pDocument, start, end, range);
    event.m_contentId = m_contentId;
    // The event lives on this stack frame, so a receiver that wants it after the call needs its
    // own Clone.
    Fire(&event);
}
