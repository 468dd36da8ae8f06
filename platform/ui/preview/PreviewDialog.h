#pragma once
#include <memory>

#include "platform/gfx/Geometry.h"
#include "platform/ui/Dialog.h"

namespace plat::ui {

// The message a preview dialog posts itself at initialisation (the system's WM_USER + 101).
constexpr int kPreviewDeferredStart = 0x0400 + 101;

// A modal preview dialog: it covers the main window (or its parent when there is none), has a
// taskbar entry of its own, and starts its preview once it is visible, from a message it posts
// itself at initialisation. The window to hide (the main window) is hidden at that start and
// shown again when the dialog ends. The desktop's size command is tracked as a rubber band
// bounded by the screen; the dialog is moved and sized once, when the drag ends.
class PreviewDialog : public Dialog {
public:
    PreviewDialog(int templateId, Window* parent);
    PreviewDialog(DialogTemplate dialogTemplate, Window* parent);
    ~PreviewDialog() override;

    void setWindowToHide(Window* window) { m_toHide = window; }
    int doModal();

    // The system's size command on an edge or corner (RectTracker's handle codes): a rubber
    // band from the dialog's rectangle follows the mouse from that handle until the button is
    // let go (the dialog then takes the band's rectangle, once) or the drag is cancelled. True
    // when the dialog changed. Sizing through the desktop's own frame stays live.
    bool sizeCommand(int handle);
    // The screen point where the band's handle is grabbed.
    gfx::Point sizeHandlePoint(int handle) const;

protected:
    bool onInitDialog() override;
    // The user sizes the preview (sizeCommand or the desktop's frame).
    bool isResizable() const override { return true; }
    // The dialog is visible: the preview starts.
    virtual void onDeferredStart();

private:
    std::intptr_t deferredStart();
    Window* m_toHide = nullptr;
    gfx::Rect m_cover;  // the main window's rectangle at initialisation
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace plat::ui
