/*
 * Shows a preview window beside the word-index reference under the pointer and fills it with text
 * from around that reference. OnMouseMove arms the CTipUI object, which calls back here:
 * OnTipRequest hit-tests and fixes m_ptPreview, OnTipCreated sizes the window, PlaceTip positions
 * it and PaintTip draws. Sizing and painting share DrawPreview and differ only in its flag, so a
 * layout change serves both. The drawing code relies on selection members left by the hit test, so
 * a tip needs a successful hit first. Clicks, keys, resizing and hiding dismiss the tip before the
 * base class acts.
 */
#include "display/wordindex/TooltipWordIndexControl.h"

#include <algorithm>
#include <string>

#include "controllers/core/AppManager.h"
#include "controllers/core/DisplayOptions.h"
#include "controllers/core/OptionsController.h"
#include "display/tabs/ContentDisplayRequest.h"
#include "platform/gfx/DC.h"
#include "platform/text/CharClass.h"
#include "platform/ui/Window.h"
#include "shell/kit/frame/WindowHelpers.h"
#include "transcript/container/TXFile.h"
#include "transcript/text/TranscriptContext.h"
#include "transcript/text/TranscriptPhysicalLines.h"
#include "transcript/ui/HighlightedText.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

constexpr std::size_t kLineBuffer = 512;

// Callers take null differently: OnTipRequest and DrawTranscriptPreview give up, while
// DrawDocumentPreview falls back to a single line.
const CWordIndexDisplayOptions* displayOptions() {
    COptionsController* controller = RqxGetOptionsController();
    return controller != nullptr ? controller->GetWordIndexDisplayOptions() : nullptr;
}

// Characters other than letters, digits and punctuation become spaces.
std::string cleaned(std::string text) {
    // Each character is replaced one for one, so the length is kept, and a line break inside a
    // fetched range becomes a space before it is measured or drawn.
    for (char& c : text) {
        if (!plat::text::isAlphaNumeric(c) && !plat::text::isPunct(c)) c = ' ';
    }
    return text;
}

// A session of the transcript manager, closed when the scope ends.
class TranscriptSession {
public:
    explicit TranscriptSession(const std::string& path) {
        // The file stays null when there is no manager or the session does not open, so users of
        // file() must test it.
        m_manager = RqxGetTranscriptManager();
        if (m_manager != nullptr) m_file = m_manager->OpenSession(path.c_str(), nullptr);
    }
    ~TranscriptSession() {
        // A non-null file implies a non-null manager, since only the constructor sets m_file, and
        // does so through m_manager.
        if (m_file != nullptr) m_manager->CloseSession(m_file);
    }
    // A copy would close the same session a second time.
    TranscriptSession(const TranscriptSession&) = delete;
    TranscriptSession& operator=(const TranscriptSession&) = delete;
    CTXFile* file() const { return m_file; }

private:
    CBndSessionMgr* m_manager = nullptr;
    CTXFile* m_file = nullptr;
};

}  // namespace

CTooltipWordIndexControl::CTooltipWordIndexControl() = default;

CTooltipWordIndexControl::~CTooltipWordIndexControl() {
    // reset() clears the pointer before it deletes the object, so a handler reached during the
    // deletion finds m_pTip empty and skips it.
    m_pTip.reset();
}

bool CTooltipWordIndexControl::Initialize(IBaseContentDisplayRequest* request,
                                          IWordSelectionNotifier* notifier, const CContentId& id,
                                          const std::string& title, ui::Window* parent, const gfx::Rect& rect,
                                          NDocumentsTbl::EDocType docType) {
    // The event handlers test m_pTip because they can only use the tip from here on; an event that
    // comes earlier goes straight to the base class.
    m_pTip = std::make_unique<CTipUI>();
    return CSimpleWordIndexControl::Initialize(request, notifier, id, title, parent, rect, docType);
}

void CTooltipWordIndexControl::OnReferenceClicked(bool rightButton, int x, int y) {
    if (m_pTip) m_pTip->HideTip();
    CSimpleWordIndexControl::OnReferenceClicked(rightButton, x, y);
}

void CTooltipWordIndexControl::OnMouseMove(gfx::Point point, unsigned keys) {
    if (m_pTip) {
        // Init runs only when capture is newly taken; later moves just call TestMouse. If capture
        // is lost, the next move takes it again and re-arms the tip.
        if (!hasCapture()) {
            setCapture();
            m_pTip->Init(this, this);
        }
        m_pTip->TestMouse();
    }
    CSimpleWordIndexControl::OnMouseMove(point, keys);
}

int CTooltipWordIndexControl::Show(bool showIt) {
    if (!showIt && m_pTip) m_pTip->HideTip();
    return CSimpleWordIndexControl::Show(showIt);
}

void CTooltipWordIndexControl::onSize(int width, int height) {
    if (m_pTip) m_pTip->HideTip();
    CSimpleWordIndexControl::onSize(width, height);
}

bool CTooltipWordIndexControl::onKeyDown(int virtualKey) {
    if (m_pTip) m_pTip->HideTip();
    return CSimpleWordIndexControl::onKeyDown(virtualKey);
}

bool CTooltipWordIndexControl::onChar(int character) {
    if (m_pTip) m_pTip->HideTip();
    return CSimpleWordIndexControl::onChar(character);
}

void CTooltipWordIndexControl::onTimer(int id) {
    // The tip sees a timer first, and a true result consumes it. Other timers belong to the base
    // class and must still reach it.
    if (m_pTip && m_pTip->OnTipTimer(0, id)) return;
    CSimpleWordIndexControl::onTimer(id);
}

void CTooltipWordIndexControl::OnTipRequest(int x, int y) {
    // Options are fetched for each request, so switching the preview on or off applies from the
    // next tip.
    const CWordIndexDisplayOptions* options = displayOptions();
    if (options == nullptr || !options->m_bShowPreview || !m_pTip) return;
    // The order matters: the hit test updates the selection, then IsSelectionMade reads it. A
    // point on a word's own text clears the selection, so no tip appears there.
    if (!HitTestVisible(screenToClient(gfx::Point{x, y}), true) || !IsSelectionMade()) return;
    // The same stored value serves two kinds of content: transcripts read it as page, line and
    // position, documents as a plain character offset through GetValue().
    m_ptPreview = CTranscriptPoint::FromValue(m_row.point);
    // Only the corner is converted and the size is added to it. A reference 30 wide at client x
    // 50, in a client area starting at screen x 200, spans 250 to 280, so the tip is asked for at
    // x 282.
    const gfx::Point topLeft = clientToScreen(gfx::Point{m_rcSelected.left, m_rcSelected.top});
    const gfx::Rect reference{topLeft.x, topLeft.y, topLeft.x + m_rcSelected.width(),
                              topLeft.y + m_rcSelected.height()};
    m_pTip->ShowTip(std::string(), this, reference.right + 2, reference.top, reference.left, reference.top,
                    reference.right, reference.bottom);
}

void CTooltipWordIndexControl::PaintTip(ui::Window& tip, gfx::DC& dc) {
    DrawPreview(tip, dc, false);
}

void CTooltipWordIndexControl::OnTipCreated(ui::Window& tip) {
    gfx::DC dc = tip.measuringDC();
    DrawPreview(tip, dc, true);
}

void CTooltipWordIndexControl::PlaceTip(ui::Window& tip) {
    gfx::Rect rect = tip.windowRect();
    gfx::Rect work;
    GetWorkAreaRect(work);
    const gfx::Point referenceLeft = clientToScreen(gfx::Point{m_rcSelected.left, m_rcSelected.top});
    // Width and height are saved first, because moving one edge below would change what the
    // rectangle reports.
    const int width = rect.width();
    const int height = rect.height();
    // A tip that runs past the right edge flips to the left of the reference. With a work area
    // ending at 1920, a tip from 1850 to 2050 and a reference starting at 1820, it moves to 1618
    // through 1818.
    if (rect.right > work.right) {
        rect.right = referenceLeft.x - 2;
        rect.left = rect.right - width;
    }
    if (rect.top < work.top) {
        rect.top = work.top;
        rect.bottom = rect.top + height;
    }
    if (rect.bottom > work.bottom) {
        rect.bottom = work.bottom - 2;
        rect.top = rect.bottom - height;
    }
    tip.moveWindow(rect);
}

void CTooltipWordIndexControl::DrawPreview(ui::Window& tip, gfx::DC& dc, bool measure) {
    if (m_pSelectedOffset == nullptr) return;
    // This font must be selected before the branches below: both text previews read it back with
    // dc.font() for the hit word, then switch to a stock font for the rest. They leave that font
    // selected, and the previous one is restored after the branches.
    const gfx::FontSpec previous = dc.selectFont(CreateBoldFont());
    gfx::Size size;
    bool sized = true;
    if (NDocumentsTbl::isTranscript(m_docType)) {
        size = DrawTranscriptPreview(dc, measure);
    } else if (NDocumentsTbl::isOcrImage(m_docType)) {
        const char* text = "[Image]";
        if (!measure) dc.textOut(2, 0, text);
        // Text starts at x 2, so the 6 added pixels leave 2 on the left and 4 on the right.
        size = gfx::Size{std::max(0, dc.textExtent(text).cx) + 6, dc.textMetrics().height + 3};
    } else if (NDocumentsTbl::isNativeDocument(m_docType)) {
        size = DrawDocumentPreview(dc, measure);
    } else {
        // Other document types draw nothing and leave the window's size alone.
        sized = false;
    }
    dc.selectFont(previous);
    if (measure && sized) {
        const gfx::Rect at = tip.windowRect();
        tip.moveWindow(gfx::Rect{at.left, at.top, at.left + size.cx, at.top + size.cy});
    }
}

gfx::Size CTooltipWordIndexControl::DrawTranscriptPreview(gfx::DC& dc, bool measure) {
    const CWordIndexDisplayOptions* options = displayOptions();
    if (m_pRequest == nullptr || options == nullptr) return {};
    // The transcript is opened for each pass, measuring or painting, and the session object closes
    // it on every return path below.
    TranscriptSession session(m_pRequest->GetContentFilePath());
    CTXFile* file = session.file();
    if (file == nullptr) return {};
    const gfx::FontSpec tipFont = dc.font();
    dc.selectFont(gfx::stockFont(gfx::StockFont::AnsiVar));

    const CTranscriptPoint hit = m_ptPreview;
    CTranscriptPoint start = hit;
    CTranscriptPoint end = hit;
    int before = 0;
    int after = 0;
    // Either call sets before and after, the counts of physical lines around the hit. With 2 and 1
    // the loop runs offsets -2, -1, 0 and 1, where 0 is the line holding the hit.
    if (options->m_bPreviewByQA)
        GetContextByExchanges(*file, start, end, before, after, 1, kQALineLimit, true);
    else
        GetPreviewRangeByLines(*file, start, end, before, after, options->m_nNumLines);
    int physical = 0;
    if (!file->GetPhysicalLineIndex(hit.GetPage(), static_cast<int>(hit.GetLine()),
                                    static_cast<int>(hit.GetPosition()), physical))
        return {};

    int y = 0;
    int widest = 0;
    for (int offset = -before; offset <= after; ++offset) {
        std::string text;
        int lineStart = 0;
        unsigned pageUsed = 0;
        int flags = 0;
        // A line that cannot be fetched is skipped without advancing y, so it leaves no gap.
        if (!GetLineTextAtOffset(*file, hit.GetPage(), physical, offset, text, kLineBuffer, lineStart,
                                 pageUsed, flags))
            continue;
        int width = 0;
        if (offset == 0) {
            // The hit position counts from the start of the transcript line, while text holds only
            // one physical piece of it. Position 45 in a piece that starts at 40 is index 5.
            const int highlight = static_cast<int>(hit.GetPosition()) - lineStart;
            width = MeasureHighlightedText(dc, tipFont, text, highlight);
            if (!measure) DrawHighlightedText(dc, tipFont, text, highlight, 6, y);
        } else {
            width = dc.textExtent(text).cx;
            if (!measure) dc.textOut(6, y, text);
        }
        widest = std::max(widest, width);
        y += dc.textMetrics().height;
    }
    return gfx::Size{widest + 10, y + 2};
}

gfx::Size CTooltipWordIndexControl::DrawDocumentPreview(gfx::DC& dc, bool measure) {
    const gfx::FontSpec tipFont = dc.font();
    const int lineHeight = dc.textMetrics().height;
    if (m_pDocRequest == nullptr) {
        const char* text = "[Text Unavailable]";
        if (!measure) dc.textOut(2, 0, text);
        return gfx::Size{std::max(0, dc.textExtent(text).cx) + 6, lineHeight + 3};
    }
    const CWordIndexDisplayOptions* options = displayOptions();
    const int numLines = options != nullptr ? options->m_nNumLines : 1;
    // An odd count centres the hit line and an even one puts the extra line after it: 5 gives 2
    // and 2, 4 gives 1 and 2. Counts of 1 or 0 leave just the hit line.
    const int linesBefore = (numLines - 1) / 2;
    const int linesAfter = std::max(0, numLines - 1 - linesBefore);
    const int offset = static_cast<int>(m_ptPreview.GetValue());
    const std::string selectedWord = m_pSelectedWord != nullptr ? m_pSelectedWord->GetText() : std::string();
    // Only the length of this word is used, to find where the hit ends; the text drawn comes from
    // the document. At offset 100 a 5-character word makes the tail start at 105.
    const std::string word = m_pDocRequest->GetRealWord(offset, selectedWord);
    const gfx::FontSpec textFont = gfx::stockFont(gfx::StockFont::AnsiVar);
    dc.selectFont(textFont);

    int y = 0;
    int widest = 0;
    auto plainLine = [&](const std::string& raw) {
        const std::string text = cleaned(raw);
        if (!measure) dc.textOut(0, y, text);
        widest = std::max(widest, dc.textExtent(text).cx);
        y += dc.textMetrics().height;
    };
    // n is the distance from the hit line, so counting down draws the farthest line first.
    for (int n = linesBefore; n >= 1; --n) plainLine(m_pDocRequest->GetLineBefore(offset, n));
    {
        const std::string head = cleaned(m_pDocRequest->GetLineStartToOffset(offset));
        const std::string hitWord =
            cleaned(m_pDocRequest->GetTextRange(offset, offset + static_cast<int>(word.size())));
        const std::string tail =
            cleaned(m_pDocRequest->GetOffsetToLineEnd(offset + static_cast<int>(word.size())));
        // The pieces use different fonts, so each one is measured while its own font is selected,
        // and x carries the sum to the next.
        int x = 0;
        if (!measure) dc.textOut(x, y, head);
        x += dc.textExtent(head).cx;
        dc.selectFont(tipFont);
        if (!measure) dc.textOut(x, y, hitWord);
        x += dc.textExtent(hitWord).cx;
        int height = dc.textMetrics().height;
        dc.selectFont(textFont);
        if (!measure) dc.textOut(x, y, tail);
        x += dc.textExtent(tail).cx;
        // The row takes the taller of the two fonts, so the next line does not overlap the hit
        // word.
        height = std::max(height, dc.textMetrics().height);
        widest = std::max(widest, x);
        y += height;
    }
    for (int n = 1; n <= linesAfter; ++n) plainLine(m_pDocRequest->GetLineAfter(offset, n));

    gfx::Rect work;
    GetWorkAreaRect(work);
    const int referenceLeft = clientToScreen(gfx::Point{m_rcSelected.left, m_rcSelected.top}).x;
    // The width is capped at 95% of the wider side of the reference. With the reference at 600 and
    // the work area ending at 1920, that is 1320 * 95 / 100 = 1254. Only the window is capped; the
    // text is not shortened.
    const int room = std::max(referenceLeft, work.right - referenceLeft) * 95 / 100;
    return gfx::Size{std::min(std::max(0, widest) + 6, room), y + 2};
}
