#pragma once
#include <memory>
#include <string>

#include "foundation/process/Progress.h"
#include "shell/kit/PumpThrottle.h"

namespace plat::ui {
class Dialog;
class Window;
}  // namespace plat::ui

constexpr int IDD_GENERIC_PROGRESS = 2024;
constexpr int IDD_EXPORT_PROGRESS = 8500;
// A private message of the progress dialog: ends it with the result given in lParam.
constexpr int WM_PROGRESS_END = 0x4FF;

// The standard progress dialog: a modeless dialog ("Progress", remembered by name) with a
// message line, a detail line, a bar and an optional Cancel button. It keeps the user
// interface alive by pumping waiting messages, at most once per 100 ms across all instances.
// Cancel (or Escape) shows "Canceling, please wait"; the job's next Step or SetPos answers
// false and ends the dialog.
class CGenericProgress : public uicore::IProgress {
public:
    // The parent may be null (the dialog is then centred on the screen).
    CGenericProgress(plat::ui::Window* parent, bool cancelable, bool hideCancel, bool startHidden);
    ~CGenericProgress() override;
    CGenericProgress(const CGenericProgress&) = delete;
    CGenericProgress& operator=(const CGenericProgress&) = delete;

    void Create() override;
    void Show() override;
    void Hide() override;
    void Begin(const char* caption, int range) override;
    bool Step(int delta) override;
    bool SetPos(int position) override;
    void SetMessage(const char* text) override;
    void SetDetail(const char* text) override;

    // The dialog window (null before Create).
    plat::ui::Dialog* GetDialog() const;
    bool IsCancelled() const { return m_bCancelled; }
    bool IsMarquee() const { return m_bMarquee; }

    // The throttle shared by every progress dialog (tests replace its clock).
    static CPumpThrottle& PumpThrottle();

private:
    class Dlg;
    friend class Dlg;
    void Pump();
    bool AfterUpdate();
    void OnCancel();

    plat::ui::Window* m_pParent;
    bool m_bStartHidden;
    bool m_bCancelable;
    bool m_bHideCancel;
    bool m_bCancelled = false;
    bool m_bMarquee = false;
    std::unique_ptr<Dlg> m_pDlg;
};

// The progress dialog of bundle exports (template 8500), driven by UpdateExportProgress. Cancel
// only sets the flag; the exporter learns of it from the callback's answer.
class CExportProgressDlg {
public:
    explicit CExportProgressDlg(plat::ui::Window* parent);
    ~CExportProgressDlg();
    CExportProgressDlg(const CExportProgressDlg&) = delete;
    CExportProgressDlg& operator=(const CExportProgressDlg&) = delete;

    // Creates the modeless window over the parent.
    bool Create();
    void DestroyWindow();
    plat::ui::Dialog* GetDialog() const;
    bool IsCancelled() const { return m_bCancelled; }

private:
    class Dlg;
    friend class Dlg;
    friend int UpdateExportProgress(const char*, const char*, int, CExportProgressDlg*);
    plat::ui::Window* m_pParent;
    bool m_bCancelled = false;
    std::unique_ptr<Dlg> m_pDlg;
};

// Shows the caption, the message and the percentage, then runs every waiting message (no time
// limit); nonzero when the user has cancelled.
int UpdateExportProgress(const char* caption, const char* message, int percent, CExportProgressDlg* dialog);
