/*
 * Shows the indexed words of one content item and sends the content window to a reference when it
 * is clicked. Setup either opens the index at once or, for a large file, creates the pane over an
 * empty list; the first paint then starts a worker, whose message swaps in the real list. Painting
 * and hit testing share one pointer position and record the hovered rectangle, which mouse moves
 * use to decide what to redraw. Selecting a reference copies its row into the control, and the
 * click handler reads that copy. The request, notifier and document request are unowned pointers
 * that must stay valid while the pane uses them.
 */
#include "display/wordindex/SimpleWordIndexControl.h"

#include <cstring>
#include <filesystem>
#include <vector>

#include "controllers/core/WordIndexManager.h"
#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "display/TXOptions.h"
#include "display/tabs/ContentDisplayRequest.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/DC.h"
#include "platform/text/CharClass.h"
#include "platform/ui/Input.h"
#include "search/client/SearchVX.h"
#include "search/words/ConcordedWord.h"
#include "search/words/WordList.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

constexpr int kMaxTyped = 32;
constexpr std::uint16_t kNoPage = 255;
// Posted by the first paint of a pane whose word index is still to be built, and by the worker
// that builds it when it has finished.
constexpr int kBuildMessage = 0x540;

}  // namespace

// Sets the cached pointer position on entry and puts the previous value back on exit, so a nested
// scope does not clear the one around it.
class CSimpleWordIndexControl::PointerScope {
public:
    explicit PointerScope(CSimpleWordIndexControl& control) : m_control(control), m_outer(control.m_pointer) {
        m_control.m_pointer = m_control.screenToClient(ui::cursorPos());
    }
    ~PointerScope() { m_control.m_pointer = m_outer; }
    PointerScope(const PointerScope&) = delete;
    PointerScope& operator=(const PointerScope&) = delete;

private:
    CSimpleWordIndexControl& m_control;
    std::optional<gfx::Point> m_outer;
};

gfx::Point CSimpleWordIndexControl::PointerInClient() {
    return m_pointer ? *m_pointer : screenToClient(ui::cursorPos());
}

CSimpleWordIndexControl::CSimpleWordIndexControl() {
    // The selection record points at the control's own row for its whole life, so later selections
    // only have to overwrite that row. Any page other than 0 also keeps the blank row from being
    // classed as a transcript reference.
    m_row.page = kNoPage;
    m_selected.m_pRow = &m_row;
    m_selected.m_dwTag = CSimpleWordOffset::kValidTag;
    if (!IsProduced(CSimpleWordIndexControlEvent::kCategory, CSimpleWordIndexControlEvent::kCode))
        RegisterProducer(CSimpleWordIndexControlEvent::kCategory, CSimpleWordIndexControlEvent::kCode);
}

CSimpleWordIndexControl::~CSimpleWordIndexControl() {
    destroy();
    // The list reads the client's files: it goes before the client's folder is removed.
    SetWordList(nullptr);
    m_pSimpleList.reset();
    // The release is made only when this pane asked the manager for a client or a build, so a pane
    // that never asked does not give up something it does not hold.
    if (m_bClientRequested) {
        if (CSimpleWordIndexManager* manager = RqxGetWordIndexManager())
            manager->ReleaseSearchClientForItem(m_strIndexRoot, m_contentId.m_strId);
    }
    UnregisterAll();
}

bool CSimpleWordIndexControl::Initialize(IBaseContentDisplayRequest* request,
                                         IWordSelectionNotifier* notifier, const CContentId& id,
                                         const std::string&, ui::Window* parent, const gfx::Rect& rect,
                                         NDocumentsTbl::EDocType docType) {
    m_pRequest = request;
    m_pNotifier = notifier;
    m_contentId = id;
    m_docType = docType;
    m_strIndexRoot = request != nullptr ? request->GetSearchFilesFolder() : std::string();
    // A long item's index takes a while to build: the pane says so and has it built on a worker
    // once the content beside it has been painted.
    std::error_code error;
    const std::uintmax_t bytes =
        request != nullptr ? std::filesystem::file_size(request->GetContentFilePath(), error) : 0;
    // The comparison is strict: with the default limit a file of 524288 bytes is opened at once
    // and one of 524289 is deferred. When the size cannot be read, file_size returns a huge value,
    // so the error is tested first and the index is opened directly.
    m_bBuildPending = !error && bytes > m_nDeferredBuildBytes && RqxGetWordIndexManager() != nullptr;
    m_bBuildPosted = false;
    m_pSimpleList = std::make_shared<CSimpleWordList>(m_bBuildPending ? nullptr : OpenSearchClient());
    // The handler is in place before the window exists, so a build message cannot arrive without
    // one. When the index is opened directly, an exception from that step has already left this
    // method by here.
    onMessage(kBuildMessage, [this](std::uintptr_t, std::intptr_t) {
        BuildNow();
        return std::intptr_t{0};
    });
    if (!Create(parent, rect, std::make_unique<CWIOptions>(), m_pSimpleList)) return false;
    CreateFonts();
    return true;
}

void CSimpleWordIndexControl::StartBuild() {
    CSimpleWordIndexManager* manager = RqxGetWordIndexManager();
    if (manager != nullptr && m_pRequest != nullptr) {
        // The worker's callback captures only the poster, not the control, so finishing a build
        // never touches the pane from the worker's thread. The list itself is swapped in by the
        // message handler.
        const ui::MessagePoster poster = messagePoster();
        if (manager->StartSearchClientBuild(m_strIndexRoot, m_contentId.m_strId, m_docType,
                                            m_pRequest->GetContentFilePath(),
                                            [poster] { poster.post(kBuildMessage); })) {
            // The manager holds the build now: it is released with the pane, running or not.
            m_bClientRequested = true;
            return;
        }
    }
    // Nothing to build on a worker (the item has its index already, or it cannot be built):
    // the list is taken from the event loop.
    postMessage(kBuildMessage);
}

void CSimpleWordIndexControl::BuildNow() {
    // The flag makes this run once. If a caller forces the build while the worker is busy, the
    // worker's later message finds the flag cleared and does nothing.
    if (!m_bBuildPending) return;
    // Must be cleared before the update below, which returns early without loading while a build
    // is pending.
    m_bBuildPending = false;
    // Waits for the worker when its build is still running.
    ui::WaitCursor wait;
    std::shared_ptr<CSearchVX> client;
    try {
        client = OpenSearchClient();
    } catch (CVXException* e) {
        // The pane stays empty, as one whose index could not be opened at creation.
        VXLogPPErrorF("The word index of %s could not be built: %s", m_contentId.m_strId.c_str(),
                      e->GetDevString().c_str());
        e->Delete();
    }
    m_pSimpleList = std::make_shared<CSimpleWordList>(client);
    SetWordList(m_pSimpleList);
    Update(true);
    invalidate();
}

void CSimpleWordIndexControl::onPaint(gfx::DC& dc) {
    if (!m_bBuildPending) {
        const PointerScope pointer(*this);
        CWordIndexUI::onPaint(dc);
        return;
    }
    enableScrollBar(ui::ScrollBar::Vertical, false);
    const gfx::FontSpec font = dc.selectFont(m_boldFont);
    dc.textOut(4, 4, kBuildingText);
    dc.selectFont(font);
    // The build starts after this paint, when the content beside the pane has been drawn too;
    // the list is shown when the worker says it has finished.
    if (!m_bBuildPosted) {
        // Later paints before the list arrives redraw the text but must not start a second build.
        m_bBuildPosted = true;
        StartBuild();
    }
}

std::shared_ptr<CSearchVX> CSimpleWordIndexControl::OpenSearchClient() {
    CSimpleWordIndexManager* manager = RqxGetWordIndexManager();
    if (manager == nullptr || m_pRequest == nullptr) return {};
    const std::string file = m_pRequest->GetContentFilePath();
    // Set before the call, so that the destructor still releases the item if the manager throws.
    m_bClientRequested = true;
    return manager->GetSearchClientForItem(m_strIndexRoot, m_contentId.m_strId, m_docType, file);
}

// Page 0 marks a transcript reference. Otherwise the upper 16 bits of the second point decide:
// 0xFFFE0000 gives 4, while 0x01F40064 has 500 there and gives 2. The top three values are
// therefore markers and cannot serve as ordinary data in that half.
int CSimpleWordIndexControl::ClassifySearchHit(const SWordWheelRowEx& row) {
    if (row.page == 0) return 1;
    switch (row.secondPoint >> 16) {
        case 0xFFFF:
            return 3;
        case 0xFFFE:
            return 4;
        case 0xFFFD:
            return 5;
        default:
            return 2;
    }
}

std::optional<CWIRenderer::SCitation> CSimpleWordIndexControl::GetCitation(CWordOffset* reference) {
    auto* simple = dynamic_cast<CSimpleWordOffset*>(reference);
    if (simple == nullptr || !simple->IsValid()) return std::nullopt;
    const SWordWheelRowEx row = *simple->m_pRow;
    if (ClassifySearchHit(row) == 1) {
        const CTranscriptPoint cited = CTranscriptPoint::FromValue(row.secondPoint);
        return SCitation{true, static_cast<int>(cited.GetPage()), static_cast<int>(cited.GetLine())};
    }
    return SCitation{false, row.page, 0};
}

void CSimpleWordIndexControl::PrepareReferenceArea(gfx::DC&, int*, int*, gfx::Rect* area, int*,
                                                   CConcordedWord*, int, int, int mode) {
    // The same 4-pixel shift applies to measuring, painting and hit testing; if one mode differed,
    // clicks would no longer line up with the drawn text.
    if (mode == modeHitTest || mode == modePaint || mode == modeMeasure) area->left += 4;
}

// Copies the reference and its row instead of keeping the caller's pointer, so the selection does
// not depend on the list's own storage. An invalid reference clears only the pointer and leaves
// the old row behind, so callers must check the pointer before reading the row.
void CSimpleWordIndexControl::SetSelectedOffset(CWordOffset* reference) {
    auto* simple = dynamic_cast<CSimpleWordOffset*>(reference);
    if (simple == nullptr || !simple->IsValid()) {
        m_pSelectedOffset = nullptr;
        return;
    }
    m_selected.m_point = simple->m_point;
    m_selected.m_dwTag = simple->m_dwTag;
    std::memcpy(&m_row, simple->m_pRow, sizeof m_row);
    m_selected.m_pRow = &m_row;
    m_pSelectedOffset = &m_selected;
}

void CSimpleWordIndexControl::CreateFonts() {
    // Font heights depend on the window's resolution, so a call before creation does nothing and
    // leaves the flag unset for a later try.
    if (m_bFontsMade || !isCreated()) return;
    const int dpi = measuringDC().dpiY();
    m_refFont = gfx::FontSpec{"Courier New", gfx::heightForPoints(9, dpi), 400};
    m_hoverFont = m_refFont;
    m_boldFont = gfx::FontSpec{"MS Sans Serif", gfx::heightForPoints(10, dpi), 700};
    m_bFontsMade = true;
}

// Painting draws the text here, highlighted when the pointer is inside its rectangle; hit testing
// goes to the base renderer first. Both note a newly hovered rectangle but leave it alone when it
// equals the previous one, which is how the mouse handler detects a change. Measuring does nothing
// here.
void CSimpleWordIndexControl::DrawReference(gfx::DC& dc, int x, int* y, CWordOffset* reference, int index,
                                            const char* text, int width, int lineHeight, int mode) {
    const gfx::Rect rect{x, *y, x + width, *y + lineHeight};
    const gfx::Point cursor = PointerInClient();
    if (mode == modePaint) {
        const gfx::Color background = dc.setBkColor(gfx::sysColor(gfx::kColorWindow));
        if (rect.contains(cursor)) {
            const gfx::FontSpec font = dc.selectFont(m_hoverFont);
            const gfx::Color color = dc.setTextColor(gfx::rgb(0, 0, 255));
            dc.setBkColor(gfx::rgb(200, 200, 200));
            const gfx::BkMode bkMode = dc.setBkMode(gfx::BkMode::Opaque);
            dc.textOut(x, *y, text);
            dc.setBkMode(bkMode);
            dc.setTextColor(color);
            dc.selectFont(font);
            if (rect != m_rcPrevHover) m_rcHover = rect;
        } else {
            dc.textOut(x, *y, text);
        }
        dc.setBkColor(background);
        return;
    }
    if (mode == modeHitTest) {
        CWIScreenRenderer::DrawReference(dc, x, y, reference, index, text, width, lineHeight, mode);
        if (rect.contains(cursor) && rect != m_rcPrevHover) m_rcHover = rect;
    }
}

void CSimpleWordIndexControl::onMouseMove(gfx::Point point, unsigned keys) {
    OnMouseMove(point, keys);
    CWordIndexUI::onMouseMove(point, keys);
}

void CSimpleWordIndexControl::OnMouseMove(gfx::Point point, unsigned) {
    // Finds the reference under the pointer (it becomes the hover rectangle) without selecting.
    {
        const PointerScope pointer(*this);
        IsReferenceAt(point);
    }
    // Both rectangles are redrawn, since the old one must lose its highlight and the new one gain
    // it. The previous rectangle is updated only after the repaint.
    if (m_rcHover != m_rcPrevHover) {
        invalidateRect(m_rcHover);
        invalidateRect(m_rcPrevHover);
        invalidateRect(m_rcSelected);
        updateWindow();
        m_rcPrevHover = m_rcHover;
    } else if (!m_rcPrevHover.isEmpty() && !m_rcPrevHover.contains(point)) {
        invalidateRect(m_rcHover);
        invalidateRect(m_rcPrevHover);
        invalidateRect(m_rcSelected);
        updateWindow();
        m_rcHover = gfx::Rect{};
        m_rcPrevHover = gfx::Rect{};
    }
    // Capture is given up once the pointer is outside the pane or over another window, but not
    // during tracking.
    if (hasCapture() && !m_bTracking &&
        (!clientRect().contains(point) || ui::windowFromPoint(clientToScreen(point)) != this))
        releaseCapture();
}

int CSimpleWordIndexControl::Update(bool force) {
    // The request stays set when the method returns early for a pending build or fails to load the
    // list, so a later call without force tries again. The result is 0 only for a failed load.
    if (force) m_bUpdatePending = true;
    if (!m_bUpdatePending) return 1;
    // The list is loaded when the index has been built.
    if (m_bBuildPending) return 1;
    ui::WaitCursor wait;
    // Forgetting the old count makes the next scroll set the range afresh whenever the new list
    // has entries.
    m_nScrollCount = 0;
    if (!m_pSimpleList || !m_pSimpleList->LoadWordWheelCached(m_docType, m_contentId.m_nKind)) return 0;
    VXLogPPDebugF("WI Control Update: Did Not Find Word Index Word %d.", m_nFirstVisible);
    m_nFirstVisible = 0;
    CWordIndexUI::Update(force);
    m_bUpdatePending = false;
    return 1;
}

void CSimpleWordIndexControl::OnVScroll(int code, int pos) {
    const int count = EntryCount();
    if (count != m_nScrollCount) {
        // The list grows while it is read: the range follows.
        m_nScrollCount = count;
        setScrollRange(ui::ScrollBar::Vertical, 0, count - 1);
    }
    CWordIndexUI::OnVScroll(code, pos);
    invalidate();
}

// Walks the list in order and so relies on it being sorted. With the entries A, APPLE, C, CAT,
// typing AR passes heading A (equal to the first letter) and APPLE (smaller), then stops at
// heading C, index 2. Nothing at or after the text gives -1, and callers then leave the view where
// it is.
int CSimpleWordIndexControl::FindTypedEntry(const std::string& typed) const {
    if (!m_pWordList) return -1;
    // The word as the list holds it ("$39,347.20" is listed as 39,347.20).
    const std::string word = m_pWordList->TypedWord(typed);
    const std::string& text = word.empty() ? typed : word;
    const int count = EntryCount();
    const std::string first = text.substr(0, 1);
    for (int index = 0; index < count; ++index) {
        const WordListEntry* entry = m_pWordList->GetEntry(index);
        if (entry == nullptr) continue;
        if (entry->kind == WordListEntry::kWord) {
            if (entry->word != nullptr &&
                m_pWordList->CompareWords(entry->word->GetText().c_str(), text.c_str()) >= 0)
                return index;
        } else {
            const std::string letter(1, static_cast<char>(entry->heading));
            if (m_pWordList->CompareWords(letter.c_str(), first.c_str()) > 0) return index;
        }
    }
    return -1;
}

void CSimpleWordIndexControl::OnChar(char ch) {
    if (ch == static_cast<char>(ui::vk::kBack)) {
        if (m_nTypeAhead == 0) return;
        // Moving the terminator back shortens the text: CAT with a count of 3 becomes CA with a
        // count of 2.
        m_szTypeAhead[--m_nTypeAhead] = '\0';
        FindWord(m_szTypeAhead);
        return;
    }
    // At most 32 characters are kept and further ones are ignored. The terminator can land at
    // index 32, so the buffer needs room for 33. A character that finds no entry still stays in
    // the buffer.
    if (m_nTypeAhead >= kMaxTyped) return;
    m_szTypeAhead[m_nTypeAhead++] = plat::text::toUpper(ch);
    m_szTypeAhead[m_nTypeAhead] = '\0';
    const int found = FindTypedEntry(m_szTypeAhead);
    if (found >= 0) ShowEntryAtTop(found);
}

void CSimpleWordIndexControl::GoToWord(const std::string& text) {
    if (text.empty()) {
        ShowEntryAtTop(0);
        return;
    }
    const int found = FindTypedEntry(text);
    if (found >= 0) ShowEntryAtTop(found);
}

void CSimpleWordIndexControl::OnReferenceClicked(bool rightButton, int, int) {
    if (rightButton || m_pSelectedOffset == nullptr) return;
    // The row and word are copied before anything is called, so a selection change made by the
    // notifier or the request cannot alter what is shown.
    const SWordWheelRowEx row = m_row;
    const std::string word = m_pSelectedWord != nullptr ? m_pSelectedWord->GetText() : std::string();
    if (m_pNotifier != nullptr) m_pNotifier->SetSelectedWord(word);
    DisplayReference(row, word, true);
    CSimpleWordIndexControlEvent event(m_contentId);
    event.SetText("");
    Fire(&event);
}

void CSimpleWordIndexControl::DisplayReference(const SWordWheelRowEx& row, const std::string& word,
                                               bool fromClick) {
    if (m_pRequest == nullptr) return;
    const std::uint32_t point = row.point;
    const std::uint32_t second = row.secondPoint;
    const int page = row.page;
    const int kind = ClassifySearchHit(row);
    // A click replaces the earlier highlights; for a transcript reference shown any other way, the
    // new point joins those already there.
    if (fromClick) m_pRequest->ClearHits();
    if (kind == 1) {
        std::vector<CTranscriptPoint> points;
        m_pRequest->GetHitPoints(points);
        points.push_back(CTranscriptPoint::FromValue(point));
        m_pRequest->AddHitPoints(points, word);
        m_pRequest->DisplayHit(1, static_cast<int>(point), 0, 0, 0, 0);
    } else if (kind == 2) {
        // Each point packs two 16-bit numbers, low half first: 0x00780064 yields 100 and then 120.
        const SImageHitRecord hit{static_cast<int>(point & 0xFFFF), static_cast<int>(point >> 16),
                                  static_cast<int>(second & 0xFFFF), static_cast<int>(second >> 16), page};
        m_pRequest->HiliteImageHits({hit}, word);
        m_pRequest->DisplayHit(2, hit.top, hit.bottom, hit.left, hit.right, page);
    } else {
        // For native text the point is a character offset, and the word's length gives the end:
        // offset 200 with a three-letter word ends at 203. Without a document request the word is
        // empty, so start and end coincide.
        const int offset = static_cast<int>(point);
        const std::string realWord =
            m_pDocRequest != nullptr ? m_pDocRequest->GetRealWord(offset, word) : std::string();
        m_pRequest->HiliteTextHits({offset}, realWord);
        m_pRequest->DisplayHit(kind, offset, offset + static_cast<int>(realWord.size()), 0, 0, page);
    }
}
