/*
 * Runs the save dialog for a bundle document and settles the final file name before the dialog
 * closes. GetSavePathname gathers the types and a proposed name, shows the dialog modally and
 * reads the chosen path back. While it is open, OK goes through onFileNameOK, which stores the
 * accepted path in m_strChosen, and a type change rewrites the typed extension. Both rely on
 * SelectedExtension to map the current filter entry to a type.
 */
#include "controllers/core/PubSaveAsDialog.h"

#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"
#include "platform/fs/FileSystem.h"
#include "platform/ui/dialogs/MessageBox.h"

namespace ui = plat::ui;

namespace {

// A dot in a folder name does not count: "v1.2/report" has no extension. "report." gives an empty
// one too.
std::string nameExtension(const std::string& name) {
    const std::size_t slash = name.find_last_of("/\\");
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return name.substr(dot + 1);
}

}  // namespace

// m_types refers to the caller's vector, which must outlive the dialog. A leading dot is dropped
// from the default extension, so ".pex" is passed on as "pex".
CPubSaveAsDialog::CPubSaveAsDialog(const std::string& defaultExtension, const std::string& fileName,
                                   const std::vector<SSaveAsType>& types)
    // The question about an existing file is asked by onFileNameOK, on the final name.
    : FileDialog(false,
                 defaultExtension.empty() || defaultExtension[0] != '.' ? defaultExtension
                                                                        : defaultExtension.substr(1),
                 fileName, ui::ofn::kHideReadOnly, CPubSaveAs::FilterText(types), nullptr),
      m_types(types) {}

// The filter index counts from 1; an index outside the list gives an empty extension, which
// onFileNameOK takes as "leave the name alone".
std::string CPubSaveAsDialog::SelectedExtension() const {
    const int index = filterIndex();
    if (index < 1 || index > static_cast<int>(m_types.size())) return {};
    return m_types[static_cast<std::size_t>(index) - 1].extension;
}

bool CPubSaveAsDialog::onFileNameOK() {
    const std::string typed = typedName();
    const std::string path = pathName();
    const std::size_t slash = path.find_last_of('/');
    const std::size_t typedSlash = typed.find_last_of('/');
    // The typed name in the folder the dialog resolved, before any extension the dialog added.
    std::string chosen = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) +
                         (typedSlash == std::string::npos ? typed : typed.substr(typedSlash + 1));
    const std::string selected = SelectedExtension();
    // The comparison is exact, including letter case. With "pex" selected, "report.v2" becomes
    // "report.v2.pex", and "report." loses its dot first and becomes "report.pex".
    if (nameExtension(chosen) != selected && !selected.empty()) {
        while (!chosen.empty() && chosen.back() == '.') chosen.pop_back();
        chosen += "." + selected;
    }
    if (plat::fs::exists(chosen)) {
        std::string question = kReplaceQuestion;
        question.replace(question.find("%s"), 2, chosen);
        const int answer = ui::messageBox(
            question, text(), plat::msgbox::MB_YESNO | plat::msgbox::MB_ICONWARNING | ui::MB_DEFBUTTON2);
        // True keeps the dialog open, and m_strChosen is not touched. No is the default button, so
        // a stray Enter does not replace the file.
        if (answer != ui::IDYES) return true;
    }
    m_strChosen = chosen;
    return false;
}

void CPubSaveAsDialog::onTypeChange(int) {
    setTypedExtension(SelectedExtension());
}

std::string CPubSaveAs::GetSavePathname() {
    VXLogPPDebug(KVO_LOG_LOCATION("").c_str());
    std::string defaultExtension;
    int filterIndex = 1;
    const std::vector<SSaveAsType> types = GetSaveAsTypes(defaultExtension, filterIndex);
    const std::string filter = FilterText(types);
    VXLogPPDebugF("Using filter %s with title %s", filter.c_str(), GetSaveAsTitle().c_str());
    // Without a filter the dialog is not shown; the caller gets the same empty path as after
    // Cancel.
    if (filter.empty()) return {};
    CPubSaveAsDialog dialog(defaultExtension, ProposedName(m_auxData.m_strName, defaultExtension), types);
    dialog.setTitle("Save As " + GetSaveAsTitle());
    dialog.setFilterIndex(filterIndex);
    if (dialog.doModal() != ui::IDOK) return {};
    const std::string path = dialog.GetChosenPath();
    VXLogPPDebugF("CFileDialog::DoModal succeeded and returned path %s", path.c_str());
    return path;
}
