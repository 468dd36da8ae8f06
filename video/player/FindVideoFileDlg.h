#pragma once
#include <memory>
#include <string>

#include "platform/ui/Dialog.h"
#include "video/player/VideoDriveTable.h"

// "Find Video File": asks where a video file is, naming the removable medium it came on. It
// closes with OK only when the chosen folder holds the file.
class CFindVideoFileDlg : public plat::ui::Dialog {
public:
    static constexpr int IDD = 501;
    static constexpr int IDC_MEDIA_LABEL = 1000;
    static constexpr int IDC_LOCATION = 1001;
    static constexpr int IDC_BROWSE = 1002;
    static constexpr int IDC_ICON = 1003;

    // The initial location is shown first and restored when a choice is refused. Paths of the
    // letter form go through the drive table (the system's when none is given).
    CFindVideoFileDlg(const std::string& mediaLabel, const std::string& initialLocation,
                      const std::string& fileName, plat::ui::Window* parent,
                      std::shared_ptr<CVideoDriveTable> drives = {});
    ~CFindVideoFileDlg() override;

    static plat::ui::DialogTemplate Template();

    // After OK: the accepted folder (ending with its separator) and the file's full path.
    const std::string& GetFolder() const { return m_strFolder; }
    const std::string& GetFullPath() const { return m_strFullPath; }

    void OnBrowse();

protected:
    bool onInitDialog() override;
    void onOK() override;

private:
    std::string m_strMediaLabel;
    std::string m_strInitialLocation;
    std::string m_strFileName;
    std::shared_ptr<CVideoDriveTable> m_pDrives;
    std::string m_strFolder;
    std::string m_strFullPath;
};
