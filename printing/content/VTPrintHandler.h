#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "printing/BasePrintHandler.h"
#include "printing/content/PrintContentCtrl.h"

class CPageMLDoc;
class CTxPS;
class IPEXFile;
namespace plat::docview {
class Viewer;
}
namespace plat::ui {
class Window;
}

// The draw-page record of the document view: one page of the document drawn into a rectangle
// of an output context, laid out for a format context, in a page of 8.5 by 11 inches of 1440
// units each.
struct SVTDrawPage {
    std::uint32_t size = 72;
    std::uint32_t page = 0;
    std::uint32_t reserved8 = 0;
    std::uint32_t reserved12 = 10;
    std::uint32_t unitsPerInch = 1440;
    std::uint32_t pageWidth = 12240;
    std::uint32_t pageHeight = 15840;
    std::int32_t top = 0;
    std::int32_t left = 0;
    std::int32_t bottom = 0;
    std::int32_t right = 0;
    std::uint32_t reserved44[4] = {};
    plat::gfx::DC* output = nullptr;
    plat::gfx::DC* format = nullptr;
    std::uint32_t reserved68 = 0;
};

// The document drawn by the document view: a display of the document-viewing layer in a hidden
// child of the main window (never shown), the document viewed, drawing begun and ended, and
// pages drawn by record. Results are the layer's codes (0 and 22 success).
class CVTDocumentDrawing {
public:
    CVTDocumentDrawing();
    virtual ~CVTDocumentDrawing();
    CVTDocumentDrawing(const CVTDocumentDrawing&) = delete;
    CVTDocumentDrawing& operator=(const CVTDocumentDrawing&) = delete;

    virtual std::uint32_t ViewFile(const std::string& path);
    virtual void BeginDrawing();
    virtual std::uint32_t DrawPage(const SVTDrawPage& record);
    virtual void EndDrawing();
    // Whether a page can be drawn only after every page before it. Our layer draws any page on
    // its own.
    virtual bool DrawsPagesInOrder() const { return false; }

    bool IsDrawing() const { return m_bDrawing; }
    // The pages drawn since the document was viewed, in order, and the last record.
    const std::vector<int>& GetDrawnPages() const { return m_drawn; }
    const SVTDrawPage& GetLastRecord() const { return m_last; }

private:
    bool m_bStarted = false;
    std::unique_ptr<plat::ui::Window> m_pHost;
    std::unique_ptr<plat::docview::Viewer> m_pViewer;
    bool m_bDrawing = false;
    std::vector<int> m_drawn;
    SVTDrawPage m_last;
};

// Prints and previews a native document held as a text exhibit: its document (or, for a
// research document under a condensed setup, its condensed second document, one page per
// sheet) is drawn page by page into the cells that the base handler lays out; the page breaks
// come from the exhibit's page information.
class CVTPrintHandler : public CBasePrintHandler, public IPrintContentCtrl {
public:
    static constexpr const char* kEmptySecondRtf =
        "CVTPrintHandler::Open() - Defective research file (%s) contains 0-byte second rtf";
    static constexpr const char* kSecondPageInfoName = "PAGEML1.xml";
    // The page's height for its width: 11 / 8.5.
    static constexpr float kLetterProportion = 1.2941177f;

    // The exhibit is opened at once; one that holds no text document raises the exhibit
    // layer's exception.
    CVTPrintHandler(int dataType, const std::string& path, CTxPS* setup);
    ~CVTPrintHandler() override;

    int GetDataType() const { return m_nDataType; }
    const std::string& GetPath() const { return m_strPath; }
    bool UsesSecondRtf() const { return m_bSecondRtf; }
    const std::string& GetRtfPath() const { return m_strRtf; }
    CVTDocumentDrawing& GetDocumentDrawing() { return *m_pDrawing; }

    virtual bool Open(const std::string& path);
    virtual const plat::gfx::Rect& GetPrintRect() const { return m_rcPrint; }
    void SetPrintRect(const plat::gfx::Rect& rc) { m_rcPrint = rc; }
    // Draws one page of the document into the print rectangle converted to the context.
    virtual void DrawDocumentPage(int page, plat::gfx::DC& dc, plat::gfx::DC& printerDC);

    int GetPrintType() override;
    int GetTranscriptPageCount() override;
    int Paginate(plat::ui::Window* parent, plat::gfx::DC& printerIC) override;
    int GetSheetFirstPage(int sheet, bool* fullSize) override;
    int DoDrawPage(const SCellDraw& draw) override;
    std::string GetDocumentTitle() override { return {}; }
    std::string GetFileDescriptor() override { return {}; }
    void SetPreviewOffset(const int offset[2]) override;
    bool CanZoom() override;
    bool IsBestFit() override;
    void BestFit() override;
    void ZoomIn() override;
    void ZoomOut() override;
    void DrawHeaderFooter(int page, plat::gfx::Rect* rc, bool fullSize, bool numberShown, int number,
                          const std::string& rangeText, bool withHeaderFooter, bool withStationery) override;
    bool GetPageHeaderFooter(int, std::string&, std::string&) override { return false; }
    bool HasStationery() override { return false; }
    bool StationeryCoversPage() override { return false; }
    SStationeryRecord GetStationery() override;
    bool IsDraft() override { return false; }

private:
    int m_nDataType;
    std::string m_strPath;
    std::string m_strRtf;
    std::unique_ptr<CVTDocumentDrawing> m_pDrawing;
    std::unique_ptr<IPEXFile> m_pExhibit;
    std::unique_ptr<CPageMLDoc> m_pPageInfo;
    bool m_bSecondRtf = false;
    std::vector<std::uint8_t> m_rendered;
    plat::gfx::Rect m_rcPrint{};
};
