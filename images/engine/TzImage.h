#pragma once
#include <boost/signals2/signal.hpp>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/imaging/DibApi.h"
#include "foundation/settings/KvoSettings.h"
#include "images/engine/Geometry.h"
#include "images/engine/PageHilites.h"
#include "images/engine/PagePicture.h"
#include "images/engine/ViewProperties.h"

// The abstract paged image: file, page count and current page, the view state shared by all
// pages and kept per page, and the hilites of each page. Pixels and files are left to the
// one implementation, CTzImageFIImpl.
class CTzImage : public CKvoSettings {
public:
    explicit CTzImage(bool loadOption);
    ~CTzImage() override;
    CTzImage(const CTzImage&) = delete;
    CTzImage& operator=(const CTzImage&) = delete;

    bool Save(const char* iniFile = nullptr) override;
    bool Load(const char* iniFile = nullptr) override;
    const char* GetSectionKey() override { return "Settings\\Image"; }

    // Builds the image from a DIB block (its size and depth); false when that fails.
    virtual bool CreateFromHBITMAP(const HDIB& bitmap) = 0;
    int Load(const std::string& path, int page) { return Load(path, std::string(), page, nullptr, nullptr); }
    // Opens the file and shows the page; the base part keeps or creates the providers.
    virtual int Load(const std::string& path, const std::string& dataFolder, int page,
                     std::shared_ptr<TzImage::CPageViewPropertiesProvider> viewProps,
                     std::shared_ptr<TzImage::CPageHilitesProvider> hilites) = 0;
    virtual int Save(const std::string& path, bool jpegFix) = 0;
    // Appends the current page to an open FreeImage multi-page bitmap (FIMULTIBITMAP*).
    virtual int AppendPage(void* multiPageBitmap) = 0;
    virtual bool IsLoaded() = 0;
    virtual const char* GetFileName() { return m_strFileName.c_str(); }
    virtual int IsMultiPage() { return m_bMultiPage; }
    virtual bool IsPdfBased(const std::string& path) = 0;
    virtual int GetPage() { return m_nCurrentPage; }
    virtual int GetPageCount() { return m_nPageCount; }
    virtual bool HasPrevPage() { return m_nCurrentPage > 0; }
    virtual bool HasNextPage() { return m_nCurrentPage < m_nPageCount - 1; }
    virtual bool SetPrevPage();
    virtual bool SetNextPage();
    virtual void SetPage(int page);

    virtual TzImage::SizeF GetSize() = 0;
    // Dots per inch of the current page.
    virtual TzImage::SizeF GetRes() = 0;
    // The source resolution recorded with the page ("OriginalRes"), else GetRes().
    virtual TzImage::SizeF GetOriginalRes() = 0;
    // Into the current page's memory (the 40-byte DIB header, header and colour table, pixel
    // rows bottom row first); null without a page. Valid until the page changes.
    virtual const void* GetBitmapInfoHeader() = 0;
    virtual const void* GetBitmapInfo() = 0;
    virtual const void* GetBitmapBits() = 0;
    // The current page's picture; it keeps its pixels alive by itself. Empty without a page.
    virtual std::shared_ptr<const CPagePicture> GetPagePicture() = 0;
    // The OCR words of the current page inside the rectangle; empty when there are none.
    virtual std::string GetOcrTextInRect(float left, float top, float right, float bottom) = 0;
    virtual bool CreateOcrRtfFile(const std::string& rtfPath) = 0;

    virtual void RotateRight();
    virtual void RotateLeft();
    virtual void Rotate180();
    virtual int GetRotation();
    virtual int GetFit() { return m_globalProps.m_nFit; }
    virtual void SetFit(int fit);
    virtual int GetSelectMode() { return m_globalProps.m_nSelectMode; }
    virtual void SetSelectMode(int mode);
    virtual float GetZoomFactor() { return m_globalProps.m_fZoomFactor; }
    virtual void SetZoomFactor(float factor);
    virtual void ZoomIn() { SetZoomScale(GetZoomScale() + GetZoomFactor()); }
    virtual void ZoomOut() { SetZoomScale(GetZoomScale() - GetZoomFactor()); }
    virtual float GetZoomScale() { return m_globalProps.m_fZoomScale; }
    // Clears the fit mode, clamps to MinZoom/100 .. MaxZoom/100, stores and notifies.
    virtual void SetZoomScale(float scale);

    virtual bool ArePageHilitesLoaded(int page);
    // A sample on page -1 searches every page in order (creating their entries).
    virtual bool FindHilite(const TzImage::CPageHilite& sample, std::shared_ptr<TzImage::CPageHilite>& out);
    virtual bool AddHiliteToCurrentPage(std::shared_ptr<TzImage::CPageHilite> hilite);
    virtual bool AddHilite(std::shared_ptr<TzImage::CPageHilite> hilite);
    virtual bool RemoveHilite(const TzImage::CPageHilite& sample);
    virtual void RemoveHilitesOfKind(const TzImage::CPageHilite& sample);
    virtual void RemoveMatchingHilites(const TzImage::CPageHilite& sample);
    virtual void ClearHilites();

    // True when the current page changed.
    virtual bool SetNewPage(int page);
    // Called after every rotation with the new angle.
    virtual void PerformRotation(double angle) { (void)angle; }

    TzImage::CPageHilites& GetPageHilites(int page) const;
    void SetScrollPosition(float x, float y);
    void SetZoomScaleAsResultOfFit(float scale);

    TzImage::CGlobalViewProperties& GetGlobalViewProperties() { return m_globalProps; }
    const std::shared_ptr<TzImage::CPageViewPropertiesProvider>& GetViewPropertiesProvider() const {
        return m_pViewPropsProvider;
    }
    const std::shared_ptr<TzImage::CPageHilitesProvider>& GetHilitesProvider() const {
        return m_pHilitesProvider;
    }
    unsigned GetMinZoom() const { return m_nMinZoom; }
    unsigned GetMaxZoom() const { return m_nMaxZoom; }

    boost::signals2::signal<void(int)> m_sigPageChanged;

protected:
    // The base part of loading: keeps the given providers or creates map-based ones.
    int LoadBase(std::shared_ptr<TzImage::CPageViewPropertiesProvider> viewProps,
                 std::shared_ptr<TzImage::CPageHilitesProvider> hilites);
    void Rotate(double delta);
    // The current page's view properties (created on first use; a provider is made when none
    // was given yet, so the setters work before a load).
    TzImage::CPageViewProperties& CurrentPageProps();
    TzImage::CPageHilitesProvider& HilitesProvider() const;
    void ResetBase();

    std::string m_strFileName;
    int m_bMultiPage = 0;
    int m_nPageCount = 0;
    int m_nCurrentPage = -1;
    int m_bPageModified = 0;
    std::uint32_t m_nMinZoom = 10;
    std::uint32_t m_nMaxZoom = 1000;
    bool m_bLoadOption;
    TzImage::CGlobalViewProperties m_globalProps;
    std::shared_ptr<TzImage::CPageViewPropertiesProvider> m_pViewPropsProvider;
    mutable std::shared_ptr<TzImage::CPageHilitesProvider> m_pHilitesProvider;
};
