#pragma once
#include <memory>
#include <string>
#include <vector>

#include "bundle/model/ContentId.h"
#include "display/TxHitStepping.h"
#include "display/tabs/ContentDisplayRequest.h"
#include "display/transcript/TxView.h"
#include "foundation/events/EventConsumer.h"
#include "foundation/events/EventProducer.h"
#include "platform/ui/frame/ToolBar.h"

class CTempFile;
class CTXOptions;

// The zoom box of the transcript tool bars: a combo box of "%d%%" entries on a tool bar.
namespace txzoom {
inline constexpr int kMinZoom = 10;
inline constexpr int kMaxZoom = 1000;
// Kept within the renderer's bounds.
int Clamp(int percent);
// Kind 1: "50%" .. "200%" (seven entries); any other kind: "87%" .. "200%" (five); "100%" selected.
void Fill(plat::ui::ListControl combo, int kind);
// The number at the start of the selected entry; 100 when nothing is selected.
int GetZoomValue(plat::ui::ListControl combo);
// Selects "%d%%", inserted before the first entry not below it when missing; refill empties
// the list and fills it again first.
void SetZoomValue(plat::ui::ListControl combo, int percent, bool refill, int kind);
}  // namespace txzoom

// The transcript window's side of the tool bar: the page button's go-to.
class ITxToolBarCmd {
public:
    virtual ~ITxToolBarCmd() = default;
    virtual void GoToPage(int pageIndex) = 0;
};

// The tool bar above a transcript: save as, properties, print preview, print, zoom box, search,
// find previous and next, play video, and the right-aligned "Page %d of %d" button.
class CViewerTranscriptToolbar : public plat::ui::ToolBar, public CEventProducer, public CEventConsumer {
public:
    static constexpr int IDC_ZOOM = 32956;
    static constexpr int IDC_PAGE = 32844;
    static constexpr int kZoomEvent = 16600;
    static constexpr int kZoomCode = 16;

    CViewerTranscriptToolbar(plat::ui::Window* parent, ITxToolBarCmd* owner);
    ~CViewerTranscriptToolbar() override;
    const char* GetRegistryName() override { return "CViewerTranscriptToolBar"; }
    bool Create();
    void OnVisiblePages(int firstVisible, int lastVisible, int firstPage, int lastPage);
    void ShowZoom(int percent, bool refill);
    // A button whose command cannot run shows why as its tooltip; with an empty reason it
    // shows its own tooltip again. Menu items and other asking controls are left alone.
    static void ShowReason(plat::ui::CommandUI& state, const std::string& reason);
    plat::ui::ListControl ZoomBox() const;
    void OnEvent(CKvoEvent* event) override;
    bool onCmdMsg(plat::ui::CommandMessage& msg) override;

private:
    void OnPageButton();
    void OnZoomChosen();
    ITxToolBarCmd* m_pOwner;
    int m_nFirstPage = 0;
    int m_nLastPage = 0;
    int m_nCurrent = 0;
};

// The left pane of a transcript page: its own temporary copy of the transcript, the view over
// it, the tool bar above, the search hits the view shades and the transcript commands.
class CViewerTranscriptUIWnd : public plat::ui::Window,
                               public ITxToolBarCmd,
                               public ITxPageListener,
                               public ITranscriptSearchHitProvider,
                               public ITxHitPainter,
                               public IBaseContentDisplayRequest,
                               public CEventConsumer,
                               public CEventProducer {
public:
    // Command ids.
    enum : int {
        ID_SAVE_AS = 32929,
        ID_SAVE_AS_SCRIVEX = 33017,
        ID_SAVE_AS_ASCII = 33018,
        ID_SAVE_AS_RTF = 33019,
        ID_SAVE_AS_XML = 33020,
        ID_SAVE_AS_PTF = 33037,
        ID_SAVE_AS_SBF = 33058,
        ID_SAVE_AS_MDB = 33059,
        ID_SAVE_BUNDLE_TVX = 32880,
        ID_PROPERTIES = 32845,
        ID_COPY = 57634,
        ID_CONTEXT_COPY = 33082,
        ID_ZOOM_IN = 33026,
        ID_ZOOM_OUT = 33027,
        ID_ZOOM_CUSTOM = 33028,
        ID_COVER_PAGE = 33055,
        ID_ERRATA_SHEET = 32847,
        ID_WITNESS_CERTIFICATE = 33088,
        ID_SIGNATURE = 32848,
        ID_PLAY_VIDEO = 32921,
        ID_FIND = 32946,
        ID_FIND_NEXT = 32931,
        ID_FIND_PREVIOUS = 32930,
        ID_VIDEO_PLAYER = 33025,
    };
    static constexpr const char* kSecurityWarning =
        "This file was created without the latest security protocols.  Please verify with your provider that "
        "this is an authentic and secure Mardane Scrivex file.";

    CViewerTranscriptUIWnd();
    ~CViewerTranscriptUIWnd() override;
    const char* GetRegistryName() override { return "CViewerTranscriptUIWnd"; }

    // Creates the window and its tool bar as a child of the parent.
    bool CreateWnd(plat::ui::Window* parent, const plat::gfx::Rect& rect);
    // The tool bar above the view, once the window exists (a splitter pane is created by its
    // splitter).
    bool CreateToolBar();
    void SetContentId(const CContentId& id) { m_contentId = id; }
    const CContentId& GetContentId() override { return m_contentId; }
    // Copies the bundle's transcript to a temporary file, opens it and builds the view.
    bool CreateTxWnd();
    void ShowRange(const CTranscriptRange& range);

    // The process-wide transcript zoom (100 at start, not saved), kept within 10..1000.
    static int GetZoom();
    void SetZoom(int percent);

    CViewerTxUI* GetView() const { return m_pView.get(); }
    CViewerTranscriptToolbar* GetToolBar() const { return m_pToolBar.get(); }

    // ITxToolBarCmd
    void GoToPage(int pageIndex) override;
    // ITxPageListener
    void OnVisiblePages(int firstVisible, int lastVisible, int firstPage, int lastPage) override;
    // ITranscriptSearchHitProvider
    std::vector<CTranscriptRange> GetHitsOnLine(const CContentId& id, int pageIndex, int line) override;
    // The hits the view shades.
    void ClearHits() override;
    bool SetHitRanges(const std::vector<CTranscriptRange>& ranges) override;
    bool AddHitPoints(const std::vector<CTranscriptPoint>& points, const std::string& word) override;
    bool GetHitPoints(std::vector<CTranscriptPoint>& points) override;
    // Kind 1: `a` is a packed transcript point, scrolled to; other kinds are not a transcript's.
    bool DisplayHit(int kind, int a, int b, int c, int d, int e) override;
    std::string GetContentFilePath() override;

    // ITxHitPainter: the view's search hits as point hits of this window.
    void Clear() override { ClearHits(); }
    void SetHits(const std::vector<CTranscriptPoint>& hits, const std::string& searchText) override;
    // The bundle's folder followed by "SearchFiles": the root of the word indexes.
    std::string GetSearchFilesFolder() override;

    void OnEvent(CKvoEvent* event) override;
    bool onCmdMsg(plat::ui::CommandMessage& msg) override;

protected:
    void onSize(int width, int height) override;
    void onDestroy() override;

private:
    void OnCmdZoomIn();
    void OnCmdZoomOut();
    void OnCmdZoomCustom();
    void ZoomBy(int delta);
    bool AuxTextPresent(int command) const;
    void RegisterCommands();
    void RegisterPrintCommands();
    void PlayVideo();
    void Find();
    void FindStep(bool next);
    void VideoPlayer();
    bool MediaPresent() const;

    CContentId m_contentId;
    std::shared_ptr<CTXOptions> m_pOptions;
    std::unique_ptr<CTempFile> m_pTempFile;
    std::unique_ptr<CViewerTxUI> m_pView;
    std::vector<CTranscriptRange> m_hits;
    std::unique_ptr<CViewerTranscriptToolbar> m_pToolBar;
};
