#pragma once
#include <functional>
#include <memory>
#include <string>

namespace plat::ui {
class Window;
}

// The program's plain open and save file dialog, shown without the framework's file-dialog class
// (print to file, save as PDF, video files). The filter is the system's text with "|" between its
// parts ("PDF Files (*.pdf)|*.pdf||"). A class derives to hear the dialog's events; the owner
// and the title may be set before DoModal.
class CFileDialogNoMFC {
public:
    static constexpr int kMaxPath = 260;
    static constexpr int kMaxFilter = 1024;

    // Options the callers pass (the system's OFN_ values).
    static constexpr unsigned kOverwritePrompt = 0x2;
    static constexpr unsigned kHideReadOnly = 0x4;
    static constexpr unsigned kExplorer = 0x80000;

    CFileDialogNoMFC(bool openDialog, const char* defaultExt, const char* fileName, unsigned flags,
                     const char* filter, plat::ui::Window* parent);
    virtual ~CFileDialogNoMFC();

    // The notifications a caller's hook hears, after the object's own handler.
    enum Notification { kInitDone = 1, kTypeChange = 2, kFileNameOK = 3 };
    // The caller's hook; for kFileNameOK a non-zero answer keeps the dialog open.
    using Hook = std::function<int(int notification)>;
    // The failure code kept when a run could not show the dialog (the system's
    // CDERR_DIALOGFAILURE); 0 until a run fails.
    static constexpr unsigned kDialogFailure = 0xFFFF;

    void SetOwner(plat::ui::Window* owner) { m_owner = owner; }
    void SetHook(Hook hook) { m_hook = std::move(hook); }
    unsigned GetError() const { return m_nError; }
    void SetTitle(const std::string& title) { m_title = title; }
    const std::string& GetTitle() const { return m_title; }
    unsigned GetFlags() const { return m_flags; }
    const std::string& GetDefaultExt() const { return m_defaultExt; }
    // The filter as the system list holds it: each part followed by a zero, the list closed by
    // an empty part.
    const std::string& GetFilterList() const { return m_filter; }

    // 1 (IDOK) with a file chosen, 2 (IDCANCEL) otherwise. The owner is disabled while the
    // dialog runs and gets the focus back afterwards.
    virtual int DoModal();
    // The chosen file's full path (the initial name, at most 259 characters, before a run).
    std::string GetPathName() const { return m_file; }
    // The extension with its dot while the dialog is open (from the name typed so far), else the
    // chosen name's extension without the dot; empty when the name has none.
    std::string GetFileExt() const;

protected:
    virtual bool OnInitDialog() { return true; }
    // Non-zero keeps the dialog open on an accepted name.
    virtual int OnFileNameOK() { return 0; }
    virtual void OnInitDone() {}
    virtual void OnTypeChange() {}

private:
    class Chooser;
    bool m_open;
    std::string m_defaultExt;
    std::string m_file;
    std::string m_filter;
    std::string m_title;
    unsigned m_flags;
    plat::ui::Window* m_parent;
    plat::ui::Window* m_owner = nullptr;
    Chooser* m_running = nullptr;
    Hook m_hook;
    unsigned m_nError = 0;
};
