/*
 * Drives two modeless progress dialogs for jobs that run on the user-interface thread. The public
 * classes hold the state, while an inner Dlg class is the window and reports Cancel back to its
 * owner. CGenericProgress is used through Create, Begin and then Step or SetPos; its updates
 * change a control and pump events through the shared throttle, and Step and SetPos also answer
 * false once m_bCancelled is set. The export dialog is fed by UpdateExportProgress, which
 * processes events on every call with a dialog. Cancel sets a flag and does not interrupt the job,
 * which has to act on the answer.
 */
#include "shell/kit/GenericProgress.h"

#include "foundation/ui/XDlg.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Resources.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

constexpr int kMessageId = 6870;
constexpr int kDetailId = 6871;
constexpr int kBarId = 6869;
constexpr int kExportTextId = 1004;
constexpr int kExportBarId = 1003;

void registerProgressTemplates() {
    // Both Create methods call this each time; the flag makes sure the two templates are added
    // once per process.
    static bool done = false;
    if (done) return;
    done = true;
    ui::DialogTemplate generic;
    generic.width = 260;
    generic.height = 87;
    // Hidden in the template, so the window appears through show() and Create can honour a hidden
    // start.
    generic.visible = false;
    generic.controls = {
        {kMessageId, ui::ControlKind::Static, "", 7, 7, 246, 16, 0},
        {kDetailId, ui::ControlKind::Static, "", 7, 26, 246, 16, 0},
        {kBarId, ui::ControlKind::ProgressBar, "", 7, 48, 246, 8, 0},
        {ui::IDCANCEL, ui::ControlKind::Button, "Cancel", 103, 65, 52, 15, ui::style::kTabStop},
    };
    ui::res::addDialog(IDD_GENERIC_PROGRESS, generic);

    ui::DialogTemplate exportTemplate;
    exportTemplate.caption = "Preparing to export...";
    exportTemplate.width = 213;
    exportTemplate.height = 68;
    exportTemplate.visible = false;
    exportTemplate.controls = {
        {ui::IDCANCEL, ui::ControlKind::Button, "Cancel", 82, 47, 50, 14, ui::style::kTabStop},
        {kExportTextId, ui::ControlKind::Static, "Initializing...", 7, 9, 199, 16, 0},
        {kExportBarId, ui::ControlKind::ProgressBar, "", 7, 32, 199, 8, 0},
    };
    ui::res::addDialog(IDD_EXPORT_PROGRESS, exportTemplate);
}

// Labels conventionally read a single '&' as a shortcut mark, so it is doubled to be shown as
// itself: "A&B" becomes "A&&B". Null gives an empty string.
std::string doubleAmpersands(const char* text) {
    std::string out;
    for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
        out += *p;
        if (*p == '&') out += '&';
    }
    return out;
}

}  // namespace

// The dialog part of CGenericProgress. The interface's Create (no result) and the named dialog's
// Create (a result) cannot share one class, so the window is a member.
class CGenericProgress::Dlg : public XDlg {
public:
    Dlg(CGenericProgress& owner, ui::Window* parent)
        : XDlg("Progress", IDD_GENERIC_PROGRESS, parent), m_owner(owner) {
        // The end arrives as a posted message, so the dialog ends from its own message handling
        // and not inside the job's Step or SetPos call.
        onMessage(WM_PROGRESS_END, [this](std::uintptr_t, std::intptr_t lParam) {
            endDialog(static_cast<int>(lParam));
            return 0;
        });
    }

protected:
    bool onInitDialog() override {
        const bool result = XDlg::onInitDialog();
        setText("");
        setItemText(kMessageId, "");
        setItemText(kDetailId, "");
        ui::Control cancel = control(ui::IDCANCEL);
        if (m_owner.m_bHideCancel) {
            // Hides the button and keeps the window's height, unlike the next branch, which also
            // removes the empty strip.
            cancel.show(false);
        } else if (!m_owner.m_bCancelable) {
            cancel.show(false);
            // The strip runs from the bar's bottom to the button's bottom. In template units that
            // is 80 - 56 = 24, taken off the window's lower edge.
            const int shorter = cancel.rect().bottom - control(kBarId).rect().bottom;
            const gfx::Rect outer = windowRect();
            moveWindow(gfx::Rect{outer.left, outer.top, outer.right, outer.bottom - shorter});
        }
        // Done after the resize, so that the final height is the one being centred.
        centerOver(parent());
        return result;
    }
    // Enter must not close the dialog while the job is still running.
    void onOK() override {}
    void onCancel() override { m_owner.OnCancel(); }

private:
    CGenericProgress& m_owner;
};

CGenericProgress::CGenericProgress(ui::Window* parent, bool cancelable, bool hideCancel, bool startHidden)
    : m_pParent(parent), m_bStartHidden(startHidden), m_bCancelable(cancelable), m_bHideCancel(hideCancel) {}

CGenericProgress::~CGenericProgress() {
    // Ends a dialog that is still running with the cancel result; one that was cancelled or has
    // already ended is left alone. The unique_ptr then destroys the window.
    if (m_pDlg && !m_bCancelled && !m_pDlg->isEnded()) m_pDlg->endDialog(ui::IDCANCEL);
}

CPumpThrottle& CGenericProgress::PumpThrottle() {
    // With true, the first update in the process pumps at once. Later dialogs share the noted
    // time, so their first update may be held back.
    static CPumpThrottle throttle(true);
    return throttle;
}

ui::Dialog* CGenericProgress::GetDialog() const {
    return m_pDlg.get();
}

void CGenericProgress::Create() {
    registerProgressTemplates();
    m_pDlg = std::make_unique<Dlg>(*this, m_pParent);
    // The job runs on this thread and pumps events: input meant for the other windows would start
    // a second command (or end the program) in the middle of it.
    m_pDlg->setKeepsInput(true);
    if (!m_pDlg->Create()) return;
    if (!m_bStartHidden) m_pDlg->show();
}

void CGenericProgress::Show() {
    if (m_pDlg) m_pDlg->show();
}

void CGenericProgress::Hide() {
    if (m_pDlg) m_pDlg->hide();
}

void CGenericProgress::Pump() {
    if (PumpThrottle().Due()) ui::processEvents();
}

// A negative range means the amount of work is unknown and turns the bar into a marquee. Otherwise
// the bar runs from 0 to the range and restarts at 0, so one dialog can serve several phases.
void CGenericProgress::Begin(const char* caption, int range) {
    if (m_pDlg) {
        m_pDlg->setText(caption != nullptr ? caption : "");
        auto bar = m_pDlg->item<ui::ProgressBar>(kBarId);
        m_bMarquee = range < 0;
        bar.setMarquee(m_bMarquee);
        if (!m_bMarquee) {
            bar.setRange(0, range);
            bar.setPos(0);
        }
    } else {
        // The mode is kept even without a dialog, so IsMarquee answers the same either way.
        m_bMarquee = range < 0;
    }
    Pump();
}

// Events are pumped before the flag is read, so a Cancel click handled by this pump already makes
// this same call answer false.
bool CGenericProgress::AfterUpdate() {
    Pump();
    if (m_bCancelled) {
        if (m_pDlg) m_pDlg->postMessage(WM_PROGRESS_END, 0, ui::IDCANCEL);
        return false;
    }
    return true;
}

bool CGenericProgress::Step(int delta) {
    // A marquee has no position to advance; the call then only pumps and checks for a cancel.
    if (m_pDlg && !m_bMarquee) {
        auto bar = m_pDlg->item<ui::ProgressBar>(kBarId);
        bar.setPos(bar.pos() + delta);
    }
    return AfterUpdate();
}

bool CGenericProgress::SetPos(int position) {
    if (m_pDlg) m_pDlg->item<ui::ProgressBar>(kBarId).setPos(position);
    return AfterUpdate();
}

void CGenericProgress::SetMessage(const char* text) {
    if (m_pDlg) m_pDlg->setItemText(kMessageId, text != nullptr ? text : "");
    Pump();
}

void CGenericProgress::SetDetail(const char* text) {
    if (m_pDlg) m_pDlg->setItemText(kDetailId, doubleAmpersands(text));
    Pump();
}

// Usually reached from inside a pump. The throttle noted its time before those events ran, so the
// Pump in SetMessage is normally held back and does not nest.
void CGenericProgress::OnCancel() {
    SetMessage("Canceling, please wait");
    m_bCancelled = true;
}

// The export window. Its bar has a fixed range of 0 to 100 because the caller passes a percentage,
// and Cancel leaves the window open.
class CExportProgressDlg::Dlg : public ui::Dialog {
public:
    Dlg(CExportProgressDlg& owner, ui::Window* parent)
        : ui::Dialog(IDD_EXPORT_PROGRESS, parent), m_owner(owner) {}

protected:
    bool onInitDialog() override {
        const bool result = ui::Dialog::onInitDialog();
        centerOver(parent());
        item<ui::ProgressBar>(kExportBarId).setRange(0, 100);
        return result;
    }
    void onOK() override {}
    void onCancel() override { m_owner.m_bCancelled = true; }

private:
    CExportProgressDlg& m_owner;
};

CExportProgressDlg::CExportProgressDlg(ui::Window* parent) : m_pParent(parent) {}

CExportProgressDlg::~CExportProgressDlg() = default;

bool CExportProgressDlg::Create() {
    registerProgressTemplates();
    m_pDlg = std::make_unique<Dlg>(*this, m_pParent);
    // As in CGenericProgress::Create, input for other windows must not start a command while the
    // export pumps events.
    m_pDlg->setKeepsInput(true);
    if (!m_pDlg->createModeless()) return false;
    m_pDlg->show();
    return true;
}

void CExportProgressDlg::DestroyWindow() {
    // GetDialog answers null from here on. UpdateExportProgress then skips the controls but still
    // processes events and reports the cancel flag.
    m_pDlg.reset();
}

ui::Dialog* CExportProgressDlg::GetDialog() const {
    return m_pDlg.get();
}

// A null dialog answers 0, which means carry on. Events run after the controls are set and before
// the flag is read, so a Cancel click handled here is reported by this call.
int UpdateExportProgress(const char* caption, const char* message, int percent, CExportProgressDlg* dialog) {
    if (dialog == nullptr) return 0;
    if (ui::Dialog* dlg = dialog->GetDialog()) {
        // Enabled on each update, so that Cancel can be clicked even if the dialog was disabled in
        // the meantime.
        dlg->enable(true);
        dlg->setText(caption != nullptr ? caption : "");
        dlg->setItemText(kExportTextId, message != nullptr ? message : "");
        dlg->item<ui::ProgressBar>(kExportBarId).setPos(percent);
    }
    ui::processEvents();
    return dialog->IsCancelled() ? 1 : 0;
}
