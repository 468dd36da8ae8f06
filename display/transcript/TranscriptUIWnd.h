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

// The transcript zoom: kept within the renderer's bounds, one process-wide percent shared by
// every viewer transcript window (100 at start, not saved).
namespace txzoom {
inline constexpr int kMinZoom = 10;
inline constexpr int kMaxZoom = 1000;
int Clamp(int percent);
int Get();
void Set(int percent);
}  // namespace txzoom

// The zoom box of the transcript tool bars: a combo box of "%d%%" entries on its tool bar.
class CXTPZoomComboBox {
public:
    static constexpr int kWidth = 50;

    // Adds the box to the bar as control `id`, 50 wide, fills its list and selects "100%".
    // Kind 1: "50%" .. "200%" (seven entries); any other kind: "87%" .. "200%" (five).
    CXTPZoomComboBox(plat::ui::ToolBar& bar, int id, int kind);
    // The number at the start of the selected entry; 100 when nothing is selected.
    int GetZoomValue() const;
    // Selects "%d%%", inserted before the first entry not below it when missing; refill empties
    // the list and fills it again first.
    void SetZoomValue(int percent, bool refill);
    plat::ui::ListControl List() const;
    int GetKind() const { return m_nKind; }

private:
    void Fill();
    plat::ui::ToolBar& m_bar;
    int m_nId;
    int m_nKind;
};

// The transcript window's side of the tool bar: the page button's go-to.
class ITxToolBarCmd {
public:
    virtual ~ITxToolBarCmd() = default;
    virtual void GoToPage(int pageIndex) = 0;
};

// The tool bar above a transcript: its page numbers, the zoom box's and the page button's
// commands and the zoom event. The controls come from the viewer's bar.
class CMainTranscriptToolBar : public plat::ui::ToolBar, public CEventProducer, public CEventConsumer {
public:
    static constexpr int IDC_ZOOM = 32956;
    static constexpr int IDC_PAGE = 32844;
    static constexpr int kZoomEvent = 16600;
    static constexpr int kZoomCode = 16;

    CMainTranscriptToolBar(plat::ui::Window* parent, ITxToolBarCmd* owner);
    ~CMainTranscriptToolBar() override;
    const char* GetRegistryName() override { return "CMainTranscriptToolBar"; }
    // Builds the bar and its controls; this bar has none of its own.
    virtual bool Create() { return false; }
    // The view's visible pages: the page button shows "Page %d of %d" and the bar repaints.
    void OnVisiblePages(int firstVisible, int lastVisible, int firstPage, int lastPage);
    void ShowZoom(int percent, bool refill);
    CXTPZoomComboBox* GetZoomBox() const { return m_pZoomBox.get(); }
    // A button whose command cannot run shows why as its tooltip; with an empty reason it
    // shows its own tooltip again. Menu items and other asking controls are left alone.
    static void ShowReason(plat::ui::CommandUI& state, const std::string& reason);
    void OnEvent(CKvoEvent* event) override;
    bool onCmdMsg(plat::ui::CommandMessage& msg) override;

protected:
    void UpdateCaption();
    ITxToolBarCmd* m_pOwner;
    std::unique_ptr<CXTPZoomComboBox> m_pZoomBox;
    bool m_bPageButton = false;
    int m_nFirstVisible = 0;
    int m_nLastVisible = 0;
    int m_nFirstPage = 0;
    int m_nLastPage = 0;

private:
    void OnPageButton();
    void OnZoomChosen();
};

// The viewer's tool bar: save as, properties, print preview, print, zoom box, search, find
// previous and next, play video, and the right-aligned "Page %d of %d" button.
class CViewerTranscriptToolbar : public CMainTranscriptToolBar {
public:
    using CMainTranscriptToolBar::CMainTranscriptToolBar;
    const char* GetRegistryName() override { return "CViewerTranscriptToolBar"; }
    bool Create() override;
};

// The left pane of a transcript page: its own temporary copy of the transcript, the view over
// it, the search hits the view shades and the transcript commands. The viewer's window opens
// the transcript, makes the tool bar, lays the two out, keeps the zoom and adds its commands.
class CBaseTranscriptUIWnd : public plat::ui::Window,
                             public ITxToolBarCmd,
                             public ITxUiCmd,
                             public CEventConsumer,
                             public IBaseContentDisplayRequest,
                             public ITranscriptSearchHitProvider,
                             public ITxHitPainter,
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

    CBaseTranscriptUIWnd();
    ~CBaseTranscriptUIWnd() override;
    const char* GetRegistryName() override { return "CBaseTranscriptUIWnd"; }

    // Creates the window as a child of the parent, then OnCreate.
    bool CreateWnd(plat::ui::Window* parent, const plat::gfx::Rect& rect);
    // Runs once the window exists (a splitter creates its panes itself): the base makes
    // nothing, the viewer its tool bar. 0, or -1 when the window cannot be used.
    virtual int OnCreate() { return 0; }
    void SetContentId(const CContentId& id) { m_contentId = id; }
    const CContentId& GetContentId() override { return m_contentId; }
    // Opens the transcript and builds the view; the base opens nothing.
    virtual bool CreateTxWnd() { return false; }
    void ShowRange(const CTranscriptRange& range);

    // The zoom: the base keeps none and answers 100.
    virtual void SetZoom(int) {}
    virtual int GetZoom() { return 100; }

    CViewerTxUI* GetView() const { return m_pView.get(); }

    // ITxToolBarCmd
    void GoToPage(int pageIndex) override;
    // ITxUiCmd
    void OnVisiblePages(int, int, int, int) override {}
    void TextSelected(const CTranscriptRange& range, const CTranscriptPoint& point) override;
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
    void SetHits(const std::vector<CTranscriptRange>& hits, const std::string& searchText) override;
    // The bundle's folder followed by "SearchFiles": the root of the word indexes.
    std::string GetSearchFilesFolder() override;

    void OnEvent(CKvoEvent* event) override;

protected:
    void onDestroy() override;
    bool AuxTextPresent(int command) const;
    // Why a cover page, errata sheet or witness certificate command is grey when the transcript
    // lacks that text.
    static std::string MissingAuxText(int command);

    CContentId m_contentId;
    std::shared_ptr<CTXOptions> m_pOptions;
    std::unique_ptr<CTempFile> m_pTempFile;
    std::unique_ptr<CViewerTxUI> m_pView;
    std::vector<CTranscriptRange> m_hits;

private:
    void RegisterCommands();
    void RegisterPrintCommands();
};

// The transcript window the viewer makes: the transcript opened from a temporary copy, the tool
// bar above the view, the process-wide zoom, find, the signature and the video commands.
class CViewerTranscriptUIWnd : public CBaseTranscriptUIWnd {
public:
    static constexpr const char* kSecurityWarning =
        "This file was created without the latest security protocols.  Please verify with your provider that "
        "this is an authentic and secure Mardane Scrivex file.";

    CViewerTranscriptUIWnd();
    ~CViewerTranscriptUIWnd() override;
    const char* GetRegistryName() override { return "CViewerTranscriptUIWnd"; }

    // The tool bar above the view; the window opens whether or not the bar could be made.
    int OnCreate() override;
    // Copies the bundle's transcript to a temporary file, opens it and builds the view.
    bool CreateTxWnd() override;

    // The process-wide transcript zoom, kept within 10..1000; the view and the box show it.
    void SetZoom(int percent) override;
    int GetZoom() override { return txzoom::Get(); }

    CViewerTranscriptToolbar* GetToolBar() const { return m_pToolBar.get(); }
    void OnVisiblePages(int firstVisible, int lastVisible, int firstPage, int lastPage) override;
    void OnEvent(CKvoEvent* event) override;
    // The tool bar's own handlers first, then this class's table (the base's commands with the
    // viewer's put over them).
    bool onCmdMsg(plat::ui::CommandMessage& msg) override;

protected:
    void onSize(int width, int height) override;
    void onDestroy() override;

private:
    void OnCmdZoomIn();
    void OnCmdZoomOut();
    void OnCmdZoomCustom();
    void ZoomBy(int delta);
    void RegisterViewerCommands();
    void PlayVideo();
    void Find();
    // Makes the hits (their points and the stretches they shade) the view's search, shades them
    // and moves to the first.
    void ShowFound(const std::string& text, std::vector<CTranscriptPoint> points,
                   std::vector<CTranscriptRange> spans);
    void FindStep(bool next);
    void VideoPlayer();
    bool MediaPresent() const;

    std::unique_ptr<CViewerTranscriptToolbar> m_pToolBar;
};
