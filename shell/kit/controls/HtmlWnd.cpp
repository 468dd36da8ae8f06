/*
 * Hosts a text browser that fills a child window and turns the browser's events into virtual hooks
 * a derived class can override. A private Browser subclass forwards navigation, load, selection,
 * menu and closing events to its owner. Both ways of creating the window go through CreateBrowser,
 * and until that succeeds the page methods do nothing or return empty results. Selection events
 * are reduced to changes between having a selection and having none.
 */
#include "shell/kit/controls/HtmlWnd.h"

#include <algorithm>
#include <cctype>

#include "devkit/VXLogger.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/controls/ControlFactory.h"
#include "platform/ui/controls/TextBrowser.h"

namespace ui = plat::ui;

namespace {

bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
}

}  // namespace

// Holds a plain reference to its owner, which is also its parent window and the holder of its
// unique_ptr, so it must not outlive that owner.
class CHtmlWnd::Browser : public ui::TextBrowser {
public:
    Browser(CHtmlWnd& owner) : ui::TextBrowser(&owner), m_owner(owner) {}
    // Also runs when CreateBrowser drops a browser that could not be created. When the owner's
    // destructor triggers it, the call reaches CHtmlWnd's own OnWindowClosing, since any derived
    // part is already gone.
    ~Browser() override { m_owner.OnWindowClosing(); }

protected:
    void onBeforeNavigate(const std::string& url, bool& cancel) override {
        bool hookCancel = false;
        // The hook runs first and sees "app:" addresses too, so an override can act on them
        // although the load is cancelled afterwards. The prefix is matched without regard to case:
        // "APP:x" is cancelled as well.
        m_owner.OnBeforeNavigate2(url, &hookCancel);
        cancel = hookCancel || startsWithNoCase(url, "app:");
    }
    void onDocumentComplete(const std::string& url) override { m_owner.OnDocumentComplete(url); }
    void onSelectionChange(bool) override { m_owner.CheckSelection(); }
    bool onShowContextMenu(int kind, plat::gfx::Point screen) override {
        return m_owner.OnShowContextMenu(kind, screen);
    }
    void onMouseUp(ui::MouseButton button, plat::gfx::Point point, unsigned keys) override {
        ui::TextBrowser::onMouseUp(button, point, keys);
        // Checked after the base class has handled the release. If the selection event already
        // reported the change, CheckSelection finds nothing new.
        m_owner.CheckSelection();
    }

private:
    CHtmlWnd& m_owner;
};

CHtmlWnd::CHtmlWnd(ui::Window* parent) : ui::Window(parent) {
    // Printing from the page is not offered: the command is claimed and does nothing.
    onCommand(kPrintCommand, [] {});
}

CHtmlWnd::~CHtmlWnd() {
    // The browser goes first, telling OnWindowClosing while this window is still whole.
    m_browser.reset();
}

// Needs the window to exist, as the browser takes its client rectangle. On failure the window is
// destroyed as well, so callers only have to return false.
bool CHtmlWnd::CreateBrowser() {
    m_browser = std::make_unique<Browser>(*this);
    const plat::gfx::Rect client = clientRect();
    if (!m_browser->createBrowser(client, kBrowserId)) {
        m_browser.reset();
        destroy();
        return false;
    }
    m_browser->show();
    return true;
}

// The id argument is not used.
bool CHtmlWnd::Create(const plat::gfx::Rect& rect, int) {
    if (!create(ui::WindowKind::Child, rect)) return false;
    if (!CreateBrowser()) return false;
    show();
    return true;
}

bool CHtmlWnd::CreateFromPlaceholder(int id, ui::Dialog&) {
    if (!ui::createInPlaceOf(*this, id)) return false;
    if (!CreateBrowser()) return false;
    show();
    return true;
}

// A size event can arrive while there is no browser yet, or one whose window is not created; both
// are skipped because CreateBrowser takes the current client size itself.
void CHtmlWnd::onSize(int width, int height) {
    ui::Window::onSize(width, height);
    // The view fills the window; the browser draws no border of its own.
    if (m_browser && m_browser->isCreated()) m_browser->moveWindow(plat::gfx::Rect{0, 0, width, height});
}

bool CHtmlWnd::Navigate(const std::string& url) {
    return m_browser && m_browser->navigate(url);
}

std::string CHtmlWnd::GetDocumentUrl() const {
    return m_browser ? m_browser->url() : std::string();
}

std::string CHtmlWnd::GetDocumentText() const {
    return m_browser ? m_browser->pageText() : std::string();
}

ui::Window* CHtmlWnd::GetBrowserWindow() const {
    return m_browser.get();
}

void CHtmlWnd::SelectText(int from, int to) {
    if (m_browser) m_browser->selectText(from, to);
}

void CHtmlWnd::ClearSelection() {
    if (m_browser) m_browser->clearSelection();
}

bool CHtmlWnd::HasTextSelection() {
    return m_browser && m_browser->hasTextSelection();
}

// The default lets every navigation go on; the "app:" rule is applied by the caller, so an
// override cannot lift it.
void CHtmlWnd::OnBeforeNavigate2(const std::string&, bool* cancel) {
    if (cancel) *cancel = false;
}

void CHtmlWnd::OnDocumentComplete(const std::string&) {}

void CHtmlWnd::OnSelectionChange() {
    VXLogPPDebug(
        ("HTML Selection Changed\tHtmlWnd " + std::to_string(__LINE__) + " " + __PRETTY_FUNCTION__).c_str());
}

void CHtmlWnd::OnWindowClosing() {}

// Growing a selection from 3 to 10 characters reports nothing; clearing it does. The new state is
// stored before the hook runs, so a nested call from the hook does not report the same change
// again.
void CHtmlWnd::CheckSelection() {
    const bool now = HasTextSelection();
    if (now == m_bLastSelection) return;
    m_bLastSelection = now;
    OnSelectionChange();
}

bool CHtmlWnd::OnShowContextMenu(int kind, plat::gfx::Point) {
    return kind == ui::browsermenu::kText;
}
