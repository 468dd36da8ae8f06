#pragma once
#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>
#include <functional>
#include <memory>
#include <string>

#include "bundle/model/ContentId.h"
#include "foundation/events/EventProducer.h"
#include "platform/ui/frame/ToolBar.h"
#include "shell/app/navpane/NavVideoArea.h"
#include "shell/app/navpane/StyledTreeCtrl.h"
#include "video/document/HistoricalVideoDocument.h"
#include "video/player/HistoricalVideoWnd.h"

// The playback controls under the picture: play, pause, stop, the volume slider, mute, full
// screen, and close at the right end, which closes the video (17300/37, message 3).
class CHistoricalVideoCmdToolBar : public plat::ui::ToolBar, public CEventProducer {
public:
    static constexpr int kBarId = 59392;
    static constexpr int kCloseMessage = 0x0400 + 2045;  // private: fires the close event
    // The compact form is never used: the bar has one look.
    explicit CHistoricalVideoCmdToolBar(plat::ui::Window* parent, bool compact = false);
    ~CHistoricalVideoCmdToolBar() override;
    const char* GetRegistryName() override { return "CHistoricalVideoCmdToolBar"; }
    int Create(plat::ui::Window* parent);
    void OnClose();
};

// The position slider over the whole width of its bar.
class CHistoricalVideoPosToolBar : public plat::ui::ToolBar {
public:
    explicit CHistoricalVideoPosToolBar(plat::ui::Window* parent);
    ~CHistoricalVideoPosToolBar() override;
    int Create(plat::ui::Window* parent);
};

// The collapsible " Video " header: one expanded item whose expansion shows the video.
class CHistoricalVideoHeader : public CTextStyleTreeCtrl {
public:
    static constexpr int kWindowId = 59648;
    explicit CHistoricalVideoHeader(plat::ui::Window* parent);
    ~CHistoricalVideoHeader() override;
    int Create(plat::ui::Window* parent, int id);
    plat::ui::TreeItem GetItem() const { return m_hItem; }

    boost::signals2::signal<void(bool)> m_expandedChanged;

protected:
    void OnItemExpanded(plat::ui::TreeItem item) override;
    void OnItemCollapsed(plat::ui::TreeItem item) override;

private:
    plat::gfx::ImageList m_images;
    plat::ui::TreeItem m_hItem = nullptr;
};

// The video area of a transcript page's side panel: the header, the player window, the command
// bar and the position bar, stacked. It owns the transcript's synchronisation document.
class CHistoricalVideoPane : public plat::ui::Window, public INavVideoPane {
public:
    static constexpr int kWindowId = 59649;
    static constexpr int kHeaderHeight = 29;
    static constexpr plat::gfx::Color kLineColor = plat::gfx::rgb(175, 210, 255);

    // The drive table and the player factory go to the player window (the system's and the
    // platform's media player when not given).
    explicit CHistoricalVideoPane(std::shared_ptr<CVideoDriveTable> drives = {},
                                  CHistoricalVideoWnd::PlayerFactory playerFactory = {});
    ~CHistoricalVideoPane() override;

    bool OpenDocument(const CContentId& id);
    bool Create(plat::ui::Window* parent, int id);
    void PlayVideo(int startPage, int startLine, int startOffset, int endPage, int endLine, int endOffset);
    std::string GetVideoFilePath() const;
    int GetDesiredHeight(int width, int height);
    void OnVideoVisibleChanged(bool visible);
    void Layout(int width, int height);
    bool IsVideoVisible() const { return m_bVideoVisible; }

    CHistoricalVideoDocument& GetDocument() { return m_document; }
    CHistoricalVideoHeader* GetHeader() const { return m_pHeader.get(); }
    CHistoricalVideoWnd* GetPlayerWindow() const { return m_pPlayerWnd.get(); }
    CHistoricalVideoCmdToolBar* GetCmdBar() const { return m_pCmdBar.get(); }
    CHistoricalVideoPosToolBar* GetPosBar() const { return m_pPosBar.get(); }

    boost::signals2::signal<void()> m_layoutChanged;

    // Header, command bar, position bar, player window, then the pane's own table.
    bool onCmdMsg(plat::ui::CommandMessage& msg) override;

    // INavVideoPane: what the transcripts panel asks of the pane.
    bool Init(const CContentId& id) override { return OpenDocument(id); }
    bool CreatePaneWindow(plat::ui::Window* parent) override { return Create(parent, kWindowId); }
    plat::ui::Window* GetWindow() override { return this; }
    int GetDesiredHeight(int width) override { return GetDesiredHeight(width, 0); }
    void SetSizeChangedHandler(std::function<void()> handler) override;
    bool IsPlaying(const std::string& idText) override;
    bool HasPlayerWindow() override { return m_pPlayerWnd != nullptr && m_pPlayerWnd->isCreated(); }
    void Play(int startPage, int startLine, int endPage, int endLine) override {
        PlayVideo(startPage, startLine, -1, endPage, endLine, -1);
    }
    // The player's current file as a path of this machine (the clip pane cuts from it).
    std::string GetMediaName() override;

protected:
    void onSize(int width, int height) override;
    void onPaint(plat::gfx::DC& dc) override;

private:
    std::shared_ptr<CVideoDriveTable> m_pDrives;
    CHistoricalVideoWnd::PlayerFactory m_playerFactory;
    CContentId m_contentId;
    CHistoricalVideoDocument m_document;
    std::unique_ptr<CHistoricalVideoHeader> m_pHeader;
    std::unique_ptr<CHistoricalVideoWnd> m_pPlayerWnd;
    std::unique_ptr<CHistoricalVideoCmdToolBar> m_pCmdBar;
    std::unique_ptr<CHistoricalVideoPosToolBar> m_pPosBar;
    bool m_bVideoVisible = false;
    boost::signals2::connection m_headerConnection;
    boost::signals2::connection m_sizeConnection;
};

// The video area's factory for the transcripts panel: the video pane and the media-clip pane
// below it. Start-up registers it.
class CHistoricalVideoAreaFactory : public INavVideoAreaFactory {
public:
    // The panes' players come from the factory (the platform's media player when not given).
    explicit CHistoricalVideoAreaFactory(CHistoricalVideoWnd::PlayerFactory playerFactory = {})
        : m_playerFactory(std::move(playerFactory)) {}
    std::unique_ptr<INavVideoPane> CreateVideoPane() override;
    std::unique_ptr<INavClipPane> CreateClipPane(const CTranscriptRange& range) override;

private:
    CHistoricalVideoWnd::PlayerFactory m_playerFactory;
};

// Registers the video area with the transcripts panel and the video pane with the transcript
// windows; Unregister removes both.
void RegisterHistoricalVideoArea(CHistoricalVideoWnd::PlayerFactory playerFactory = {});
void UnregisterHistoricalVideoArea();
