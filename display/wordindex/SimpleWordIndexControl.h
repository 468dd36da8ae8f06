#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "bundle/model/ContentId.h"
#include "display/wordindex/WordIndexInterfaces.h"
#include "display/wordindex/WordIndexUI.h"
#include "foundation/events/EventProducer.h"
#include "foundation/events/KvoEvent.h"
#include "search/DocumentsTbl.h"
#include "search/indexfiles/IndexRows.h"
#include "search/wordlist/SimpleWordList.h"
#include "transcript/text/TranscriptPoint.h"

class CSearchVX;
class IBaseContentDisplayRequest;
class IWordIndexVTDocumentContentRequest;

// A reference of the word index was activated (300/2): the content id's number and text.
class CSimpleWordIndexControlEvent : public CKvoEvent {
public:
    static constexpr int kCategory = 300;
    static constexpr int kCode = 2;
    explicit CSimpleWordIndexControlEvent(const CContentId& id)
        : CKvoEvent(kCategory, kCode), m_contentId(id) {}
    std::unique_ptr<CKvoEvent> Clone() const override {
        return std::make_unique<CSimpleWordIndexControlEvent>(*this);
    }

    CContentId m_contentId;
    int m_nValue = 0;
};

// The word-index pane of one content item: the words of the item's word index, its fonts, the
// hover colours, type-ahead, and the content window told to show a reference when it is
// activated.
class CSimpleWordIndexControl : public CWordIndexUI,
                                public CEventProducer,
                                public IWordDriverMessageInterface {
public:
    CSimpleWordIndexControl();
    ~CSimpleWordIndexControl() override;

    const char* GetRegistryName() override { return "WordIndexControl"; }

    // An item file larger than this has its word index built on a worker after the pane is
    // first painted, so that the content shows before the index is read; a smaller one is
    // built at once.
    static constexpr std::uintmax_t kDeferredBuildBytes = 512 * 1024;
    // The text the pane shows while the index is being built.
    static constexpr const char* kBuildingText = "Building the word index...";

    // Opens the item's word list through the word-index manager and creates the pane (for a
    // large item file the list is opened once the pane has been painted). The title is not
    // used. False when the window cannot be made.
    virtual bool Initialize(IBaseContentDisplayRequest* request, IWordSelectionNotifier* notifier,
                            const CContentId& id, const std::string& title, plat::ui::Window* parent,
                            const plat::gfx::Rect& rect, NDocumentsTbl::EDocType docType);
    void SetDocumentContentRequest(IWordIndexVTDocumentContentRequest* request) { m_pDocRequest = request; }

    // 1 transcript; 2 a rectangle on a document page; 3, 4, 5 a native document's text.
    static int ClassifySearchHit(const SWordWheelRowEx& row);

    int Update(bool force) override;
    void OnVScroll(int code, int pos) override;
    void GoToWord(const std::string& text) override;
    void OnChar(char ch) override;
    void OnReferenceClicked(bool rightButton, int x, int y) override;
    void SetSelectedOffset(CWordOffset* reference) override;
    void CreateFonts() override;
    void PrepareReferenceArea(plat::gfx::DC& dc, int* x, int* y, plat::gfx::Rect* area, int* indent,
                              CConcordedWord* word, int firstIndex, int lineHeight, int mode) override;
    void DrawReference(plat::gfx::DC& dc, int x, int* y, CWordOffset* reference, int index, const char* text,
                       int width, int lineHeight, int mode) override;
    virtual void OnMouseMove(plat::gfx::Point point, unsigned keys);
    // Shows the reference's place in the content window and highlights it.
    void DisplayReference(const SWordWheelRowEx& row, const std::string& word, bool fromClick);

    // Sets the size above which the index is built after the first paint (before Initialize).
    void SetDeferredBuildBytes(std::uintmax_t bytes) { m_nDeferredBuildBytes = bytes; }
    // Whether the item's word index is still to be built.
    bool IsBuilding() const { return m_bBuildPending; }
    // Builds the item's word index now when it is still to be built (or waits for the worker
    // building it), and shows its list.
    void BuildNow();

    const CContentId& GetContentId() const { return m_contentId; }
    std::string GetTypeAhead() const {
        return std::string(m_szTypeAhead, static_cast<std::size_t>(m_nTypeAhead));
    }
    const plat::gfx::Rect& GetHoverRect() const { return m_rcHover; }

protected:
    std::optional<SCitation> GetCitation(CWordOffset* reference) override;
    void onMouseMove(plat::gfx::Point point, unsigned keys) override;
    void onPaint(plat::gfx::DC& dc) override;
    // The entry that stops a type-ahead walk for the text, or -1.
    int FindTypedEntry(const std::string& text) const;
    std::shared_ptr<CSearchVX> OpenSearchClient();
    // Has the item's word index built on a worker, which posts the build message when done.
    void StartBuild();
    // The pointer in client coordinates: asked of the window system once for a whole paint or
    // hit test (each question is a round trip to the display), or at each call outside them.
    plat::gfx::Point PointerInClient();
    // Keeps the pointer asked once for the life of a paint or a hit test.
    class PointerScope;

    plat::gfx::Rect m_rcPrevHover;
    plat::gfx::Rect m_rcHover;
    plat::gfx::FontSpec m_hoverFont;
    bool m_bFontsMade = false;
    IBaseContentDisplayRequest* m_pRequest = nullptr;
    IWordIndexVTDocumentContentRequest* m_pDocRequest = nullptr;
    IWordSelectionNotifier* m_pNotifier = nullptr;
    CContentId m_contentId;
    int m_nScrollCount = 0;
    NDocumentsTbl::EDocType m_docType = NDocumentsTbl::eTranscript;
    SWordWheelRowEx m_row{};
    CSimpleWordOffset m_selected;
    CTranscriptPoint m_ptPreview;
    bool m_bUpdatePending = false;
    bool m_bClientRequested = false;
    // The root of the item's word index, taken from the request when the control is set up.
    std::string m_strIndexRoot;
    std::optional<plat::gfx::Point> m_pointer;
    std::uintmax_t m_nDeferredBuildBytes = kDeferredBuildBytes;
    bool m_bBuildPending = false;
    bool m_bBuildPosted = false;
    std::shared_ptr<CSimpleWordList> m_pSimpleList;
};
