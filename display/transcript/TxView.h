#pragma once
#include <memory>
#include <string>
#include <vector>

#include "bundle/model/ContentId.h"
#include "display/TranscriptUI.h"
#include "foundation/events/EventConsumer.h"
#include "foundation/events/EventProducer.h"
#include "foundation/events/KvoEvent.h"
#include "transcript/text/TranscriptRange.h"

class CTxExhibitLinkRenderer;
class ITxHitPainter;

// Answers which search hits lie on a line of a transcript. A hit whose start is the empty
// point stands for the word that starts at its end point.
class ITranscriptSearchHitProvider {
public:
    virtual ~ITranscriptSearchHitProvider() = default;
    virtual std::vector<CTranscriptRange> GetHitsOnLine(const CContentId& id, int pageIndex, int line) = 0;
};

// The transcript window as its view's page listener: told which pages the view shows after
// every change, and of a selected text.
class ITxUiCmd {
public:
    virtual ~ITxUiCmd() = default;
    virtual void OnVisiblePages(int firstVisible, int lastVisible, int firstPage, int lastPage) = 0;
    virtual void TextSelected(const CTranscriptRange& range, const CTranscriptPoint& point) = 0;
};

// The viewer's selection: 25800/2 for a selection (ends as page numbers, the range as page
// indexes), 25800/3 for none (zero points).
class CViewerSelectionEvent : public CKvoEvent {
public:
    static constexpr int kCategory = 25800;
    static constexpr int kSelected = 2;
    static constexpr int kCleared = 3;

    CViewerSelectionEvent(int code, CTXFile* document, CTranscriptPoint start, CTranscriptPoint end,
                          const CTranscriptRange& range);
    std::unique_ptr<CKvoEvent> Clone() const override;

    CTXFile* m_pDocument;
    CTranscriptPoint m_start;  // page numbers
    CTranscriptPoint m_end;
    CTranscriptRange m_range;  // page indexes
    CContentId m_contentId;    // the transcript of the view that made the selection
};

// The transcript renderer as the transcript window uses it: display options from the options
// controller, page:line labels and timestamps in a wide tinted margin, exhibit links, search
// hits, the boxed lines of a word-index hit, the context menu, Copy and Go To.
class CBaseTxUI : public CTranscriptUI, public CEventConsumer {
public:
    static constexpr int IDM_COPY = 57634;
    static constexpr int IDM_GOTO = 32844;
    static constexpr plat::gfx::Color kMarginColor = plat::gfx::rgb(226, 238, 255);
    static constexpr plat::gfx::Color kHitShade = plat::gfx::rgb(192, 192, 192);
    static constexpr plat::gfx::Color kHitBlockFill = plat::gfx::rgb(255, 255, 200);
    static constexpr plat::gfx::Color kHitBlockEdge = plat::gfx::rgb(7, 0, 0);

    CBaseTxUI(std::shared_ptr<CTXOptions> options, const CContentId& id, ITranscriptSearchHitProvider* hits,
              CTXFile* document, ITxUiCmd* listener);
    ~CBaseTxUI() override;
    const char* GetRegistryName() override { return "CBaseTxUI"; }

    int Create(plat::ui::Window* parent, CTXFile* document, const char* title, plat::gfx::Rect rect,
               int unused1, int unused2, std::uint32_t style) override;

    bool GetShowTimestamps() override;
    int GetBoldMode() override;
    bool GetCopyPageLine() override;
    bool GetCopyCitation() override;
    void OnVisiblePagesChanged() override;
    void OnSelectionEnd() override;
    void OnSelectionChanged(bool final) override;
    bool TimestampOnOwnRow() override { return false; }
    bool PaintMargin(plat::gfx::DC& dc, const plat::gfx::Rect& margin) override;
    std::optional<plat::gfx::Color> GetMarginPen() override { return plat::gfx::rgb(0, 0, 0); }
    int GetTextLeft(int charWidth) override;
    int GetPageDigits() override;
    // 12 points at the zoom on the screen the view shows on: -(zoom x MulDiv(12, dpi, 72) / 100).
    int FontHeight(int zoom) override;
    bool DrawLineNumberSpecial(plat::gfx::DC& dc, int pageIndex, int lineNumber, const std::string& number,
                               const char* label, int y, const plat::gfx::TextMetrics& metrics) override;
    void DrawLineDecoration(plat::gfx::DC& dc, int pageIndex, int lineNumber, int ordinal, int x, int y,
                            const plat::gfx::TextMetrics& metrics, int right, const std::string& text,
                            int firstColumn, int endColumn, bool labelDrawn) override;
    bool LineHasLinks(int pageIndex, int lineNumber) override;
    void DrawLinkedText(plat::gfx::DC& dc, int x, int y, std::string_view text, int firstColumn,
                        int endColumn, int pageIndex, int lineNumber,
                        const plat::gfx::TextMetrics& metrics) override;
    void DrawHitHighlight(plat::gfx::DC& dc, int pageIndex, int lineNumber, int x, int y, int firstColumn,
                          int endColumn, const plat::gfx::TextMetrics& metrics) override;
    bool OnLButtonDownHook(int x, int y) override;

    // Copy: the selection with page:line numbers when IncludePageLine is on, line breaks kept.
    void CopyCommand();
    // Go To: the top page's number in the dialog, bounded by the first and last page numbers;
    // a number the transcript does not hold scrolls to the last page.
    void GoToPageCommand();
    // Boxes the lines `context` before and after the line (across page boundaries) and scrolls
    // to it; (0, 0, 0) clears the box.
    void ShowHitLines(int pageIndex, int line, int context);
    bool IsHitBlockShown() const { return m_bHitBlockShown; }
    const CTranscriptRange& GetHitBlock() const { return m_hitBlock; }
    // The transcript's properties through the transcript operations (read-only in the viewer).
    virtual void ShowDocumentProperties();
    // The menu resource and its submenu for a right click.
    virtual int GetContextMenu(const std::string& link, int& submenu) = 0;

    const CContentId& GetContentId() const { return m_contentId; }
    CTranscriptPoint GetContextPoint() const { return m_contextPoint; }
    const std::string& GetContextLink() const { return m_strContextLink; }
    const CTranscriptRange& GetContextRange() const { return m_contextRange; }
    CTxExhibitLinkRenderer* GetLinkRenderer() const { return m_pLinks.get(); }
    void SetHitProvider(ITranscriptSearchHitProvider* hits) { m_pHits = hits; }

    // The right button: the context point, link and range, then the menu at the click.
    void OnRButtonUp(int x, int y);

protected:
    void onMouseUp(plat::ui::MouseButton button, plat::gfx::Point point, unsigned keys) override;
    plat::ui::Cursor cursorAt(plat::gfx::Point point) override;
    virtual void FireSelection(bool /*empty*/) {}

    CContentId m_contentId;
    ITxUiCmd* m_pListener;
    std::unique_ptr<CTxExhibitLinkRenderer> m_pLinks;
    ITranscriptSearchHitProvider* m_pHits;
    CTranscriptPoint m_contextPoint;
    std::string m_strContextLink;
    CTranscriptRange m_contextRange;
    bool m_bHitBlockShown = false;
    CTranscriptRange m_hitBlock;
    bool m_bSignaturePending = false;
    int m_nPendingSignature = 0;

private:
    // Display rows (numbered lines) of a page; 0 when it cannot be read.
    int PageLineCount(int pageIndex);
};

// The viewer's transcript view: every final selection is an event, menu 8149 submenu 1,
// signatures shown and sealed after the selection store, and the clicked signature opens.
class CViewerTxUI : public CBaseTxUI, public CEventProducer {
public:
    static constexpr int kContextMenu = 8149;
    static constexpr int kContextSubmenu = 1;
    static constexpr int IDM_CONTEXT_COPY = 33082;
    static constexpr int IDM_PLAY_VIDEO = 32921;

    CViewerTxUI(std::shared_ptr<CTXOptions> options, const CContentId& id, ITranscriptSearchHitProvider* hits,
                CTXFile* document, std::string wordIndexFolder, ITxHitPainter* painter, ITxUiCmd* listener);
    ~CViewerTxUI() override;
    const char* GetRegistryName() override { return "CBaseTxUI"; }

    bool IsVersionZero(std::uint16_t version) override { return version == 0; }
    bool FilterDraftFlag(bool flag) override { return flag; }
    void ShowSignature(int index) override;
    bool IsSignatureShown(int index) override;
    int GetSealedSignatureIndex() override;
    int GetContextMenu(const std::string& link, int& submenu) override;

    const std::string& GetWordIndexFolder() const { return m_strWordIndexFolder; }
    const std::string& GetDocumentPath() const { return m_strDocumentPath; }
    ITxHitPainter* GetHitPainter() const { return m_pPainter; }
    // The current search: its hits (location points in order), the stretch each one shades
    // (a word-index hit shades the word at its point: its start is the zero point) and the
    // current hit.
    std::vector<CTranscriptPoint> m_hits;
    std::vector<CTranscriptRange> m_hitSpans;
    int m_nCurrentHit = -1;
    std::string m_strSearchText;

protected:
    void FireSelection(bool empty) override;

private:
    // The transcript's GUID text: the selection store's key.
    std::string SelectionKey();

    std::string m_strWordIndexFolder;
    std::string m_strDocumentPath;
    ITxHitPainter* m_pPainter;
};

// The context menu 8149 with its submenu 1 "Viewer Selected Text Context".
void RegisterTxViewResources();
