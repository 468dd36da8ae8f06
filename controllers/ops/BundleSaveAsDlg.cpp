/*
 * Runs the save dialog for a bundle and keeps what the user picked. DoSaveAs loads the settings,
 * opens a CBundleSaveAsDlgEx on the current type and, on OK, stores path, type and title before it
 * saves the settings. Both classes draw on one table, kTypes, whose row is the type number minus
 * 1. The short list leaves out types 2 and 7, so its filter indexes differ from the type numbers
 * and have to be translated between the two.
 */
#include "controllers/ops/BundleSaveAsDlg.h"

#include <memory>

#include "controllers/ops/CaseExport.h"
#include "platform/ui/dialogs/FileDialog.h"

namespace ui = plat::ui;

namespace {

struct SaveType {
    const char* entry;
    const char* pattern;
    const char* extension;
    const char* titleWord;
};

// Types 1 to 7.
constexpr SaveType kTypes[CBundleSaveAsDlg::kTypeCount] = {
    {"Scrivex Bundle (*.ptz)", "*.ptz", "ptz", "Scrivex Bundle"},
    {"Scrivex Bundle Disk (*.ptz, viewer.exe)", "*.ptz", "ptz", "Scrivex Bundle Disk"},
    {"Zevudezir 4 Bundle (Bundle.xml)", "*.xml", "xml", "Zevudezir 4 Bundle"},
    {"Tessaly 10 TVX (*.tvx)", "*.tvx", "tvx", "Tessaly"},
    {"Summation SBF (*.sbf)", "*.sbf", "sbf", "Summation"},
    {"Sanction MDB (*.mdb)", "*.mdb", "mdb", "Sanction"},
    {"Sanction Case MDB (*.mdb)", "*.mdb", "mdb", "Sanction Case"},
};
// Entry i appears as filter index i + 1. The bound 5 in TypeToShortIndex and ShortIndexToType must
// follow the length of this array.
constexpr int kShortList[] = {1, 3, 4, 5, 6};

bool validType(int type) {
    return type >= 1 && type <= CBundleSaveAsDlg::kTypeCount;
}

// Cuts at the last dot only: "Smith.v2.ptz" gives "Smith.v2", and a name without a dot comes back
// whole.
std::string titleOf(const std::string& fileName) {
    const std::size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

// The file dialog; for type 7 the case database's path-length check may keep it open.
class CBundleSaveAsDlgEx : public ui::FileDialog {
public:
    CBundleSaveAsDlgEx(const std::string& extension, const std::string& name, unsigned flags,
                       const std::string& filter, ui::Window* parent, bool shortList,
                       const std::string& tvxTranscript)
        : FileDialog(false, extension, name, flags, filter, parent),
          m_bShortList(shortList),
          m_strTvxTranscript(tvxTranscript) {}

protected:
    // A name typed bare gets the picked type's extension; the title says what the type writes.
    void onTypeChange(int index) override {
        const int type = m_bShortList ? CBundleSaveAsDlg::ShortIndexToType(index) : index;
        setDefaultExt(CBundleSaveAsDlg::DefaultExtension(type));
        setTitle(CBundleSaveAsDlg::DialogTitle(type, m_bShortList, m_strTvxTranscript));
    }
    // Returning true holds the dialog open. Only type 7 with registered exporters is checked; for
    // "/cases/Smith.mdb" the check gets "/cases/Smith", and a count above 0 rejects the name.
    bool onFileNameOK() override {
        const int type = m_bShortList ? CBundleSaveAsDlg::ShortIndexToType(filterIndex()) : filterIndex();
        if (type != CBundleSaveAsDlg::kCaseMdb) return false;
        ICaseExport* exporters = GetCaseExport();
        if (!exporters) return false;
        const std::string path = pathName();
        const std::size_t slash = path.find_last_of('/');
        const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
        // The folder is split off before the extension is cut, so a dot in a folder name does no
        // harm: "/a.b/Smith" gives "Smith".
        const std::string title = titleOf(path.substr(slash == std::string::npos ? 0 : slash + 1));
        return exporters->CheckPathLengths(folder + title, this) > 0;
    }

private:
    bool m_bShortList;
    std::string m_strTvxTranscript;
};

}  // namespace

CBundleSaveAsDlg::CBundleSaveAsDlg(int type, const std::string& initialName, ui::Window* parent)
    : m_nType(type), m_strInitialName(initialName), m_pParent(parent) {}

bool CBundleSaveAsDlg::Load(const char*) {
    CKvoSettings::Load();
    long options = 0;
    ReadLong("PdfFormatOptions", options, 0);
    m_nPdfFormatOptions = static_cast<int>(options);
    return true;
}

bool CBundleSaveAsDlg::Save(const char*) {
    CKvoSettings::Save();
    return WriteLong("PdfFormatOptions", m_nPdfFormatOptions);
}

// Each type adds "entry|pattern|" and one more bar closes the list, so the text ends in "||". The
// order of the pairs fixes the filter index of each type.
std::string CBundleSaveAsDlg::FilterText(bool shortList) {
    std::string filter;
    if (shortList) {
        for (int type : kShortList)
            filter += std::string(kTypes[type - 1].entry) + "|" + kTypes[type - 1].pattern + "|";
    } else {
        for (const SaveType& type : kTypes) filter += std::string(type.entry) + "|" + type.pattern + "|";
    }
    return filter + "|";
}

std::string CBundleSaveAsDlg::DefaultExtension(int type) {
    return validType(type) ? kTypes[type - 1].extension : "";
}

std::string CBundleSaveAsDlg::TitleWord(int type, bool shortList) {
    // The short list has no row for the disk kind, so a dialog opened with that type is titled as
    // the plain bundle.
    if (shortList && type == kDisk) return kTypes[0].titleWord;
    return validType(type) ? kTypes[type - 1].titleWord : "";
}

std::string CBundleSaveAsDlg::DialogTitle(int type, bool shortList, const std::string& tvxTranscript) {
    std::string title = "Save As " + TitleWord(type, shortList);
    if (type == kTvx && !tvxTranscript.empty()) title += " - " + tvxTranscript;
    return title;
}

// Type 5 sits at position 3 of kShortList and gives 4; types 2 and 7 give 0.
int CBundleSaveAsDlg::TypeToShortIndex(int type) {
    for (int i = 0; i < 5; ++i)
        if (kShortList[i] == type) return i + 1;
    return 0;
}

// An index outside 1 to 5 gives type 0, which validType rejects, so extension and title word come
// out empty.
int CBundleSaveAsDlg::ShortIndexToType(int index) {
    return index >= 1 && index <= 5 ? kShortList[index - 1] : 0;
}

// "Smith Inc. " becomes "Smith Inc"; a title of nothing but dots and blanks becomes empty.
std::string CBundleSaveAsDlg::StoredTitle(const std::string& title, int type) {
    if (type == kCaseMdb) return title;
    std::string stored = title;
    while (!stored.empty() && (stored.back() == '.' || stored.back() == ' ')) stored.pop_back();
    return stored;
}

int CBundleSaveAsDlg::DoSaveAs(bool shortList) {
    Load();
    unsigned flags = ui::ofn::kHideReadOnly | ui::ofn::kPathMustExist;
    // The disk kind asks about the files of its folder itself, before it writes any.
    if (m_nType != kDisk) flags |= ui::ofn::kOverwritePrompt;
    CBundleSaveAsDlgEx dialog(DefaultExtension(m_nType), m_strInitialName, flags, FilterText(shortList),
                              m_pParent, shortList, m_strTvxTranscript);
    dialog.setTitle(DialogTitle(m_nType, shortList, m_strTvxTranscript));
    dialog.setFilterIndex(shortList ? TypeToShortIndex(m_nType) : m_nType);
    if (dialog.doModal() != ui::IDOK) return 2;
    // m_nType holds the full type number in both modes, so a short-list index is mapped back
    // before it is stored.
    const int chosen = shortList ? ShortIndexToType(dialog.filterIndex()) : dialog.filterIndex();
    m_strPath = dialog.pathName();
    m_nType = chosen;
    // Needs the new m_nType, because the trimming depends on the type just chosen.
    m_strTitle = StoredTitle(titleOf(dialog.fileName()), m_nType);
    Save();
    return 1;
}
