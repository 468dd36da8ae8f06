#pragma once
#include <memory>
#include <optional>
#include <string>

#include "display/ContentWindow.h"
#include "images/engine/PageHilites.h"
#include "images/ui/ImageDoc.h"
#include "platform/gfx/Image.h"
#include "platform/ui/draw/RectTracker.h"
#include "platform/ui/frame/ToolBar.h"
#include "platform/ui/window/ScrollView.h"

class CTzImage;
class IImgFilter;
struct SPageRegion;

// The scroll view that shows the current page of an image document: the displayed size from
// zoom, fit and rotation, a scroll position per page, the zoom, rotation and page commands,
// the painting of the page with its hilites, the selection and the clipboard.
class CTzImageView : public plat::ui::ScrollView, public ZrtAx::IZrtAxWindowBase, public IImageDocView {
public:
    // Command ids of the image page's bar and the main menu.
    enum : int {
        ID_ZOOM_IN = 1443,
        ID_ZOOM_OUT = 1431,
        ID_FIT_HEIGHT = 1434,
        ID_FIT_WIDTH = 1433,
        ID_ZOOM_BOX = 1449,
        ID_ROTATE_LEFT = 1444,
        ID_ROTATE_RIGHT = 1445,
        ID_FLIP = 1446,
        ID_PREV_PAGE = 1438,
        ID_NEXT_PAGE = 1439,
        ID_FIRST_PAGE = 1440,
        ID_LAST_PAGE = 1441,
        ID_PAGE_BOX = 1450,
        ID_SELECT_MODE = 1447,
        ID_ZOOM_SELECT_MODE = 1453,
        ID_SELECT_MODE_BUTTON = 1448,
        ID_PRINT = 57607,
        ID_PRINT_DIRECT = 57608,
        ID_PRINT_PREVIEW = 57609,
        ID_PRINT_SETUP = 57606,
        ID_HELP_CONTENTS = 1437,
        ID_DOC_PROPERTIES = 1456,
        ID_EDIT_COPY = 57634,
        ID_EDIT_DELETE = 57632,
    };
    static constexpr unsigned kTrackerStyle =
        plat::ui::RectTracker::kDottedLine | plat::ui::RectTracker::kResizeOutside;
    static constexpr plat::gfx::Color kBackground = 0xBEBEBE;
    // Posted to the view after a paint that failed; its handler tells OnDrawFailed.
    static constexpr int kDrawErrorMessage = 0x0400 + 0x321;
    static constexpr int kUpdateScrollMessage = 0x0400 + 0x322;

    CTzImageView();
    ~CTzImageView() override;

    // The document-view link: the view registers with the document and leaves it when deleted.
    void SetDocument(CTzImageDoc* document);
    CTzImageDoc* GetDocument() const { return m_pDocument; }
    virtual void OnInitialUpdate();
    void OnUpdate(IImageDocView* sender, long hint, const void* object) override;

    // Own operations.
    virtual void ScrollToHilite(TzImage::CPageHilite& hilite);
    virtual bool IsHiliteSelected() const { return m_pSelectedHilite != nullptr; }
    virtual int GetSelectModeCommand();
    // Raises "Error encountered drawing image..." for a non-zero status.
    virtual void ReportDrawError(int status);
    virtual bool OnSelectionHit(int hit, plat::gfx::Point point, bool& tracked);
    virtual bool OnNewSelection(const plat::gfx::Rect& rect);
    virtual float GetInverseHiliteScale();
    virtual bool CanCopyImage() { return true; }
    // True when the page has recognised text to copy.
    virtual bool CanCopyText();
    virtual plat::gfx::Rect GetViewRect() const { return m_clientRect; }
    virtual void SetScaledImageSize(int deviceDpiX, int deviceDpiY);
    virtual void SetScaledImageSize();
    virtual std::string GetTitle() { return "[Untitled]"; }

    // The layered filter chain that draws the current page's hilites (scaled: on the page at
    // its displayed size, unrotated; else in page pixels); empty when the page has none.
    std::shared_ptr<IImgFilter> BuildPageFilter(bool scaled);
    void UpdateScrollSizes();
    int IsImageLoaded() const;
    // The page as displayed (scaled: at the displayed size, else at the page's own pixel size),
    // hilites and rotation applied; null when it cannot be made. Printing asks for it unscaled.
    std::optional<plat::gfx::Image> GetDisplayBitmap(bool scaled);
    int ResetImageBitmap();
    float GetPrintPageScale() const { return m_fPrintPageScale; }
    void SetPrintPageScale(float scale) { m_fPrintPageScale = scale; }

    // Selection (page pixels) and hilites.
    void ClearSelection(bool notify);
    void SetSelectionRect(const TzImage::RectF& pageRect);
    void SelectHilite(const std::shared_ptr<TzImage::CPageHilite>& hilite);
    bool HitTestHilites(std::shared_ptr<TzImage::CPageHilite>& out, int x, int y);
    void OnClickAt(int x, int y);
    // The part of the page under the tracker at the displayed scale; null without a tracker.
    std::optional<plat::gfx::Image> GetSelectionBitmap();
    const TzImage::RectF& GetSelectionRect() const { return m_selectionRect; }
    const plat::ui::RectTracker* GetTracker() const { return m_pTracker.get(); }
    const std::shared_ptr<TzImage::CPageHilite>& GetSelectedHilite() const { return m_pSelectedHilite; }

    // Where the displayed page's top left corner stands in the client area: the scroll position
    // taken away, and a page narrower or lower than the client area centred on that axis.
    plat::gfx::Point PageOrigin() const;
    // Mapping between page pixels and the client area.
    TzImage::RectF ImageToDisplayRect(const TzImage::RectF& page) const;
    plat::gfx::Rect ImageToClientRect(const TzImage::RectF& page) const;
    TzImage::RectF ClientToImageRect(const plat::gfx::Rect& client) const;
    TzImage::PointF ClientToImagePoint(plat::gfx::Point client) const;
    void ScrollToImagePosition(float x, float y);
    void CentreDisplayRect(const TzImage::RectF& shown);
    void ZoomToSelection(const plat::gfx::Rect& rect);
    // Zoom keeping the centre of the client area; busy while the change is applied.
    void ZoomKeepingCentre(float scale, bool setBusy);

    float GetDisplayWidth() const { return m_fDisplayWidth; }
    float GetDisplayHeight() const { return m_fDisplayHeight; }
    bool IsBusy() const { return m_bBusy != 0; }
    const std::shared_ptr<CTzImage>& GetImage() const { return m_pImage; }
    // The draw error recorded by the last paint, 0 when it succeeded.
    int GetLastDrawStatus() const { return m_nLastDrawStatus; }
    // Forces the status that the next cache rebuild fails with (for tests of the failure path).
    void SetForcedDrawFailure(int status, int count) {
        m_nForcedFailure = status;
        m_nForcedFailureCount = count;
    }

    // Content-window operations.
    plat::ui::Window* GetWindow() override { return this; }
    void ScrollToAnnotation(long id) override;
    void ScrollToExhibitLink(long) override { ThrowNotImplemented("ScrollToExhibitLink"); }
    void ScrollTo(std::shared_ptr<IContentLocation> location) override;
    void PrevPage() override;
    void NextPage() override;
    void PrevReportItem() override { ThrowNotImplemented("PrevReportItem"); }
    void NextReportItem() override { ThrowNotImplemented("NextReportItem"); }
    void FitToWidth() override;
    void FitToHeight() override;
    void ActualSize() override { ZoomKeepingCentre(1.0f, false); }
    void ResetZoom() override { Zoom(1.0f); }
    void Zoom(float factor) override { ZoomKeepingCentre(factor, true); }
    void GetZoom(float& factor) override;
    bool HasSelection() override { return m_pTracker != nullptr; }
    void CopySelectionToClipboard() override;
    void CopySelectionToClipboardWithCitation() override;
    void CopyOCRSelectionToClipboard(short citation, long flags) override;
    void CopyFullDocumentOCRToClipboard() override;
    void CopyActiveReportItemToClipboardWithCitation() override {
        ThrowNotImplemented("CopyActiveReportItemToClipboardWithCitation");
    }
    void CopyFullReportToClipboardWithCitation() override {
        ThrowNotImplemented("CopyFullReportToClipboardWithCitation");
    }
    void GetPageCount(int& count) override;
    void GetCurrentPage(int& page) override;
    void GoToPage(int page) override;
    void GetReportItems(long) override { ThrowNotImplemented("GetReportItems"); }
    void GetActiveReportItem(long) override { ThrowNotImplemented("GetActiveReportItem"); }
    void SetActiveReportItem(int) override { ThrowNotImplemented("SetActiveReportItem"); }

protected:
    void onDraw(plat::gfx::DC& dc) override;
    bool onScroll(plat::ui::ScrollBar bar, int code, int pos, bool doScroll) override;
    bool onScrollBy(plat::gfx::Size delta, bool doScroll) override;
    void onMouseDown(plat::ui::MouseButton button, plat::gfx::Point point, unsigned keys) override;
    void onMouseMove(plat::gfx::Point point, unsigned keys) override;
    plat::ui::Cursor cursorAt(plat::gfx::Point point) override;
    void onSize(int width, int height) override;
    bool onMouseWheel(int delta, plat::gfx::Point screen, unsigned keys) override;

    // Draws the page's hilites into a rendered region of the unrotated page scaled to
    // scaledWidth × scaledHeight; region is where the pixels lie on that scaled page.
    virtual void ApplyPageFilter(SPageRegion& pixels, const plat::gfx::Rect& region, float scaledWidth,
                                 float scaledHeight);
    // Told once after a paint that could not draw the page (the status of the failure).
    virtual void OnDrawFailed(int status);

    // Page changes run under the wait cursor.
    void SetPageWaiting(int index);
    void Rotate(int degrees);
    bool IsLoadedImage() const { return IsImageLoaded() != 0; }

private:
    void RegisterCommands();
    void RegisterPageBox();
    void UpdateZoomBox(plat::ui::CommandUI& ui);
    void UpdatePageBox(plat::ui::CommandUI& ui);
    void OnPageBoxChanged();
    void OnPageBoxEntered();
    void ShowPageNumber();
    void OnLButtonDown(plat::gfx::Point point);
    void StartDrag();
    void DrawPage(plat::gfx::DC& dc);
    // Builds the picture of the visible part of the page (with a margin); a status on failure.
    int CacheDisplayBitmap(const plat::gfx::Rect& visible);
    std::optional<plat::gfx::Image> RenderRegion(const plat::gfx::Rect& region, float displayWidth,
                                                 float displayHeight, int& status);
    std::string GetSelectionOcrText();
    // The chain with every rectangle moved by (-originX, -originY).
    std::shared_ptr<IImgFilter> BuildPageFilterAt(float kx, float ky, int originX, int originY);

    CTzImageDoc* m_pDocument = nullptr;
    int m_bBusy = 0;
    plat::gfx::Rect m_clientRect;
    float m_fClientWidth = 0;
    float m_fClientHeight = 0;
    float m_fDisplayWidth = 0;
    float m_fDisplayHeight = 0;
    bool m_bBitmapDirty = true;
    // The picture of the visible part of the displayed page and where it lies in scroll
    // coordinates: painting a page at zoom 65 must not need the whole page in memory.
    std::optional<plat::gfx::Image> m_cachedBitmap;
    plat::gfx::Rect m_cachedRect;
    std::unique_ptr<plat::ui::RectTracker> m_pTracker;
    TzImage::RectF m_selectionRect;
    std::shared_ptr<CTzImage> m_pImage;
    std::shared_ptr<TzImage::CPageHilite> m_pSelectedHilite;
    int m_nLastPageShown = -1;
    std::string m_strPageText;
    float m_fPrintPageScale = 1.0f;
    bool m_bDragArmed = false;
    int m_nLastZoomShown = -1;
    float m_fKnockoutLow = 0.5f;
    float m_fKnockoutHigh = 0.85f;
    plat::ui::ToolControl m_zoomBox;
    plat::ui::ToolControl m_pageBox;
    int m_nLastDrawStatus = 0;
    bool m_bDrawErrorReported = false;
    bool m_bPainting = false;
    int m_nForcedFailure = 0;
    int m_nForcedFailureCount = 0;

    friend class ImageViewPainter;
};
