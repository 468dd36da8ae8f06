#pragma once
#include <string>

#include "images/ui/ImageView.h"
#include "printing/BasePrintHandler.h"
#include "printing/content/PrintContentCtrl.h"

class CTzImageDoc;
class CTxPS;

// Prints and previews an image exhibit: every page of the image, one per sheet under a
// full-size setup or one per cell under a condensed one, zoomed, at actual size or fitted to
// the cell. The image is opened in an image view kept as a hidden window; each cell receives
// the view's picture of its page at the printed size.
class CTzImagePrintHandler : public CTzImageView, public CBasePrintHandler, public IPrintContentCtrl {
public:
    static constexpr const char* kOpenError = "Error opening %s.\n%s";
    static constexpr float kZoomStep = 0.1f;

    CTzImagePrintHandler(int dataType, const std::string& path, CTxPS* setup);
    ~CTzImagePrintHandler() override;

    int GetDataType() const { return m_nDataType; }
    const std::string& GetPath() const { return m_strPath; }
    // The name the print job carries (the document's title in the case); without one, the
    // file's name.
    void SetDocumentTitle(const std::string& title) { m_strTitle = title; }
    CTzImageDoc* GetImageDocument() const { return m_pDoc.get(); }
    const plat::gfx::Rect& GetPrintRect() const { return m_rcPrint; }
    float GetPrintedWidth() const { return m_fPrintWidth; }
    float GetPrintedHeight() const { return m_fPrintHeight; }

    // The printed size of the current page in the drawing context's pixels for the print
    // rectangle: by the image's fit mode, at the zoom divided by the grid for a condensed cell.
    virtual void UpdatePrintSize(plat::gfx::DC& dc, bool fullPage);
    // Draws the current page at the printed size from the cell's top-left corner.
    virtual void PrintImage(plat::gfx::DC& dc, const plat::gfx::Rect& cell, bool fullPage);

    // The view's geometry is the page cell being printed.
    plat::gfx::Rect GetViewRect() const override { return m_rcPrint; }
    void SetScaledImageSize(int deviceDpiX, int deviceDpiY) override;
    void SetScaledImageSize() override;

    int GetPrintType() override;
    int GetTranscriptPageCount() override;
    int Paginate(plat::ui::Window* parent, plat::gfx::DC& printerIC) override;
    int DoDrawPage(const SCellDraw& draw) override;
    std::string GetDocumentTitle() override;
    std::string GetFileDescriptor() override { return {}; }
    bool CanZoom() override;
    bool IsBestFit() override;
    void BestFit() override;
    void ZoomIn() override;
    void ZoomOut() override;
    void ScaleZoom(float factor) override;
    float GetZoomStep() override;
    void ResetLayout() override;
    void DrawHeaderFooter(int page, plat::gfx::Rect* rc, bool fullSize, bool numberShown, int number,
                          const std::string& rangeText, bool withHeaderFooter, bool withStationery) override;
    bool GetPageHeaderFooter(int, std::string&, std::string&) override { return false; }
    bool HasStationery() override { return false; }
    bool StationeryCoversPage() override { return false; }
    SStationeryRecord GetStationery() override;
    bool IsDraft() override { return false; }

private:
    void Open(const std::string& path);
    void StoreZoom();
    // Pixels per inch of the drawing context as the layout sees it: the device's own when
    // printing, the reference inch converted to the preview otherwise.
    void DrawingResolution(plat::gfx::DC& dc, float& x, float& y) const;

    int m_nDataType;
    std::string m_strPath;
    std::string m_strTitle;
    std::unique_ptr<CTzImageDoc> m_pDoc;
    plat::gfx::Rect m_rcPrint{};
    float m_fPrintWidth = 0;
    float m_fPrintHeight = 0;
};
