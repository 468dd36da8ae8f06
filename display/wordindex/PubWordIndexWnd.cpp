/*
 * Hosts the word index beside a content page by stacking a search box, a split band and an index
 * control in one window. Setting the content builds the control first, because the search box is
 * created with a pointer to it, while the control keeps an unowned pointer back to the box. A
 * subclass changes the control by overriding the factory method. Layout runs through the resize
 * handler, which skips any part not yet created.
 */
#include "display/wordindex/PubWordIndexWnd.h"

#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "display/wordindex/SimpleWordIndexControl.h"
#include "display/wordindex/TooltipWordIndexControl.h"
#include "display/wordindex/WISearchComboBox.h"
#include "foundation/text/LogLocation.h"

namespace gfx = plat::gfx;

CPubWordIndexWnd::~CPubWordIndexWnd() {
    destroy();
    m_pSplit.reset();
    m_pControl.reset();
}

std::unique_ptr<CSimpleWordIndexControl> CPubWordIndexWnd::CreateWordIndexControl() {
    return std::make_unique<CSimpleWordIndexControl>();
}

std::unique_ptr<CSimpleWordIndexControl> CViewerWordIndexWnd::CreateWordIndexControl() {
    return std::make_unique<CTooltipWordIndexControl>();
}

void CPubWordIndexWnd::SetContentInfo(const CContentId& id, NDocumentsTbl::EDocType type,
                                      const std::string& text, bool nativeText,
                                      IBaseContentDisplayRequest* request,
                                      IWordIndexVTDocumentContentRequest* documentRequest) {
    m_contentId = id;
    m_docType = type;
    // The old control goes before the old search box because it holds the box as its notifier and
    // must not outlive it.
    m_pControl.reset();
    m_pControl = CreateWordIndexControl();
    m_pSearch.reset();
    m_pSearch = std::make_unique<CWISearchComboBox>(id.m_strId);

    try {
        m_pControl->Initialize(request, m_pSearch.get(), m_contentId, text, this, gfx::Rect{}, type);
    } catch (CVXException* e) {
        // The search box object stays but has not been created as a window, so the resize handler
        // passes over it.
        m_pControl.reset();
        VXLogPPErrorF("Error creating TZWordIndexWnd. Error: %s", e->GetDevString().c_str());
        e->Delete();
        return;
    } catch (...) {
        m_pControl.reset();
        VXLogPPError(WithLogLocation("Generic error creating TZWordIndexWnd.", "PubWordIndexWnd", 83,
                                     "CPubWordIndexWnd::SetContentInfo")
                         .c_str());
        return;
    }

    m_pSearch->Create(this, gfx::Rect{}, m_pControl.get());
    m_nUpdateResult = m_pControl->Update(true);
    m_pControl->Show(true);
    m_pSearch->show();
    if (!nativeText) m_pControl->SetDocumentContentRequest(documentRequest);

    m_pSplit = std::make_unique<CWISearchComboSplit>(this);
    m_pSplit->Create(gfx::Rect{});
    // The parts were created with empty rectangles, so the resize handler is called by hand to
    // place them.
    const gfx::Rect client = clientRect();
    onSize(client.width(), client.height());
}

void CPubWordIndexWnd::onSize(int width, int height) {
    plat::ui::Window::onSize(width, height);
    if (m_pSearch && m_pSearch->isCreated()) m_pSearch->moveWindow(gfx::Rect{0, 0, width, kSearchHeight});
    if (m_pSplit && m_pSplit->isCreated())
        m_pSplit->moveWindow(gfx::Rect{0, kSearchHeight, width, kSearchHeight + kSplitHeight});
    // With a height of 500 the box takes 0 to 20, the band 20 to 27 and the control 27 to 500.
    if (m_pControl && m_pControl->isCreated())
        m_pControl->moveWindow(gfx::Rect{0, kSearchHeight + kSplitHeight, width, height});
}

void CPubWordIndexWnd::onDestroy() {
    if (m_pSplit) {
        m_pSplit->destroy();
        m_pSplit.reset();
    }
    plat::ui::Window::onDestroy();
}
