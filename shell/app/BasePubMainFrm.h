#pragma once
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "bundle/model/ContentId.h"
#include "foundation/events/EventConsumer.h"
#include "foundation/events/EventProducer.h"
#include "platform/ui/frame/Frame.h"
#include "shell/app/NavigationPaneClient.h"

class CTzTabWnd;
class ITabPage;

// The key below the current user's settings that holds the frame's placement (the program's
// own profile, set by start-up).
void SetFrameProfileKey(const std::string& key);
const std::string& GetFrameProfileKey();

// A frame that remembers its normal rectangle and its maximised state in the program's
// profile, section "PersistentFrameWnd": "Maximized" (a number) and "FrameRect" (16 bytes: left,
// top, right, bottom as 32-bit little-endian numbers). A stored rectangle is used at the next
// start when both its corners lie on the screen; one that shows less than 10 pixels either way
// is dropped. The saved maximised state is read but not applied.
class CPersistentFrameWnd : public plat::ui::Frame {
public:
    static constexpr const char* kSection = "PersistentFrameWnd";

    CPersistentFrameWnd();
    ~CPersistentFrameWnd() override;

    // Makes the frame window at the stored rectangle when it may be used, else at the default.
    bool CreatePersistentFrame(const plat::gfx::Rect& defaultRect, const std::string& title);

    virtual void OnMoveTracked();
    virtual void OnSizeTracked(bool maximized);
    virtual void SavePlacement(const char* section);
    virtual void LoadPlacement(const char* section);

    plat::gfx::Rect m_rectTracked;
    int m_nStartMaximized = 0;
    bool m_bMaximized = false;

protected:
    void onSize(int width, int height) override;
    void onClose() override;
};

// The main frame's common part: status bar, command bars, the docking pane for the navigation
// pane, the tab client with the content pages, the route of commands through bars, navigation
// pane, the active page and the frame, the page operations and "Close All".
class CBasePubMainFrm : public CPersistentFrameWnd,
                        public INavigationPaneClient,
                        public CEventConsumer,
                        public CEventProducer {
public:
    static constexpr int kPageTranscript = 0;
    static constexpr int kPageDocument = 1;

    CBasePubMainFrm();
    ~CBasePubMainFrm() override;

    const char* GetRegistryName() override { return "CBasePubMainFrm"; }

    // Creates the frame window and its furniture; false when that fails.
    bool LoadFrame(const std::string& title = std::string());

    virtual plat::ui::Window* GetNavigationPane() const { return m_pNavigationPane.get(); }
    // The first page of exactly the class whose content id text equals the id's (with case).
    virtual plat::ui::MdiChild* FindPageByClass(const std::type_info& pageClass, const CContentId& id) const;
    // Type 0 transcript pages, 1 document pages; any other type finds nothing.
    virtual plat::ui::MdiChild* FindPage(const CContentId& id, int type) const;
    virtual void CreateTabClient();
    // Creates the page (an MDI child of this frame that implements ITabPage) and keeps it; a
    // page that cannot be created is reported and dropped.
    virtual bool AddPage(std::unique_ptr<plat::ui::MdiChild> page);
    // 1 when the page was created, 0 when its window could not be; a page that records an
    // open error is closed and a CVXException* of type 0 with that text is thrown.
    virtual int CreatePage(plat::ui::MdiChild& page, int resourceId, int menuId, int acceleratorsId);
    virtual void UpdateFrameTitle() = 0;
    virtual int GetMenuResourceId() const = 0;
    // The creation work after the frame window exists; -1 fails the creation.
    virtual int OnCreateFrame();
    // Opens a file named on the command line; the viewer frame loads it as File > Open does.
    virtual void OpenFileFromCommandLine(const std::string& path);

    // Navigation-pane client.
    void CollapsePane(int width) override;
    void RestorePane() override;
    void OnPanelActivated(void* panel) override;

    void OnCloseAll();
    void OnCloseAllButThis();
    // Closes every page but `kept` (nothing when it is not one of the area's pages).
    void CloseAllPagesBut(plat::ui::MdiChild* kept);

    bool onCmdMsg(plat::ui::CommandMessage& msg) override;

    CTzTabWnd* GetTabClient() const { return m_pTabClient.get(); }
    int GetFrameMenuId() const { return m_nFrameMenuId; }
    int GetRememberedPaneWidth() const { return m_nPaneWidth; }
    // The pages the frame keeps (those whose window is gone are dropped first).
    std::vector<plat::ui::MdiChild*> GetPages();

protected:
    // The menu bar's class; the viewer gives its own.
    virtual std::unique_ptr<plat::ui::MenuBar> CreateMenuBar();
    // The window the docking pane shows, kept by the frame.
    void SetNavigationPane(std::unique_ptr<plat::ui::Window> pane);
    void PrunePages();
    bool OnDockPaneNotify(int notification, plat::ui::DockPane& pane);
    bool onDockPaneNotify(int notification, plat::ui::DockPane& pane) override {
        return OnDockPaneNotify(notification, pane);
    }

private:
    bool ClosePageOrStep(plat::ui::MdiChild* child);

    int m_nPaneWidth = 0;
    std::unique_ptr<CTzTabWnd> m_pTabClient;
    int m_nFrameMenuId = 0;
    std::unique_ptr<plat::ui::Window> m_pNavigationPane;
    std::vector<std::unique_ptr<plat::ui::MdiChild>> m_pages;
};

// The 15 commands whose update the frame claims and disables unless someone earlier on the
// route claims them.
extern const int kCatchAllCommandIds[15];
