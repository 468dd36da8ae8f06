#pragma once
#include <memory>
#include <string>

#include "images/engine/TzImage.h"

struct FIBITMAP;
struct FIMULTIBITMAP;

// The image engine's last error: the failure text of a load, save or append, or the last
// message FreeImage or a plug-in reported. Process-wide, written by the loading thread.
extern std::string g_strLastImageError;
// The FreeImage format ids of the program's plug-ins; -1 until they are registered.
extern int g_fifJBIG2;
extern int g_fifPDF;
extern int g_fifPEX;

// The paged image over FreeImage: one open file and one current page. Multi-page formats stay
// open as a FreeImage multi-page bitmap with one page locked; single-page files are loaded
// again at every page change.
class CTzImageFIImpl : public CTzImage {
public:
    // With loadOption, pages of multi-page files are loaded with load flag 1 (PDF at print
    // resolution, exhibit pages held to the limits).
    explicit CTzImageFIImpl(bool loadOption);
    ~CTzImageFIImpl() override;

    bool CreateFromHBITMAP(const HDIB& bitmap) override;
    // A 32-bit page of the canvas's size.
    bool CreateFromHBITMAP(const DibCanvas& canvas);
    using CTzImage::Load;
    int Load(const std::string& path, const std::string& dataFolder, int page,
             std::shared_ptr<TzImage::CPageViewPropertiesProvider> viewProps,
             std::shared_ptr<TzImage::CPageHilitesProvider> hilites) override;
    int Save(const std::string& path, bool jpegFix) override;
    int AppendPage(void* multiPageBitmap) override;
    bool IsLoaded() override { return m_pCurrent != nullptr; }
    bool IsPdfBased(const std::string& path) override;
    TzImage::SizeF GetSize() override;
    TzImage::SizeF GetRes() override;
    TzImage::SizeF GetOriginalRes() override;
    const void* GetBitmapInfoHeader() override;
    const void* GetBitmapInfo() override;
    const void* GetBitmapBits() override;
    std::shared_ptr<const CPagePicture> GetPagePicture() override;
    std::string GetOcrTextInRect(float left, float top, float right, float bottom) override;
    bool CreateOcrRtfFile(const std::string& rtfPath) override;
    bool SetNewPage(int page) override;
    void PerformRotation(double angle) override;

    FIBITMAP* GetFIBITMAP();
    using CTzImage::IsMultiPage;
    // ICO, TIFF, GIF and the plug-ins' formats; -1 matches nothing.
    static bool IsMultiPage(int format);
    // Both consume the input: the result is the input itself or a converted bitmap (the
    // input then freed); null on failure, the input freed.
    static FIBITMAP* LimitTo24BitColor(FIBITMAP* bitmap);
    static FIBITMAP* MakeAcceptableForJPEG(FIBITMAP* bitmap);
    // Run at the start of every load: an exhibit whose first page is a PDF is opened as a
    // temporary copy of that PDF; names the exhibit's OCR file. False when the exhibit fails.
    bool CachePDF(const std::string& path, const std::string& dataFolder);
    // The FreeImage output-message callback: the message becomes g_strLastImageError.
    static void OutputMessage(int format, const char* message);
    // Closes what is open (with a non-zero argument) and resets the state.
    void Init(int close);

    int GetFormat() const { return m_nFormat; }
    int GetImageType() const { return m_nImageType; }
    const std::string& GetCachedPdfPath() const { return m_strCachedPdf; }
    const std::string& GetExhibitName() const { return m_strExhibitName; }
    const std::string& GetOcrFilePath() const { return m_strOcrFilePath; }

private:
    void SetCurrentBitmap(FIBITMAP* locked, std::shared_ptr<FIBITMAP> owned);
    void UnlockCurrent();

    int m_nImageType = 0;
    int m_nFormat = -1;
    FIMULTIBITMAP* m_pMultiBitmap = nullptr;
    // The current page: locked in the multi-page bitmap, or owned (m_ownedPage).
    FIBITMAP* m_pCurrent = nullptr;
    std::shared_ptr<FIBITMAP> m_ownedPage;
    // Handed out to holders; made on first request for a locked page (a clone).
    std::shared_ptr<const CPagePicture> m_picture;
    std::string m_strPdfTestPath;
    std::string m_strCachedPdf;
    std::string m_strExhibitName;
    std::string m_strOcrFilePath;
    int m_bPdfTestResult = 0;
};
