/*
 * Asks for the folder of one named video file and accepts an answer only after finding that file
 * in it. onInitDialog fills in the label and the first location; the user then types a folder or
 * picks the file through OnBrowse. Both ways meet in onOK, which reads the folder back from the
 * location field, so OnBrowse has to write its result there before calling it.
 */
#include "video/player/FindVideoFileDlg.h"

#include "devkit/VXLogger.h"
#include "platform/ui/controls/SystemIcon.h"
#include "platform/ui/dialogs/FileDialog.h"

namespace ui = plat::ui;

CFindVideoFileDlg::CFindVideoFileDlg(const std::string& mediaLabel, const std::string& initialLocation,
                                     const std::string& fileName, ui::Window* parent,
                                     std::shared_ptr<CVideoDriveTable> drives)
    : ui::Dialog(Template(), parent),
      m_strMediaLabel(mediaLabel),
      m_strInitialLocation(initialLocation),
      m_strFileName(fileName),
      m_pDrives(drives ? std::move(drives)
                       : std::make_shared<CVideoDriveTable>(CVideoDriveTable::FromSystem())) {
    onCommand(IDC_BROWSE, [this] { OnBrowse(); });
}

CFindVideoFileDlg::~CFindVideoFileDlg() = default;

ui::DialogTemplate CFindVideoFileDlg::Template() {
    ui::DialogTemplate t;
    t.caption = "Find Video File";
    t.width = 245;
    t.height = 95;
    // The layout leaves a margin of 7 at the right and at the bottom: 188 + 50 = 238 of 245, and
    // 74 + 14 = 88 of 95. The media label's text is a placeholder that onInitDialog replaces.
    t.controls = {
        {ui::IDOK, ui::ControlKind::Button, "OK", 133, 74, 50, 14,
         ui::style::kDefaultButton | ui::style::kTabStop},
        {ui::IDCANCEL, ui::ControlKind::Button, "Cancel", 188, 74, 50, 14, ui::style::kTabStop},
        {IDC_BROWSE, ui::ControlKind::Button, "Browse...", 188, 56, 50, 14, ui::style::kTabStop},
        {IDC_ICON, ui::ControlKind::Static, "", 11, 8, 21, 20, ui::style::kStaticIcon},
        {IDC_LOCATION, ui::ControlKind::Edit, "", 7, 56, 176, 14, ui::style::kTabStop},
        {-1, ui::ControlKind::Static, "Installed Location:", 7, 46, 100, 8, 0},
        {-1, ui::ControlKind::Static, "Please insert the removable media labeled:", 59, 11, 178, 8, 0},
        {IDC_MEDIA_LABEL, ui::ControlKind::Static, "CDROM media label here.", 59, 21, 178, 8, 0},
    };
    return t;
}

bool CFindVideoFileDlg::onInitDialog() {
    const bool focus = ui::Dialog::onInitDialog();
    // A warning sign beside the request: the icon static shows a picture, never a text.
    ui::setSystemIcon(control(IDC_ICON), ui::SystemIcon::Warning);
    setItemText(IDC_MEDIA_LABEL, m_strMediaLabel);
    setItemText(IDC_LOCATION, m_strInitialLocation);
    return focus;
}

void CFindVideoFileDlg::OnBrowse() {
    VXLogPPDebug("void CFindVideoFileDlg::OnBrowse()");
    const std::string filter = "Video File (" + m_strFileName + ")|" + m_strFileName + "||";
    ui::FileDialog files(true, "", m_strFileName,
                         ui::ofn::kFileMustExist | ui::ofn::kPathMustExist | ui::ofn::kHideReadOnly, filter,
                         this);
    files.setInitialDir(m_pDrives->ToFileSystemPath(m_strInitialLocation));
    if (files.doModal() != ui::IDOK) return;
    const std::string path = files.pathName();
    // The name is cut off by length, without being compared: /media/disc/a.mpg with a.mpg loses 5
    // of its 17 characters and leaves /media/disc/. Whether that folder holds the wanted file is
    // decided in onOK.
    if (path.size() < m_strFileName.size()) return;
    // The folder is kept as chosen: on a file system that tells letter cases apart another
    // case names another folder.
    setItemText(IDC_LOCATION, path.substr(0, path.size() - m_strFileName.size()));
    onOK();
}

void CFindVideoFileDlg::onOK() {
    std::string folder = itemText(IDC_LOCATION);
    // An empty field becomes a single backslash; back() may only be called once empty() has been
    // ruled out. D:\clips gets a backslash, /mnt/clips a slash.
    if (folder.empty() || (folder.back() != '\\' && folder.back() != '/'))
        folder += CVideoDriveTable::IsLetterPath(folder) || folder.empty() ? '\\' : '/';
    const std::string fullPath = folder + m_strFileName;
    if (m_pDrives->FileExists(fullPath)) {
        m_strFolder = folder;
        m_strFullPath = fullPath;
        endDialog(ui::IDOK);
        return;
    }
    // A refusal leaves the dialog open, with the accepted folder and path unchanged.
    setItemText(IDC_LOCATION, m_strInitialLocation);
}
