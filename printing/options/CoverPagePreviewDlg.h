#pragma once
#include <memory>
#include <string>

#include "platform/ui/Dialog.h"
#include "shell/kit/controls/HtmlWnd.h"

namespace plat::ui {
class ControlAnchors;
}

constexpr int IDD_COVER_PAGE_PREVIEW = 10000;

// The HTML view of the cover-page preview: a link to "app:closewindow" (any letter case)
// closes the dialog that holds it, as OK would.
class CBundleCoverPageHtmlWnd : public CHtmlWnd {
public:
    using CHtmlWnd::CHtmlWnd;
    static constexpr const char* kProducerName = "CHtmlWnd";
    void OnBeforeNavigate2(const std::string& url, bool* cancel) override;
};

// Shows the bundle's cover page, "CoverPage.htm", in a resizable dialog. The page is taken
// from the program's folder, else from the bundle manager's application-data folder, filled
// with the values of "CoverPageInfo.xml" and written into the user's private temporary folder,
// from where it is shown. Without a page the dialog ends at once with IDOK.
class CCoverPagePreviewDlg : public plat::ui::Dialog {
public:
    static constexpr int kPlaceholderId = 25257;
    static constexpr const char* kPageName = "CoverPage.htm";

    explicit CCoverPagePreviewDlg(plat::ui::Window* parent);
    ~CCoverPagePreviewDlg() override;

    // Replaces the caption when not empty.
    void SetTitle(const std::string& title) { m_strTitle = title; }
    // A page to show as it is; empty (the default) makes the filled copy.
    void SetPageFilePath(const std::string& path) { m_strPath = path; }
    const std::string& GetPageFilePath() const { return m_strPath; }
    // Where the page is looked for; empty folders keep the defaults (the program's folder,
    // the bundle manager's application-data folder). The data file defaults to the one
    // CBundleCoverPageXMLFile writes.
    void SetSourceFolders(const std::string& installFolder, const std::string& appDataFolder);
    void SetDataFilePath(const std::string& path) { m_strDataFile = path; }

    CBundleCoverPageHtmlWnd& HtmlWindow() { return m_html; }

protected:
    bool onInitDialog() override;

private:
    // Writes the filled page to the path; false when no source page can be read.
    bool MakePageCopy();

    CBundleCoverPageHtmlWnd m_html;
    std::string m_strTitle;
    std::string m_strPath;
    std::string m_strInstallFolder;
    std::string m_strAppDataFolder;
    std::string m_strDataFile;
    std::unique_ptr<plat::ui::ControlAnchors> m_pAnchors;
};

class CPubBundle;

// What the main frame runs for its cover-page command and for a bundle that asks for its cover
// page: the bundle's "CoverPageInfo.xml" written (a failure is logged and the page shows with
// its own texts), the preview titled with the case name, then the data file removed. The
// dialog's answer.
int ShowBundleCoverPage(plat::ui::Window* parent, CPubBundle* bundle);
