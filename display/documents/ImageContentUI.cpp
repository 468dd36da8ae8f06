/*
 * Shows page images under a tool bar and draws search hits over them. OnCreate builds the bar, the
 * view and the document and ties them together; it must succeed before Open, which throws when
 * there is no document. Open hands the exhibit to the document and then starts the view on it.
 * Commands pass from the view to the bar to the window. Hits reach the screen through the
 * document, either as an update hint or as hilites given to it. The derived windows differ only in
 * the view they make or the content control they set.
 */
#include "display/documents/ImageContentUI.h"

#include "controllers/core/AppManager.h"
#include "devkit/VXLogger.h"
#include "display/tabs/OpenContentErr.h"
#include "images/ui/ImageDoc.h"
#include "images/ui/PubImageView.h"
#include "platform/gfx/DC.h"
#include "platform/ui/Input.h"
#include "platform/ui/Resources.h"
#include "shell/kit/controls/ToolIcons.h"
#include "shell/kit/frame/ContentExceptions.h"

namespace gfx = plat::gfx;
namespace ui = plat::ui;

namespace {

// These four numbers serve both as command id and as icon id; the bar's other buttons have a
// command id such as 1443 and a separate icon id such as 32983.
constexpr int kProperties = 32845;
constexpr int kFind = 32946;
constexpr int kFindPrev = 32930;
constexpr int kFindNext = 32931;

// The bar's pictures, by command or icon id: the program's tool-bar glyphs.
constexpr std::pair<int, ToolGlyph> kIcons[] = {
    {kProperties, ToolGlyph::Properties}, {32983, ToolGlyph::ZoomIn},
    {32984, ToolGlyph::ZoomOut},          {32932, ToolGlyph::FitHeight},
    {32933, ToolGlyph::FitWidth},         {32985, ToolGlyph::RotateLeft},
    {32986, ToolGlyph::RotateRight},      {kFind, ToolGlyph::Find},
    {kFindPrev, ToolGlyph::FindPrevious}, {kFindNext, ToolGlyph::FindNext},
    {32935, ToolGlyph::PreviousPage},     {32936, ToolGlyph::NextPage},
};

// A missing application manager counts as not being the viewer, and the bar is then made without
// its find buttons.
bool HasViewerFlag() {
    CPublisherAppManager* app = RqxGetAppManager();
    return app != nullptr && app->m_bViewer;
}

}  // namespace

// The static flag outlives every bar, so the pictures are set with the first bar and later bars
// reuse them.
void RegisterImageToolBarResources() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    SetToolIcons(kIcons);
}

CImageDocumentToolBar::CImageDocumentToolBar(ui::Window* parent, std::string label)
    : ToolBar(parent), m_strLabel(std::move(label)) {}

bool CImageDocumentToolBar::Create(bool withFind) {
    if (!createBar(ui::kToolBarId)) return false;
    RegisterImageToolBarResources();
    struct Button {
        int id;
        int icon;
        const char* tip;
        bool group;
    };
    // With the label "Document" the tip reads "Document Properties".
    const std::string propertiesTip = m_strLabel + " Properties";
    ui::ToolControl properties = addButton(kProperties, true);
    properties.setIconId(kProperties);
    properties.setTooltip(propertiesTip);
    // Only the first entry of a table has its group flag set, so a new button put in front must
    // take the flag over.
    for (const Button& b :
         {Button{1443, 32983, "Zoom In", true}, Button{1431, 32984, "Zoom Out", false},
          Button{1434, 32932, "Fit Height", false}, Button{1433, 32933, "Fit Width", false}}) {
        ui::ToolControl c = addButton(b.id, b.group);
        c.setIconId(b.icon);
        c.setTooltip(b.tip);
    }
    addComboBox(1449, 61, false, true).setTooltip("Zoom Percent");
    for (const Button& b :
         {Button{1444, 32985, "Rotate Left", true}, Button{1445, 32986, "Rotate Right", false}}) {
        ui::ToolControl c = addButton(b.id, b.group);
        c.setIconId(b.icon);
        c.setTooltip(b.tip);
    }
    if (withFind) {
        for (const Button& b :
             {Button{kFind, kFind, "Find", true}, Button{kFindPrev, kFindPrev, "Find Previous", false},
              Button{kFindNext, kFindNext, "Find Next", false}}) {
            ui::ToolControl c = addButton(b.id, b.group);
            c.setIconId(b.icon);
            c.setTooltip(b.tip);
        }
    }
    // The paging controls stay at the right end.
    ui::ToolControl prev = addButton(1438);
    prev.setIconId(32935);
    prev.setTooltip("Previous Page");
    prev.setRightAligned(true);
    addEdit(1450, 32).setRightAligned(true);
    ui::ToolControl next = addButton(1439);
    next.setIconId(32936);
    next.setTooltip("Next Page");
    next.setRightAligned(true);
    return true;
}

CImageContentUI::CImageContentUI(ui::Window* parent) : CContentUICXTPWnd(parent) {
    VXLogPPDebug("CImageContentUI::CImageContentUI");
}

CImageContentUI::~CImageContentUI() {
    VXLogPPDebug("CImageContentUI::~CImageContentUI");
    // The view leaves the document before either goes.
    m_pView.reset();
    m_pDocument.reset();
    m_pToolBar.reset();
    // The three pointers are null by now, so a callback such as onSize arriving during destroy
    // passes over the children.
    if (isCreated()) destroy();
}

// OnCreate calls this rather than the constructor, because a virtual call made while the base
// class is being constructed would not reach the override of a derived window.
std::unique_ptr<CPubImageView> CImageContentUI::CreateImageView() {
    return std::make_unique<CPubImageView>();
}

std::unique_ptr<CPubImageView> CViewerImageContentUI::CreateImageView() {
    return std::make_unique<CViewerImageView>();
}

CViewerDocumentImageWnd::CViewerDocumentImageWnd(ui::Window* parent) : CViewerImageContentUI(parent) {
    // Set during construction so that it is in place when OnCreate passes GetContentCtrl() to the
    // document.
    SetContentCtrl(std::make_unique<CDocumentContentCtrl>(this, 1));
}

bool CImageContentUI::OnCreate() {
    if (!isCreated()) return false;
    if (GetDataType() == 1) m_strToolbarLabel = "Document";
    m_pToolBar = std::make_unique<CImageDocumentToolBar>(this, m_strToolbarLabel);
    m_pToolBar->setOwner(this);
    m_pToolBar->Create(HasViewerFlag());
    m_pView = CreateImageView();
    m_pView->setParent(this);
    // The 100 by 100 rectangle is only a starting size; the onSize call at the end of this method
    // gives the view its real place.
    if (!m_pView->create(ui::WindowKind::Child, gfx::Rect{0, 0, 100, 100})) {
        // Dropping the view keeps later null tests honest, and since the document is not made
        // either, a later Open throws instead of showing nothing.
        m_pView.reset();
        return false;
    }
    m_pDocument = std::make_unique<CPubImageDoc>();
    m_pDocument->SetContentCtrl(GetContentCtrl());
    m_pView->SetDocument(m_pDocument.get());
    const gfx::Rect client = clientRect();
    // Sizes that arrived before the bar and the view existed could not place them, so the layout
    // is run once by hand.
    onSize(client.width(), client.height());
    return true;
}

void CImageContentUI::onSize(int width, int height) {
    Window::onSize(width, height);
    // Stays 0 without a bar, and the view then starts at the top. With a bar 26 high in a window
    // of 800 by 600 the view is given {0, 26, 800, 600}.
    int barHeight = 0;
    if (m_pToolBar && m_pToolBar->isCreated()) {
        barHeight = m_pToolBar->heightForWidth(width);
        m_pToolBar->moveWindow(gfx::Rect{0, 0, width, barHeight});
        m_pToolBar->show();
        m_pToolBar->invalidate();
    }
    if (m_pView && m_pView->isCreated()) m_pView->moveWindow(gfx::Rect{0, barHeight, width, height});
}

bool CImageContentUI::onCmdMsg(ui::CommandMessage& msg) {
    // The view, then the bar, then the window's own table.
    if (m_pView && m_pView->onCmdMsg(msg)) return true;
    if (m_pToolBar && m_pToolBar->onCmdMsg(msg)) return true;
    return CContentUICXTPWnd::onCmdMsg(msg);
}

void CImageContentUI::Open(const std::string& file, const std::string& title) {
    VXLogPPDebug("CImageContentUI::Open");
    ui::WaitCursor wait;
    CContentUI::Open(file, title);
    // A missing document is treated like a failed open, with an empty error text to derive the
    // code from.
    if (!m_pDocument || !m_pDocument->OnOpenDocument(file)) {
        const std::string text = m_pDocument ? m_pDocument->GetLastErrorText() : std::string();
        // The exception is thrown as a pointer, so a handler has to catch it by pointer type.
        throw new CPubContentOpenException(GetContentKind(), GetDataType(),
                                           OpenContentErr::FromErrorText(text));
    }
    m_pDocument->SetTitle(title);
    // Runs last so that the view starts on a document that is already loaded and titled.
    if (m_pView) m_pView->OnInitialUpdate();
}

bool CImageContentUI::DisplayHit(int kind, int top, int bottom, int left, int right, int page) {
    if (kind != 2 || !m_pDocument) return false;
    CSearchHitHilite hilite;
    // Hits count pages from 1 and hilites from 0, so page 5 becomes 4.
    hilite.m_nPage = page - 1;
    // Edges become position and size: left 100, top 20, right 150, bottom 32 give {100, 20, 50,
    // 12}.
    hilite.m_rect = {static_cast<float>(left), static_cast<float>(top), static_cast<float>(right - left),
                     static_cast<float>(bottom - top)};
    hilite.m_crColor = TzImage::MakeColor(192, 192, 192);
    hilite.m_fScale = m_pDocument->GetHiliteScale();
    hilite.m_bInteractive = false;
    // The hint and the hilite are locals, so they are valid only until UpdateAllViews returns.
    CUpdateHintHilite hint(hilite);
    m_pDocument->UpdateAllViews(nullptr, imagehint::kShowHilite, &hint);
    return true;
}

void CImageContentUI::ClearHits() {
    // The default-built hilite serves only to tell the document which kind to remove.
    if (m_pDocument) m_pDocument->RemoveHilitesOfKind(CSearchHitHilite());
}

bool CImageContentUI::HiliteImageHits(const std::vector<SImageHitRecord>& hits, const std::string&) {
    if (!m_pDocument) return true;
    for (const SImageHitRecord& hit : hits) {
        // Each hit gets an object of its own, shared with the document, unlike the passing hint in
        // DisplayHit.
        auto hilite = std::make_shared<CSearchHitHilite>();
        hilite->m_nPage = hit.page - 1;
        hilite->m_rect = {static_cast<float>(hit.left), static_cast<float>(hit.top),
                          static_cast<float>(hit.right - hit.left), static_cast<float>(hit.bottom - hit.top)};
        hilite->m_crColor = TzImage::MakeColor(192, 192, 192);
        // The rectangles are used unscaled here, whereas DisplayHit takes its scale from the
        // document.
        hilite->m_fScale = 1.0f;
        hilite->m_bInteractive = false;
        m_pDocument->AddHilite(hilite);
    }
    return true;
}
