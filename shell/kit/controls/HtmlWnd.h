#pragma once
#include <memory>
#include <string>

#include "platform/gfx/Geometry.h"
#include "platform/ui/Window.h"

namespace plat::ui {
class Dialog;
}

// A child window showing HTML pages in the layer's text browser, behaving like part of a
// dialog: no page menu except on selected text, navigation and load events as hooks, and a
// notice when the text selection begins or ends. The renderer runs no script and has no text
// inputs, so pages (the cover-page preview) must not rely on either.
class CHtmlWnd : public plat::ui::Window {
public:
    static constexpr int kBrowserId = 0xE900;
    static constexpr int kPrintCommand = 57607;

    explicit CHtmlWnd(plat::ui::Window* parent);
    ~CHtmlWnd() override;

    // Creates the window over the rectangle (parent client coordinates) with the browser
    // filling it; false, leaving no window, when that fails.
    bool Create(const plat::gfx::Rect& rect, int id);
    // Takes the place of the parent dialog's control with the id (its rectangle, id and
    // z-order); false when there is no such control.
    bool CreateFromPlaceholder(int id, plat::ui::Dialog& parent);

    // Goes to an address; false without a browser or when the page was not shown.
    bool Navigate(const std::string& url);
    // The shown document: its address and its text without markup (empty without a browser).
    std::string GetDocumentUrl() const;
    std::string GetDocumentText() const;
    // The browser, for selection access in the layer's terms (null before creation).
    plat::ui::Window* GetBrowserWindow() const;
    void SelectText(int from, int to);
    void ClearSelection();

    virtual bool HasTextSelection();
    // Before every navigation, with the address; setting cancel stops it. "app:" addresses
    // load nothing whatever the flag.
    virtual void OnBeforeNavigate2(const std::string& url, bool* cancel);
    virtual void OnDocumentComplete(const std::string& url);
    // Logs "HTML Selection Changed".
    virtual void OnSelectionChange();
    // The browser goes away (the window is being destroyed).
    virtual void OnWindowClosing();
    // Compares the selection with the last state and tells OnSelectionChange of a change.
    virtual void CheckSelection();
    // True lets the page's menu show: only over selected text.
    virtual bool OnShowContextMenu(int kind, plat::gfx::Point screen);

protected:
    void onSize(int width, int height) override;

private:
    class Browser;
    bool CreateBrowser();
    std::unique_ptr<Browser> m_browser;
    bool m_bLastSelection = false;
};
