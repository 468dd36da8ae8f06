#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "printing/BasePrintHandler.h"

struct SStationeryRecord;
namespace plat::ui::print {
class RichTextRange;
}

// Prints and previews a block of RTF that a transcript carries in its auxiliary data (cover
// page, errata sheet, witness certificate), page after page in the body rectangle of the
// current cover-page setup, or draws one block of it as a page's stationery. The RTF is read
// once into a rich-text document, which both measures and draws the pages.
class CRTFPrintHandler : public CPreviewHandler {
public:
    CRTFPrintHandler();
    ~CRTFPrintHandler() override;

    // 6 errata sheet, 7 cover page, 25 witness certificate; 0 for stationery.
    void SetPrintKind(int kind) { m_nPrintKind = kind; }
    // The RTF bytes (not owned: they belong to the auxiliary data, which outlives the handler).
    void SetRtfText(const char* text, int length);
    void SetStationeryMode(bool stationery) { m_bStationery = stationery; }
    // An empty title means "Rich Text Document".
    void SetTitle(const std::string& title) { m_strTitle = title; }

    std::string GetDocumentTitle() override;
    std::string GetFileDescriptor() override { return GetDocumentTitle(); }
    int GetPrintType() override { return m_nPrintKind; }
    CBasePS* GetPrintSetup() override;
    // The short form paginates for a duplex print.
    int Paginate(plat::ui::Window* parent, plat::gfx::DC& printerIC) override;
    int Paginate(plat::ui::Window* parent, plat::gfx::DC* screen, plat::gfx::DC& printerIC,
                 bool duplex) override;
    int GetLastPageNumber(int /*pageCount*/) override { return m_nPages; }
    int PageNumberToIndex(int number, bool /*first*/) override { return number - 1; }
    // A page past the RTF pages (the duplex blank page) draws nothing.
    bool OnDrawPage(plat::gfx::DC& out, plat::gfx::DC& printerIC, int pageIndex, float zoom, bool backPage,
                    int pageNumberBase) override;

    // Lays the RTF out in the rectangle (printer pixels) page after page until the text is
    // consumed, drawing page `page` on out unless measuring; the number of pages.
    virtual int DrawMultiPageRtf(plat::gfx::DC& out, plat::gfx::DC& printerIC, int page, float zoom,
                                 const plat::gfx::Rect& rc, bool measureOnly);
    // One block of the RTF from its start, slightly enlarged in print, as a page's stationery.
    virtual bool DrawStationeryRtf(plat::gfx::DC& out, plat::gfx::DC& printerIC, float zoom,
                                   const plat::gfx::Rect& rc);

    // Draws an RTF stationery over the printable area of the reference context (the whole
    // paper in preview). The document read last is kept for the next page.
    static bool DrawStationery(plat::gfx::DC& out, plat::gfx::DC& ref, float zoom,
                               const SStationeryRecord& stationery);

    // Makes transcript prints with cover pages draw their cover page through this handler.
    static void RegisterAsCoverPart();

    int GetRtfPageCount() const { return m_nRtfPages; }
    const plat::gfx::Rect& GetBodyRect() const { return m_rcBody; }
    float GetPrinterDpi() const { return m_fPrinterDpi; }

protected:
    int RenderRtf(plat::gfx::DC* out, plat::gfx::DC& printerIC, int page, bool backPage, bool measureOnly);
    // The page and body rectangles from the setup's margins, in printer pixels; in preview
    // (out not the printer) measured from the paper's corner.
    void ComputeRects(plat::gfx::DC& out, plat::gfx::DC& printerIC);
    // Reads the RTF when not read yet; false (logged) when the reader refuses it.
    bool LoadText();

    int m_nPrintKind = 0;
    const char* m_pRtf = nullptr;
    int m_nRtfLength = 0;
    bool m_bStationery = false;
    std::string m_strTitle;
    int m_nRtfPages = 0;
    int m_nPages = 0;
    plat::gfx::DC* m_pDrawDC = nullptr;
    plat::gfx::DC* m_pPrinterDC = nullptr;
    float m_fZoom = 2.0f;
    plat::gfx::Rect m_rcPage{};
    plat::gfx::Rect m_rcBody{};
    bool m_bBusy = false;
    float m_fPrinterDpi = 0.0f;

private:
    std::unique_ptr<plat::ui::print::RichTextRange> m_pText;
    std::optional<bool> m_loaded;  // the outcome of reading the current text
    // Where each page starts, for the rectangle and resolution they were measured at.
    struct SPageStarts {
        plat::gfx::Rect twips{};
        int dpiX = 0, dpiY = 0;
        std::vector<int> starts;
    } m_pageStarts;
};
