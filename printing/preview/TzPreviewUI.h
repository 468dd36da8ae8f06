#pragma once
#include <memory>

#include "foundation/events/EventConsumer.h"
#include "platform/gfx/Image.h"
#include "platform/ui/preview/PreviewDialog.h"
#include "printing/preview/NewPreviewUI.h"

class CPreviewHandler;
class CPreviewStatusBar;
class CPreviewToolbarVX;

// The modal "Print Preview" dialog: it covers the main window, holds the preview toolbar at the
// top, the status bar at the bottom and the preview window in the frame between them, forwards
// the toolbar's commands to the preview, and lays the preview out again when a page setup of
// any print kind changes. Close ends it with IDOK.
class CTzPreviewUI : public plat::ui::PreviewDialog, public CEventConsumer {
public:
    static constexpr int kTemplateId = 760;
    static constexpr int kFrameId = 7005;

    // The main window, when given, is hidden while the preview runs and shown again after.
    CTzPreviewUI(CPreviewHandler* handler, const plat::gfx::Image& icon, plat::ui::Window* parent,
                 plat::ui::Window* mainWindow);
    ~CTzPreviewUI() override;

    const char* GetRegistryName() override { return "CTzPreviewUI"; }
    void OnEvent(CKvoEvent* event) override;

    CNewPreviewUI* GetPreview() const { return m_pPreview.get(); }
    CPreviewToolbarVX* GetToolbar() const { return m_pToolbar.get(); }
    CPreviewStatusBar* GetStatusBar() const { return m_pStatusBar.get(); }

protected:
    virtual std::unique_ptr<CPreviewToolbarVX> CreateToolbar();
    bool onInitDialog() override;
    void onDeferredStart() override;
    void onSize(int width, int height) override;

private:
    void Layout();

    CPreviewHandler* m_pHandler;
    plat::gfx::Image m_icon;
    std::unique_ptr<CPreviewToolbarVX> m_pToolbar;
    std::unique_ptr<CPreviewStatusBar> m_pStatusBar;
    std::unique_ptr<CNewPreviewUI> m_pPreview;
    bool m_bInLayout = false;
};

// The preview dialog of images, with the image toolbar.
class CTzImagePreviewUI : public CTzPreviewUI {
public:
    using CTzPreviewUI::CTzPreviewUI;

protected:
    std::unique_ptr<CPreviewToolbarVX> CreateToolbar() override;
};
