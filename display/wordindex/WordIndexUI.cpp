/*
 * Shows a word list as a scrolling column of entries of differing heights. The scroll position is
 * a pair: the index of the first visible entry and the pixels of it already above the window.
 * Painting and hit-testing both start at minus that offset and walk down until the client area or
 * the list ends. ScrollBy moves the pair by pixels, ShowEntryAtTop sets it to an entry's top edge,
 * and FindWord turns a text into such an entry. The mouse handlers share the press flags with
 * onPaint. GetEntryHeight has to agree with what DrawEntry paints, or scrolling drifts from the
 * picture.
 */
#include "display/wordindex/WordIndexUI.h"

#include <algorithm>
#include <string>

#include "controllers/core/AppManager.h"
#include "devkit/VXLogger.h"
#include "display/TXOptions.h"
#include "foundation/text/LogLocation.h"
#include "platform/gfx/DC.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/ui/Input.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "search/words/ConcordedWord.h"
#include "search/words/WordList.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

// FindWord asks this when a text is missing from the list but sorts before one of its words; the
// answer is kept in the options.
constexpr const char* kExcludedMessage =
    "This search word has been removed from the word index as it occurs too often. To change the maximum "
    "number "
    "of times a word may occur before being excluded, please change the Word Index Options from the Tools "
    "menu.\r\n\r\nDo you want to continue to display this message?";

}  // namespace

CWordIndexUI::CWordIndexUI() = default;

// The window goes while the members are still alive, so a handler that runs during destroy() still
// finds the list and the options.
CWordIndexUI::~CWordIndexUI() {
    destroy();
}

// The list and the options are in place before the window exists, so the first paint can use them.
// Right and bottom are added to left and top: {10, 20, 300, 400} gives a window from (10, 20) to
// (310, 420).
int CWordIndexUI::Create(ui::Window* parent, const gfx::Rect& rect, std::unique_ptr<CWIOptions> options,
                         std::shared_ptr<CWordList> list) {
    m_pOptions = std::move(options);
    SetWordList(std::move(list));
    if (m_pOptions) m_pOptions->Load(GetRegistrySettingsSection());
    m_pParent = parent;
    setParent(parent);
    setScrollBarStyle(false, true);
    if (parent == nullptr ||
        !create(ui::WindowKind::Child,
                gfx::Rect{rect.left, rect.top, rect.left + rect.right, rect.top + rect.bottom})) {
        VXLogPPError(
            WithLogLocation("Window NOT Created!", "WRDIDXUI", 84,
                            "int __thiscall CWordIndexUI::Create(struct HWND__ *,struct tagRECT &,class "
                            "CWIOptions *,class CWordList *)")
                .c_str());
        return 0;
    }
    m_nFirstVisible = 0;
    m_nPixelOffset = 0;
    // Scroll positions are entry indices, not pixels: 30 entries give the range 0 to 29.
    setScrollRange(ui::ScrollBar::Vertical, 0, EntryCount() - 1);
    return 1;
}

void CWordIndexUI::DestroyWindow() {
    destroy();
}

int CWordIndexUI::Show(bool showIt) {
    if (showIt && isVisible()) return 1;
    if (showIt)
        show();
    else
        hide();
    return 1;
}

int CWordIndexUI::EntryCount() const {
    return m_pWordList ? m_pWordList->GetEntryCount() : 0;
}

// Keeps the reader's place when the list has changed: a first visible entry of 50 in a list now 30
// long becomes 29. The pixel offset is dropped, since the entry may have another height now.
int CWordIndexUI::Update(bool) {
    if (!isCreated()) return 1;
    const int count = EntryCount();
    // The empty list is handled apart because std::clamp is undefined when its upper bound, here
    // -1, lies below the lower one.
    m_nFirstVisible = count == 0 ? 0 : std::clamp(m_nFirstVisible, 0, count - 1);
    m_nPixelOffset = 0;
    setScrollRange(ui::ScrollBar::Vertical, 0, count - 1, false);
    setScrollPos(ui::ScrollBar::Vertical, m_nFirstVisible);
    invalidate();
    return 1;
}

// The index is not checked, so the caller has to keep it within the list. Zero also works for an
// empty list, as onPaint then draws no entry.
void CWordIndexUI::ShowEntryAtTop(int index) {
    m_nFirstVisible = index;
    m_nPixelOffset = 0;
    setScrollPos(ui::ScrollBar::Vertical, m_nFirstVisible);
    invalidate();
}

// Painting and layout ---------------------------------------------------------------------------

void CWordIndexUI::onPaint(gfx::DC& dc) {
    const int count = EntryCount();
    enableScrollBar(ui::ScrollBar::Vertical, count > 0);
    const gfx::Rect client = clientRect();
    int y = -m_nPixelOffset;
    for (int index = m_nFirstVisible; y < client.bottom && index < count; ++index) {
        // The row goes in without height; DrawEntry sets its bottom, which is where the next entry
        // starts.
        gfx::Rect row{0, y, client.right, y};
        DrawEntry(dc, index, &row);
        y = row.bottom;
    }
    // A pressed reference shows inverted while the pointer is on it, through every repaint.
    if (m_bTracking && m_bPressedInside) dc.invertRect(m_rcSelected);
}

// Paints at once instead of waiting for the next paint event. onPaint reads the press flags, so
// callers set them first.
void CWordIndexUI::RepaintPressed() {
    invalidateRect(m_rcSelected);
    updateWindow();
}

// Lays the entry out in measuring mode with the current client width less 4 pixels on each side.
// References wrap, so the height changes with the width of the window and is not worth keeping
// across a resize.
int CWordIndexUI::GetEntryHeight(int index) {
    const WordListEntry* entry = m_pWordList ? m_pWordList->GetEntry(index) : nullptr;
    if (entry == nullptr) return 0;
    gfx::DC dc = measuringDC();
    dc.selectFont(gfx::stockFont(gfx::StockFont::AnsiVar));
    const int textHeight = dc.textMetrics().height;
    if (entry->kind == WordListEntry::kHeading) return textHeight + 2;
    // A word without readable references takes no room, and ScrollBy steps over it.
    if (!HasReferences(entry->word)) return 0;
    gfx::Rect area = clientRect();
    area.left += 4;
    area.right -= 4;
    int y = 0;
    FormatWordReferences(dc, modeMeasure, &y, &area, entry->word, 0);
    return textHeight + y;
}

// Adds the distance to the pixel offset, then moves whole entries out of it until it lies within
// the first visible one. With entry heights of 15 and 40, dy 16 from the top of the first gives
// offset 16, then entry 1 with offset 1.
void CWordIndexUI::ScrollBy(int dy) {
    const int count = EntryCount();
    m_nPixelOffset += dy;
    int height = GetEntryHeight(m_nFirstVisible);
    if (dy > 0) {
        while (m_nPixelOffset >= height) {
            if (m_nFirstVisible >= count) {
                // Past the last entry: the list has left the window and stops there.
                dy += height - m_nPixelOffset;
                m_nPixelOffset = height;
                break;
            }
            m_nPixelOffset -= height;
            ++m_nFirstVisible;
            height = GetEntryHeight(m_nFirstVisible);
        }
    } else {
        while (m_nPixelOffset < 0) {
            if (m_nFirstVisible == 0) {
                // The overshoot is taken off dy as well. Ten pixels into entry 0, dy -16 gives
                // offset -6; dy becomes -10, the distance really left.
                dy -= m_nPixelOffset;
                m_nPixelOffset = 0;
                break;
            }
            --m_nFirstVisible;
            m_nPixelOffset += GetEntryHeight(m_nFirstVisible);
        }
    }
    // The picture moves against the scroll direction, and by the trimmed dy, so that the pixels
    // kept on screen match the new position.
    scrollWindow(0, -dy);
    setScrollPos(ui::ScrollBar::Vertical, m_nFirstVisible);
}

void CWordIndexUI::OnVScroll(int code, int) {
    const int page = clientRect().height();
    switch (code) {
        case ui::sb::kLineUp:
            ScrollBy(-kLineStep);
            break;
        case ui::sb::kLineDown:
            ScrollBy(kLineStep);
            break;
        case ui::sb::kPageUp:
            ScrollBy(-page);
            break;
        case ui::sb::kPageDown:
            ScrollBy(page);
            break;
        case ui::sb::kThumbPosition:
        case ui::sb::kThumbTrack:
            // The thumb moves the list entry by entry. Its position is read from the scroll bar,
            // not from the second argument, which is ignored.
            ShowEntryAtTop(scrollInfo(ui::ScrollBar::Vertical).trackPos);
            break;
        default:
            break;
    }
    updateWindow();
}

void CWordIndexUI::onVScroll(int code, int pos) {
    OnVScroll(code, pos);
}

// Keys and wheel -----------------------------------------------------------------------------------

bool CWordIndexUI::onKeyDown(int key) {
    const int count = EntryCount();
    switch (key) {
        case ui::vk::kTab:
            // The parent moves the focus on.
            return false;
        case ui::vk::kPrior:
            ScrollBy(-clientRect().height());
            break;
        case ui::vk::kNext:
            ScrollBy(clientRect().height());
            break;
        case ui::vk::kEnd:
            // Without the guard an empty list would be sent to entry -1.
            if (count > 0) ShowEntryAtTop(count - 1);
            break;
        case ui::vk::kHome:
            ShowEntryAtTop(0);
            break;
        case ui::vk::kUp:
            ScrollBy(-kLineStep);
            break;
        case ui::vk::kDown:
            ScrollBy(kLineStep);
            break;
        default:
            return true;
    }
    updateWindow();
    return true;
}

bool CWordIndexUI::onChar(int character) {
    OnChar(static_cast<char>(character));
    return true;
}

bool CWordIndexUI::onMouseWheel(int delta, gfx::Point, unsigned) {
    // The delta is packed into the high 16 bits, as in the wParam of a Windows wheel message. The
    // cast to 16 bits keeps a negative delta out of the bits above: -120 becomes 0xFF880000.
    HandleMouseWheel(0, static_cast<unsigned long>(static_cast<std::uint16_t>(delta)) << 16, 0);
    return true;
}

void CWordIndexUI::ScrollStep(long, int, int backward, int) {
    OnVScroll(backward ? ui::sb::kLineDown : ui::sb::kLineUp, 0);
}

// Mouse ------------------------------------------------------------------------------------------------

bool CWordIndexUI::HitTestVisible(gfx::Point point, bool select) {
    SetHitPoint(point.x, point.y);
    gfx::DC dc = measuringDC();
    const gfx::Rect client = clientRect();
    const int count = EntryCount();
    int y = -m_nPixelOffset;
    for (int index = m_nFirstVisible; y < client.bottom && index < count; ++index) {
        gfx::Rect row{0, y, client.right, y};
        int processed = 0;
        if (HitTestEntry(dc, index, &row, select ? 1 : 0, &processed)) return true;
        if (!processed) return false;
        y = row.bottom;
    }
    return false;
}

bool CWordIndexUI::IsReferenceAt(gfx::Point point) {
    return HitTestVisible(point, false);
}

ui::Cursor CWordIndexUI::cursorAt(gfx::Point point) {
    return ui::Cursor{IsReferenceAt(point) ? ui::Cursor::Shape::Hand : ui::Cursor::Shape::Arrow};
}

void CWordIndexUI::onMouseDown(ui::MouseButton button, gfx::Point point, unsigned) {
    if (button == ui::MouseButton::Middle) return;
    setFocus();
    // Hit-testing with selection on makes this the selected reference, whose rectangle the repaint
    // and the later moves rely on.
    if (!HitTestVisible(point, true)) return;
    m_bPressedInside = 1;
    m_bTracking = 1;
    setCapture();
    RepaintPressed();
}

void CWordIndexUI::onMouseMove(gfx::Point point, unsigned) {
    if (!m_bTracking || !hasCapture()) return;
    const int inside = m_rcSelected.contains(point) ? 1 : 0;
    // Repaints just when the pointer crosses the reference's edge, not on each move.
    if (inside == m_bPressedInside) return;
    m_bPressedInside = inside;
    RepaintPressed();
}

void CWordIndexUI::onMouseUp(ui::MouseButton button, gfx::Point point, unsigned) {
    if (button == ui::MouseButton::Middle) return;
    OnButtonUp(point.x, point.y, button == ui::MouseButton::Right);
}

void CWordIndexUI::onCaptureLost() {
    if (!m_bTracking) return;
    m_bTracking = 0;
    if (m_bPressedInside) {
        m_bPressedInside = 0;
        RepaintPressed();
    }
}

void CWordIndexUI::OnButtonUp(int x, int y, bool rightButton) {
    if (!hasCapture() || !m_bTracking) return;
    releaseCapture();
    m_bTracking = 0;
    if (!m_bPressedInside) return;
    m_bPressedInside = 0;
    RepaintPressed();
    OnReferenceClicked(rightButton, x, y);
}

// Finding a word -----------------------------------------------------------------------------------

int CWordIndexUI::FindWord(const char* text) {
    const int count = EntryCount();
    for (int index = 0; index < count; ++index) {
        const WordListEntry* entry = m_pWordList->GetEntry(index);
        if (entry == nullptr || entry->kind != WordListEntry::kWord || entry->word == nullptr) continue;
        const int order = m_pWordList->CompareWords(entry->word->GetText().c_str(), text);
        if (order < 0) continue;
        const bool absent = order > 0;
        // A missing word shows the entry before the next one. With H, harbor, Q, quay, the text
        // "kite" stops at quay, index 3, and puts Q at the top, while quay becomes the selected
        // word.
        ShowEntryAtTop(absent ? std::max(0, index - 1) : index);
        m_pSelectedWord = entry->word;
        SetSelectedOffset(entry->word->GetOccurrence(0));
        if (absent && m_pOptions && m_pOptions->m_nDisplayExcludeMsg) {
            const int answer = ui::messageBox(kExcludedMessage, RqxGetAppName(),
                                              plat::msgbox::MB_YESNO | plat::msgbox::MB_ICONINFORMATION);
            // Any answer but Yes turns the message off for later searches, and saving carries that
            // over to controls that load the same settings.
            m_pOptions->m_nDisplayExcludeMsg = answer == plat::msgbox::IDYES ? 1 : 0;
            m_pOptions->Save(GetRegistrySettingsSection());
        }
        return 1;
    }
    // Every word sorts before the text: position and selection stay, and no message appears.
    return 1;
}
