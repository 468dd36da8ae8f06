#pragma once
#include <memory>

#include "foundation/events/EventConsumer.h"
#include "foundation/events/EventProducer.h"
#include "platform/ui/Window.h"
#include "shell/app/navpane/TxNavTreeCtrl.h"

class CSortByToolBar;
class CContentId;
class CTranscriptRange;
class INavVideoPane;
class INavClipPane;

// The sort bar over the transcript tree. The sort commands 32909, 32910 and 32911 order the
// tree by title, date and reverse date; the order chosen is applied again when a bundle opens.
class CPubTxNavigationPane : public plat::ui::Window, public CEventProducer, public CEventConsumer {
public:
    static constexpr int kGetCurrentTranscript = 3030;

    explicit CPubTxNavigationPane(plat::ui::Window* parent);
    ~CPubTxNavigationPane() override;

    const char* GetRegistryName() override { return "CPubTxNavigationPane"; }
    void OnEvent(CKvoEvent* event) override;
    bool Create(plat::ui::Window* parent);
    virtual void OnBundleOpened();

    CTxNavTreeCtrl* GetTree() const { return m_pTree.get(); }
    CSortByToolBar* GetSortBar() const { return m_pSortBar.get(); }
    bool onCmdMsg(plat::ui::CommandMessage& msg) override;

protected:
    virtual std::unique_ptr<CTxNavTreeCtrl> CreateTree();
    void onSize(int width, int height) override;
    void onSetFocus() override;

private:
    void Sort(int command);

    std::unique_ptr<CSortByToolBar> m_pSortBar;
    std::unique_ptr<CTxNavTreeCtrl> m_pTree;
};

class CViewerTxNavigationPane : public CPubTxNavigationPane {
public:
    using CPubTxNavigationPane::CPubTxNavigationPane;

protected:
    std::unique_ptr<CTxNavTreeCtrl> CreateTree() override;
};

// The "Transcripts" panel: from the top, the synchronised video of a transcript, its media-clip
// list, and the transcript navigation pane. The video area exists only while a video is open.
class CViewerTxNavigationPanel : public plat::ui::Window, public CEventConsumer {
public:
    static constexpr int kWindowId = 59648;
    static constexpr int kVideoStarting = 3033;
    static constexpr int kStopVideoCommand = 32942;

    explicit CViewerTxNavigationPanel(plat::ui::Window* parent);
    ~CViewerTxNavigationPanel() override;

    const char* GetRegistryName() override { return "CViewerTxNavigationPanel"; }
    void OnEvent(CKvoEvent* event) override;
    bool Create(plat::ui::Window* parent);
    bool OpenHistoricalVideoPane(const CContentId& id, const CTranscriptRange& range);

    CTxNavTreeCtrl* GetTree() const { return m_pPane ? m_pPane->GetTree() : nullptr; }
    CPubTxNavigationPane* GetNavigationPane() const { return m_pPane.get(); }
    INavVideoPane* GetVideoPane() const { return m_pVideo.get(); }
    INavClipPane* GetClipPane() const { return m_pClip.get(); }
    bool IsVideoOpen() const { return m_pVideo != nullptr; }
    bool onCmdMsg(plat::ui::CommandMessage& msg) override;
    void Layout();

protected:
    void onSize(int width, int height) override;
    void onSetFocus() override;

private:
    void UpdateVideoVisibility();
    void CloseVideo();

    std::unique_ptr<INavClipPane> m_pClip;
    std::unique_ptr<INavVideoPane> m_pVideo;
    std::unique_ptr<CPubTxNavigationPane> m_pPane;
    // Whether the video area shows when the panel is in front (the video options can hide it).
    bool m_bVideoAreaShown = false;
};
