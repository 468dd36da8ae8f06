#pragma once
#include <memory>
#include <string>

#include "platform/gfx/Geometry.h"
#include "platform/ui/Window.h"

namespace plat::ui {

// Where a context menu was asked for in a page (the system's menu ids): selected text, or
// anywhere else. Pages here have no text fields.
namespace browsermenu {
constexpr int kDefault = 0;
constexpr int kText = 4;
}  // namespace browsermenu

// Shows HTML pages (a file, or text) without scripts. A class derives to see each navigation
// first (and cancel it), to hear when a page has loaded and when the text selection starts or
// ends, and to decide whether the page's context menu shows.
class TextBrowser : public Window {
public:
    explicit TextBrowser(Window* parent);
    ~TextBrowser() override;

    // Makes the browser as a child control of its parent; one put in place of a template control
    // with createInPlaceOf() needs no createBrowser().
    bool createBrowser(const gfx::Rect& rect, int id);

    // Goes to an address (file:///..., a path): the before-navigate hook may cancel it. True
    // when the page was shown.
    bool navigate(const std::string& url);
    // A link of the page followed as by the user's click.
    bool followLink(const std::string& href);
    std::string url() const;
    std::string pageText() const;  // the page's text without its markup

    bool hasTextSelection() const;
    void selectText(int from, int to);  // character positions of the page's text
    void clearSelection();
    // A context menu asked for at a screen point, as the right button does: the hook decides,
    // and the page's own menu (Copy, Select All) goes through the pop-up menus of the layer.
    void contextMenuAt(gfx::Point screen);

    struct Impl;
    Impl& browserImpl() const;

protected:
    virtual void onBeforeNavigate(const std::string& url, bool& cancel);
    virtual void onDocumentComplete(const std::string& url);
    // The selection became non-empty (true) or empty (false).
    virtual void onSelectionChange(bool hasSelection);
    // True shows the page's own context menu for the place (browsermenu::), false none. The
    // default shows it only over selected text.
    virtual bool onShowContextMenu(int kind, gfx::Point screen);

private:
    friend class BrowserWidget;
    void showPageMenu(gfx::Point screen);
    std::unique_ptr<Impl> m_browser;
};

}  // namespace plat::ui
