/*
 * Shows the layer's file dialog on behalf of an object that is not a dialog itself. DoModal builds
 * a Chooser on its stack, which passes each event to the object's virtual handler and then to the
 * optional hook, and the chosen path is copied back only on IDOK. While the run lasts, m_running
 * points at that Chooser and GetFileExt answers from the typed name; otherwise it uses the stored
 * one.
 */
#include "shell/kit/dialogs/FileDialogNoMFC.h"

#include <algorithm>

#include "platform/ui/Dialog.h"
#include "platform/ui/dialogs/FileDialog.h"

// The layer's file dialog with the program's object hearing its events.
class CFileDialogNoMFC::Chooser : public plat::ui::FileDialog {
public:
    // Only the low 16 bits of the flags go through: kOverwritePrompt (0x2) and kHideReadOnly (0x4)
    // reach the layer, kExplorer (0x80000) does not. The owner window is read here, so DoModal has
    // to settle it first.
    Chooser(CFileDialogNoMFC& owner, const std::string& filter, const std::string& ext)
        : FileDialog(owner.m_open, ext, owner.m_file, owner.m_flags & 0xFFFF, filter, owner.m_owner),
          m_owner(owner) {}

protected:
    bool onInitDialog() override {
        FileDialog::onInitDialog();
        const bool result = m_owner.OnInitDialog();
        m_owner.OnInitDone();
        callHook(kInitDone);
        return result;
    }
    void onTypeChange(int) override {
        m_owner.OnTypeChange();
        callHook(kTypeChange);
    }
    bool onFileNameOK() override {
        const int own = m_owner.OnFileNameOK();
        // The hook is called even when the object has already refused the name; a non-zero answer
        // from either one is enough to refuse.
        const int hooked = callHook(kFileNameOK);
        return own != 0 || hooked != 0;
    }

private:
    int callHook(int notification) { return m_owner.m_hook ? m_owner.m_hook(notification) : 0; }
    CFileDialogNoMFC& m_owner;
};

CFileDialogNoMFC::CFileDialogNoMFC(bool openDialog, const char* defaultExt, const char* fileName,
                                   unsigned flags, const char* filter, plat::ui::Window* parent)
    : m_open(openDialog),
      m_defaultExt(defaultExt ? defaultExt : ""),
      m_file(fileName ? fileName : ""),
      m_filter(filter ? filter : ""),
      m_flags(flags),
      m_parent(parent) {
    if (m_file.size() > kMaxPath - 1) m_file.resize(kMaxPath - 1);
    if (m_filter.size() > kMaxFilter - 1) m_filter.resize(kMaxFilter - 1);
    // "PDF Files (*.pdf)|*.pdf||" now holds a zero in place of each bar, so the string must be
    // handled by its size, not as a C string.
    std::replace(m_filter.begin(), m_filter.end(), '|', '\0');
}

CFileDialogNoMFC::~CFileDialogNoMFC() = default;

int CFileDialogNoMFC::DoModal() {
    if (!m_owner) m_owner = m_parent;
    // The layer reads the filter in its "|" form; the default extension goes without its dot.
    std::string filter = m_filter;
    std::replace(filter.begin(), filter.end(), '\0', '|');
    std::string ext = m_defaultExt;
    if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
    Chooser chooser(*this, filter, ext);
    if (!m_title.empty()) chooser.setTitle(m_title);
    // The owner stays disabled for the whole run, and has the focus again afterwards.
    plat::ui::Window* owner = m_owner;
    // Only a window this run disables is enabled again, so an owner that was already disabled
    // stays that way.
    const bool disabledHere = owner && owner->isCreated() && owner->isEnabled();
    if (disabledHere) owner->enable(false);
    m_running = &chooser;
    const int result = chooser.doModal();
    m_running = nullptr;
    if (disabledHere) owner->enable(true);
    // Comes after the enabling, because a disabled window cannot take the focus.
    if (owner && owner->isCreated()) owner->setFocus();
    // A failed run returns IDCANCEL like a cancelled one; GetError tells the two apart.
    if (result == -1) m_nError = kDialogFailure;
    if (result != plat::ui::IDOK) return plat::ui::IDCANCEL;
    m_file = chooser.pathName();
    if (m_file.size() > kMaxPath - 1) m_file.resize(kMaxPath - 1);
    return plat::ui::IDOK;
}

std::string CFileDialogNoMFC::GetFileExt() const {
    if (m_running) {
        const std::string typed = m_running->typedName();
        const std::size_t dot = typed.rfind('.');
        return dot == std::string::npos ? std::string() : typed.substr(dot);
    }
    const std::size_t slash = m_file.find_last_of("/\\");
    const std::size_t dot = m_file.rfind('.');
    // A dot in a folder name does not count: in "/docs.v2/brief" the last dot stands before the
    // last slash, so the result is empty, while "/docs.v2/brief.pdf" gives "pdf".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return m_file.substr(dot + 1);
}
