#pragma once
#include <functional>
#include <memory>
#include <string>

#include "foundation/settings/KvoSettings.h"

namespace plat::gfx {
class DC;
class PrintContext;
struct DocInfo;
}  // namespace plat::gfx
namespace plat::ui {
class Dialog;
class Window;
}  // namespace plat::ui
namespace plat::ui::print {
struct PrintRequest;
struct PrinterSettings;
}  // namespace plat::ui::print

// Printer problems, as GetPrinterErrorText words them.
enum EPrinterError {
    kPrinterErrorNone = 0,
    kPrinterErrorNoDefault = 1,
    kPrinterErrorOpen = 2,
    kPrinterErrorLock = 3,
    kPrinterErrorInfo = 4,
    kPrinterErrorProperties = 5,
    kPrinterErrorContext = 6,
    kPrinterErrorDuplex = 7,
};

// Ids of the program's manual-duplex group below the print dialog's standard controls.
inline constexpr int kIdManualDuplex = 6773;
inline constexpr int kIdReverseBackPages = 6784;

// Everything between a print handler and the printers: the choice of printer in the print dialog
// with its manual-duplex group, the printer's settings kept per printer, the printer context,
// and the print job with blank pages for duplex, the program's own copies and collation, and
// manual duplex in two passes. The preview derives from it and draws the pages. The chosen
// printer and its settings (the device mode) belong to the process and outlive every engine.
class CPrintEngine : public CKvoSettings {
public:
    CPrintEngine();
    ~CPrintEngine() override;

    // The seven duplex values of the current printer's section.
    bool Save(const char* unused = nullptr) override;
    bool Load(const char* unused = nullptr) override;
    // "GlobalPrintSettings\" + the current printer without leading backslashes + "\FullSized".
    const char* GetSectionKey() override;

    // 0 none, 1 long-edge, 2 short-edge duplex made by the printer.
    virtual int GetDuplexMode() const { return m_nDuplexMode; }
    // 0 on success, 1 on failure (cancelled set when the user cancelled or the job cannot start).
    virtual int StartPrintJob(plat::gfx::PrintContext* dc, plat::gfx::DocInfo& doc, int& cancelled);
    virtual int EndPrintJob(plat::gfx::PrintContext* dc);
    virtual int PrintBandedPage(int page, int backPage, long total, long& pagesDone, int option);
    // The page operations of the derived class; index counts from 0.
    virtual void PreparePage(plat::gfx::PrintContext* dc, int index, int option);
    virtual bool DrawPage(plat::gfx::PrintContext* dc, int index, int backPage, int option) = 0;

    // An information context on the process's default printer (the system's, else the virtual
    // PDF printer once recorded); null when there is none (error 1) or it cannot be made (error
    // 6). With an engine, the printer becomes the current printer and the error is set.
    static std::unique_ptr<plat::gfx::DC> GetDefaultPrinterIC(plat::ui::Window* parent, std::string* device,
                                                              CPrintEngine* engine);

    int InitPrintDlg(plat::ui::print::PrintRequest& dialog);
    // Shows the print dialog (or takes the remembered or default printer when noSelectPrinter)
    // and leaves the printer's context in the dialog's dc; false when cancelled or failed (a
    // failure has been shown).
    bool DoPrintDlg(plat::ui::Window* parent, plat::ui::print::PrintRequest* dialog, bool noSelectPrinter);
    // Prints pages first..last as one job (two with manual duplex); 1 on success, 0 when the
    // user cancelled or the job failed (a failure is logged and, with a parent, shown).
    int PrintPages(plat::ui::Window* parent, const char* title, plat::gfx::PrintContext* dc, int firstPage,
                   int lastPage, int startJob, int endJob, int option);
    int PrintBlankPage();
    bool IsDuplexing() const { return m_nForceDuplex || m_nManualDuplex || m_nDuplexMode != 0; }

    // Capabilities of a printer with the overrides applied; false when the printer is unknown.
    struct SPrinterCaps {
        bool duplex = false;
        bool copies = false;
        bool collate = false;
    };
    bool GetPrinterCaps(const std::string& device, SPrinterCaps& caps);
    // Writes duplex, copies, collation and the printer's own orientation into its settings.
    bool SetupDevMode(const std::string& device, plat::ui::print::PrinterSettings& devMode, int duplexMode,
                      int copies, bool collate);
    int GetDuplexMode(const plat::ui::print::PrinterSettings& devMode) const;
    // The printer context with copies and collation given to the printer or kept by the
    // program; null on failure (the error is set).
    std::unique_ptr<plat::gfx::PrintContext> CreatePrinterContext(const std::string& device,
                                                                  plat::ui::print::PrinterSettings& devMode);

    // The text of the last printer error into the buffer (cut to its size); returns the code.
    static int GetPrinterErrorText(char* buffer, int size);
    static void ShowPrinterError(plat::ui::Window* parent);
    static int GetLastPrinterError();
    static std::string GetCurrentPrinterName();
    // Records the virtual PDF printer's name once per process; true when this call recorded it.
    static bool RecordPdfPrinterName();
    // A handler shortens the run while it draws: the count leaves the last page after this page.
    static void PostPageRangeReduction(int pages);
    // Whether a reduction is posted and not yet applied, and its count; clears it.
    static bool TakePageRangeReduction(int* pages);

    bool IsToPdfPrinter() const { return m_bToPdfPrinter; }
    bool OffersPdfDisplay() const { return m_bOfferPdfDisplay; }
    bool IsPrintToFile() const { return m_bPrintToFile; }

    // The page printing the virtual PDF printer calls back with the context it provides: the
    // record that FillPdfPrintRequest makes goes to the preview's print as a batch print.
    using PdfPagePrinter = std::function<int(std::unique_ptr<plat::gfx::PrintContext> dc)>;
    // Fills the record with the context, the stored page range and flags (0x114 when none) and
    // clears the to-PDF-printer flag.
    void FillPdfPrintRequest(plat::ui::print::PrintRequest& dialog,
                             std::unique_ptr<plat::gfx::PrintContext> dc);

protected:
    // Records a printer problem (and the system error that came with it) for the texts above.
    static void SetPrinterError(int code, unsigned long windowsError = 0);

    std::string m_szSectionKey;
    plat::gfx::PrintContext* m_hDC = nullptr;
    // The window of the running job's PrintPages (the print-to-file dialog's owner).
    plat::ui::Window* m_pJobParent = nullptr;
    plat::ui::Dialog* m_hProgress = nullptr;
    bool m_bPrintToFile = false;
    int m_nFirstPage = 0;
    int m_nLastPage = 0;
    int m_nCopies = 1;
    int m_nCollate = 0;
    int m_nManualDuplex = 0;
    int m_nManualToRealDuplex = 0;
    int m_nReverseBackPages = 0;
    int m_nDuplexMode = 0;
    int m_nForceMultiSend = 0;
    int m_nForceSingleSend = 0;
    bool m_bPrinterPortrait = true;
    int m_nForceDuplex = 0;
    bool m_bToPdfPrinter = false;
    bool m_bOfferPdfDisplay = true;
    unsigned m_nStoredFlags = 0;

private:
    void AttachDialogHook(plat::ui::Dialog& dialog);
    void ShowManualDuplexChoices(plat::ui::Dialog& dialog);
    bool PrintPage(int page, int back, long total, long& pagesDone, int option, bool& failed, bool& cancelled,
                   const char* failure, int line);
    bool PrintBlank(bool& failed, bool& cancelled, const char* failure, int line);
};
