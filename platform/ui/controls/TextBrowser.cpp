/*
 * Puts a QTextBrowser page inside a window of the layer and turns its link clicks, selection
 * changes and context-menu requests into overridable hooks. browserImpl() makes the page on first
 * use, and the public calls reach it through there. A clicked link goes through followLink() to
 * navigate(), where the first hook may cancel it before the page's source changes. Page and
 * browser point at each other, and each sees null once the other is gone.
 */
#include "platform/ui/controls/TextBrowser.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

#include "platform/gfx/QtBridge.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menu.h"
#include "platform/ui/WindowImpl.h"
#include "platform/ui/window/PopupMenu.h"

namespace plat::ui {

// The page: links and the context menu go to the browser's hooks.
class BrowserWidget : public QTextBrowser {
public:
    BrowserWidget(TextBrowser& browser, QWidget* parent) : QTextBrowser(parent), browser(&browser) {}
    // The browser that owns the page; null once it is gone (the widget goes later).
    TextBrowser* browser;

protected:
    // The base class is not called, so Qt's own menu does not open beside the one chosen by the
    // hook.
    void contextMenuEvent(QContextMenuEvent* event) override {
        const QPoint screen = event->globalPos();
        if (browser != nullptr)
            callGuarded([&] { browser->contextMenuAt(gfx::Point{screen.x(), screen.y()}); });
    }
};

struct TextBrowser::Impl {
    int id = 0;
    // Becomes null by itself when the host window, the page's parent, deletes it.
    QPointer<BrowserWidget> page;
    // What onSelectionChange() was last told, kept so that only a change between empty and
    // non-empty is passed on.
    bool hadSelection = false;
};

TextBrowser::TextBrowser(Window* parent) : Window(parent), m_browser(std::make_unique<Impl>()) {}

TextBrowser::~TextBrowser() {
    // The page can live on as a child of the host window; this stops its signals from reaching a
    // browser that is gone.
    if (m_browser->page) m_browser->page->browser = nullptr;
}

TextBrowser::Impl& TextBrowser::browserImpl() const {
    // The page is made on first use, so that a browser put in place of a template control works
    // without createBrowser().
    Impl& b = *m_browser;
    QWidget* host = widgetOf(this);
    // With no host window yet the page stays null, and a later call tries again.
    if (b.page == nullptr && host != nullptr) {
        auto* page = new BrowserWidget(const_cast<TextBrowser&>(*this), host);
        // Both are off so that a click only emits anchorClicked; otherwise Qt would open the link
        // without asking the hooks.
        page->setOpenLinks(false);
        page->setOpenExternalLinks(false);
        page->setGeometry(0, 0, host->width(), host->height());
        QObject::connect(page, &QTextBrowser::anchorClicked, page, [page](const QUrl& url) {
            if (page->browser != nullptr) page->browser->followLink(gfx::qt::fromQString(url.toString()));
        });
        // Qt signals each step of a selection. Growing one from 3 to 10 characters passes nothing
        // on, since it was non-empty before.
        QObject::connect(page, &QTextEdit::selectionChanged, page, [page] {
            TextBrowser* self = page->browser;
            if (self == nullptr) return;
            Impl& b = *self->m_browser;
            const bool has = self->hasTextSelection();
            if (has == b.hadSelection) return;
            // Stored before the hook runs, so that a selection change made inside the hook is
            // compared with the new state.
            b.hadSelection = has;
            callGuarded([&] { self->onSelectionChange(has); });
        });
        page->show();
        b.page = page;
    }
    return b;
}

bool TextBrowser::createBrowser(const gfx::Rect& rect, int id) {
    if (!create(WindowKind::Child, rect)) return false;
    m_browser->id = id;
    markControl(widgetOf(this), id, ControlKind::TextBrowser);
    // Called for its effect: the page is made at once instead of at the first use.
    browserImpl();
    return true;
}

bool TextBrowser::navigate(const std::string& url) {
    BrowserWidget* page = browserImpl().page;
    if (page == nullptr) return false;
    bool cancel = false;
    // The hook sees the address as it was given, before it becomes a URL. cancel starts false, so
    // a hook that leaves it alone lets the navigation go on.
    callGuarded([&] { onBeforeNavigate(url, cancel); });
    if (cancel) return false;
    const QString text = gfx::qt::toQString(url);
    // A bare path is a file of this machine.
    QUrl target = QUrl(text);
    if (target.scheme().isEmpty() && QFileInfo(text).isAbsolute()) target = QUrl::fromLocalFile(text);
    page->setSource(target);
    // setSource() does its loading before it returns, so the hook runs after it.
    callGuarded([&] { onDocumentComplete(url); });
    return true;
}

bool TextBrowser::followLink(const std::string& href) {
    BrowserWidget* page = browserImpl().page;
    if (page == nullptr) return false;
    // Relative links resolve against the page shown, as the user's click would.
    const QUrl resolved = page->source().resolved(QUrl(gfx::qt::toQString(href)));
    return navigate(gfx::qt::fromQString(resolved.toString()));
}

std::string TextBrowser::url() const {
    BrowserWidget* page = browserImpl().page;
    return page != nullptr ? gfx::qt::fromQString(page->source().toString()) : std::string();
}

std::string TextBrowser::pageText() const {
    BrowserWidget* page = browserImpl().page;
    return page != nullptr ? gfx::qt::fromQString(page->toPlainText()) : std::string();
}

bool TextBrowser::hasTextSelection() const {
    BrowserWidget* page = browserImpl().page;
    return page != nullptr && page->textCursor().hasSelection();
}

void TextBrowser::selectText(int from, int to) {
    BrowserWidget* page = browserImpl().page;
    if (page == nullptr) return;
    // textCursor() gives a copy, so the page changes only when the cursor is set back. from
    // becomes the anchor and to the caret; both must lie within the document.
    QTextCursor cursor = page->textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    page->setTextCursor(cursor);
}

void TextBrowser::clearSelection() {
    BrowserWidget* page = browserImpl().page;
    if (page == nullptr) return;
    QTextCursor cursor = page->textCursor();
    cursor.clearSelection();
    page->setTextCursor(cursor);
}

void TextBrowser::contextMenuAt(gfx::Point screen) {
    const int kind = hasTextSelection() ? browsermenu::kText : browsermenu::kDefault;
    bool show = false;
    callGuarded([&] { show = onShowContextMenu(kind, screen); });
    if (!show) return;
    showPageMenu(screen);
}

void TextBrowser::showPageMenu(gfx::Point screen) {
    // The page's own menu: its commands are carried out here, not sent anywhere.
    constexpr int kCopy = 57634;
    constexpr int kSelectAll = 57642;
    Menu menu;
    menu.append(kCopy, "&Copy", !hasTextSelection());
    menu.append(kSelectAll, "Select &All");
    const int chosen = trackPopupMenu(menu, screen, nullptr, this);
    // Looked up only after the menu has closed, since the page may have gone while it was open.
    BrowserWidget* page = browserImpl().page;
    if (page == nullptr) return;
    if (chosen == kCopy) page->copy();
    if (chosen == kSelectAll) page->selectAll();
}

void TextBrowser::onBeforeNavigate(const std::string&, bool&) {}
void TextBrowser::onDocumentComplete(const std::string&) {}
void TextBrowser::onSelectionChange(bool) {}
bool TextBrowser::onShowContextMenu(int kind, gfx::Point) {
    return kind == browsermenu::kText;
}

}  // namespace plat::ui
