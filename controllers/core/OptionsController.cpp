/*
 * Creates the program's option objects when they are first asked for, hands out the same objects
 * afterwards and saves them at exit. RqxGetOptionsController makes the one controller, and its
 * getters construct and load each group of options. Saves made with notification and PDF option
 * changes end in a COptionsControllerEvent that carries the kind. RqxDestroyOptionsController has
 * to run for the final save, because the destructor itself writes nothing.
 */
#include "controllers/core/OptionsController.h"

#include <new>

#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"

namespace {
COptionsController*& instance() {
    static COptionsController* controller = nullptr;
    return controller;
}
}  // namespace

COptionsControllerEvent::COptionsControllerEvent(int kind, int value)
    : CKvoEvent(kCategory, kCode), m_nKind(kind), m_nValue(value) {
    m_bFlag = 1;
}

std::unique_ptr<CKvoEvent> COptionsControllerEvent::Clone() const {
    // Copies through the concrete type, so the kind and value survive in the clone.
    return std::make_unique<COptionsControllerEvent>(*this);
}

COptionsController::COptionsController() {
    RegisterProducer(COptionsControllerEvent::kCategory, COptionsControllerEvent::kCode);
}

COptionsController::~COptionsController() = default;

CTranscriptDisplayOptions* COptionsController::GetTranscriptDisplayOptions() {
    if (!m_pTranscriptDisplay) {
        m_pTranscriptDisplay = std::make_unique<CTranscriptDisplayOptions>();
        // The result of Load is not examined, so the caller gets an object even when loading
        // fails.
        m_pTranscriptDisplay->Load(nullptr);
    }
    return m_pTranscriptDisplay.get();
}

CWordIndexDisplayOptions* COptionsController::GetWordIndexDisplayOptions() {
    if (!m_pWordIndexDisplay) {
        m_pWordIndexDisplay = std::make_unique<CWordIndexDisplayOptions>();
        m_pWordIndexDisplay->Load(nullptr);
    }
    return m_pWordIndexDisplay.get();
}

CVideoDataOptions* COptionsController::GetVideoDataOptions() {
    if (!m_pVideo) {
        m_pVideo = std::make_unique<CVideoDataOptions>();
        m_pVideo->Load(nullptr);
    }
    return m_pVideo.get();
}

pub4compat::CPdfExportOptions* COptionsController::GetPdfExportOptions(bool viewerKey) {
    if (!m_pPdfExport) {
        // The notifier holds no pointer to this controller; it looks the controller up again when
        // a change is reported.
        auto notifier = std::make_shared<CPdfOptionsNotifier>();
        m_pPdfExport = std::make_unique<pub4compat::CPdfExportOptions>(std::move(notifier), viewerKey);
        m_pPdfExport->Load(nullptr);
    }
    return m_pPdfExport.get();
}

void COptionsController::SaveAll(bool notify) {
    if (m_pWordIndexDisplay) m_pWordIndexDisplay->Save(notify);
    if (m_pTranscriptDisplay) m_pTranscriptDisplay->Save(notify);
    if (m_pVideo) m_pVideo->Save(notify);
    if (m_pPdfExport) m_pPdfExport->SaveOptions(notify);
}

void COptionsController::NotifyOptionsChanged(int kind, int value) {
    // The event is gone once this method returns, so a receiver that needs it later must hold a
    // copy, such as Clone makes.
    COptionsControllerEvent event(kind, value);
    Fire(&event);
}

void COptionsController::DeInitialize() {
    VXLogPPDebug(KVO_LOG_LOCATION("COptionsController DeInitialized").c_str());
    // Saving comes before the resets, since SaveAll skips null pointers. No events are fired at
    // this stage.
    SaveAll(false);
    m_pWordIndexDisplay.reset();
    m_pTranscriptDisplay.reset();
    m_pVideo.reset();
    m_pPdfExport.reset();
}

void CPdfOptionsNotifier::OnOptionsChanged() {
    if (COptionsController* controller = RqxGetOptionsController())
        controller->NotifyOptionsChanged(kOptionsKindPdfExport, 0);
}

COptionsController* RqxGetOptionsController() {
    COptionsController*& controller = instance();
    // Null comes back only when the allocation fails, and the next call then tries again.
    if (!controller) controller = new (std::nothrow) COptionsController();
    return controller;
}

void RqxDestroyOptionsController() {
    COptionsController*& controller = instance();
    if (!controller) return;
    // The static pointer stays set until after the delete, so a lookup during the final save finds
    // this controller instead of making a second one.
    controller->DeInitialize();
    delete controller;
    controller = nullptr;
}

CVideoDataOptions* RqxGetVideoDataOpts() {
    COptionsController* controller = RqxGetOptionsController();
    CVideoDataOptions* options = controller ? controller->GetVideoDataOptions() : nullptr;
    if (!options) VXLogPPError(KVO_LOG_LOCATION("Failure to obtain CVideoDataOptions *").c_str());
    return options;
}
