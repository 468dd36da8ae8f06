#pragma once
#include <memory>

#include "controllers/core/DisplayOptions.h"
#include "foundation/events/EventConsumer.h"
#include "foundation/events/EventProducer.h"
#include "foundation/events/KvoEvent.h"
#include "images/exhibits/PdfExportOptions.h"

// Options kinds carried by COptionsControllerEvent.
enum : int {
    kOptionsKindVideo = 2,
    kOptionsKindWordIndexDisplay = 7,
    kOptionsKindTranscriptDisplay = 8,
    kOptionsKindPdfExport = 10,
};

// 9400/37: the options of one kind were saved with a change.
class COptionsControllerEvent : public CKvoEvent {
public:
    static constexpr int kCategory = 9400;
    static constexpr int kCode = 37;

    COptionsControllerEvent(int kind, int value);
    std::unique_ptr<CKvoEvent> Clone() const override;

    int m_nKind;
    int m_nValue;
};

// The single owner of the display and export options: each object is created and loaded on
// first request, kept for the run and written back at exit. Every saved change is announced
// with one 9400/37 event naming the kind.
class COptionsController : public CEventProducer, public CEventConsumer {
public:
    COptionsController();
    ~COptionsController() override;

    const char* GetRegistryName() override { return "OptionsController"; }

    CTranscriptDisplayOptions* GetTranscriptDisplayOptions();
    CWordIndexDisplayOptions* GetWordIndexDisplayOptions();
    CVideoDataOptions* GetVideoDataOptions();
    // The flag chooses the settings root of the object made on the first call; later calls
    // return that object whatever they pass.
    pub4compat::CPdfExportOptions* GetPdfExportOptions(bool viewerKey);

    // Saves the objects created so far: word index, transcript, video, PDF export.
    void SaveAll(bool notify);
    // Fires 9400/37 with the kind and value (nothing while muted).
    void NotifyOptionsChanged(int kind, int value);
    // Writes back every object created during the run and deletes them.
    void DeInitialize();

    // Whether the object was created (for the exit path and for tests).
    bool HasTranscriptDisplayOptions() const { return m_pTranscriptDisplay != nullptr; }
    bool HasWordIndexDisplayOptions() const { return m_pWordIndexDisplay != nullptr; }
    bool HasVideoDataOptions() const { return m_pVideo != nullptr; }
    bool HasPdfExportOptions() const { return m_pPdfExport != nullptr; }

private:
    std::unique_ptr<CWordIndexDisplayOptions> m_pWordIndexDisplay;
    std::unique_ptr<CTranscriptDisplayOptions> m_pTranscriptDisplay;
    std::unique_ptr<CVideoDataOptions> m_pVideo;
    std::unique_ptr<pub4compat::CPdfExportOptions> m_pPdfExport;
};

// Tells the options controller that the PDF export options changed (kind 10).
class CPdfOptionsNotifier : public IPdfOptionsNotifier {
public:
    void OnOptionsChanged() override;
};

// The single options controller, made on first use (there is no initialisation step).
COptionsController* RqxGetOptionsController();
// Writes back and deletes the controller when it exists.
void RqxDestroyOptionsController();
// The controller's video options; null (with an error line) when they cannot be had.
CVideoDataOptions* RqxGetVideoDataOpts();
