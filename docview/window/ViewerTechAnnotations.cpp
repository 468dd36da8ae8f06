// Highlights, the document's links and bookmarks, the click handlers, alerts and the
// notifications to the listeners.
#include <algorithm>
#include <cstdio>
#include <utility>

#include "devkit/VXLogger.h"
#include "docview/ViewerTechErrors.h"
#include "docview/window/ViewerTechWnd.h"
#include "platform/docview/Docview.h"

namespace dv = plat::docview;

namespace {

constexpr std::uint32_t kFrameWord = 0x20002000;
// Added to the style number handed to addAnnotation; setStyle gets the number without it.
constexpr std::uint32_t kStyleIdBit = 0x40000000;

// Strips spaces from both ends, but no tabs or line breaks. For "  Sec 2 " the first kept index is
// 2 and the last is 6, so 5 characters remain: "Sec 2". Text made of spaces alone gives an empty
// string, and the early return keeps npos out of substr.
std::string trimBlanks(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

// Keeps one viewer style for each pair of background and type, and sends its definition to the
// viewer on every valid call. The text color is not part of the key, so a second call with the
// same pair but another text color redefines the style under the same number.
void CViewerTechWnd::SetAnnotationStyleID(std::uint32_t textColor, std::uint32_t background, int type) {
    char key[32];
    std::snprintf(key, sizeof key, "%d:%d", int(background), type);
    // A new pair gets the map's size plus one, so numbering starts at 1 and stays unique as long
    // as no entry is removed.
    if (m_highlightStyles.find(key) == m_highlightStyles.end())
        m_highlightStyles.emplace(key, std::uint32_t(m_highlightStyles.size() + 1));
    dv::HighlightStyle style;
    // The masks keep the low 24 bits, while the key above uses the whole background value.
    style.textColor = textColor & 0xFFFFFF;
    style.background = background & 0xFFFFFF;
    if (type == eHighlight) {
        style.flags = 3;
    } else if (type == eFramed) {
        style.flags = 28;
        style.frameFlags = kFrameWord;
        style.frameColor = style.background;
    } else {
        VXLogPPError("Received an invalid Annotation type.");
        return;
    }
    if (!m_pViewer || m_pViewer->setStyle(m_highlightStyles[key], style) != dv::kOk)
        VXLogPPError("Received an invalid Annotation type.");
}

// Marks a range of text offsets in the viewer. The range is cut to the document and put in order,
// turned into viewer positions, given a style and then added. An exception raised on the way lands
// in the handlers at the end, which log it, so the caller gets no sign of a failure.
void CViewerTechWnd::AddAnnotation(std::uint32_t data, std::int32_t id, std::uint32_t textColor,
                                   std::uint32_t background, std::uint32_t start, std::uint32_t end, int type) {
    try {
        // m_nDocumentEnd is the limit for the clamping below, so the wait has to come first.
        WaitForDocumentEnd();
        // With a document end of 1000, a start of 1200 and an end of 900 become 1000 and 900, and
        // the swap then makes them 900 to 1000.
        std::uint32_t calcEnd = std::min(end, m_nDocumentEnd), calcStart = std::min(start, m_nDocumentEnd);
        if (calcStart >= calcEnd) std::swap(calcStart, calcEnd);
        if (calcStart != start || calcEnd != end)
            VXLogPPInfoF("Annotation was adjusted. Passed Start:%d Passed End:%d Calc Start:%d Calc End:%d Doc End:%d",
                         int(start), int(end), int(calcStart), int(calcEnd), int(m_nDocumentEnd));
        if (!m_pViewer) return;
        VTPosition a, b;
        // Both offsets must convert before a style is registered; one failure leaves the viewer as
        // it was, with just a debug entry.
        for (auto [offset, position] : {std::pair{calcStart, &a}, std::pair{calcEnd, &b}}) {
            const std::uint32_t code = m_pViewer->offsetToPosition(offset, *position);
            if (code != dv::kOk) {
                VXLogPPDebugF("%s %s ", GetViewerTechErrorText(code).c_str(), GetViewerTechErrorDetails(code).c_str());
                return;
            }
        }
        // A range that was empty, or became empty through clamping, as when both ends lie beyond
        // the document, adds nothing.
        if (dv::compare(a, b) == 0) return;
        // Must run before the lookup below: it creates the entry for this key, which is built in
        // the same format in both places. A missing entry would make operator[] insert style
        // number 0.
        SetAnnotationStyleID(textColor, background, type);
        char key[32];
        std::snprintf(key, sizeof key, "%d:%d", int(background), type);
        const std::uint32_t styleId = m_highlightStyles[key];
        const std::uint32_t code = m_pViewer->addAnnotation(id, a, b, data, styleId | kStyleIdBit);
        if (code != dv::kOk)
            ThrowVXExceptionFn(0, GetViewerTechErrorText(code).c_str(), GetViewerTechErrorDetails(code).c_str(),
                               __FILE__, __LINE__, true);
        m_pViewer->window().invalidate();
        m_pViewer->window().updateWindow();
    } catch (CVXException* e) {
        LogVXException(e, __FILE__, __LINE__, true);
    } catch (CException* e) {
        LogMFCException(e, __FILE__, __LINE__);
    } catch (...) {
        LogUnknownException(__FILE__, __LINE__);
    }
}

void CViewerTechWnd::RemoveAllAnnotations() {
    if (m_pViewer) m_pViewer->removeAllAnnotations();
}

// Walks the viewer's annotations and records the start offset of each one of kind 2, the
// bookmarks, under its text. GoToBookmark depends on this map to resolve names.
void CViewerTechWnd::ScanDocumentAnnotations() {
    if (!m_pViewer) return;
    dv::FoundAnnotation found;
    std::uint32_t code = m_pViewer->enumerateAnnotations(true, VTPosition{}, found);
    // Any code other than kOk ends the walk, so an error stops it in the same way as reaching the
    // last annotation.
    while (code == dv::kOk) {
        const std::uint32_t start = PositionToOffset(found.start);
        PositionToOffset(found.end);
        std::string text;
        int kind = 0;
        if (m_pViewer->annotationData(found.id, found.data, text, kind) == dv::kOk && kind == 2)
            m_bookmarks.emplace(text, start);  // the first of equal names stays
        // Passing false continues the enumeration, here from the end of the annotation just
        // handled.
        code = m_pViewer->enumerateAnnotations(false, found.end, found);
    }
}

// Reads an annotation's text and, if the caller passes a pointer, its kind. On failure the kind is
// left untouched, so callers must check the result before using it.
bool CViewerTechWnd::FetchAnnotationText(std::uint32_t data, std::int32_t id, std::string& text, int* kind) {
    int dataKind = 0;
    if (!m_pViewer || m_pViewer->annotationData(id, data, text, dataKind) != dv::kOk) return false;
    if (kind) *kind = dataKind;
    return true;
}

// Routes a viewer event by the current mode. OnRightButton switches the mode to RightClick just
// while it simulates a click, which is how the same viewer event can end up in either handler.
std::intptr_t CViewerTechWnd::OnAnnotationEvent(const dv::AnnotationEvent& event) {
    VXLogPPDebug("CViewerTechWnd::OnAnnotationEvent(WPARAM, LPARAM)");
    switch (m_annotationHandler) {
        case Handler::LeftClick:
            return OnLeftClickAnnotationEvent(event);
        case Handler::RightClick:
            return OnRightClickAnnotationEvent(event);
        case Handler::None:
            break;
    }
    return 0;
}

// Translates the event's kind into a notification. Kind 1 is a click and is split further by the
// annotation's own kind: 1 for links, 2 for bookmarks, the rest as plain annotations. If the
// annotation's data cannot be read, nobody is told.
std::intptr_t CViewerTechWnd::OnLeftClickAnnotationEvent(const dv::AnnotationEvent& event) {
    VXLogPPDebug("CViewerTechWnd::OnLeftClickAnnotationEvent(WPARAM, LPARAM)");
    VXLogPPDebugF("OnLeftClickAnnotationEvent %d\n", event.kind);
    std::string text;
    int kind = 0;
    if (!FetchAnnotationText(event.data, event.id, text, &kind)) return 0;
    if (event.kind == 1) {
        if (kind == 1) {
            // A link text starting with the three characters #\l points into the document itself:
            // "#\l Intro" leads to the bookmark "Intro". The substr is reached just when those
            // three characters matched, so short texts are no problem. Listeners still hear of the
            // link after the jump.
            if (text.compare(0, 3, "#\\l") == 0) GoToBookmark(trimBlanks(" " + text.substr(3)));
            OnLinkClicked(event.data, event.id);
        } else if (kind == 2) {
            OnBookmarkClicked(event.data, event.id);
        } else {
            OnAnnotationClicked(event.data, event.id);
        }
    } else if (event.kind == 4) {
        OnAnnotationKind4(event.data, event.id);
    } else if (event.kind == 8) {
        OnAnnotationKind8(event.data, event.id);
    }
    return 0;
}

// Runs inside the click that OnRightButton simulates and uses the point stored there. Links and
// bookmarks are reported; an annotation of another kind gets no notification for event kind 1.
std::intptr_t CViewerTechWnd::OnRightClickAnnotationEvent(const dv::AnnotationEvent& event) {
    VXLogPPDebugF("CViewerTechWnd::OnRightClickAnnotationEvent %d\n", event.kind);
    std::string text;
    int kind = 0;
    if (!FetchAnnotationText(event.data, event.id, text, &kind)) return 0;
    if (event.kind == 1) {
        if (kind == 1) OnLinkRightClicked(event.data, event.id);
        if (kind == 2) OnBookmarkRightClicked(event.data, event.id);
    } else if (event.kind == 8 && m_pViewer) {
        m_pViewer->clickAt(plat::gfx::Point{m_rightClickX, m_rightClickY});
    }
    return 0;
}

// Turns a right click into a simulated click so that the viewer reports the annotation under the
// pointer. The point is stored first because the handlers called during clickAt read it.
std::intptr_t CViewerTechWnd::OnRightButton(int x, int y) {
    m_rightClickX = std::uint16_t(x);
    m_rightClickY = std::uint16_t(y);
    VTPosition start, end;
    // The simulated click can move the selection, so it is saved here and put back afterwards.
    CViewerTechApi(m_pViewer.get()).GetSelection(start, end);
    m_annotationHandler = Handler::RightClick;
    if (m_pViewer) m_pViewer->clickAt(plat::gfx::Point{x, y});
    // Back to the normal mode before anything else happens; otherwise later left clicks would be
    // reported as right clicks.
    m_annotationHandler = Handler::LeftClick;
    // Calls the viewer's select directly, since SelectPositions ignores an empty range and would
    // not pass on a bare caret.
    if (m_pViewer) m_pViewer->select(start, end);
    setFocus();
    return 1;
}

// Jumps to the start offset stored for the name. An unknown name is ignored without a message.
void CViewerTechWnd::GoToBookmark(const std::string& name) {
    auto it = m_bookmarks.find(name);
    if (it == m_bookmarks.end()) return;
    SelectRange(it->second, it->second);
    GotoPosition(it->second);
}

// Maps a viewer alert to the code the error listeners get, so 65570 becomes 5. No entry maps to 0,
// which leaves 0 free to mean "not in the table", as for 65577.
int CViewerTechWnd::AlertCode(std::int32_t value) {
    static constexpr std::pair<std::int32_t, int> kCodes[] = {
        {65568, 8},  {65569, 16}, {65570, 5},  {65571, 9},  {65572, 1},  {65573, 15}, {65574, 17},
        {65575, 18}, {65576, 3},  {65578, 12}, {65579, 20}, {65580, 4},  {65581, 7},  {65582, 2},
        {65583, 13}, {65584, 14}, {65585, 11}, {65586, 19}, {65587, 6},  {83038, 10}};
    for (const auto& [from, code] : kCodes)
        if (from == value) return code;
    return 0;
}

std::intptr_t CViewerTechWnd::OnViewerAlert(std::int32_t alert) {
    const int code = AlertCode(alert);
    if (code == 0) return 0;
    bool all = true;
    // The listener's call stands before "&& all" so that short-circuiting cannot skip it: every
    // listener hears the alert even after one has returned false.
    for (IViewerTechErrorListener* listener : m_errorListeners) all = listener->OnViewerAlert(code) && all;
    // Three listeners that all return true give 3; a single false gives 0, and so does an empty
    // list.
    return all ? std::intptr_t(m_errorListeners.size()) : 0;
}

// The notifications to every listener, in list order.

void CViewerTechWnd::OnAnnotationNotify(std::uint32_t data, std::int32_t id) {
    for (IViewerTechListener* listener : m_listeners) listener->OnAnnotationNotify(data, id);
}

void CViewerTechWnd::OnLinkClicked(std::uint32_t data, std::int32_t id) {
    std::string text;
    // The text is read anew from the viewer for the listeners; if that fails, the click is
    // dropped.
    if (!FetchAnnotationText(data, id, text)) return;
    for (IViewerTechListener* listener : m_listeners) listener->OnLinkClicked(data, id, text);
}

void CViewerTechWnd::OnLinkRightClicked(std::uint32_t data, std::int32_t id) {
    std::string text;
    if (!FetchAnnotationText(data, id, text)) return;
    // The coordinates are those OnRightButton stored before its simulated click, not the current
    // pointer position.
    for (IViewerTechListener* listener : m_listeners)
        listener->OnLinkRightClicked(data, id, text, m_rightClickX, m_rightClickY);
}

void CViewerTechWnd::OnBookmarkClicked(std::uint32_t data, std::int32_t id) {
    std::string text;
    if (!FetchAnnotationText(data, id, text)) return;
    for (IViewerTechListener* listener : m_listeners) listener->OnBookmarkClicked(data, id, text);
}

void CViewerTechWnd::OnBookmarkRightClicked(std::uint32_t data, std::int32_t id) {
    std::string text;
    if (!FetchAnnotationText(data, id, text)) return;
    for (IViewerTechListener* listener : m_listeners)
        listener->OnBookmarkRightClicked(data, id, text, m_rightClickX, m_rightClickY);
}

void CViewerTechWnd::OnAnnotationClicked(std::uint32_t data, std::int32_t id) {
    for (IViewerTechListener* listener : m_listeners) listener->OnAnnotationClicked(data, id);
}

void CViewerTechWnd::OnAnnotationContextMenu(std::uint32_t data, std::int32_t id, int x, int y) {
    for (IViewerTechListener* listener : m_listeners) listener->OnAnnotationContextMenu(data, id, x, y);
}

void CViewerTechWnd::OnAnnotationDoubleClicked(std::int32_t id) {
    for (IViewerTechListener* listener : m_listeners) listener->OnAnnotationDoubleClicked(id);
    // The context is told last, after every listener has handled the double click.
    if (GetContext()) GetContext()->OnSelectionSet();
}

void CViewerTechWnd::OnAnnotationKind4(std::uint32_t data, std::int32_t id) {
    for (IViewerTechListener* listener : m_listeners) listener->OnAnnotationKind4(data, id);
}

void CViewerTechWnd::OnAnnotationKind8(std::uint32_t data, std::int32_t id) {
    for (IViewerTechListener* listener : m_listeners) listener->OnAnnotationKind8(data, id);
}

void CViewerTechWnd::OnSelectionContextMenu(std::uint32_t data, std::int32_t id, int x, int y) {
    for (IViewerTechListener* listener : m_listeners) listener->OnSelectionContextMenu(data, id, x, y);
}

void CViewerTechWnd::OnSelectionMade(std::uint32_t low, std::uint32_t high) {
    for (IViewerTechListener* listener : m_listeners) listener->OnSelectionMade(low, high);
}

// Listeners run before the page tracking, so one that asks for the current page during this call
// still gets the page from before the change.
void CViewerTechWnd::OnViewChanged() {
    for (IViewerTechListener* listener : m_listeners) listener->OnViewChanged();
    ViewChangedPageTracking();
}

void CViewerTechWnd::OnContextMenuElsewhere(int x, int y) {
    for (IViewerTechListener* listener : m_listeners) listener->OnContextMenuElsewhere(x, y);
}
