/*
 * Shows the bundle cover page in a modal dialog. ShowBundleCoverPage writes the data file first;
 * while the dialog initialises, MakePageCopy fills the page from that data and stores the result
 * in the private temporary folder, and the HTML view then loads the copy. Source folders and title
 * are read during initialisation, so they must be set before doModal. The copy lasts as long as
 * the dialog object, whose destructor removes it.
 */
#include "printing/options/CoverPagePreviewDlg.h"

#include <strings.h>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "controllers/core/BundleCoverPageXMLFile.h"
#include "devkit/VXLogger.h"
#include "foundation/files/FileText.h"
#include "foundation/files/ModulePath.h"
#include "foundation/files/PrivateFolder.h"
#include "foundation/text/LogLocation.h"
#include "platform/fs/FileSystem.h"
#include "platform/ui/Input.h"
#include "platform/ui/Resources.h"
#include "platform/ui/controls/ControlAnchors.h"
#include "printing/options/CoverPageFill.h"

namespace ui = plat::ui;

namespace {

ui::DialogTemplate coverPageTemplate() {
    ui::DialogTemplate t;
    t.caption = "Cover Page Preview";
    t.width = 395;
    t.height = 325;
    t.controls = {
        {CCoverPagePreviewDlg::kPlaceholderId, ui::ControlKind::Static, "", 0, 0, 395, 325, 0},
    };
    return t;
}

// The constructor calls this while building its base class, so the template is registered before
// the dialog receives its id. The static makes that happen once, however many dialogs are created.
int registeredTemplate() {
    static const bool done = [] {
        ui::res::addDialog(IDD_COVER_PAGE_PREVIEW, coverPageTemplate());
        return true;
    }();
    return done ? IDD_COVER_PAGE_PREVIEW : 0;
}

std::string defaultAppDataFolder() {
    CBundleManager* bundles = GetBundleManager();
    if (bundles != nullptr && !bundles->GetApplicationDataFolder().empty())
        return bundles->GetApplicationDataFolder();
    return CBundleManager::GetDefaultApplicationDataFolder();
}

}  // namespace

void CBundleCoverPageHtmlWnd::OnBeforeNavigate2(const std::string& url, bool* cancel) {
    CHtmlWnd::OnBeforeNavigate2(url, cancel);
    // The page has no script, so its close link is a made-up address recognised here, in upper or
    // lower case.
    if (strcasecmp(url.c_str(), "app:closewindow") != 0) return;
    // The dialog that holds the view ends as with OK.
    if (ui::Window* holder = parent()) holder->routeCommand(ui::IDOK);
}

CCoverPagePreviewDlg::CCoverPagePreviewDlg(ui::Window* parent)
    : ui::Dialog(registeredTemplate(), parent), m_html(this) {}

CCoverPagePreviewDlg::~CCoverPagePreviewDlg() {
    // Only a copy the program made under its own name is removed.
    if (m_strPath.find("OrvikPubCoverPage") != std::string::npos) plat::fs::removeFile(m_strPath);
}

void CCoverPagePreviewDlg::SetSourceFolders(const std::string& installFolder,
                                            const std::string& appDataFolder) {
    m_strInstallFolder = installFolder;
    m_strAppDataFolder = appDataFolder;
}

// Needs m_strPath to be set. False means that the source page could not be read or the copy not
// written; onInitDialog ignores the result and tests whether the file exists.
bool CCoverPagePreviewDlg::MakePageCopy() {
    // A stale copy goes first: the page shown is this bundle's or none, and the new copy is a
    // file of our own.
    plat::fs::removeFile(m_strPath);
    const std::string installFolder =
        m_strInstallFolder.empty() ? FolderOfPath(GetModuleFilePath()) : m_strInstallFolder;
    std::string source = JoinPath(installFolder, kPageName);
    if (!plat::fs::exists(source)) {
        VXLogPPInfo(("Could not access file in install dir: " + source).c_str());
        source =
            JoinPath(m_strAppDataFolder.empty() ? defaultAppDataFolder() : m_strAppDataFolder, kPageName);
        VXLogPPInfo(("Try: " + source).c_str());
    }
    std::string page;
    if (!ReadWholeFile(source, page)) return false;
    const std::string dataFile =
        m_strDataFile.empty() ? CBundleCoverPageXMLFile::GetCoverPageXmlPath() : m_strDataFile;
    // Without a data file the map is empty: conditional regions vanish, tokens take their defaults
    // and fields keep the page's own text.
    const std::string filled = FillCoverPage(
        page, dataFile.empty() ? std::map<std::string, std::string>{} : ReadCoverPageInfo(dataFile));
    return WriteWholeFile(m_strPath, filled);
}

bool CCoverPagePreviewDlg::onInitDialog() {
    ui::WaitCursor wait;
    ui::Dialog::onInitDialog();
    m_html.CreateFromPlaceholder(kPlaceholderId, *this);
    if (!m_strTitle.empty()) setText(m_strTitle);
    // A path that is already set is shown as it stands, with no copy made.
    if (m_strPath.empty()) {
        // The copy goes into the user's private temporary folder: a fixed name in the shared
        // one could be planted by another user as a link to a file the copy would overwrite.
        const std::string folder = GetPrivateTempFolder();
        if (!folder.empty()) {
            // This is plain concatenation, unlike JoinPath above, so the folder has to end with
            // its separator.
            m_strPath = folder + kPageName;
            MakePageCopy();
        }
    }
    // Covers both a missing temporary folder, which leaves the path empty, and a copy that was not
    // produced. The dialog then ends with IDOK, so the caller can't tell this from a normal close.
    if (m_strPath.empty() || !plat::fs::exists(m_strPath)) {
        VXLogPPError(KVO_LOG_LOCATION("Unable to access file: " + m_strPath).c_str());
        endDialog(ui::IDOK);
        return true;
    }
    m_html.Navigate("file://" + m_strPath);
    m_pAnchors = std::make_unique<ui::ControlAnchors>(*this);
    m_pAnchors->setAnchor(kPlaceholderId, ui::kAnchorTopLeft, ui::kAnchorBottomRight);
    return true;
}

int ShowBundleCoverPage(ui::Window* parent, CPubBundle* bundle) {
    // A failure is just logged and the dialog still opens, filled from whatever the data file then
    // holds.
    if (!CBundleCoverPageXMLFile::CreateXMLforBundleCoverPage(bundle, true))
        VXLogPPError(KVO_LOG_LOCATION("Could not write XML for Bundle Cover Page").c_str());
    CCoverPagePreviewDlg dialog(parent);
    if (bundle != nullptr) dialog.SetTitle(bundle->GetCaseDescriptor().m_strCaption);
    const int result = dialog.doModal();
    // Has to wait until doModal returns, because the dialog reads the data file while it
    // initialises. The page copy goes later still, when the dialog object is destroyed on return.
    CBundleCoverPageXMLFile::RestoreDefaultCoverPage(true);
    return result;
}
