/*
 * Draws a text link in its own child window and opens its address when the left button is released
 * over it. Attach and Create both end in ShowLink, which settles label and address, builds the
 * fonts and fits the window to the text. Mouse movement starts the hover state and a timer ends
 * it; hover and visited flags decide colour and underline at the next paint. A click runs through
 * GotoURL, whose result follows a scale where values above 32 mean success, and ErrorMessage words
 * the failures.
 */
#include "shell/kit/controls/HyperLink.h"

#include <cstdio>

#include "devkit/VXLogger.h"
#include "platform/gfx/DC.h"
#include "platform/msgbox/MessageBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Input.h"
#include "platform/ui/controls/ControlFactory.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "shell/kit/help/HtmlHelp.h"

namespace ui = plat::ui;
namespace gfx = plat::gfx;

namespace {

// Opener codes for which GotoURL has a result of its own; any other nonzero code becomes
// kUnknownFailure.
constexpr unsigned long kErrorFileNotFound = 2;
constexpr unsigned long kErrorPathNotFound = 3;
constexpr unsigned long kErrorNoAssociation = 1155;

}  // namespace

CHyperLink::CHyperLink(ui::Window* parent) : ui::Window(parent) {}

CHyperLink::~CHyperLink() {
    killTimer(kHoverTimer);
}

bool CHyperLink::Attach(ui::Dialog& dialog, int id) {
    // The label is read before the dialog's control is replaced by this window.
    const std::string text = dialog.control(id).text();
    if (!ui::createInPlaceOf(*this, id)) return false;
    ShowLink(text);
    return true;
}

bool CHyperLink::Create(const gfx::Rect& rect, const std::string& text, int) {
    if (!create(ui::WindowKind::Child, rect, text)) return false;
    ShowLink(text);
    return true;
}

// Label and address stand in for each other: without an address the label becomes the address, and
// an empty label shows the address. For a label that differs from its target, call SetLinkAddress
// before creation. The fonts must be ready before PositionWindow measures with them.
void CHyperLink::ShowLink(const std::string& text) {
    setText(text);
    if (m_strURL.empty()) m_strURL = text;
    if (text.empty()) setText(m_strURL);
    PrepareFonts();
    PositionWindow();
    show();
}

// Both fonts differ only in the underline. The normal one is cleared of it explicitly, since the
// parent's font may carry one.
void CHyperLink::PrepareFonts() {
    m_normalFont = parent() ? parent()->font() : gfx::stockFont(gfx::StockFont::DefaultGui);
    if (m_normalFont.face.empty()) m_normalFont = gfx::stockFont(gfx::StockFont::AnsiVar);
    m_normalFont.underline = false;
    m_underlineFont = m_normalFont;
    m_underlineFont.underline = true;
}

// Measures with the underlined font whatever the current mode, so the window keeps its size when
// the underline comes and goes.
void CHyperLink::PositionWindow() {
    if (!isCreated() || !m_bAdjustToFit) return;
    gfx::DC dc = measuringDC();
    dc.selectFont(m_underlineFont);
    const gfx::Size size = dc.textExtent(text());
    // The window keeps its top-left corner (in its parent's client coordinates).
    const gfx::Rect screen = windowRect();
    // moveWindow is given edges, not a size. With the parent's client origin at screen (100, 50)
    // and the window at (110, 70), the corner is (10, 20); a text of 80 by 16 gives the rectangle
    // 10, 20, 90, 36.
    const gfx::Point topLeft =
        parent() ? parent()->screenToClient({screen.left, screen.top}) : gfx::Point{screen.left, screen.top};
    moveWindow(gfx::Rect{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy});
}

bool CHyperLink::UnderlineShown() const {
    return m_nUnderline == kUnderlineAlways || (m_nUnderline == kUnderlineHover && m_bOverControl);
}

// Hover takes precedence over visited, so a visited link also shows the hover colour under the
// pointer.
gfx::Color CHyperLink::CurrentColor() const {
    if (m_bOverControl) return m_crHoverColour;
    return m_bVisited ? m_crVisitedColour : m_crLinkColour;
}

// The whole client area is filled first, which removes the previous text and underline; the text
// is then drawn transparently over it. Font and background mode are put back for the next user of
// the DC.
void CHyperLink::onPaint(gfx::DC& dc) {
    dc.fillRect(clientRect(), gfx::sysColor(gfx::kColorBtnFace));
    const gfx::FontSpec old = dc.selectFont(UnderlineShown() ? m_underlineFont : m_normalFont);
    dc.setTextColor(CurrentColor());
    const gfx::BkMode mode = dc.setBkMode(gfx::BkMode::Transparent);
    dc.textOut(0, 0, text());
    dc.setBkMode(mode);
    dc.selectFont(old);
}

// Only the first move of a hover repaints and starts the timer; the flag turns later moves away.
void CHyperLink::onMouseMove(gfx::Point, unsigned) {
    if (m_bOverControl) return;
    m_bOverControl = true;
    invalidate();
    setTimer(kHoverTimer, 100);
}

// Leaving the link is found by polling the cursor position, as the window gets no moves once the
// pointer is outside. The timer runs on until then.
void CHyperLink::onTimer(int id) {
    if (id != kHoverTimer) return;
    const gfx::Point point = screenToClient(ui::cursorPos());
    if (clientRect().contains(point)) return;
    m_bOverControl = false;
    killTimer(kHoverTimer);
    invalidate();
}

ui::Cursor CHyperLink::cursorAt(gfx::Point) {
    return ui::Cursor{ui::Cursor::Shape::Hand};
}

void CHyperLink::onMouseUp(ui::MouseButton button, gfx::Point, unsigned) {
    if (button != ui::MouseButton::Left) return;
    // Hover ends before the address is opened, so the repaint from SetVisited uses the visited
    // colour instead of the hover colour.
    m_bOverControl = false;
    const int result = GotoURL(m_strURL, 1);
    if (result > 32) {
        SetVisited(true);
        return;
    }
    ui::messageBeep(plat::msgbox::MB_ICONWARNING);
    // Uses the code GotoURL has just stored in m_lastOpenError, so no other open may come between
    // the two calls.
    ui::messageBox(ErrorMessage(result, m_lastOpenError), {},
                   plat::msgbox::MB_OK | plat::msgbox::MB_ICONWARNING);
}

// Translates the opener's code: 0 gives kOpened, 2 and 3 both give 2, and 1155 gives 31. A missing
// path is therefore reported with the file message. The second argument is not used.
int CHyperLink::GotoURL(const std::string& url, int) {
    m_lastOpenError = OpenWithDesktop(url);
    int result = kOpened;
    if (m_lastOpenError == kErrorFileNotFound || m_lastOpenError == kErrorPathNotFound)
        result = 2;
    else if (m_lastOpenError == kErrorNoAssociation)
        result = 31;
    else if (m_lastOpenError != 0)
        result = kUnknownFailure;
    if (result <= 32)
        VXLogPPError(("Failed to execute: " + url + "\tHyperLink " + std::to_string(__LINE__) + " " +
                      __PRETTY_FUNCTION__)
                         .c_str());
    return result;
}

// The opener's code matters only in the default branch; the listed results have fixed texts.
std::string CHyperLink::ErrorMessage(int result, unsigned long openError) {
    std::string text;
    switch (result) {
        case 0:
            text = "The operating system is out\nof memory or resources.";
            break;
        case 2:
            text = "The specified file was not found.";
            break;
        case 3:
            text = "The specified path was not found.";
            break;
        case 5:
            text = "The operating system denied\naccess to the specified file.";
            break;
        case 8:
            text = "There was not enough memory to complete the operation.";
            break;
        case 11:
            text = "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).";
            break;
        case 26:
            text = "A sharing violation occurred. ";
            break;
        case 27:
            text = "The filename association is\nincomplete or invalid.";
            break;
        case 28:
            text = "The DDE transaction could not\nbe completed because the request timed out.";
            break;
        case 29:
            text = "The DDE transaction failed.";
            break;
        case 30:
            text =
                "The DDE transaction could not\nbe completed because other DDE transactions\nwere being "
                "processed.";
            break;
        case 31:
            text = "There is no application associated\nwith the given filename extension.";
            break;
        case 32:
            text = "The specified dynamic-link library was not found.";
            break;
        default: {
            char buffer[64];
            // An opener failure outside the table shows the opener's own code.
            const long shown = result == kUnknownFailure && openError ? static_cast<long>(openError) : result;
            // For kUnknownFailure an openError of 1200 prints 1200, while 0 prints the result
            // itself. Even a 20-character number makes 46 characters, which fits the buffer.
            std::snprintf(buffer, sizeof buffer, "Unknown Error (%ld) occurred.", shown);
            text = buffer;
        }
    }
    return "Unable to open hyperlink:\n\n" + text;
}

void CHyperLink::SetUnderline(int mode) {
    if (mode == m_nUnderline) return;
    m_nUnderline = mode;
    if (isCreated()) invalidate();
}

// Leaves the shown label alone, and the window is fitted to that label, not to the address. Before
// creation only the address is stored.
void CHyperLink::SetLinkAddress(const std::string& url) {
    m_strURL = url;
    PositionWindow();
}

// Can be called before the window exists; the flag then takes effect at the first paint.
void CHyperLink::SetVisited(bool visited) {
    m_bVisited = visited;
    if (isCreated()) invalidate();
}
