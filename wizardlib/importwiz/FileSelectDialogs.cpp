/*
 * Provides file dialogs that restrict what may be selected together and that name the file type
 * chosen in their filter list. The content dialog checks the name box on every change and returns
 * to the last accepted names when a selection breaks the rules, then checks the final paths again
 * on OK. The load file and open dialogs keep a copy of their filter text and look up the chosen
 * entry's description or pattern in it. The open dialog also switches multiple selection on or off
 * to suit that pattern.
 */
#include "wizardlib/importwiz/FileSelectDialogs.h"

#include <algorithm>
#include <cctype>

#include "devkit/VXLogger.h"
#include "foundation/text/ImageTypes.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/dialogs/MessageBox.h"
#include "wizardlib/importwiz/ImportWizResources.h"
#include "wizardlib/importwiz/WizardSheet.h"
#include "wizardlib/records/WizardStrings.h"

namespace ui = plat::ui;

namespace {

constexpr unsigned long kOfnExplorer = 0x80000;
// These are compared with the results of GetImageFileType(), so they have to keep its numbering.
constexpr int kImageJpeg = 0, kImageTiff = 1, kImagePdf = 2, kImageBitmap = 3, kImageGif = 4;

std::string lower(std::string text) {
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char above 127 can be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool equalNoCase(const std::string& a, const std::string& b) {
    return lower(a) == lower(b);
}

// The piece of a "|"-separated text that starts after the given number of bars.
std::string pieceAfterBars(const std::string& text, int bars) {
    std::size_t start = 0;
    // For "TIFF|*.tif|PDF|*.pdf" and two bars, start moves to 5 and then 11, which gives "PDF". A
    // text with too few bars gives an empty piece.
    for (int i = 0; i < bars; ++i) {
        const std::size_t bar = text.find('|', start);
        if (bar == std::string::npos) return {};
        start = bar + 1;
    }
    const std::size_t end = text.find('|', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

std::vector<std::string> SplitQuotedFileNames(const std::string& text) {
    std::vector<std::string> names;
    // Without quotes the whole text is one name, spaces included, and an empty text gives no
    // names.
    if (text.find('"') == std::string::npos) {
        if (!text.empty()) names.push_back(text);
        return names;
    }
    std::size_t pos = 0;
    while (true) {
        const std::size_t open = text.find('"', pos);
        if (open == std::string::npos) break;
        const std::size_t close = text.find('"', open + 1);
        // A quote left open ends the search and its text is dropped: "a.tif" "b.ti without the
        // last quote gives only a.tif.
        if (close == std::string::npos) break;
        names.push_back(text.substr(open + 1, close - open - 1));
        pos = close + 1;
    }
    return names;
}

// Filter entries count from 1 and take two pieces each, so entry 2 has its description after two
// bars and its pattern after three. An index below 1 gives an empty text.
std::string FilterDescription(const std::string& filter, int index) {
    if (index < 1) return {};
    return pieceAfterBars(filter, 2 * (index - 1));
}

std::string FilterPattern(const std::string& filter, int index) {
    if (index < 1) return {};
    return pieceAfterBars(filter, 2 * (index - 1) + 1);
}

// CNewContentFileSelectDialog ---------------------------------------------------------------

CNewContentFileSelectDialog::CNewContentFileSelectDialog(const std::string& filter, ui::Window* parent)
    : ui::FileDialog(true, "", "",
                     ui::ofn::kFileMustExist | ui::ofn::kPathMustExist | ui::ofn::kAllowMultiSelect |
                         ui::ofn::kHideReadOnly,
                     filter, parent),
      m_filter(filter) {}

bool CNewContentFileSelectDialog::ValidateFileList(std::string& error) {
    VXLogPPDebug("bool CNewContentFileSelectDialog::ValidateFileList(CString& error)");
    const std::string folder = folderPath();
    const std::string typed = typedName();
    VXLogPPDebugF("Path=%s, Name=%s\n", folder.c_str(), typed.c_str());
    if (!ValidateNames(SplitQuotedFileNames(typed), folder, error)) return false;
    // Only an accepted text is remembered, since onFileNameChange() falls back to it after a
    // refusal. An empty box has no names to refuse and is remembered too.
    m_lastValidNames = typed;
    return true;
}

bool CNewContentFileSelectDialog::ValidateNames(const std::vector<std::string>& names,
                                                const std::string& folder, std::string& error) {
    error.clear();
    const std::string refusedTypes = WizardString(4010);
    std::string examined;
    for (const std::string& name : names) {
        examined = name;
        const std::string ext = CWizardSheet::GetFileExtension(name);
        // An empty extension has to be skipped, because find() would report a match for it in any
        // text.
        if (!ext.empty() && refusedTypes.find(ext) != std::string::npos) {
            error = "The document import wizard does not import " + ext + " files.";
            break;
        }
        const int type = GetImageFileType(name.c_str());
        if (type != IMAGE_TYPE_NONE) {
            if (type == kImagePdf && names.size() > 1) {
                error = "If a selected file is a PDF file it must be the only file selected.";
                break;
            }
            // The page check comes last in the condition, so it runs only for a TIFF selected with
            // other files. A multipage TIFF on its own passes.
            if (type == kImageTiff && names.size() > 1 && CWizardSheet::IsMpTIF(folder + "/" + name)) {
                error = "If a selected file is a multipage TIF file it must be the only file selected.";
                break;
            }
        } else if (names.size() > 1) {
            error = "If a selected file is not an image it must be the only file selected.";
            break;
        }
    }
    if (error.empty()) return true;
    // The loop breaks on a refusal, so examined still holds the name that caused it.
    if (!examined.empty()) error += "\nDetected while analyzing file " + examined;
    VXLogPPWarnF("Input refused: %s", error.c_str());
    return false;
}

bool CNewContentFileSelectDialog::onFileNameOK() {
    VXLogPPDebug("BOOL CNewContentFileSelectDialog::OnFileNameOK()");
    // The check is on the files the dialog is about to hand back, however their names were
    // written in the name box (picked, or typed with a quote left open).
    std::vector<std::string> names;
    // Used for paths without a slash; otherwise the folder of the last path that has one replaces
    // it and serves for all names.
    std::string folder = folderPath();
    for (const std::string& path : pathNames()) {
        const std::size_t slash = path.find_last_of('/');
        names.push_back(slash == std::string::npos ? path : path.substr(slash + 1));
        if (slash != std::string::npos) folder = path.substr(0, slash);
    }
    std::string error;
    if (ValidateNames(names, folder, error)) return ui::FileDialog::onFileNameOK();
    ui::messageBox(error);
    // True keeps the dialog open, so the user can correct the selection.
    return true;
}

void CNewContentFileSelectDialog::onFileNameChange() {
    VXLogPPDebug("void CNewContentFileSelectDialog::OnFileNameChange()");
    ui::FileDialog::onFileNameChange();
    // Taking the selection back changes the name box again: that change is ours.
    if (m_reverting) return;
    std::string error;
    if (ValidateFileList(error)) return;
    ui::messageBox(error);
    // deselectName() and setTypedName() can bring this handler back in. The flag makes those inner
    // calls return before validating, so half-restored names raise no further messages.
    m_reverting = true;
    const std::vector<std::string> keep = SplitQuotedFileNames(m_lastValidNames);
    // If a.tif and b.tif were accepted and c.pdf was added, only c.pdf is deselected. The box text
    // is restored afterwards, because deselecting changes it.
    for (const std::string& selected : selectedNames()) {
        const bool kept = std::any_of(keep.begin(), keep.end(),
                                      [&](const std::string& name) { return equalNoCase(name, selected); });
        if (!kept) deselectName(selected);
    }
    setTypedName(m_lastValidNames);
    m_reverting = false;
}

void CNewContentFileSelectDialog::onFolderChange() {
    VXLogPPDebug("void CNewContentFileSelectDialog::OnFolderChange()");
    ui::FileDialog::onFolderChange();
    // The remembered names belong to the folder just left; a later refusal must not put them back
    // in the new one.
    m_lastValidNames.clear();
    setTypedName("");
}

// CLoadFileSelectDialog ---------------------------------------------------------------------

CLoadFileSelectDialog::CLoadFileSelectDialog(const std::string& filter, unsigned flags, ui::Window* parent)
    : ui::FileDialog(true, "", "", flags, filter, parent), m_filter(filter) {}

void CLoadFileSelectDialog::SetTypeFilters(std::vector<std::pair<std::string, std::string>> typeFilters) {
    m_typeFilters = std::move(typeFilters);
}

std::string CLoadFileSelectDialog::GetCustomFilterDescription(const std::string& separator) const {
    VXLogPPDebug("CString CLoadFileSelectDialog::GetCustomFilterDescription(const CString& separator)");
    const int index = filterIndex();
    // The first filter entry does not settle the type, so the file's extension does, in either
    // case of letters. Extensions other than these two give an empty text.
    if (index <= 1) {
        const std::string ext = lower(fileExt());
        if (ext == "csv") return "Comma Separated Values";
        if (ext == "dat") return "Concordance";
        return {};
    }
    const std::string description = FilterDescription(m_filter, index);
    // Rebuilds the entry as it stands in the filter. A type filter must equal it exactly, case
    // included and with no closing bar, to be found.
    const std::string pair = description + "|" + FilterPattern(m_filter, index);
    // A type's own filter names that type, also where its description's first word does not.
    for (const auto& [name, typeFilter] : m_typeFilters)
        if (typeFilter == pair) return name;
    if (description.rfind("Comma Separated Values", 0) == 0) return "Comma Separated Values";
    // An empty separator would be found at position 0 and cut everything away, so it counts as
    // absent. With " (" as separator, "Text files (*.txt)" becomes "Text files"; without a match
    // the full description is returned.
    const std::size_t at = separator.empty() ? std::string::npos : description.find(separator);
    return at == std::string::npos ? description : description.substr(0, at);
}

// CLoadFileSaveMappingDlg -------------------------------------------------------------------

CLoadFileSaveMappingDlg::CLoadFileSaveMappingDlg(ui::Window* parent)
    : ui::Dialog((EnsureImportWizardResources(), kTemplateId), parent) {}

void CLoadFileSaveMappingDlg::doDataExchange(ui::DataExchange& dx) {
    ui::ddxText(dx, kNameEditId, m_fileTypeName);
}

// CFileOpenDialog ---------------------------------------------------------------------------

CFileOpenDialog::CFileOpenDialog(const char* defaultExt, const char* fileName, unsigned long flags,
                                 const char* filter, ui::Window* parent)
    : CFileOpenDialog(1, defaultExt, fileName, flags, filter, parent) {}

CFileOpenDialog::CFileOpenDialog(int openFileDialog, const char* defaultExt, const char* fileName,
                                 unsigned long flags, const char* filter, ui::Window* parent)
    : ui::FileDialog(openFileDialog != 0, defaultExt ? defaultExt : "", fileName ? fileName : "",
                     static_cast<unsigned>(flags | kOfnExplorer | ui::ofn::kAllowMultiSelect),
                     filter ? filter : "", parent),
      m_filter(filter ? filter : "") {}

// The unnamed bool only selects this overload. Unlike the one above, it does not add multiple
// selection, so that depends on the caller's flags.
CFileOpenDialog::CFileOpenDialog(bool, int openFileDialog, const char* defaultExt, const char* fileName,
                                 unsigned long flags, const char* filter, ui::Window* parent)
    : ui::FileDialog(openFileDialog != 0, defaultExt ? defaultExt : "", fileName ? fileName : "",
                     static_cast<unsigned>(flags | kOfnExplorer), filter ? filter : "", parent),
      m_filter(filter ? filter : "") {}

CFileOpenDialog::~CFileOpenDialog() = default;

std::string CFileOpenDialog::GetCustomFilterDescription(const std::string& separator) const {
    const int index = filterIndex();
    if (index <= 1) return {};
    const std::string description = FilterDescription(m_filter, index);
    const std::size_t at = separator.empty() ? std::string::npos : description.find(separator);
    // A missing separator gives an empty text here, not the full description that the load file
    // dialog returns.
    return at == std::string::npos ? std::string() : description.substr(0, at);
}

void CFileOpenDialog::SetSingleSel() {
    // The chosen type's pattern ("*.tif;*.tiff"): the text after its last dot names the type.
    const std::string pattern = FilterPattern(m_filter, filterIndex());
    const int type =
        pattern.find('.') == std::string::npos ? IMAGE_TYPE_NONE : GetImageFileType(pattern.c_str());
    // Every other type, PDF and unrecognised patterns included, allows one file only. A filter
    // index below 1 gives an empty pattern and ends here as well.
    const bool several =
        type == kImageTiff || type == kImageBitmap || type == kImageJpeg || type == kImageGif;
    setMultiSelect(several);
}

void CFileOpenDialog::onTypeChange(int index) {
    // The mode follows filterIndex(), not the index passed in, and is set before the base class
    // handles the change.
    SetSingleSel();
    ui::FileDialog::onTypeChange(index);
}

void CFileOpenDialog::onFolderChange() {
    // Sets the mode again for the type chosen at this moment, before the base class handles the
    // new folder.
    SetSingleSel();
    ui::FileDialog::onFolderChange();
}
