#pragma once
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "foundation/events/EventConsumer.h"
#include "printing/BasePrintHandler.h"

class CDocItemAdjustment;
class CThemeVX;
class CTranscriptPage;
class CTXFile;

// Prints a transcript: each page with its line numbers, time stamps and bold marks, fitted
// into a full-size page or a cell of a condensed sheet, with the signature pictures, the notary
// seal and the sheet footer of the unique id and the electronic signatures.
class CTXPrintHandler : public CBasePrintHandler {
public:
    CTXPrintHandler(CTXFile* file, CTXAuxData* aux, int kind, CTxPS* setup);
    ~CTXPrintHandler() override;

    bool IsFullSizeSheet() override { return m_bFullSizeSheet; }
    void SetFullSizeSheet(bool fullSize) override { m_bFullSizeSheet = fullSize; }
    int GetPageNumber(int index) override;
    int GetSheetPageNumber(int outputIndex) override;
    bool HasAppendedWordIndex() override;
    void SetZoom(float zoom) override { m_fZoom = zoom; }
    std::string GetDocumentTitle() override;
    // "<title> - Full-Sized" or "<title> - Condensed".
    std::string GetFileDescriptor() override;
    CTXAuxData* GetAuxData() override { return m_pAuxData; }
    CTXFile* GetTranscriptFile() const { return m_pTxFile; }
    using CPreviewHandler::Paginate;
    int Paginate(plat::ui::Window* parent, plat::gfx::DC& printerIC) override;
    int GetFirstPageNumber() override;
    int GetLastPageNumber(int pageCount) override;
    int PageNumberToIndex(int number, bool first) override;
    int DoDrawPage(const SCellDraw& draw) override;
    void DrawSheetFooter(plat::gfx::DC& out, plat::gfx::DC& ref, float zoom, plat::gfx::Rect* area,
                         bool draw) override;
    int GetFullSizeRange(int* leading, int* trailing) override;
    int GetTranscriptPageCount() override;
    bool GetPageHeaderFooter(int page, std::string& header, std::string& footer) override;
    bool HasStationery() override;
    bool StationeryCoversPage() override;
    SStationeryRecord GetStationery() override;
    bool IsDraft() override;
    void SelectPage(int page) override;
    int GetLineSlots() override { return m_nLineSlots; }
    // Forgets every height, width and spacing found, after the setup or the printer changed.
    void ClearLayoutCache() override;
    void ResetLayout() override { ClearLayoutCache(); }
    void PrepareSheet(plat::gfx::DC& ref, float zoom) override;
    // The width of a line's widest piece, with the fixed columns on its first piece.
    virtual int MeasureLine(const CNumberedLine* line);
    // The width of a line's widest piece of text alone, without its number and time stamp.
    int MeasureLineText(const CNumberedLine* line);

    CThemeVX* GetAuxTheme();
    int GetLineHeight(int height, bool extra) const;
    // Signature pictures and the seal of the page; true when something was drawn.
    virtual bool DrawSigImageAndSeal(int page, const plat::gfx::Rect& cell, const CNumberedLine* firstLine,
                                     int pitch, bool doubleSpacing, bool fullPageHeight, int gap,
                                     bool fullSize);
    virtual bool IsSignaturePrintable(int /*index*/) { return true; }
    virtual int GetSealSignatureIndex() { return 0; }
    virtual void OnSignaturePlaced(const plat::gfx::Rect& /*cell*/, int /*x*/, int /*baseline*/) {}
    // Moves the seal by the adjustment (inches through its unit scale) and keeps it in the cell.
    virtual void PlaceSeal(int& x, int& baseline, int signatureX, const plat::gfx::Rect& cell,
                           const CDocItemAdjustment* adjustment);

    // The height the fit search found for a page on the current sheet, 0 when none yet.
    int CachedFontHeight(int page) const;
    int GetTextX() const { return m_nTextX; }
    // The rows, line pitch and double-spacing gap of the page drawn last.
    int GetRowCount() const { return m_nRowCount; }
    int GetLineSpacing() const { return m_nLineSpacing; }
    int GetLineGap() const { return m_nLineGap; }
    int GetSealWidth() const { return m_nSealWidth; }
    int GetSealHeight() const { return m_nSealHeight; }
    void SetSealSize(int width, int height) {
        m_nSealWidth = width;
        m_nSealHeight = height;
    }

protected:
    // True when the page does not fit the cell at the height; sets the page's columns.
    bool PageDoesNotFit(CTranscriptPage& page, int pageIndex, int height, const plat::gfx::Rect& cell,
                        bool bold, bool fullSize);
    // Draws a run in a font type at x, y (reference units); returns its width.
    int DrawRun(int type, int x, int y, const std::string& text, bool draw);
    // The width of a run in a font type.
    int RunWidth(int type, const std::string& text);
    void LoadSeal();
    // The page fonts at a height, built only when the fonts built last differ.
    void UsePageFonts(int height, int outputHeight, bool bold, int page, bool fullSize);
    // The character widths of a font type: the fit test's measurements while it runs, else the
    // built font's.
    const int* WidthsOf(int type);

    // What the fit test needs of the fonts at one height, measured once per handler: the widths
    // of the text, bold text, line-number and time-stamp fonts and the text font's metrics.
    struct SMeasured {
        std::array<std::array<int, 256>, 4> widths{};
        plat::gfx::TextMetrics text{};
    };
    using FontKey =
        std::tuple<int, int, bool, int, bool>;  // height, output height, bold, font type, full size
    std::map<FontKey, SMeasured> m_measured;
    const SMeasured* m_pMeasured = nullptr;
    std::optional<FontKey> m_builtFonts;

    std::map<int, int> m_fontHeightCache;
    // The rows of every page, counted once: its lines, its rows (a line holding a break takes
    // two) and its lines of one row. Every page is laid out for as many line places as the
    // fullest page has, so that a line prints at one place whatever the number of lines on
    // its page.
    struct SPageRows {
        int lines = 0;
        int rows = 0;
        int singles = 0;
    };
    const std::vector<SPageRows>& PageRows();
    std::vector<SPageRows> m_pageRows;
    bool m_bRowsCounted = false;
    int m_nTranscriptLines = 0;
    // The text height of the transcript's pages on one kind of sheet in one font type and cell
    // size: the largest from the setup's size at which every such page fits its cell.
    using SizeKey = std::tuple<bool, int, int, int>;  // full size, font type, cell width, height
    std::map<SizeKey, int> m_transcriptHeights;
    // The double-spacing gap for a line pitch and cell height that every page's rows leave room
    // for.
    std::map<std::pair<int, int>, int> m_transcriptGaps;
    CTXAuxData* m_pAuxData = nullptr;
    CTXFile* m_pTxFile = nullptr;
    CTranscriptPage* m_pCurrentPage = nullptr;
    int m_nLineSlots = 0;
    int m_nLineGap = 0;
    bool m_bSealMissing = false;
    bool m_bSealLoaded = false;
    bool m_bSigBitmapsBuilt = false;
    int m_nSigWidth = 0;
    int m_nSigHeight = 0;
    int m_nSealWidth = 0;
    int m_nSealHeight = 0;
    std::shared_ptr<IPrintSigBitmap> m_pSeal;
};

// A transcript handler with the transcript's cover page in front of its sheets. The cover page
// is an RTF text drawn by the RTF print handler; until one is registered the handler has no
// cover pages. It keeps the transcript's header and footer up to date when the print theme of
// the full-size or condensed prints changes.
class CTXAndCoverPrintHandler : public CTXPrintHandler, public CEventConsumer {
public:
    // Makes the cover-page part over a setup and an RTF text; null when there is none.
    using CoverPartFactory =
        std::function<std::unique_ptr<CPreviewHandler>(CTxPS* setup, const std::string& rtf)>;
    static void SetCoverPartFactory(CoverPartFactory factory);

    CTXAndCoverPrintHandler(CTXFile* file, CTXAuxData* aux, int kind, CTxPS* setup);
    ~CTXAndCoverPrintHandler() override;

    const char* GetRegistryName() override { return "CTXAndCoverPrintHandler"; }
    void OnEvent(CKvoEvent* event) override;

    void ResetLayout() override;
    int GetCoverPageCount() override { return m_nCoverPages; }
    void SetZoom(float zoom) override;
    // The short form paginates the cover as for a duplex job; the long form passes the job's
    // duplex mode on to the cover, whose blank back page belongs to duplex jobs only.
    int Paginate(plat::ui::Window* parent, plat::gfx::DC& printerIC) override;
    int Paginate(plat::ui::Window* parent, plat::gfx::DC* screen, plat::gfx::DC& printerIC,
                 bool duplex) override;
    bool OnDrawPage(plat::gfx::DC& out, plat::gfx::DC& printerIC, int pageIndex, float zoom, bool backPage,
                    int pageNumberBase) override;
    int GetSheetPageNumber(int outputIndex) override;
    // Page numbers are those of the transcript: the cover page is printed with "All" and is
    // reached by no number of its own.
    int PageNumberToIndex(int number, bool first) override;
    CPreviewHandler* GetCoverPart() const { return m_pCover.get(); }

private:
    void MakeCoverPart();

    std::unique_ptr<CPreviewHandler> m_pCover;
    int m_nCoverPages = 0;
};

// Registers the transcript print handler with the printing interface, for the windows that
// reach printing only through it. Start-up calls it once.
void RegisterPrintHandlers();
