#pragma once
#include <memory>
#include <string>

#include "foundation/events/EventConsumer.h"
#include "foundation/events/EventProducer.h"
#include "foundation/settings/KvoSettings.h"
#include "printing/iface/PrintUI.h"

class CContentId;
class CPubBundleTranscript;
class CPreviewHandler;
class CRTFPrintHandler;
class CSearchVX;
class CSimpleWordList;
class CTempFolder;
class CTXAuxData;
class CTXFile;
class CTxPS;
class CTxPageSetupSheet;
class CImagePageSetupSheet;
class CVTPageSetupSheet;
class CTzPreviewUI;

namespace cui {

class CBrevantTXPrintHandler;
class CPubWIPrintHandler;
class ICaseExporter;

// Writes the text of the last transcript content id printed, previewed or set up as "LastGUID"
// of "LastTranscript", only when it differs (letter case counts).
class CPrintSettingsChecker : public CKvoSettings {
public:
    explicit CPrintSettingsChecker(const CContentId& id);
    const char* GetSectionKey() override { return "LastTranscript"; }
};

// The program's print controller: every print, preview and page-setup request of a content
// item or transcript file becomes one print handler printed through a window-less preview or
// shown in the modal preview dialog; page-setup sheets are opened and re-opened for a preview.
// A transcript is never printed from the bundle's own file: a "~pr" copy is opened, indexed in
// a temporary folder, printed and deleted.
class CPrintController : public CPrintUI, public CEventProducer, public CEventConsumer {
public:
    CPrintController();
    ~CPrintController() override;

    const char* GetRegistryName() override { return "CPrintUI"; }
    void OnEvent(CKvoEvent* event) override;

    bool Initialize();
    bool DeInitialize();

    // The requests of the print-commands interface.
    bool PageSetup(const CContentId& id, int dataType, bool condensed, plat::ui::Window* parent) override;
    bool PrintPreview(const CContentId& id, int dataType, bool condensed, bool image,
                      plat::ui::Window* parent) override;
    bool Print(const CContentId& id, int dataType, bool condensed, bool image,
               plat::ui::Window* parent) override;
    bool PageSetupWordIndex(const CContentId& id, plat::ui::Window* parent) override;
    bool PreviewWordIndex(const CContentId& id, plat::ui::Window* parent) override;
    bool PrintWordIndex(const CContentId& id, plat::ui::Window* parent) override;
    bool PageSetupCoverPage(CTXAuxData& aux, const CContentId& id) override;
    bool PageSetupErrataSheet(CTXAuxData& aux, const CContentId& id) override;
    bool PageSetupWitnessCertificate(CTXAuxData& aux, const CContentId& id) override;
    bool PreviewCoverPage(CTXAuxData& aux, const CContentId& id) override;
    bool PreviewErrataSheet(CTXAuxData& aux, const CContentId& id) override;
    bool PreviewWitnessCertificate(CTXAuxData& aux, const CContentId& id) override;
    bool PrintCoverPage(CTXAuxData& aux, const CContentId& id) override;
    bool PrintErrataSheet(CTXAuxData& aux, const CContentId& id) override;
    bool PrintWitnessCertificate(CTXAuxData& aux, const CContentId& id) override;

    // The same by file path.
    bool Print(const char* path, int dataType, bool condensed, bool image, plat::ui::Window* parent);
    bool PrintPreview(const char* path, int dataType, bool condensed, bool image, plat::ui::Window* parent);
    bool PageSetup(const char* path, int dataType, bool condensed, bool image, plat::ui::Window* parent);
    bool PrintTxFullsized(const char* path, plat::ui::Window* parent);
    bool PrintTxCondensed(const char* path, plat::ui::Window* parent);
    bool PreviewTxFullsized(const char* path, plat::ui::Window* parent);
    bool PreviewTxCondensed(const char* path, plat::ui::Window* parent);
    bool PageSetupTxFullsized(const char* path, plat::ui::Window* parent);
    bool PageSetupTxCondensed(const char* path, plat::ui::Window* parent);
    bool PageSetupWordIndex(const char* path, plat::ui::Window* parent);
    bool PrintWordIndex(const char* path, plat::ui::Window* parent);
    bool PreviewWordIndex(const char* path, plat::ui::Window* parent);
    bool PageSetupImage(const char* path, int dataType, bool condensed, bool fromPreview);
    bool PageSetupVT(const char* path, int dataType, bool condensed, bool fromPreview);
    void OnPageSetupTxFull(bool fromPreview);
    void OnPageSetupTxCondensed(bool fromPreview);
    void OnPageSetupWordIndex(bool fromPreview);
    void OnPageSetupCoverPage(bool fromPreview);
    void OnPageSetupErrata(bool fromPreview);
    void OnPageSetupWitness(bool fromPreview);
    // Runs the modal preview dialog for a handler the caller built.
    void PrintPreview(CPreviewHandler*& handler);
    // Images and documents, with the "[No Theme]" theme's document setups.
    bool PrintImage(const char* path, int dataType, bool condensed);
    bool PrintVT(const char* path, int dataType, bool condensed);
    bool PreviewImage(const char* path, int dataType, bool condensed);
    bool PreviewVT(const char* path, int dataType, bool condensed);

    // 1 full size, 2 condensed for transcripts; 14/15 image, 16/17 document for data type 1.
    static int GetPrintType(int dataType, bool condensed, bool image);
    bool IsImage(const CContentId& id);
    // The document's title in the case (its name when it has no title); empty when unknown.
    std::string ContentTitle(const CContentId& id);
    CTxPS* _GetPrintSettings(int dataType, bool condensed);
    CTxPS* GetDocumentPrintSettings(int dataType, bool condensed);
    std::unique_ptr<CRTFPrintHandler> GetRTFPrintHandler(CTXAuxData& aux, int kind);
    bool ReadSignedFlag(const char* path);

    // The transcript handler over a fresh "~pr" copy of the file; null on failure.
    virtual std::unique_ptr<CBrevantTXPrintHandler> GetPreviewHandler(const char* path, bool condensed);
    // The word-index handler over a fresh "~pr" copy of the file, with the first pagination's
    // progress; null on failure.
    virtual std::unique_ptr<CPubWIPrintHandler> GetWordIndexHandler(const char* path);
    void ReleasePrintHandler(std::unique_ptr<CPreviewHandler> handler);

    // Runs a case export with the wait cursor, reporting its failure in a message box. True when
    // the export returned without failure.
    bool RunExport(ICaseExporter& exporter, const char* target, const CContentId& content);

    // Set by start-up: the first is passed inverted to every transcript sheet, the second as is.
    void SetPageSetupFlags(bool one, bool two) {
        m_bPageSetupFlagOne = one;
        m_bPageSetupFlagTwo = two;
    }

    // The system's default printer when the controller started; recorded, never changed.
    const std::string& GetStartupDefaultPrinter() const { return m_strStartupPrinter; }
    const std::string& GetTempCopy() const { return m_strTempCopy; }
    int GetPrintsInProgress() const { return m_nPrintsInProgress; }
    int GetCurrentPrintKind() const { return m_nCurrentPrintKind; }
    void SetCurrentPrintKind(int kind) { m_nCurrentPrintKind = kind; }
    CTxPageSetupSheet* GetTranscriptSheet() const { return m_pTxSheet.get(); }
    CImagePageSetupSheet* GetImageSheet() const { return m_pImageSheet.get(); }
    CVTPageSetupSheet* GetDocumentSheet() const { return m_pVTSheet.get(); }
    CTzPreviewUI* GetPreviewDialog() const { return m_pPreview.get(); }

    // The texts this controller shows.
    static constexpr const char* kNoPrinter =
        "There is no default printer.\r\nPlease select a default printer and try again.";
    static constexpr const char* kCloseSheet = "Please close the page setup that is already on display.";

private:
    enum {
        kKindFull = 1,
        kKindCondensed = 2,
        kKindWordIndex = 3,
        kKindErrata = 6,
        kKindCover = 7,
        kKindWitness = 25
    };

    bool PrintTranscript(const char* path, bool condensed, plat::ui::Window* parent);
    // Prints a handler a factory built, then releases it and the copy.
    bool PrintBuilt(std::unique_ptr<CPreviewHandler> handler);
    // Makes the "~pr" copy of the file; false when it cannot be made.
    bool MakePrintCopy(const char* path, std::string& copy);
    // The bundle's content id of the transcript whose aux data is held, and its record.
    CContentId ResolveHeldTranscript(CPubBundleTranscript* record);
    // A fresh index folder, the search client of the copy and its word list.
    void BuildWordList(const CContentId& id, const std::string& copy);
    bool PreviewTranscript(const char* path, int kind, plat::ui::Window* parent);
    bool PreviewRtf(CTXAuxData& aux, int kind, int line, const char* signature);
    bool PrintRtf(CTXAuxData& aux, int kind);
    bool PageSetupRtf(CTXAuxData& aux, int kind);
    void OpenTranscriptSheet(int kind, bool fromPreview, bool refuseWhenShown);
    bool RefuseWhileSheetShown(plat::ui::Window* parent);
    void OnPageSetupImage(CKvoEvent* event, bool condensed);
    void OnPageSetupVT(CKvoEvent* event, bool condensed);
    // The document setup of the kind, the "[No Theme]" theme made the print theme.
    CTxPS* ContentPrintSettings(int dataType, bool condensed);
    bool PreviewContent(CPreviewHandler* handler, bool image, int line);
    plat::ui::Window* SheetParent(bool fromPreview);
    // The clean-up after a failed request: the session closed, the copy deleted, the word list
    // gone; the no-printer exception as its message, every other with its own text.
    void ReportFailure(void* exception);
    void CloseSessionAndCopy();
    void LogUnimplemented(int line);

    std::shared_ptr<CSearchVX> m_pSearch;
    std::unique_ptr<CSimpleWordList> m_pWordList;
    std::unique_ptr<CTempFolder> m_pIndexFolder;
    // The content id the word-index manager holds the job's index under.
    std::string m_strIndexedId;
    std::string m_strStartupPrinter;
    std::string m_strTempCopy;
    std::unique_ptr<CTzPreviewUI> m_pPreview;
    int m_nCurrentPrintKind = 0;
    // The case's title of the document being printed or previewed by its content id, which
    // names the print job; empty for a request by path.
    std::string m_strContentTitle;
    std::unique_ptr<CTxPageSetupSheet> m_pTxSheet;
    std::unique_ptr<CImagePageSetupSheet> m_pImageSheet;
    std::unique_ptr<CVTPageSetupSheet> m_pVTSheet;
    bool m_bPageSetupFlagOne = true;
    bool m_bPageSetupFlagTwo = false;
    bool m_bSigned = false;
    CTXFile* m_pSession = nullptr;
    std::unique_ptr<CTXAuxData> m_pAuxData;
    int m_nPrintsInProgress = 0;
};

// Creates the controller, registers it with the print-commands interface and sets the page-setup
// flags; start-up calls it once.
CPrintController* SetupPrintController(bool pageSetupFlagOne = false, bool pageSetupFlagTwo = true);
// The registered controller, or null.
CPrintController* GetPrintController();
// De-initialises and destroys the controller; exit calls it.
void DestroyPrintController();

}  // namespace cui
