/*
 * Joins the toolbar, the status bar and the preview window into one dialog. The constructor
 * registers the resources, subscribes to page-setup changes and ties the commands to the preview;
 * onInitDialog() then makes the three windows, and onDeferredStart() shows the handler's pages.
 * Layout() places everything and runs again at each size change.
 */
#include "printing/preview/TzPreviewUI.h"

#include "foundation/events/KvoEvent.h"
#include "platform/ui/Input.h"
#include "platform/ui/frame/StatusBar.h"
#include "platform/ui/window/WindowIcon.h"
#include "printing/preview/PreviewResources.h"
#include "printing/preview/PreviewStatusBar.h"
#include "printing/preview/PreviewToolbar.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

constexpr int kSetupChanged = 13;
constexpr int kSetupCategories[] = {14100, 14200, 14300, 14400, 14500, 14600, 15500, 16000};
// The toolbar commands the dialog hands to the preview.
constexpr int kPreviewCommands[] = {50, 51, 53, 54, 55, 56, 60, 5000, 5001, 5002};

// Called while the base class is being initialised, so the template is registered before
// PreviewDialog receives its id.
int registeredTemplate() {
    RegisterPreviewResources();
    return CTzPreviewUI::kTemplateId;
}

}  // namespace

CTzPreviewUI::CTzPreviewUI(CPreviewHandler* handler, const gfx::Image& icon, ui::Window* parent,
                           ui::Window* mainWindow)
    : PreviewDialog(registeredTemplate(), parent), m_pHandler(handler), m_icon(icon) {
    setWindowToHide(mainWindow);
    for (const int category : kSetupCategories) Subscribe(category, kSetupChanged);
    for (const int id : kPreviewCommands) {
        onCommand(id, [this, id] {
            // Commands that come before onInitDialog() has made the preview are dropped.
            if (m_pPreview) m_pPreview->OnPreviewCommand(id);
        });
    }
    onCommand(52, [this] {
        if (m_pPreview) m_pPreview->OnPreviewCommand(52);
        endDialog(ui::IDOK);
    });
}

CTzPreviewUI::~CTzPreviewUI() {
    // Events stop first, so none reaches a half-destroyed dialog. The preview holds plain pointers
    // to both bars and must go before them.
    UnsubscribeAll();
    if (m_pPreview) m_pPreview->ClosePreview(false);
    m_pPreview.reset();
    m_pToolbar.reset();
    m_pStatusBar.reset();
}

std::unique_ptr<CPreviewToolbarVX> CTzPreviewUI::CreateToolbar() {
    return std::make_unique<CPreviewToolbarVX>();
}

std::unique_ptr<CPreviewToolbarVX> CTzImagePreviewUI::CreateToolbar() {
    return std::make_unique<CImagePreviewToolbar>();
}

bool CTzPreviewUI::onInitDialog() {
    const bool focus = PreviewDialog::onInitDialog();
    m_pToolbar = CreateToolbar();
    m_pToolbar->CreateBar(this);
    m_pStatusBar = std::make_unique<CPreviewStatusBar>();
    m_pStatusBar->Create(this);
    Layout();
    m_pPreview = std::make_unique<CNewPreviewUI>(m_pToolbar.get(), m_pStatusBar.get(), this);
    m_pPreview->SetOwner(this, {});
    if (!m_icon.isNull()) ui::setWindowIcon(*this, m_icon);
    return focus;
}

void CTzPreviewUI::onDeferredStart() {
    {
        // No designation ranges are handed over: every page of the handler is shown.
        ui::WaitCursor wait;
        if (m_pPreview->ShowPreview(clientRect(), m_pHandler, 0, nullptr) == 1) {
            m_pPreview->setFocus();
            // This also puts the zoom back to 100%, as the zoom box test expects.
            m_pPreview->SetZoomEnabled(true);
        }
    }
    Layout();
}

void CTzPreviewUI::onSize(int width, int height) {
    PreviewDialog::onSize(width, height);
    Layout();
}

void CTzPreviewUI::Layout() {
    // A size change can come before the bars exist, and m_bInLayout turns away a nested call.
    if (!m_pToolbar || !m_pStatusBar || m_bInLayout) return;
    m_bInLayout = true;
    // With a 600 x 400 client, a 22-pixel status bar and a 26-pixel toolbar, the status bar starts
    // at 377, the frame is {1, 27, 599, 376} and the preview {2, 28, 598, 376}.
    const gfx::Rect client = clientRect();
    const int statusHeight = m_pStatusBar->GetHeight() + 1;
    const int toolbarHeight = m_pToolbar->GetHeight();
    if (ui::StatusBar* status = m_pStatusBar->GetWindow())
        status->moveWindow(gfx::Rect{0, client.bottom - statusHeight, client.right, client.bottom});
    m_pToolbar->moveWindow(gfx::Rect{0, 0, client.right, toolbarHeight});
    const gfx::Rect frame{1, toolbarHeight + 1, client.right - 1, client.bottom - statusHeight - 1};
    control(kFrameId).move(frame);
    if (m_pPreview && m_pPreview->isCreated()) {
        m_pPreview->moveWindow(gfx::Rect{frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom});
        m_pPreview->RecalcLayout();
    }
    m_bInLayout = false;
}

void CTzPreviewUI::OnEvent(CKvoEvent* event) {
    // One code serves all eight subscribed categories, so the category needs no test.
    if (event->GetCode() == kSetupChanged && m_pPreview) m_pPreview->RefreshPreview();
}
