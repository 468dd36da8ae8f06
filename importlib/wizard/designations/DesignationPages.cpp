/*
 * Builds the common part of the wizard's pages and the file page that begins an import. The base
 * constructor registers the templates and strings before the page uses them, then sets the header
 * texts for its template. The file page starts from the wizard's file name or the last stored
 * folder and lets Browse fill the path box. Moving forward checks whatever the box holds, and a
 * path that passes goes to the wizard, from which the review page later has the host read it.
 */
#include "importlib/wizard/designations/DesignationPages.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "devkit/VXLogger.h"
#include "foundation/files/XErrHandler.h"
#include "importlib/wizard/TXWizPage.h"
#include "importlib/wizard/designations/DesignationResources.h"
#include "importlib/wizard/designations/DesignationsWiz.h"
#include "platform/fs/FileSystem.h"
#include "platform/ui/Resources.h"
#include "platform/ui/controls/ControlAnchors.h"
#include "platform/ui/dialogs/FileDialog.h"
#include "shell/kit/help/HtmlHelp.h"

namespace ui = plat::ui;

namespace impora {

namespace {

// The header title and subtitle strings of a page template; none for others.
std::pair<int, int> headerStrings(unsigned templateId) {
    switch (templateId) {
        case IDD_ANNOTATIONS_FILE:
            return {12, 8};
        case IDD_DESIGNATIONS_FILE:
            return {7, 8};
        case IDD_DESIGNATIONS_REVIEW:
            return {9, 10};
        case IDD_ANNOTATIONS_REVIEW:
            return {11, 13};
        default:
            return {0, 0};
    }
}

// Id 0 stands for no string, and an id that is not registered also gives an empty text.
std::string resourceString(int id) {
    return id != 0 ? ui::res::loadString(id).value_or("") : std::string();
}

}  // namespace

// CDesignationsPage ------------------------------------------------------------------------

CDesignationsPage::CDesignationsPage(unsigned templateId)
    : CTZWizardPage((EnsureDesignationResources(), templateId), true), m_nTemplate(templateId) {
    // The comma expression in the initialiser has already registered the strings when this runs.
    // Template 1471, for example, gets title 9 and subtitle 10, while a title of 0 leaves the
    // header untouched.
    const auto [title, subtitle] = headerStrings(templateId);
    if (title != 0) {
        setHeaderTitle(resourceString(title));
        setHeaderSubTitle(resourceString(subtitle));
    }
}

CDesignationsPage::~CDesignationsPage() = default;

// Null when the page has no sheet or sits in a sheet of another class, so callers test the result.
CDesignationsWiz* CDesignationsPage::Wizard() const {
    return dynamic_cast<CDesignationsWiz*>(GetSheet());
}

// CDesignationsOpenPage --------------------------------------------------------------------

CDesignationsOpenPage::CDesignationsOpenPage(unsigned templateId) : CDesignationsPage(templateId) {
    onCommand(kIdBrowse, [this] { Browse(); });
}

bool CDesignationsOpenPage::onInitDialog() {
    CDesignationsPage::onInitDialog();
    // With the error code, a failed lookup gives an empty path instead of an exception.
    std::error_code ec;
    const std::string current = std::filesystem::current_path(ec).string();
    ReadString("OpenPath", m_strFolder, current.c_str(), 256);
    // A file the host gave the wizard (SetFile) is the one offered; else the user picks one.
    CDesignationsWiz* wizard = Wizard();
    if (wizard != nullptr && !wizard->GetFileName().empty()) {
        m_strFile = wizard->GetFileName();
        control(kIdPath).setText(m_strFile);
        EnableNext(true);
    } else {
        // A folder alone cannot be imported, so Next starts disabled here.
        control(kIdPath).setText(m_strFolder);
        EnableNext(false);
    }
    Anchors().setAnchor(kIdPath, ui::kAnchorTopLeft, ui::kAnchorTopRight);
    Anchors().setAnchor(kIdBrowse, ui::kAnchorTopRight, ui::kAnchorTopRight);
    return true;
}

void CDesignationsOpenPage::Browse() {
    try {
        ui::FileDialog dialog(true, "csv", m_strFile,
                              ui::ofn::kHideReadOnly | ui::ofn::kPathMustExist | ui::ofn::kFileMustExist,
                              "CSV Files (*.csv)|*.csv||", this);
        dialog.setInitialDir(m_strFolder);
        if (dialog.doModal() == ui::IDOK) {
            m_strFile = dialog.pathName();
            // The folder is stored, not the file, so a later wizard opens its dialog in the same
            // place.
            WriteString("OpenPath", std::filesystem::path(m_strFile).parent_path().string().c_str());
        }
    } catch (const std::exception&) {
        // The dialog's failure keeps the previous path.
    }
    control(kIdPath).setText(m_strFile);
    EnableNext(true);
}

bool CDesignationsOpenPage::CanLeaveForward() {
    // The box is read again because the user can type a path without Browse, where the dialog's
    // own checks do not apply.
    m_strFile = control(kIdPath).text();
    // The path is the system's text; the file system is asked for its host form.
    const char* refusal = nullptr;
    // Existence is tested first, so an empty box and a missing file share one message, and the
    // directory test sees only paths that exist.
    if (m_strFile.empty() || !plat::fs::exists(m_strFile))
        refusal = "The file does not exist";
    else if (plat::fs::isDirectory(m_strFile))
        refusal = "The filename entered is a directory";
    if (refusal != nullptr) {
        VXLogPPWarnF("Input refused: %s: %s", refusal, m_strFile.c_str());
        XErrSetError("WZM_INVALIDENVELOPE", refusal);
        XErrShowError();
        return false;
    }
    if (CDesignationsWiz* wizard = Wizard()) wizard->SetFile(m_strFile.c_str());
    return true;
}

void CDesignationsOpenPage::SetupButtons() {
    CTZWizardSheet* sheet = GetSheet();
    if (sheet == nullptr) return;
    // The buttons belong to the sheet and are shared by its pages. The review page relabels Next
    // as Finish, so this page has to put its own text back.
    sheet->control(ui::IDCANCEL).setText(LoadFormattedString(IDS_CANCEL));
    sheet->control(ui::kIdWizNext).setText(LoadFormattedString(IDS_NEXT));
}

void CDesignationsOpenPage::DoHelp() {
    ShowHelpTopic(2019);
}

}  // namespace impora
