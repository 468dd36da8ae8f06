#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "docview/window/ViewerTechWnd.h"
#include "printing/BasePrintHandler.h"
#include "printing/content/PrintContentCtrl.h"

class CPageMLDoc;
class CTxPS;
class IPEXFile;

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

// Prints and previews a native document held as a text exhibit: its document (or, for a
// research document under a condensed setup, its condensed second document, one page per
// sheet) is shown in a hidden document-view window, child of the main window, and drawn page by
// page into the cells that the base handler lays out; the page breaks come from the exhibit's
// page information.
class CVTPrintHandler : public CViewerTechWnd, public CBasePrintHandler, public IPrintContentCtrl {
public:
    static constexpr int kWindowId = 4141;
    static constexpr const char* kEmptySecondRtf =
        "CVTPrintHandler::Open() - Defective research file (%s) contains 0-byte second rtf";
    static constexpr const char* kSecondPageInfoName = "PAGEML1.xml";
    // The page's height for its width: 11 / 8.5.
    static constexpr float kLetterProportion = 1.2941177f;

    // The exhibit is opened at once; one that holds no text document raises the exhibit
    // layer's exception, a document the view cannot show the view's.
    CVTPrintHandler(int dataType, const std::string& path, CTxPS* setup);
    ~CVTPrintHandler() override;

    int GetDataType() const { return m_nDataType; }
    const std::string& GetPath() const { return m_strPath; }
    // The name the print job carries (the document's title in the case); without one, the
    // file's name.
    void SetDocumentTitle(const std::string& title) { m_strTitle = title; }
    bool UsesSecondRtf() const { return m_bSecondRtf; }
    const std::string& GetRtfPath() const { return m_strRtf; }
    // The pages drawn, in order, the last draw record and whether drawing is begun.
    const std::vector<int>& GetDrawnPages() const { return m_drawn; }
    const SVTDrawPage& GetLastDrawRecord() const { return m_lastRecord; }
    bool IsDrawingBegun() const { return m_bDrawingBegun; }

    virtual bool Open(const std::string& path);
    virtual const plat::gfx::Rect& GetPrintRect() const { return m_rcPrint; }
    void SetPrintRect(const plat::gfx::Rect& rc) { m_rcPrint = rc; }
    // Draws one page of the document into the print rectangle converted to the context.
    virtual void DrawDocumentPage(int page, plat::gfx::DC& dc, plat::gfx::DC& printerDC);
    // The view's draw-page request; the layer's code (0 and 22 success).
    virtual std::uint32_t SendDrawPage(const SVTDrawPage& record);
    // Whether the view can draw a page only after every page before it. Ours draws any page
    // on its own.
    virtual bool DrawsPagesInOrder() const { return false; }

    int GetPrintType() override;
    int GetTranscriptPageCount() override;
    int Paginate(plat::ui::Window* parent, plat::gfx::DC& printerIC) override;
    int GetSheetFirstPage(int sheet, bool* fullSize) override;
    int DoDrawPage(const SCellDraw& draw) override;
    std::string GetDocumentTitle() override;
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
    std::string m_strTitle;
    std::string m_strRtf;
    std::unique_ptr<IPEXFile> m_pExhibit;
    std::unique_ptr<CPageMLDoc> m_pPageInfo;
    bool m_bSecondRtf = false;
    std::vector<std::uint8_t> m_rendered;
    plat::gfx::Rect m_rcPrint{};
    bool m_bDrawingBegun = false;
    std::vector<int> m_drawn;
    SVTDrawPage m_lastRecord;
};
