#pragma once
#include <functional>
#include <memory>
#include <string>

#include "bundle/model/ContentId.h"
#include "shell/app/BasePubMainFrm.h"

class CPubBundle;
class CTempFile;
class CTXAuxData;
class CTranscriptRange;

// The viewer's main window: its menu bar and bundle tool bar, the navigation pane made when its
// docking pane is first shown, and the road from a file name to pages on screen. A bundle
// (".ptz" or a folder's "bundle.xml") opens through the bundle manager and the pane lists it; a
// single transcript (".ptx", ".exe") is unlocked, read, added to a new single-file bundle and
// shown; a portable exhibit (".pex") is added to a new bundle the same way.
class CViewerMainFrame : public CBasePubMainFrm {
public:
    static constexpr int kCollapsedPaneWidth = 30;
    static constexpr unsigned kBundleTabFlags = 39;
    static constexpr unsigned kSingleFileTabFlags = 3;

    // Makes the window shown in the navigation docking pane (the frame keeps it); null leaves
    // the pane empty.
    using PaneFactory = std::function<std::unique_ptr<plat::ui::Window>(CViewerMainFrame&)>;

    CViewerMainFrame();
    ~CViewerMainFrame() override;
    const char* GetRegistryName() override { return "CViewerMainFrame"; }

    int OnCreateFrame() override;
    int GetMenuResourceId() const override;
    void UpdateFrameTitle() override;
    void OpenFileFromCommandLine(const std::string& path) override;

    // The navigation pane's maker; by default (and after an empty one) the program's pane.
    static void SetPaneFactory(PaneFactory factory);

    // The file the next LoadViewerFile opens.
    void SetPath(const std::string& path) { m_strPath = path; }
    const std::string& GetPath() const { return m_strPath; }
    bool IsFileLoaded() const { return m_bFileLoaded; }
    // The aux data of the transcript loaded last (the consent dialog shows it).
    const CTXAuxData& GetAuxData() const { return *m_pAuxData; }

    // Opens the file at the path; true when it opened. What was open stays until the file is
    // known good: false, with the open bundle, its trees, tabs and pages as they were, when the
    // file cannot be opened or the user declined it at a prompt.
    bool LoadViewerFile();
    // Kind 0 a transcript page, 1 a document page: an open page of the content is activated
    // unless a new one is asked for. The page shown; null when it could not be (the user has
    // been told why).
    virtual plat::ui::MdiChild* OpenContent(int kind, const CContentId& id, bool newPage);
    void ShowBundleCoverPage();
    void CollapseNavigationForPage();
    bool IsPaneCollapsed() const;
    // The active transcript page's content id; false when the active page is none.
    bool GetActiveTranscriptId(CContentId& out) const;
    // Message 3030: the active transcript, else the pane's selected one; non-zero when found.
    std::intptr_t OnCurrentTranscriptQuery(CContentId* id);

    void OnEvent(CKvoEvent* event) override;
    void OnOpenTranscriptEvent(const CContentId& id, const CTranscriptRange* range, bool action);

    // Commands the viewer frame handles itself.
    void OnSaveBundleAsTvx();
    void OnAbout();
    void OnHelpContents();
    void OnPrivacyStatement();

    // The route of the frame base; a command that stays grey there (the catch-all, or nobody
    // takes it) is given the reason why (ViewerUnavailableReason) for its status-bar prompt
    // and its menu item's tip.
    bool onCmdMsg(plat::ui::CommandMessage& msg) override;

protected:
    std::unique_ptr<plat::ui::MenuBar> CreateMenuBar() override;
    bool onDockPaneNotify(int notification, plat::ui::DockPane& pane) override;

private:
    void SetUpPanelsForCurrentBundle();
    // Shows content opened on its own in a new single-file bundle, tried before anything open
    // closes: `add` puts its record into the new bundle unannounced, and the content's page
    // (kind as OpenContent) is opened. Only when the page shows do the open pages close, then
    // `beforeSwitch` runs and the new bundle replaces the open one; otherwise the open bundle,
    // its trees and pages stay as they were. True when shown; the caller announces the record.
    bool ShowInNewBundle(int kind, const CContentId& id, const std::function<void(CPubBundle&)>& add,
                         const std::function<void()>& beforeSwitch);
    void FireNavPaneAction(int panel, int action);
    void SetTabFlags(unsigned flags);

    bool OpenChosenFile();
    // A transcript unlocked, read and accepted, not yet shown: its copy and its readable copy.
    struct SPreparedTranscript {
        std::unique_ptr<CTempFile> tempCopy;
        std::unique_ptr<CTempFile> readableCopy;
        std::string readablePath;
    };
    // Unlocks the transcript at the path into new copies (asking for its password when it has
    // one) and has its splash text or signature consent accepted; null, with the copies gone,
    // when the user cancelled a prompt or the copy cannot be read. Throws CVXException* for a
    // file that is not an intact transcript.
    std::unique_ptr<SPreparedTranscript> PrepareTranscript();
    // Shows the prepared transcript in a new single-file bundle (ShowInNewBundle); false, with
    // what was open kept, when its page does not open.
    bool ShowTranscript(std::unique_ptr<SPreparedTranscript> prepared);
    // Reads the portable exhibit at the path and shows it (ShowInNewBundle): only when its page
    // shows does it replace what is open.
    bool LoadPortableExhibit();
    std::unique_ptr<CTempFile> m_pTempCopy;
    std::unique_ptr<CTempFile> m_pReadableCopy;
    std::string m_strPath;
    bool m_bFileLoaded = false;
    std::unique_ptr<CTXAuxData> m_pAuxData;
};

// The 27 commands whose update the viewer frame claims and disables unless someone earlier on
// the route claims them.
extern const int kViewerCatchAllCommandIds[27];
