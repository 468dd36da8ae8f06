/*
 * Builds and runs the tab page of one document: a title strip above a splitter with the content in
 * column 0 and the word index in column 1. Create loads the frame and calls OnCreate, which runs
 * BuildPage and turns exceptions into a failed creation. BuildPage reads the document's record,
 * creates an image or a document view, and only then opens the content and sets up the word index.
 * The derived viewer page supplies the concrete windows and fills the shared pointers m_pRequest,
 * m_pContentHelper and m_pDocRequest, which DestroyChildren clears again.
 */
#include "display/documents/DocPageWnd.h"

#include "controllers/core/OptionsController.h"
#include "controllers/core/PubDocController.h"
#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "display/documents/ImageContentUI.h"
#include "display/documents/VTContentUI.h"
#include "display/wordindex/PubWordIndexWnd.h"
#include "display/wordindex/SimpleWordIndexControl.h"
#include "display/wordindex/WISearchComboBox.h"
#include "docview/ex/ViewerTechWndEx.h"
#include "images/ui/PubImageView.h"
#include "search/DocumentsTbl.h"
#include "shell/kit/frame/ContentExceptions.h"
#include "shell/kit/frame/FrameFurniture.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

void CVTImageTabPageWndHelper::UpdateWordIndexPane() {
    COptionsController* options = RqxGetOptionsController();
    CTzSplitterWnd* splitter = GetSplitter();
    if (options == nullptr || splitter == nullptr) return;
    const CWordIndexDisplayOptions* wi = options->GetWordIndexDisplayOptions();
    // Both the general and the document option must be on; what follows can only turn the pane
    // off.
    const bool wanted = wi != nullptr && wi->m_bGeneralWIDisplay && wi->m_bDocumentWIDisplay;
    bool show = wanted;
    if (m_pContentHelper == nullptr) {
        // No content window has been set, so there is nothing to index.
        show = false;
    } else if (m_pContentHelper->IsImageContent()) {
        // With m_bRecheck set the flag is read anew on each update; otherwise the value stored by
        // the page stands. Content that is not an image skips this test and follows the options
        // alone.
        if (m_pContentHelper->m_bRecheck)
            m_pContentHelper->m_bHasWordData = m_pContentHelper->ReadHasWordData();
        if (!m_pContentHelper->m_bHasWordData) show = false;
    }
    if (show) {
        if (splitter->isColumnHidden(1)) splitter->ShowColumn();
        splitter->RestoreColumnWidth();
    } else if (!splitter->isColumnHidden(1)) {
        splitter->hideColumn(1);
    }
}

void CVTImageTabPageWndHelper::OnEvent(CKvoEvent* event) {
    // The cast gives null for other event types, which are then ignored.
    auto* options = dynamic_cast<COptionsControllerEvent*>(event);
    if (options != nullptr && options->m_nKind == kOptionsKindWordIndexDisplay) UpdateWordIndexPane();
}

CDocumentPageWnd::CDocumentPageWnd(ui::MdiArea* area, const CContentId& id)
    : CTabPageWnd(area), m_contentId(id) {
    VXLogPPDebug("CDocumentPageWnd::CDocumentPageWnd");
    Subscribe(COptionsControllerEvent::kCategory, COptionsControllerEvent::kCode);
}

CDocumentPageWnd::~CDocumentPageWnd() {
    VXLogPPDebug("CDocumentPageWnd::~CDocumentPageWnd");
    // Unsubscribing comes first, so no options event reaches a page whose panes are being
    // destroyed. The window is destroyed here because, once this destructor has finished, a
    // virtual call no longer reaches this class's onDestroy.
    UnsubscribeAll();
    if (isCreated()) destroy();
}

bool CDocumentPageWnd::Create() {
    if (!LoadFrame(kDocumentIconId)) return false;
    if (OnCreate() != 0) {
        destroy();
        return false;
    }
    // The page was brought forward before its document existed: the document takes the keys now.
    if (area() != nullptr && area()->activeChild() == this) OnPageActivated();
    return true;
}

int CDocumentPageWnd::OnCreate() {
    VXLogPPDebug("CDocumentPageWnd::OnCreate");
    try {
        // A -1 from BuildPage is returned directly and Create then destroys the page; only
        // exceptions go on to the DestroyChildren call below.
        return BuildPage();
    } catch (CPubContentOpenException* e) {
        VXLogPPDebugF("Open failed: %s", e->GetMessage().c_str());
        // The message has to be taken before the exception is deleted.
        SetOpenError(e->GetMessage());
        delete e;
    } catch (CVXException* e) {
        LogVXException(e, "DocumentPageWnd", __LINE__);
    } catch (...) {
        VXLogPPWarn("Unexpected exception creating CDocumentPageWnd");
    }
    DestroyChildren();
    return -1;
}

int CDocumentPageWnd::BuildPage() {
    cui::CPubDocController* docs = RqxGetPubDocController();
    cui::CDocumentData record;
    // Without a record neither the title nor the kind of view is known, so this comes before any
    // window is made.
    if (docs == nullptr || !docs->GetDocument(m_contentId, record)) {
        VXLogPPDebug("Failed to GetDocumentData");
        return -1;
    }
    m_strTitle = record.m_strName;
    m_pSplitter = std::make_unique<CTzSplitterWnd>(this, "DocumentSplitter");
    if (!m_pSplitter->createStatic(1, 2)) {
        VXLogPPDebug("Failed create of CTzSplitterWnd");
        return -1;
    }
    // The image path takes two steps: CreateImageWnd fills pane 0, then CreateImageContentWnd
    // finds the window there and sets the page's pointers. CreateVTWnd does both at once.
    if (record.m_bIsImage) {
        if (!CreateImageWnd()) {
            VXLogPPDebug("Failed CTzSplitterWnd::CreateView(CDocumentImageWnd)");
            return -1;
        }
        if (!CreateImageContentWnd(record.m_bHasOcr)) {
            VXLogPPDebug("Failed downcast of CTzSplitterWnd pane 0 to CImageContentUI");
            return -1;
        }
    } else if (!CreateVTWnd()) {
        VXLogPPDebug("Failed CTzSplitterWnd::CreateView(CDocumentVTWnd)");
        SetOpenError(CViewerDocPageWnd::kNoDocumentView);
        return -1;
    }
    CreateWordIndexWindow();
    // CreateWordIndexWindow returns nothing, so a failure shows only in this pointer.
    if (m_pWordIndexWnd == nullptr) return -1;
    m_pTitleStrip = std::make_unique<CTabHeaderWnd>(this);
    if (!m_pTitleStrip->Create(m_strTitle)) {
        VXLogPPDebug("Failed CTabHeaderWnd::Create()");
        return -1;
    }
    if (m_pRequest && m_pRequest->GetContentCtrl())
        m_pRequest->GetContentCtrl()->Open(m_contentId, m_strTitle.c_str());
    // m_pDocRequest is set only for a document view, so it selects the native document table there
    // and the OCR table for images.
    m_pWordIndexWnd->SetContentInfo(
        m_contentId, m_pDocRequest != nullptr ? NDocumentsTbl::eNativeDocument5 : NDocumentsTbl::eOcrImage,
        m_strTitle, record.m_bIsImage, m_pRequest, m_pDocRequest);
    invalidate();
    // Needs m_pContentHelper, which the content step has set by now.
    UpdateWordIndexPane();
    const gfx::Rect client = clientRect();
    // Lays out the strip and splitter just created, without waiting for the next size change.
    onSize(client.width(), client.height());
    return 0;
}

bool CDocumentPageWnd::onCmdMsg(ui::CommandMessage& msg) {
    // The content window first, so its commands work while the word-index pane has the focus.
    if (m_pRequest && m_pRequest->OnCmdMsg(msg)) return true;
    if (m_pWordIndexWnd && m_pWordIndexWnd->onCmdMsg(msg)) return true;
    return CTabPageWnd::onCmdMsg(msg);
}

// Prefers the inner view of a known content window and falls back to the window itself. With no
// request every cast yields null, and so does the method.
ui::Window* CDocumentPageWnd::GetContentView() const {
    if (auto* document = dynamic_cast<CVTContentUI*>(m_pRequest)) return &document->GetView();
    if (auto* image = dynamic_cast<CImageContentUI*>(m_pRequest)) return image->GetView();
    return dynamic_cast<ui::Window*>(m_pRequest);
}

void CDocumentPageWnd::OnPageActivated() {
    ui::Window* view = GetContentView();
    // The page can be activated before its content exists; Create then calls this again.
    if (view != nullptr && view->isCreated()) view->setFocus();
}

void CDocumentPageWnd::onSize(int width, int height) {
    CTabPageWnd::onSize(width, height);
    LayOutStripAndSplitter(m_pTitleStrip.get(), m_pSplitter.get(), width, height);
}

// May run twice, from OnCreate after an exception and again from onDestroy, so each pointer is
// tested and cleared. The request, helper and document pointers can all refer to one window and
// are dropped together once it is destroyed. The splitter, which was handed the views, goes last.
void CDocumentPageWnd::DestroyChildren() {
    if (auto* window = dynamic_cast<ui::Window*>(m_pRequest)) window->destroy();
    m_pRequest = nullptr;
    m_pContentHelper = nullptr;
    m_pDocRequest = nullptr;
    if (m_pWordIndexWnd) m_pWordIndexWnd->destroy();
    m_pWordIndexWnd = nullptr;
    m_pTitleStrip.reset();
    m_pSplitter.reset();
}

void CDocumentPageWnd::onDestroy() {
    VXLogPPDebug("CDocumentPageWnd::OnDestroy");
    // The children go before the base class handles the destruction.
    DestroyChildren();
    CTabPageWnd::onDestroy();
}

CViewerDocPageWnd::CViewerDocPageWnd(ui::MdiArea* area, const CContentId& id) : CDocumentPageWnd(area, id) {
    onCommand(ID_VIEW_WORD_INDEX, [] {
        COptionsController* options = RqxGetOptionsController();
        CWordIndexDisplayOptions* wi = options ? options->GetWordIndexDisplayOptions() : nullptr;
        if (wi == nullptr) return;
        // Changes the shared option, not this page's pane; the pane is updated in OnEvent when an
        // options event of the word-index kind arrives.
        wi->m_bDocumentWIDisplay = !wi->m_bDocumentWIDisplay;
        wi->Save(true);
    });
    onUpdate(ID_VIEW_WORD_INDEX, [](ui::CommandUI& c) {
        COptionsController* options = RqxGetOptionsController();
        CWordIndexDisplayOptions* wi = options ? options->GetWordIndexDisplayOptions() : nullptr;
        c.enable();
        // Shows the document option alone; the pane can still be hidden by the general option or
        // for lack of word data.
        c.setCheck(wi != nullptr && wi->m_bDocumentWIDisplay);
    });
}

void CViewerDocPageWnd::CreateWordIndexWindow() {
    m_pWordIndexWnd = static_cast<CPubWordIndexWnd*>(m_pSplitter->createView(
        0, 1, std::make_unique<CViewerWordIndexWnd>(m_pSplitter.get()), gfx::Size{200, 200}));
    if (m_pWordIndexWnd == nullptr) VXLogPPDebug("Failed CTzSplitterWnd::CreateView(CViewerWordIndexWnd)");
}

bool CViewerDocPageWnd::CreateImageWnd() {
    auto window = std::make_unique<CViewerDocumentImageWnd>(m_pSplitter.get());
    // The cast is valid because createView was handed a window of exactly this type.
    auto* created = static_cast<CViewerDocumentImageWnd*>(
        m_pSplitter->createView(0, 0, std::move(window), gfx::Size{500, 200}));
    if (created == nullptr || !created->OnCreate()) {
        VXLogPPDebug("Failed CTzSplitterWnd::CreateView(CDocumentImageWnd)");
        return false;
    }
    return true;
}

bool CViewerDocPageWnd::CreateImageContentWnd(bool hasOcr) {
    auto* image = dynamic_cast<CImageContentUI*>(m_pSplitter->pane(0, 0));
    if (image == nullptr) {
        VXLogPPDebug("Failed downcast of CTzSplitterWnd pane 0 to CImageContentUI");
        return false;
    }
    image->m_bDocument = true;
    image->m_bHasWordData = hasOcr;
    // The image helper starts with this set, and its basic ReadHasWordData returns false, which
    // would overwrite the OCR flag taken from the record at the next pane update.
    image->m_bRecheck = false;
    m_pRequest = image;
    m_pContentHelper = image;
    return true;
}

bool CViewerDocPageWnd::CreateVTWnd() {
    auto window = std::make_unique<CViewerDocumentVTWnd>(m_pSplitter.get());
    auto* created = static_cast<CViewerDocumentVTWnd*>(
        m_pSplitter->createView(0, 0, std::move(window), gfx::Size{500, 200}));
    if (created == nullptr || !created->Create(created->clientRect())) {
        VXLogPPDebug("Failed CTzSplitterWnd::CreateView(CDocumentVTWnd)");
        return false;
    }
    // One window serves in all three roles. They are set only after Create succeeded, so a failed
    // view is never used as the request.
    m_pRequest = created;
    m_pContentHelper = created;
    m_pDocRequest = created;
    return true;
}
