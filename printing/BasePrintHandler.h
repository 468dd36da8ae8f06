#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "printing/SigBmp.h"
#include "printing/TxFonts.h"

class CBasePS;
class CHdrFtr;
class CNumberedLine;
class CPrintEngine;
class CTXAuxData;
class CTxPS;
struct SStationeryRecord;
namespace plat::gfx {
class DC;
class PrintContext;
}  // namespace plat::gfx
namespace plat::ui {
class Window;
}

// Shows the message boxes of a handler; tests answer them through the window layer's driver.
class CPreviewHandlerMessageUI {
public:
    virtual ~CPreviewHandlerMessageUI() = default;
    // The button chosen (IDYES, IDNO ...).
    virtual int MessageBox(const char* text, const char* caption, unsigned type);
};

// Chooses the folder that a print to the virtual PDF printer writes into.
class IFolderChooser {
public:
    virtual ~IFolderChooser() = default;
    // False when the user cancelled.
    virtual bool ChooseFolder(plat::ui::Window* owner, const std::string& title, std::string& folder) = 0;
};

// The contract between a handler and the preview window and the print engine: the page count,
// page numbers, titles, zoom and the drawing of one output page, with the fonts of a
// transcript page.
class CPreviewHandler : public CTxFonts {
public:
    CPreviewHandler();
    ~CPreviewHandler() override;

    virtual bool IsFullSizeSheet() { return true; }
    virtual void SetFullSizeSheet(bool /*fullSize*/) {}
    bool NeedsPrepass() const { return m_bNeedsPrepass; }
    void SetNeedsPrepass(bool needs) { m_bNeedsPrepass = needs; }
    virtual void ResetLayout() {}
    virtual int GetCoverPageCount() { return 0; }
    virtual int GetWordIndexPageCount() { return 0; }
    virtual int GetPageNumber(int index) { return index + 1; }
    // The page number a user reads on an output page (for a transcript sheet that of its first
    // transcript page); 0 for a cover page, which bears none.
    virtual int GetSheetPageNumber(int outputIndex) { return GetPageNumber(outputIndex); }
    virtual bool HasSignatures() { return false; }
    int GetCurrentPage() const { return m_nCurrentPage; }
    void SetCurrentPage(int page) { m_nCurrentPage = page; }
    virtual int GetPrintType() { return -1; }
    virtual void SetPreviewOffset(const int /*offset*/[2]) {}
    int* GetPreviewOffset() { return m_ptPreviewOffset; }
    virtual bool HasAppendedWordIndex() { return false; }
    virtual int GetPrintKind() { return m_nPrintType; }
    virtual CBasePS* GetPrintSetup();
    virtual float GetZoomStep() { return 0.0f; }
    virtual void SetZoom(float /*zoom*/) {}
    virtual std::string GetDocumentTitle() = 0;
    virtual std::string GetFileDescriptor() = 0;
    virtual CTXAuxData* GetAuxData() { return nullptr; }
    int GetFlags() const { return m_nFlags; }
    virtual void SetAuxShared(const std::shared_ptr<void>& /*shared*/) {}
    virtual std::shared_ptr<void> CopyAuxShared() { return {}; }
    virtual void Attach(plat::ui::Window* /*parent*/, plat::gfx::DC* /*printerIC*/,
                        CPrintEngine* /*engine*/) {}
    virtual bool InitPrint() { return true; }
    // The number of output pages.
    virtual int Paginate(plat::ui::Window* parent, plat::gfx::DC& printerIC) = 0;
    virtual int Paginate(plat::ui::Window* parent, plat::gfx::DC* /*screen*/, plat::gfx::DC& printerIC,
                         bool /*duplex*/) {
        return Paginate(parent, printerIC);
    }
    // The orientation of the next page on the printer's context.
    virtual void PreparePage(plat::gfx::PrintContext* printer, int pageIndex, int option, bool portrait);
    // Draws one output page; false only when a drawing of the same handler is under way.
    virtual bool OnDrawPage(plat::gfx::DC& out, plat::gfx::DC& printerIC, int pageIndex, float zoom,
                            bool backPage, int pageNumberBase) = 0;
    virtual int GetFirstPageNumber() { return 1; }
    virtual int GetLastPageNumber(int pageCount) { return pageCount ? pageCount : 65535; }
    virtual int PageNumberToIndex(int number, bool /*first*/) { return number - 1; }
    virtual bool CanZoom() { return false; }
    virtual bool IsBestFit() { return false; }
    virtual void BestFit() {}
    virtual void ZoomIn() {}
    virtual void ZoomOut() {}
    virtual void ScaleZoom(float /*factor*/) {}

    // The folder of a print to the virtual PDF printer: the handler's own chooser when set,
    // else a chooser titled "Select Directory"; false when cancelled or none can be shown.
    bool GetOutputFolder(plat::ui::Window* owner, std::string& folder);
    void SetFolderChooser(IFolderChooser* chooser) { m_pFolderChooser = chooser; }
    // The preview sets the refresh callback while it shows the handler's pages.
    void SetRefresh(std::function<void()> refresh) { m_refresh = std::move(refresh); }
    void SetMessageUI(std::unique_ptr<CPreviewHandlerMessageUI> ui) { m_pMessageUI = std::move(ui); }

protected:
    int m_nCurrentPage = 0;
    int m_nPrintType = -1;
    bool m_bAskMarginFix = false;
    bool m_bFixMargins = true;
    std::unique_ptr<CPreviewHandlerMessageUI> m_pMessageUI;
    int m_ptPreviewOffset[2] = {0, 0};
    int m_nFlags = 0;
    bool m_bNeedsPrepass = true;
    std::function<void()> m_refresh;
    IFolderChooser* m_pFolderChooser = nullptr;
};

// The page layout shared by the handlers that print under a transcript print setup: margins
// and printable area, the grid of pages on a sheet, borders, shadow, header and footer, page
// number and range texts, watermarks, draft mark, stationery, and the calls into the derived
// handler that draws one page into one grid cell. Layout is in the reference context's units.
class CBasePrintHandler : public CPreviewHandler {
public:
    // Raises the "Printing Error" exception when there is no default printer. The setup (the
    // current full-size one when null) becomes the current cover-page setup as well.
    CBasePrintHandler(int kind, CTxPS* setup);
    ~CBasePrintHandler() override;

    // The margin question's text.
    static constexpr const char* kMarginQuestion =
        "The margins need to be adjusted for this document to print properly.\r\nWould you like them to be "
        "automatically adjusted?";

    int GetFontType(int pageIndex, int request) override;
    bool HasSignatures() override;
    int GetPrintType() override { return 1; }
    CBasePS* GetPrintSetup() override;
    CTxPS* GetTxSetup() const { return m_pSetup; }
    void SetAuxShared(const std::shared_ptr<void>& shared) override { m_pAuxShared = shared; }
    std::shared_ptr<void> CopyAuxShared() override { return m_pAuxShared; }
    bool OnDrawPage(plat::gfx::DC& out, plat::gfx::DC& printerIC, int pageIndex, float zoom, bool backPage,
                    int pageNumberBase) override;

    void SetPrintOffsets(const plat::gfx::Rect& base, const plat::gfx::Rect& adjusted);
    virtual void DrawSheetBackground(plat::gfx::DC& /*out*/, plat::gfx::DC& /*ref*/, float /*zoom*/,
                                     bool /*backPage*/, bool /*fullSize*/, plat::gfx::Rect* /*rc*/) {}
    virtual void DrawCellBackground(plat::gfx::DC& /*out*/, plat::gfx::DC& /*ref*/, int /*pageIndex*/,
                                    plat::gfx::Rect* /*cell*/) {}
    virtual bool AfterSheet(plat::gfx::DC& /*out*/, plat::gfx::DC& /*ref*/,
                            const plat::gfx::Rect& /*content*/, const plat::gfx::Rect& /*work*/,
                            float /*zoom*/, int /*pageIndex*/, int /*pageNumberBase*/) {
        return true;
    }
    virtual bool AfterCell(int /*pageIndex*/) { return true; }
    // Leading bold characters and the plain ones after them; false when nothing is bold.
    virtual bool GetBoldRange(const CNumberedLine* line, int* boldChars, int* plainChars);
    virtual void BeforeCell(plat::gfx::DC& /*out*/, plat::gfx::DC& /*ref*/, int /*page*/) {}
    virtual void AfterCellText(plat::gfx::DC& /*out*/, plat::gfx::DC& /*ref*/, int /*page*/) {}
    virtual bool SuppressBorders() { return false; }
    // A picture over a copy of the aux data's signature bitmap; empty outside the list or for a
    // signature without placement.
    virtual std::shared_ptr<IPrintSigBitmap> CreateSignatureImage(CTXAuxData& auxData, int index);
    // A picture over a copy of the bitmap at the size (1/100 inch), its mask made at once.
    virtual std::shared_ptr<IPrintSigBitmap> CreateSealImage(const plat::gfx::Image* bitmap, int width,
                                                             int height);
    // The first transcript page of a sheet and whether the sheet is full size.
    virtual int GetSheetFirstPage(int sheet, bool* fullSize);
    virtual void PrepareSheet(plat::gfx::DC& ref, float zoom);

    // The values a cell's page is drawn with.
    struct SCellDraw {
        plat::gfx::Rect cell;
        int page = 0;
        int doubleSpacing = 0;
        int fullPageHeight = 0;
        bool pageNumberInside = false;
        std::string face;
        bool bold = false;
        int pitch = 0;
        int pageNumberPitch = 0;
        std::string pageNumberFont;
        bool pageNumberBold = false;
        int textBold = 0;
        int expandBy = 0;
        bool fullSize = true;
    };
    // Draws one transcript page into a cell; 1 here.
    virtual int DoDrawPage(const SCellDraw& draw);
    virtual void DrawSheetFooter(plat::gfx::DC& /*out*/, plat::gfx::DC& /*ref*/, float /*zoom*/,
                                 plat::gfx::Rect* /*area*/, bool /*draw*/) {}
    virtual void DrawHeaderFooter(int page, plat::gfx::Rect* rc, bool fullSize, bool numberShown, int number,
                                  const std::string& rangeText, bool withHeaderFooter, bool withStationery);
    virtual void AfterSheetDrawn() {}
    virtual void DrawCustomWatermark(plat::gfx::Rect* rc);
    virtual void ApplyHeaderFooter(const CHdrFtr* hdrFtr);
    // The leading and trailing pages printed at full size alone; 0 and 0 here.
    virtual int GetFullSizeRange(int* leading, int* trailing);
    virtual int GetTranscriptPageCount() = 0;
    virtual bool GetPageHeaderFooter(int page, std::string& header, std::string& footer) = 0;
    virtual bool PrintsHeaderFooter();
    virtual bool HasStationery() = 0;
    virtual bool StationeryCoversPage() = 0;
    virtual SStationeryRecord GetStationery() = 0;
    virtual bool IsDraft() = 0;
    virtual void SelectPage(int /*page*/) {}
    virtual int GetLineSlots() { return 0; }
    virtual void ClearLayoutCache() {}

    // Pages per condensed sheet from the setup's grid and notes mode (1 for a full-size setup).
    int ComputePagesPerSheet() const;
    // The leading and trailing full-size runs after the setup's own counts.
    void GetLeadTrail(int* lead, int* trail);
    int GetSheetCount();
    // The sheet and content rectangles, asking the margin question when the margins are too
    // small for the printer's unprintable border and the columns outside the text.
    void ComputePageGeometry(plat::gfx::DC& out, plat::gfx::DC& ref, int leftExtra, int rightExtra);
    // Mirrors a back page (its own inverse).
    void MirrorForDuplex(bool fullSize);

    const plat::gfx::Rect& GetPageRect() const { return m_rcPage; }
    const plat::gfx::Rect& GetContentRect() const { return m_rcContent; }
    const plat::gfx::Rect& GetSheetRect() const { return m_rcSheet; }
    int GetPagesPerSheet() const { return m_nPagesPerSheet; }

protected:
    // The cell of row r and column c of the working rectangle; notes tells a notes cell.
    plat::gfx::Rect GridCell(int r, int c, int rows, int columns, bool fullSize, const plat::gfx::Rect& work,
                             bool* notes);
    bool IsCondensedSetup() const;
    // Whether a page lies in a range whose ends (-1 for the default) count from the start and
    // the end.
    bool PageInRange(int page, int start, int end);

    std::shared_ptr<void> m_pAuxShared;
    CTxPS* m_pSetup = nullptr;
    std::vector<std::shared_ptr<IPrintSigBitmap>> m_sigBitmaps;
    bool m_bBusy = false;
    plat::gfx::DC* m_hdcOut = nullptr;
    plat::gfx::DC* m_hdcRef = nullptr;
    float m_fZoom = 2.0f;
    int m_nPagesPerSheet = 1;
    plat::gfx::Rect m_rcPage{};
    plat::gfx::Rect m_rcContent{};
    plat::gfx::Rect m_rcCell{};
    plat::gfx::Rect m_rcSheet{};
    plat::gfx::Rect m_rcPrintOffsets{}, m_rcPrintBase{}, m_rcPrintAdjusted{};
    bool m_bFullSizeSheet = true;
    int m_nTimestampWidth = 0;
    int m_nLineNumberWidth = 0;
    int m_nTimestampX = 0;
    int m_nLineNumberX = 0;
    int m_nLineNumberGap = 0;
    int m_nTimestampGap = 0;
    int m_nTextX = 0;
    std::string m_strTimestampSample;
    int m_nTimestampChars = 0;
    int m_nPageBold = 0;
    int m_nRowCount = 0;
    int m_nSingleRowLines = 0;
    int m_nTextBold = 0;
    int m_nExpandBy = 0;
    int m_nRow = 0;
    int m_nColumn = 0;
    int m_nLineSpacing = 0;
    // What the column widths were last measured for, and the widths.
    std::string m_strColumnKey;
    int m_nMeasuredLineNumberWidth = 0;
    int m_nMeasuredTimestampWidth = 0;
};
