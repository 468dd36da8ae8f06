#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/events/EventProducer.h"
#include "platform/gfx/Geometry.h"
#include "platform/ui/Window.h"
#include "platform/ui/preview/PageCanvas.h"
#include "printing/PrintEngine.h"
#include "shell/kit/KvoMouseWheel.h"

class CPdfPrinter;
class CPreviewHandler;
class CPreviewStatusBar;
class CPreviewToolbarVX;

// The one object through which every print and print preview runs. As a preview it is the
// scrolling "PrintPreview" child window with a white page canvas on which the handler draws the
// current page at the zoom, with page navigation on the preview toolbar and the page counter in
// the status bar. Its Print shows the print dialog and prints a page range of the handler
// through the print engine, or, when the virtual PDF printer was chosen, into a PDF file the
// user names. A print-only object (no toolbar, status bar or parent) never makes its window.
// The handler is never owned; owners end a preview with ClosePreview before deleting it.
class CNewPreviewUI : public plat::ui::Window,
                      public CPrintEngine,
                      public CKvoMouseWheel,
                      public CEventProducer,
                      public plat::ui::PageRenderer {
public:
    static constexpr int kPreviewWindowId = 1;
    static constexpr int kCanvasId = 257;
    static constexpr const char* kPdfProfileName = "QH Nova Pdf Print Profile";

    // A designated page range of the transcript.
    struct SDesignationRange {
        std::uint16_t last = 0;
        std::uint16_t first = 0;
        int id = 0;
    };

    CNewPreviewUI(CPreviewToolbarVX* toolbar, CPreviewStatusBar* statusBar, plat::ui::Window* parent);
    ~CNewPreviewUI() override;

    const char* GetRegistryName() override { return "CNewPreviewUI"; }

    // The parent (owner of boxes and of the preview window) and what ClosePreview(true) calls.
    void SetOwner(plat::ui::Window* parent, std::function<void()> onClose);
    void SetDesignationRanges(const std::vector<SDesignationRange>& ranges) { m_ranges = ranges; }

    // 1 shown; 0 nothing to preview (the preview has closed itself); -1 no printer to lay out on.
    int ShowPreview(const plat::gfx::Rect& rect, CPreviewHandler* handler, int startPage,
                    plat::ui::Window* windowToHide);
    void ClosePreview(bool notify);
    void GoToPage(int index, bool force);
    // Lays the handler out again after a change of its setup and stays on the page (clamped).
    void RefreshPreview();
    // 0 means 75; below 25 becomes 25; no upper bound.
    void SetZoomPercent(int percent);
    void SetZoomEnabled(bool enabled);
    void RecalcLayout();
    virtual void OnPreviewCommand(int id);
    virtual void DrawBackground(plat::gfx::DC& dc);
    void renderCanvas(plat::gfx::DC& dc) override;

    // Prints pages fromPage..toPage (numbers as the user sees them, 0xFFFF for not given) of the
    // handler; the dialog may be null. False when nothing was printed.
    bool Print(CPreviewHandler* handler, int fromPage, int toPage, int selectPages, bool batchPrinting,
               plat::ui::print::PrintRequest* printDialog, bool noSelectPrinter, bool startAndEndJob);

    int StartPrintJob(plat::gfx::PrintContext* dc, plat::gfx::DocInfo& doc, int& cancelled) override;
    int PrintBandedPage(int page, int backPage, long total, long& pagesDone, int option) override;
    void PreparePage(plat::gfx::PrintContext* dc, int index, int option) override;
    bool DrawPage(plat::gfx::PrintContext* dc, int index, int backPage, int option) override;

    int GetPageCount() const { return m_nPageCount; }
    int GetCurrentPage() const { return m_nCurrentPage; }
    float GetZoomFactor() const { return m_fZoom; }
    const plat::gfx::Rect& GetPageRect() const { return m_rcPage; }
    const plat::gfx::Rect& GetPrintableRect() const { return m_rcPrintable; }
    int GetVScrollRange() const { return m_nVScrollRange; }
    int GetHScrollRange() const { return m_nHScrollRange; }
    int GetVScrollPos() const { return m_nVScrollPos; }
    int GetHScrollPos() const { return m_nHScrollPos; }
    plat::ui::PageCanvas* GetCanvas() const { return m_pCanvas.get(); }
    // The proposed name of the PDF file of the handler's print.
    static std::string ProposedPdfName(CPreviewHandler& handler);

protected:
    // The PDF printer of a print to the virtual PDF printer.
    virtual std::unique_ptr<CPdfPrinter> CreatePdfPrinter(
        const std::string& printerName, std::function<bool(std::unique_ptr<plat::gfx::PrintContext>&)> pages);

    void onPaint(plat::gfx::DC& dc) override;
    bool onMouseWheel(int delta, plat::gfx::Point screen, unsigned keys) override;
    void onVScroll(int code, int pos) override;
    void onHScroll(int code, int pos) override;
    void ScrollStep(long first, int reserved, int code, int unused) override;

private:
    bool IsDesignationMode() const;
    void BuildDesignationPageMap();
    int FindMappedPage(int index, bool backward);
    void EnableNavigation(bool first, bool previous, bool next, bool last);
    int Paginate(plat::gfx::DC* screen, plat::gfx::DC& printerIC);
    int CurrentZoomPercent() const;
    void StoreZoomPercent();
    void FirePageSetup();
    bool PrintToPdf(CPreviewHandler* handler, plat::ui::print::PrintRequest& dialog);
    void Scroll(plat::ui::ScrollBar bar, int code, int pos);

    CPreviewToolbarVX* m_pToolbar;
    CPreviewStatusBar* m_pStatusBar;
    plat::ui::Window* m_hParent;
    std::function<void()> m_onClose;
    CPreviewHandler* m_pHandler = nullptr;
    int m_nPageCount = 0;
    int m_nCurrentPage = -1;
    int m_nMappedPageCount = 0;
    int m_nCurrentMappedPage = -1;
    std::map<std::uint16_t, int> m_pageMap;
    std::vector<SDesignationRange> m_ranges;
    std::unique_ptr<plat::gfx::DC> m_hPrinterIC;
    float m_fZoom = 1.50075f;
    plat::gfx::Rect m_rcPage{};
    plat::gfx::Rect m_rcPrintable{};
    int m_nVScrollRange = 0;
    int m_nHScrollRange = 0;
    int m_nVScrollPos = 0;
    int m_nHScrollPos = 0;
    std::unique_ptr<plat::ui::PageCanvas> m_pCanvas;
    bool m_bInLayout = false;
    bool m_bInRecalc = false;
    std::shared_ptr<void> m_pAuxShared;
};
