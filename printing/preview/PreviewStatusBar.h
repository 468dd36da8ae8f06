#pragma once
#include <memory>

namespace plat::ui {
class StatusBar;
class Window;
}  // namespace plat::ui

// A thin wrapper around a status-bar control with one part. Left-button presses on the bar are
// consumed: neither the control nor its size grip sees them.
class CKvoStatusBar {
public:
    static constexpr int kControlId = 501;

    CKvoStatusBar();
    virtual ~CKvoStatusBar();

    // Makes the bar, a child of the parent with a size grip, its part as wide as the parent's
    // client area; false when the parent has no window.
    bool Create(plat::ui::Window* parent);
    // The height of the bar's window (the height its font needs); 22 while there is none.
    int GetHeight() const;
    virtual void SetPartWidth(int width);
    int GetPartWidth() const { return m_nPartWidth; }
    plat::ui::StatusBar* GetWindow() const { return m_window.get(); }

protected:
    std::unique_ptr<plat::ui::StatusBar> m_window;
    int m_nPartWidth = 0;
};

// The preview's status bar: the page counter.
class CPreviewStatusBar : public CKvoStatusBar {
public:
    // " Page %d (%d of %d)" in the bar's part.
    void SetPageText(int page, int n, int total);
};
