#pragma once
#include <memory>
#include <string>

#include "display/documents/ContentUI.h"
#include "docview/ex/ViewerTechWndEx.h"
#include "foundation/events/EventConsumer.h"
#include "foundation/events/EventProducer.h"
#include "platform/ui/frame/ToolBar.h"

class CSearchVX;
template <typename T>
class TLookupTable;
struct SResultSetRow;

// The bar above a document shown by the document view: properties, the three fit buttons (the
// one in use checked), find when asked and, at the right end, the paging controls.
class CVTDocumentToolBar : public plat::ui::ToolBar, public CEventProducer, public CEventConsumer {
public:
    static constexpr int kProperties = 32845;
    static constexpr int kFitHeight = 32932;
    static constexpr int kFitWidth = 32933;
    static constexpr int kNativeSize = 32934;
    static constexpr int kFind = 32946;
    static constexpr int kFindPrev = 32930;
    static constexpr int kFindNext = 32931;
    static constexpr int kPrevPage = 32935;
    static constexpr int kPageBox = 32974;
    static constexpr int kNextPage = 32936;

    CVTDocumentToolBar(plat::ui::Window* parent, std::string label);
    const char* GetRegistryName() override { return "CVTDocumentToolBar"; }
    bool Create(bool withFind);
    bool onCmdMsg(plat::ui::CommandMessage& msg) override;

private:
    void CheckFit(int id);
    std::string m_strLabel;
};

// Gives the bar's commands their pictures, once; the bar does it when it is made.
void RegisterVTDocumentToolBarResources();

// The content window of a document page whose exhibit holds a native text document: the
// document is extracted from its package and shown in an extended document-view window under
// the bar; hits are grey highlights by character offset.
class CVTContentUI : public CContentUICWnd,
                     public IViewerTechListener,
                     public IViewerTechErrorListener,
                     public IWordIndexVTDocumentContentRequest,
                     public CVTContentUIHelper,
                     public IViewerTechWndExNotifier,
                     public CEventConsumer {
public:
    static constexpr int kGoTo = 32844;
    static constexpr int kCopy = 57634;

    explicit CVTContentUI(plat::ui::Window* parent = nullptr);
    ~CVTContentUI() override;
    const char* GetRegistryName() override { return "CVTContentUI"; }
    void OnEvent(CKvoEvent*) override {}

    // Makes the window, the document view inside it and the bar.
    bool Create(const plat::gfx::Rect& rect);

    void Open(const std::string& file, const std::string& title) override;
    bool OnCmdMsg(plat::ui::CommandMessage& msg) override { return onCmdMsg(msg); }
    bool onCmdMsg(plat::ui::CommandMessage& msg) override;

    bool DisplayHit(int kind, int a, int b, int c, int d, int e) override;
    void ClearHits() override;
    bool HiliteTextHits(const std::vector<int>& offsets, const std::string& word) override;
    bool HiliteImageHits(const std::vector<SImageHitRecord>&, const std::string&) override { return false; }

    std::string GetTextRange(int from, int to) override;
    std::string GetWordsBefore(int offset, int count) override;
    std::string GetWordsAfter(int offset, int count) override;
    std::string GetRealWord(int offset, const std::string& word) override;
    std::string GetLineBefore(int offset, int n) override;
    std::string GetLineAfter(int offset, int n) override;
    std::string GetLineStartToOffset(int offset) override;
    std::string GetOffsetToLineEnd(int offset) override;

    // Document events: a link is opened only when it is a web or mail address the user agrees to.
    void OnLinkClicked(std::uint32_t data, std::int32_t id, std::string text) override;
    void OnViewChanged() override;
    bool OnViewerAlert(int) override { return true; }
    void OnDocumentLoaded() override { m_bLoaded = true; }

    // A loaded document of a paged class (word processing, spreadsheet, text, HTML).
    bool IsPagedDocument();
    int PageCount();
    int CurrentPage();
    void OnPageNumberChange();
    void OnPageNumber();
    void UpdatePageBox(plat::ui::CommandUI& c);

    CViewerTechWndEx& GetView() { return m_view; }
    CVTDocumentToolBar* GetToolBar() const { return m_pToolBar.get(); }
    const std::string& GetTempFolder() const { return m_strTempFolder; }
    bool IsLoaded() const { return m_bLoaded; }

protected:
    void onSize(int width, int height) override;
    // Adds one grey hit highlight over start..end.
    void AddHitHighlight(std::uint32_t start, std::uint32_t end);
    void RefreshToolBar();

    int m_nPageShown = 0;
    std::string m_strPageText;
    CViewerTechWndEx m_view;
    std::unique_ptr<CVTDocumentToolBar> m_pToolBar;
    bool m_bLoaded = false;
    std::string m_strTempFolder;

private:
    void RegisterCommands();
};

// The viewer's document window: finds words through the exhibit's word index.
class CViewerVTContentUI : public CVTContentUI {
public:
    explicit CViewerVTContentUI(plat::ui::Window* parent = nullptr);
    ~CViewerVTContentUI() override;

    void OnEditFind();
    // The next (previous) hit outside the visible range; -1 when there is none.
    int NextHit();
    int PrevHit();
    // The offsets at the top and the bottom of the view; -1 for a bound that is not known.
    void VisibleRange(std::int64_t& top, std::int64_t& bottom);
    int HitCount() const;
    int CurrentHit() const { return m_nCurrentHit; }

protected:
    // The item's search client from the word-index manager (the one the page's word-index pane
    // opened); null when there is none.
    virtual std::shared_ptr<CSearchVX> GetSearchClient();
    void ShowAllHits();
    void GoToHit(int index);
    bool InVisibleRange(std::uint32_t offset);
    std::uint32_t HitOffset(int index) const;
    // The places of the typed text in the document's text, as offsets (start, one past the
    // end); false when the view holds no text whose characters are its offsets (a picture, a
    // page layout), where only the word index can answer.
    bool FindTypedTextInDocument(const std::string& typed,
                                 std::vector<std::pair<std::uint32_t, std::uint32_t>>& spans);

    std::string m_strLastFind;
    std::unique_ptr<TLookupTable<SResultSetRow>> m_pResults;
    // The hits of a find that met the typed text as it stands: each the stretch shaded. When
    // there are any, they are the hits and m_pResults is empty.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_spans;
    int m_nCurrentHit = 0;
    std::string m_strSearchPath;
    std::string m_strSearchFolder;
};

// The document window of the viewer's document pages: its content control is a document's.
class CViewerDocumentVTWnd : public CViewerVTContentUI {
public:
    explicit CViewerDocumentVTWnd(plat::ui::Window* parent = nullptr);
};

// True for the link addresses a document may open: absolute http, https and mailto addresses.
bool IsOpenableLink(const std::string& text);
