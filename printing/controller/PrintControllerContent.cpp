// The print controller's image and document requests: printing and previewing an image
// exhibit or a native document with the "[No Theme]" theme's document setups, and the page
// setup that a preview of either asks for.
#include <memory>

#include "controllers/ops/TxOpsUI.h"
#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "platform/ui/Window.h"
#include "platform/ui/frame/Desktop.h"
#include "printing/PrintSetups.h"
#include "printing/content/ImagePrintHandler.h"
#include "printing/content/VTPrintHandler.h"
#include "printing/controller/PrintController.h"
#include "printing/preview/NewPreviewUI.h"
#include "printing/preview/TzPreviewUI.h"
#include "printstyles/ThemeEvent.h"
#include "printstyles/ThemeManager.h"
#include "printstyles/ThemeVX.h"
#include "printstyles/TxPS.h"

namespace ui = plat::ui;

namespace cui {
namespace {

// Values the previews below store in m_nCurrentPrintKind. They match the numbers the header gives
// for GetPrintType with data type 1, so the two must change together.
constexpr int kKindImage = 14;
constexpr int kKindImageCondensed = 15;
constexpr int kKindDocument = 16;
constexpr int kKindDocumentCondensed = 17;

// Without a theme manager the print theme is set to null, so the theme of an earlier job is not
// left in place.
void useNoTheme() {
    CThemeManager* manager = CThemeManager::GetThemeMgr(0);
    SetPrintTheme(manager ? manager->GetNoTheme() : nullptr);
}

// The handler a preview's page-setup request came from.
template <class Handler>
Handler* eventHandler(CKvoEvent* event) {
    // Yields null for another event type, for an event without data, or for a handler of a
    // different class; callers must cope with each.
    auto* setup = dynamic_cast<CPageSetupEvent*>(event);
    if (!setup || !setup->m_pData) return nullptr;
    return dynamic_cast<Handler*>(static_cast<CPreviewHandler*>(setup->m_pData));
}

}  // namespace

// The condensed flag is written into the setup object itself, so it must be set again for each
// request. The theme is switched even when there is no setup and null is returned.
CTxPS* CPrintController::ContentPrintSettings(int dataType, bool condensed) {
    CTxPS* setup = GetDocumentPrintSettings(dataType, condensed);
    if (setup) setup->m_nCondensed = condensed ? 1 : 0;
    useNoTheme();
    return setup;
}

bool CPrintController::PrintImage(const char* path, int dataType, bool condensed) {
    CTxPS* setup = ContentPrintSettings(dataType, condensed);
    auto handler = std::make_unique<CTzImagePrintHandler>(dataType, path ? path : "", setup);
    // An empty title means a request by path, which leaves the handler's own title alone.
    if (!m_strContentTitle.empty()) handler->SetDocumentTitle(m_strContentTitle);
    // Declared after the handler, so it is destroyed first and never outlives the handler it was
    // lent.
    CNewPreviewUI printer(nullptr, nullptr, nullptr);
    return printer.Print(handler.get(), 0xFFFF, 0xFFFF, 1, false, nullptr, false, false);
}

bool CPrintController::PrintVT(const char* path, int dataType, bool condensed) {
    CTxPS* setup = ContentPrintSettings(dataType, condensed);
    auto handler = std::make_unique<CVTPrintHandler>(dataType, path ? path : "", setup);
    if (!m_strContentTitle.empty()) handler->SetDocumentTitle(m_strContentTitle);
    CNewPreviewUI printer(nullptr, nullptr, nullptr);
    return printer.Print(handler.get(), 0xFFFF, 0xFFFF, 1, false, nullptr, false, false);
}

// The handler is only borrowed: the caller keeps it alive until this returns, by which time the
// dialog using it is gone. `line` is just a label for the log, 1639 from PreviewImage and 2056
// from PreviewVT.
bool CPrintController::PreviewContent(CPreviewHandler* handler, bool image, int line) {
    cui::CTxOpsUI* ops = RqxGetTxOpsUI();
    const plat::gfx::Image icon = ops ? ops->GetPrintWindowIcon() : plat::gfx::Image();
    ui::Window* main = ui::mainWindow();
    // Destroys any earlier dialog before the new one is built; assignment alone would do so only
    // afterwards.
    m_pPreview.reset();
    if (image)
        m_pPreview = std::make_unique<CTzImagePreviewUI>(handler, icon, main, main);
    else
        m_pPreview = std::make_unique<CTzPreviewUI>(handler, icon, main, main);
    // An exception from the modal loop stops here and is logged, so the main window is still shown
    // and the dialog released. The result is true in that case too.
    try {
        m_pPreview->doModal();
    } catch (...) {
        VXLogPPF(3, "Bad print job (PrintUI line %d)", line);
    }
    if (main) main->show();
    m_pPreview.reset();
    return true;
}

bool CPrintController::PreviewImage(const char* path, int dataType, bool condensed) {
    CTxPS* setup = ContentPrintSettings(dataType, condensed);
    auto handler = std::make_unique<CTzImagePrintHandler>(dataType, path ? path : "", setup);
    if (!m_strContentTitle.empty()) handler->SetDocumentTitle(m_strContentTitle);
    // Set before the modal loop starts, so it is current while the dialog is open: a condensed
    // image gives 15, a full-size one 14.
    m_nCurrentPrintKind = condensed ? kKindImageCondensed : kKindImage;
    return PreviewContent(handler.get(), true, 1639);
}

bool CPrintController::PreviewVT(const char* path, int dataType, bool condensed) {
    CTxPS* setup = ContentPrintSettings(dataType, condensed);
    auto handler = std::make_unique<CVTPrintHandler>(dataType, path ? path : "", setup);
    if (!m_strContentTitle.empty()) handler->SetDocumentTitle(m_strContentTitle);
    m_nCurrentPrintKind = condensed ? kKindDocumentCondensed : kKindDocument;
    return PreviewContent(handler.get(), false, 2056);
}

// Runs on behalf of an open preview, hence the final true (fromPreview). Only the data type is
// taken from the handler, with 1 as the fallback; the path is passed empty.
void CPrintController::OnPageSetupImage(CKvoEvent* event, bool condensed) {
    CTzImagePrintHandler* handler = eventHandler<CTzImagePrintHandler>(event);
    PageSetupImage("", handler ? handler->GetDataType() : 1, condensed, true);
}

void CPrintController::OnPageSetupVT(CKvoEvent* event, bool condensed) {
    CVTPrintHandler* handler = eventHandler<CVTPrintHandler>(event);
    // Unlike the image case, the handler's path is passed along; without a handler the call gets
    // an empty path and data type 1.
    PageSetupVT(handler ? handler->GetPath().c_str() : "", handler ? handler->GetDataType() : 1, condensed,
                true);
}

}  // namespace cui
