#pragma once
#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bundle/model/ContentId.h"
#include "foundation/events/EventConsumer.h"
#include "foundation/events/EventProducer.h"
#include "platform/ui/controls/ListView.h"
#include "platform/ui/frame/ToolBar.h"
#include "shell/app/navpane/NavVideoArea.h"
#include "shell/app/navpane/StyledTreeCtrl.h"
#include "transcript/text/TranscriptRange.h"
#include "video/document/HistoricalVideoDocument.h"
#include "video/mediaclips/VideoClipCollection.h"
#include "video/mediaclips/VideoClipForUI.h"

// The clip pane's command bar: create, properties, delete, play and save as.
class CMediaClipCmdToolBar : public plat::ui::ToolBar, public CEventProducer {
public:
    static constexpr int kBarId = 59392;
    explicit CMediaClipCmdToolBar(plat::ui::Window* parent);
    const char* GetRegistryName() override { return "CMediaClipCmdToolBar"; }
    int Create(plat::ui::Window* parent);
};

// The collapsible " Video Clips " header; its signal tells whether the item is now expanded.
class CMediaClipHeader : public CTextStyleTreeCtrl {
public:
    static constexpr int kWindowId = 59648;
    explicit CMediaClipHeader(plat::ui::Window* parent);
    int Create(plat::ui::Window* parent);
    plat::ui::TreeItem GetItem() const { return m_hItem; }

    boost::signals2::signal<void(bool)> m_expandedChanged;

protected:
    void OnItemExpanded(plat::ui::TreeItem item) override;
    void OnItemCollapsed(plat::ui::TreeItem item) override;

private:
    plat::gfx::ImageList m_images;
    plat::ui::TreeItem m_hItem = nullptr;
};

// The media clips of one transcript, below its video pane: the list of clips with their
// location and description, made from the transcript view's selection, described, played and
// removed. The clips are kept in the settings store after every change and when the window
// goes.
class CMediaClipPane : public plat::ui::Window,
                       public CEventConsumer,
                       public CEventProducer,
                       public INavClipPane {
public:
    static constexpr int kWindowId = 59650;
    static constexpr int kReportId = 1025;
    static constexpr int ID_NEW_CLIP = 33038;
    static constexpr int ID_CLIP_PROPERTIES = 32845;
    static constexpr int ID_REMOVE_CLIPS = 33039;
    static constexpr int ID_PLAY_CLIP = 33040;
    static constexpr int ID_SAVE_CLIPS = 32929;
    static constexpr int kCollapsedHeight = 29;

    explicit CMediaClipPane(const CTranscriptRange& range);
    ~CMediaClipPane() override;
    const char* GetRegistryName() override { return "CMediaClipPane"; }

    bool Init(const CContentId& id) override;
    bool Create(plat::ui::Window* parent, int id);
    int GetDesiredHeight(int width) override;
    void Layout(int cx, int cy);
    void OnVideoVisibleChanged(bool expanded);
    void PlayVideo(int startPage, int startLine, int startPos, int endPage, int endLine, int endPos);
    void OnEvent(CKvoEvent* event) override;

    // INavClipPane.
    bool CreatePaneWindow(plat::ui::Window* parent) override { return Create(parent, kWindowId); }
    plat::ui::Window* GetWindow() override { return this; }
    void SetSizeChangedHandler(std::function<void()> handler) override;
    void SetMediaName(const std::string& name) override { m_videoPath = name; }

    // Adds a clip at the end of the list and stores the transcript's clips.
    void AddClip(const CTranscriptRange& range, const CTranscriptRange& displayedRange,
                 const std::string& description);
    std::vector<CVideoClipForUI*> GetSelectedClips() const;
    const std::vector<std::unique_ptr<CVideoClipForUI>>& GetClips() const { return m_clips; }
    const CTranscriptRange& GetRange() const { return m_range; }
    bool IsExpanded() const { return m_bExpanded; }

    void OnNewClip();
    void OnClipProperties();
    void OnRemoveClips();
    void OnPlayClip();
    void OnClipClick();

    // Save As: asks the panel for the player's current file, then for the target in the save
    // dialog, and saves the selected clips as video files or as a presentation by the chosen
    // extension.
    void OnSaveClips();
    // The selected clips as video files beside `path` (one clip: at `path`), each with its
    // source's extension; an existing file is named in the overwrite question first.
    void SaveClipsAsVideo(const std::string& path);
    // Cuts one clip to `target` with its extension replaced by the source's; `made` is the
    // file made. False, nothing made, when the transcript cannot be opened, or (after the
    // failure message) when there is no video file to cut from or the cut fails.
    bool CreateClipFile(const std::string& target, const CVideoClipForUI& clip, std::string& made);
    // The selected clips as slides of a presentation at `path`, each with its clip file.
    void SaveAsPpt(const std::string& path);
    // The path that the target of a clip cut to `target` gets: the extension of the video
    // source the clip starts in.
    std::string ClipTargetPath(const std::string& target, const CVideoClipForUI& clip);

    // Who cuts the clips; null gives back the clip jobs behind the long-process dialog.
    void SetCutService(IClipCutService* service) { m_pCutService = service; }
    CHistoricalVideoDocument& GetDocument() { return m_document; }
    const std::string& GetVideoPath() const { return m_videoPath; }
    const CTranscriptRange& GetDisplayedRange() const { return m_displayedRange; }

    CMediaClipHeader* GetHeader() const { return m_pHeader.get(); }
    CMediaClipCmdToolBar* GetToolBar() const { return m_pToolBar.get(); }
    plat::ui::ListView* GetReport() const { return m_pReport.get(); }

    bool onCmdMsg(plat::ui::CommandMessage& msg) override;

    boost::signals2::signal<void()> m_layoutChanged;

protected:
    // The transcript's file and its name in the bundle (through the bundle manager).
    virtual std::string GetTranscriptPath();
    virtual std::string GetTranscriptName();
    // Opens the transcript's video synchronisation into the pane's document.
    virtual bool OpenDocument(const CContentId& id) { return m_document.Open(id); }

    void onSize(int width, int height) override;
    void onPaint(plat::gfx::DC& dc) override;
    void onDestroy() override;

private:
    bool RangeIsEmpty() const { return m_range.GetStart() == m_range.GetEnd(); }
    void ClearRange();
    void LoadClips();
    void SaveClips();
    void FillReport();
    std::vector<int> SelectedRows() const;
    IClipCutService& CutService();
    // The player's file followed by the first source's path: its extension is the source's.
    std::string CheckPath();
    // The file the clip is cut from and its place in it; empty source when it has no video.
    CVideoClip ClipToCut(const CVideoClipForUI& clip, const std::string& suffix);

    int m_toolbarWidth = 0;
    int m_toolbarHeight = 0;
    CTranscriptRange m_range;
    CTranscriptRange m_displayedRange;
    CContentId m_contentId;
    CHistoricalVideoDocument m_document;
    std::unique_ptr<CMediaClipHeader> m_pHeader;
    std::unique_ptr<plat::ui::ListView> m_pReport;
    std::unique_ptr<CMediaClipCmdToolBar> m_pToolBar;
    bool m_bExpanded = false;
    boost::signals2::connection m_headerConnection;
    boost::signals2::connection m_sizeConnection;
    std::string m_videoPath;
    std::vector<std::unique_ptr<CVideoClipForUI>> m_clips;
    IClipCutService* m_pCutService = nullptr;
    std::unique_ptr<IClipCutService> m_pJobCutService;
};
