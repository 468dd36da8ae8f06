/*
 * Opens image files through FreeImage and keeps the bitmap of one current page, which queries,
 * saving, appending and pictures work from. Load closes the previous file, lets CachePDF swap a
 * packaged PDF for a temporary copy, detects the format, opens multi-page files and ends in
 * SetNewPage, which fetches the bitmap and announces it. The current bitmap is either a page
 * locked in the open multi-page bitmap or one owned through a shared pointer, and SetCurrentBitmap
 * switches between the two. A locked page has to be given back through UnlockCurrent before
 * another is taken or the file is closed. Failures are mostly reported as a zero or false result
 * with a text in a global string.
 */
#include "images/engine/TzImageFIImpl.h"

#include <FreeImage.h>
#include <tiffio.h>

#include <cstring>

#include "devkit/VXException.h"
#include "foundation/files/XFileName.h"
#include "foundation/files/XFileSys.h"
#include "foundation/logstartup/ElapsedTime.h"
#include "images/engine/EngineLog.h"
#include "images/engine/ImageManager.h"
#include "images/engine/OcrText.h"
#include "images/exhibits/PEXFile.h"
#include "images/exhibits/PdfExportOptions.h"
#include "images/exhibits/PexAuxData.h"
#include "platform/fs/FileSystem.h"

// Shared by all images, so it holds the latest text from whichever object wrote last. Load and
// both CreateFromHBITMAP versions clear it at the start.
std::string g_strLastImageError;
// These ids hold -1 until set elsewhere. IsMultiPage turns -1 away first, so an unset id never
// matches an unknown format.
int g_fifJBIG2 = -1;
int g_fifPDF = -1;
int g_fifPEX = -1;

namespace {

constexpr const char* kSource = "TzImageFIImpl";

// These have to be macros: __LINE__ and __func__ then name the place of the call and not a shared
// helper.
#define FI_DEBUG(text) TzImage::log::at(0, kSource, __LINE__, __func__, text)
#define FI_DEBUGF(...) TzImage::log::atF(0, kSource, __LINE__, __func__, __VA_ARGS__)
#define FI_ERROR(text) TzImage::log::at(3, kSource, __LINE__, __func__, text)
#define FI_SIGNATURE() FI_DEBUG(std::string("CTzImageFIImpl::") + __func__)

// Plain text replacement of the first %s, not printf formatting, so percent signs inside the path
// stay as they are. A format without %s comes back unchanged.
std::string withPath(const char* format, const std::string& path) {
    std::string text = format;
    const auto at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, path);
    return text;
}

// Compares only the last n characters, ignoring case. For "A.PDF" and ".pdf", n is 4 and the
// comparison starts at index 1. A text shorter than the tail is refused first, as the index would
// wrap below zero.
bool endsWithNoCase(const std::string& text, const char* tail) {
    const std::size_t n = std::strlen(tail);
    if (text.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != std::tolower(tail[i]))
            return false;
    return true;
}

// With equal lengths the tail test covers the whole string.
bool equalNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && endsWithNoCase(a, b.c_str());
}

// Null stays an empty pointer, so callers can test the result of a failed FreeImage call. Only for
// bitmaps that may be unloaded freely; a page locked in a multi-page bitmap must go back through
// FreeImage_UnlockPage instead.
std::shared_ptr<FIBITMAP> own(FIBITMAP* bitmap) {
    if (!bitmap) return nullptr;
    return std::shared_ptr<FIBITMAP>(bitmap, [](FIBITMAP* b) { FreeImage_Unload(b); });
}

}  // namespace

// Nothing is open yet, so 0 skips the closing step and only sets the starting values.
CTzImageFIImpl::CTzImageFIImpl(bool loadOption) : CTzImage(loadOption) {
    Init(0);
}

CTzImageFIImpl::~CTzImageFIImpl() {
    Init(1);
}

// Each message replaces the one before. Null is stored as empty text, because a std::string cannot
// be assigned from a null pointer.
void CTzImageFIImpl::OutputMessage(int format, const char* message) {
    (void)format;
    g_strLastImageError = message ? message : "";
    FI_DEBUG(g_strLastImageError + "\n");
}

bool CTzImageFIImpl::IsMultiPage(int format) {
    if (format == -1) return false;
    return format == FIF_ICO || format == FIF_TIFF || format == FIF_GIF || format == g_fifJBIG2 ||
           format == g_fifPDF || format == g_fifPEX;
}

// m_bPageModified tells FreeImage whether to keep the changes made to the locked page; with 0 they
// are dropped. Afterwards m_pCurrent is null, as the unlocked bitmap may no longer be used.
void CTzImageFIImpl::UnlockCurrent() {
    if (m_pMultiBitmap && m_pCurrent) FreeImage_UnlockPage(m_pMultiBitmap, m_pCurrent, m_bPageModified);
    SetCurrentBitmap(nullptr, nullptr);
}

// Sets the owner, the raw pointer and the cached picture together so that they cannot disagree. An
// owned bitmap takes precedence over a locked one. The previous owned bitmap is unloaded once no
// picture shares it, but a previous locked page is not unlocked here; UnlockCurrent does that.
void CTzImageFIImpl::SetCurrentBitmap(FIBITMAP* locked, std::shared_ptr<FIBITMAP> owned) {
    // Pictures already handed out keep their own share; only this object lets go here.
    m_picture.reset();
    m_ownedPage = std::move(owned);
    m_pCurrent = m_ownedPage ? m_ownedPage.get() : locked;
}

// Returns the object to its empty state. With a nonzero argument it first releases the open file;
// with 0 that step is left out. The cached PDF is deleted in both cases.
void CTzImageFIImpl::Init(int close) {
    if (close) {
        if (m_bMultiPage && m_pMultiBitmap) {
            // The page goes back before the multi-page bitmap closes, since the lock belongs to
            // that bitmap and m_pCurrent would otherwise point into freed memory.
            UnlockCurrent();
            FreeImage_CloseMultiBitmap(m_pMultiBitmap, 0);
        } else {
            SetCurrentBitmap(nullptr, nullptr);
        }
    }
    // Comes after the close, because a file that is still open may refuse deletion. A failed
    // deletion is only logged, and the name is forgotten either way.
    if (!m_strCachedPdf.empty()) {
        if (plat::fs::removeFile(m_strCachedPdf) != 0)
            FI_ERROR("Failed to delete: " + std::string(std::strerror(errno)) + "  " + m_strCachedPdf);
        m_strCachedPdf.clear();
    }
    m_strExhibitName.clear();
    m_strOcrFilePath.clear();
    ResetBase();
    m_nImageType = 0;
    m_nFormat = -1;
    m_pMultiBitmap = nullptr;
    SetCurrentBitmap(nullptr, nullptr);
}

// Returns 1 when the requested page is shown, otherwise 0. The previous image is closed before the
// new file is examined, so a failed load does not bring it back. Exceptions from opening a package
// pass through to the caller.
int CTzImageFIImpl::Load(const std::string& path, const std::string& dataFolder, int page,
                         std::shared_ptr<TzImage::CPageViewPropertiesProvider> viewProps,
                         std::shared_ptr<TzImage::CPageHilitesProvider> hilites) {
    FI_DEBUGF("Loading file %s and page %d", path.c_str(), page);
    g_strLastImageError.clear();
    // Has to run before CachePDF: it deletes the temporary copy of the previous file, whose name
    // CachePDF would overwrite.
    Init(1);
    m_strFileName = path;
    if (!CachePDF(path, dataFolder)) return 0;

    // From here on m_strFileName may name the temporary PDF, while messages to the user still show
    // the path they gave. FreeImage decides by the file's signature, so a wrong extension does not
    // matter for formats it can recognise.
    m_nFormat = FreeImage_GetFileType(m_strFileName.c_str(), 0);
    FI_DEBUGF("Loading file %s and page %d and format", m_strFileName.c_str(), page);
    if (m_nFormat == FIF_UNKNOWN) {
        g_strLastImageError = withPath("Unable to load file \"%s\". It is not in the required format.", path);
        return 0;
    }
    m_bMultiPage = IsMultiPage(m_nFormat) ? 1 : 0;
    LoadBase(std::move(viewProps), std::move(hilites));
    if (m_bMultiPage) {
        // The three switches mean: do not create a new file, do not open read-only, keep the page
        // cache in memory. The last argument is the load flag passed to the format's plugin.
        m_pMultiBitmap = FreeImage_OpenMultiBitmap(FREE_IMAGE_FORMAT(m_nFormat), m_strFileName.c_str(), FALSE,
                                                   FALSE, TRUE, m_bLoadOption ? 1 : 0);
        if (m_pMultiBitmap) {
            m_nPageCount = FreeImage_GetPageCount(m_pMultiBitmap);
            FI_DEBUGF("FreeImage_OpenMultiBitmap opened successfully page count %d", m_nPageCount);
        }
    } else {
        m_nPageCount = 1;
    }
    return SetNewPage(page) ? 1 : 0;
}

// True only when a bitmap for a different page was obtained. Asking for the page already current
// returns false at once, without reloading and without a signal. A page outside 0 to m_nPageCount
// - 1 gets no bitmap from a multi-page file.
bool CTzImageFIImpl::SetNewPage(int page) {
    FI_DEBUGF("CTzImageFIImpl::SetNewPage(%d)", page);
    if (page == m_nCurrentPage) return false;
    m_nCurrentPage = page;
    int result = 0;
    if (m_pMultiBitmap) {
        if (m_pCurrent) {
            FI_DEBUG("Unlocking multipage");
            // The old page must be unlocked while m_pCurrent still points to it; the next
            // SetCurrentBitmap would lose the pointer and leave the page locked.
            UnlockCurrent();
        }
        m_nImageType = 0;
        if (page >= 0 && page < m_nPageCount) {
            FI_DEBUG("Locking multipage");
            SetCurrentBitmap(FreeImage_LockPage(m_pMultiBitmap, page), nullptr);
        }
    } else {
        FI_DEBUG("Unload / Load single page");
        // Letting go of the old bitmap before decoding avoids holding both in memory, unless a
        // picture still shares the old one.
        SetCurrentBitmap(nullptr, nullptr);
        // Only PDF-based files get the load option here, as the meaning of flag 1 differs between
        // FreeImage formats.
        const int flags = (IsPdfBased(m_strFileName) && m_bLoadOption) ? 1 : 0;
        SetCurrentBitmap(nullptr,
                         own(FreeImage_Load(FREE_IMAGE_FORMAT(m_nFormat), m_strFileName.c_str(), flags)));
    }
    if (m_pCurrent) {
        // The inversion changes the bitmap in memory and comes before the signal, so listeners see
        // the corrected page.
        if (m_nFormat == FIF_TIFF &&
            TzImage::CImageManager::IsMinIsBlackFaxPageInFile(page, m_strFileName.c_str()))
            FreeImage_Invert(m_pCurrent);
        m_nImageType = FreeImage_GetImageType(m_pCurrent);
        // Slots run inside this call. The page number, bitmap and image type are already set, so
        // they can query the new page.
        m_sigPageChanged(m_nCurrentPage);
        result = 1;
    }
    FI_DEBUGF("CTzImageFIImpl::SetNewPage status %d", result);
    return result != 0;
}

// Remembers the answer for the last path, compared without case, so repeated questions do not open
// the package again. A .pdf is judged by its extension alone; a .pex counts when it is an image
// exhibit whose first page was originally a PDF. A package that cannot be read counts as not PDF,
// and that answer is remembered too.
bool CTzImageFIImpl::IsPdfBased(const std::string& path) {
    if (equalNoCase(path, m_strPdfTestPath)) return m_bPdfTestResult != 0;
    m_strPdfTestPath = path;
    m_bPdfTestResult = 0;
    if (endsWithNoCase(path, ".pdf")) {
        m_bPdfTestResult = 1;
    } else if (endsWithNoCase(path, ".pex")) {
        try {
            std::unique_ptr<IPEXFile> exhibit = CPEXFileFactory::OpenImagePEXFile(path);
            CPexAuxData aux;
            if (exhibit && exhibit->ReadAuxData(&aux, PEX_AUX_META | PEX_AUX_PAGES) && aux.m_bIsImage &&
                !aux.m_Pages.empty() && aux.m_Pages[0] && IsPdfFileName(aux.m_Pages[0]->m_strOriginal))
                m_bPdfTestResult = 1;
        } catch (CVXException* e) {
            // The exception arrives as a pointer and has to be released through its own Delete. It
            // stops here because this is only a question; CachePDF lets the same failure reach the
            // caller.
            e->Delete();
        } catch (...) {
        }
    }
    return m_bPdfTestResult != 0;
}

// Prepares a .pex package for loading; other files pass untouched. False stops Load. For an image
// exhibit it sets the name and path used for OCR lookups, and when the first page is a PDF it also
// redirects m_strFileName to a temporary copy.
bool CTzImageFIImpl::CachePDF(const std::string& path, const std::string& dataFolder) {
    if (!endsWithNoCase(path, ".pex")) return true;
    // A missing or unreadable package throws to the caller of Load.
    std::unique_ptr<IPEXFile> exhibit = CPEXFileFactory::OpenImagePEXFile(path);
    if (!exhibit) {
        FI_ERROR("Failed to open PEX file " + path);
        return false;
    }
    CPexAuxData aux;
    if (!exhibit->ReadAuxData(&aux, PEX_AUX_META | PEX_AUX_PAGES)) {
        FI_ERROR("IPEXFile.ReadAuxData() failed.");
        return false;
    }
    FI_DEBUG("ReadAuxData Getpagecount: " + std::to_string(aux.m_dwTotalPages));
    // Still a success: m_strFileName keeps naming the package, and Load goes on to detect its
    // format.
    if (!aux.m_bIsImage || aux.m_Pages.empty()) return true;
    if (!aux.m_Pages[0]) {
        FI_ERROR("CPexAuxData.GetPage(0) returned NULL, but CPexAuxData.GetPageCount() > 0");
        return false;
    }
    if (IsPdfFileName(aux.m_Pages[0]->m_strOriginal)) {
        std::string extracted;
        if (!exhibit->GetFile(0, extracted)) {
            FI_ERROR("Failed to extract PDF file from PEX file " + path);
            return false;
        }
        FI_DEBUGF("Successfully got temp pdf filename %s", extracted.c_str());
        std::string copy;
        // FreeImage will work on this copy and not on the extracted file, so its lifetime is in
        // this object's hands.
        bool copied = CreateUniqueTempFile("CachePDF", GetTempFolderPath().c_str(), copy, ".PDF");
        if (copied) {
            CElapsedTimer timer("CTzImageFIImpl::Copy File");
            copied = plat::fs::copyFile(extracted, copy, false) == 0;
        }
        if (!copied) {
            FI_ERROR("Failed to copy PDF file for caching " + copy);
            // m_strCachedPdf is not set yet, so Init would not know of this file; it has to be
            // removed here.
            if (!copy.empty()) plat::fs::removeFile(copy);
            return false;
        }
        m_strFileName = copy;
        // Marks the copy for deletion by the next Init, at the next load or in the destructor.
        m_strCachedPdf = copy;
    }
    // The GUID is preferred, and the title from the package path stands in when there is none.
    // With the name Ex1 and the data folder D:\Case, the OCR path becomes D:\Case\OCR\Ex1.xml. The
    // file is not checked for here.
    m_strExhibitName = aux.m_strGUID.empty() ? XFileName(path.c_str()).GetTitle() : aux.m_strGUID;
    m_strOcrFilePath = dataFolder + "\\" + "OCR" + "\\" + m_strExhibitName + ".xml";
    return true;
}

// Takes over the bitmap passed in: the caller must go on with the result and forget its old
// pointer. Up to 24 bits the same bitmap comes back; a 32-bit one is converted and the original
// unloaded. Null means failure, and the input is then already freed.
FIBITMAP* CTzImageFIImpl::LimitTo24BitColor(FIBITMAP* bitmap) {
    if (!bitmap) return nullptr;
    try {
        const unsigned bpp = FreeImage_GetBPP(bitmap);
        FI_DEBUGF("Imput image type = %d and bpp = %d", int(FreeImage_GetColorType(bitmap)), int(bpp));
        if (bpp <= 24) return bitmap;
        FI_DEBUG("Limit image to 24 bit color");
        FIBITMAP* converted = FreeImage_ConvertTo24Bits(bitmap);
        FreeImage_Unload(bitmap);
        return converted;
    } catch (...) {
        FreeImage_Unload(bitmap);
        FI_DEBUG("Unexpected exception");
        return nullptr;
    }
}

// JPEG stores 8-bit grey or 24-bit colour, so everything else is converted. A 1-bit min-is-black
// page becomes 8-bit grey, while an 8-bit palette page, or one where zero is white, becomes
// 24-bit. Ownership works as in LimitTo24BitColor.
FIBITMAP* CTzImageFIImpl::MakeAcceptableForJPEG(FIBITMAP* bitmap) {
    if (!bitmap) return nullptr;
    try {
        const unsigned bpp = FreeImage_GetBPP(bitmap);
        FI_DEBUGF("Image type = %d and bpp = %d", int(FreeImage_GetColorType(bitmap)), int(bpp));
        FIBITMAP* converted = nullptr;
        if (FreeImage_GetColorType(bitmap) == FIC_MINISBLACK) {
            FI_DEBUG("Image appears to be monochrome");
            if (bpp == 8) return bitmap;
            FI_DEBUG("Image converting to Greyscale");
            converted = FreeImage_ConvertToGreyscale(bitmap);
        } else {
            FI_DEBUG("Image appears to be color");
            if (bpp == 24) return bitmap;
            FI_DEBUG("Image converting to 24Bits");
            converted = FreeImage_ConvertTo24Bits(bitmap);
        }
        FreeImage_Unload(bitmap);
        return converted;
    } catch (...) {
        FreeImage_Unload(bitmap);
        return nullptr;
    }
}

// Writes the current page in the format implied by the path's extension; nonzero means success.
// jpegFix matters only when that format is JPEG.
int CTzImageFIImpl::Save(const std::string& path, bool jpegFix) {
    FIBITMAP* work = nullptr;
    int result = 0;
    try {
        const FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(path.c_str());
        // The conversions below free their input, so they must work on a clone and leave the
        // current page intact.
        work = m_pCurrent ? FreeImage_Clone(m_pCurrent) : nullptr;
        if (!work) {
            FI_DEBUG(withPath("File \"%s\" cannot be saved. Unable to clone bitmap to save.", path));
            g_strLastImageError =
                withPath("File \"%s\" cannot be saved. Unable to create it in required format.", path);
            return 0;
        }
        work = LimitTo24BitColor(work);
        if (!work) {
            FI_DEBUG(withPath("File \"%s\" cannot be saved. Unable to limit bitmap to 24 bit color for save.",
                              path));
            g_strLastImageError =
                withPath("File \"%s\" cannot be saved. Unable to convert to the required format.", path);
            return 0;
        }
        FI_DEBUGF("Save bpp = %d", int(FreeImage_GetBPP(work)));
        if (jpegFix && format == FIF_JPEG) {
            work = MakeAcceptableForJPEG(work);
            if (!work) {
                g_strLastImageError = withPath(
                    "File \"%s\" cannot be saved. Unable to convert it to the required format.", path);
                return 0;
            }
        }
        FI_DEBUGF("Save format = %d", int(format));
        if (format == FIF_UNKNOWN || FreeImage_FIFSupportsWriting(format) != TRUE) {
            g_strLastImageError =
                withPath("File \"%s\" cannot be saved. It is not in the required format.", path);
        } else if (m_pCurrent) {
            result = FreeImage_Save(format, work, path.c_str(), 0);
            FI_DEBUGF("Save status = %d", result);
        }
    } catch (...) {
        FI_DEBUG(withPath("File \"%s\" cannot be saved. Unexpected exception while saving", path));
        g_strLastImageError = withPath("File \"%s\" cannot be saved.", path);
    }
    // Reached after a save, a refused format or an exception, and frees the clone once. The early
    // returns above leave only when work is null.
    if (work) FreeImage_Unload(work);
    return result;
}

// Returns 1 on success, otherwise 0. The target bitmap stays the caller's, who also closes it.
int CTzImageFIImpl::AppendPage(void* multiPageBitmap) {
    const char* failure = nullptr;
    try {
        FIBITMAP* copy = m_pCurrent ? FreeImage_Clone(m_pCurrent) : nullptr;
        if (!copy) {
            failure = "A new page cannot be appended to the image. Unable to clone bitmap for append.";
        } else if (!(copy = LimitTo24BitColor(copy))) {
            failure =
                "A new page cannot be appended to the image. Unable to limit bitmap to 24 bit color for "
                "save.";
        } else {
            FreeImage_AppendPage(static_cast<FIMULTIBITMAP*>(multiPageBitmap), copy);
            // FreeImage stores its own version of an appended page, so the clone is still ours to
            // free.
            FreeImage_Unload(copy);
            return 1;
        }
    } catch (...) {
        failure = "A new page cannot be appended to the image. Unexpected exception while appending.";
    }
    // Every path that gets here has set failure. The log receives the exact reason, the user a
    // general text.
    FI_DEBUG(failure);
    g_strLastImageError =
        "A new page cannot be appended to the image. Unable to convert to the required save format.";
    return 0;
}

// Accepts only uncompressed blocks with a positive width and nonzero height. The current bitmap is
// replaced only after the new one is complete, so a refused block leaves it alone. No page signal
// is sent.
bool CTzImageFIImpl::CreateFromHBITMAP(const HDIB& bitmap) {
    g_strLastImageError.clear();
    DibInfoHeader header;
    if (!GetDIBHeader(bitmap, header) || header.width <= 0 || header.height == 0 ||
        header.compression != kDibRgb)
        return false;
    const int height = header.height < 0 ? -header.height : header.height;
    // Sizes are kept in 64 bits so that row bytes times height cannot wrap and slip past the
    // length check.
    const std::uint64_t rowBytes = DibRowBytes(header.width, header.bitCount);
    const std::uint64_t palette = GetDIBPaletteSize(header);
    // Header, palette and all rows must fit into the block, since the copies below rely on it.
    // With a 40-byte header, no palette and 50 rows of 300 bytes, that is 40 + 15000 = 15040
    // bytes.
    if (bitmap->size() < DibInfoHeader::kBytes + palette + rowBytes * std::uint64_t(height)) return false;
    FIBITMAP* page = FreeImage_Allocate(header.width, height, header.bitCount);
    if (!page) return false;
    // Each palette entry takes 4 bytes. The smaller size wins: a 16-entry source copies 64 bytes
    // into an 8-bit page with room for 1024.
    if (palette && FreeImage_GetPalette(page))
        std::memcpy(FreeImage_GetPalette(page), bitmap->data() + DibInfoHeader::kBytes,
                    std::min<std::uint64_t>(palette, FreeImage_GetColorsUsed(page) * 4));
    const std::uint8_t* bits = GetDIBPixelBits(*bitmap);
    // The two row lengths are calculated separately, so taking the smaller keeps each copy inside
    // both rows.
    const std::size_t copyBytes = std::min<std::size_t>(rowBytes, FreeImage_GetPitch(page));
    // Row y counts from the bottom of the page. With three top-down rows, y = 0 reads source row 2
    // and y = 2 reads source row 0.
    for (int y = 0; y < height; ++y) {
        // A top-down block (negative height) is turned into FreeImage's bottom-up rows.
        const int sourceRow = header.height < 0 ? height - 1 - y : y;
        std::memcpy(FreeImage_GetScanLine(page, y), bits + rowBytes * std::uint64_t(sourceRow), copyBytes);
    }
    // Both sides use dots per metre, so no conversion is needed. A zero is kept, and GetRes later
    // turns it into 96 dpi.
    FreeImage_SetDotsPerMeterX(page, unsigned(header.xPelsPerMeter));
    FreeImage_SetDotsPerMeterY(page, unsigned(header.yPelsPerMeter));
    SetCurrentBitmap(nullptr, own(page));
    return true;
}

// Builds a 32-bit page from canvas pixels stored row after row without padding. Surplus pixels are
// ignored, too few are refused. As above, the current bitmap changes only on success.
bool CTzImageFIImpl::CreateFromHBITMAP(const DibCanvas& canvas) {
    g_strLastImageError.clear();
    if (canvas.width <= 0 || canvas.height <= 0 ||
        canvas.pixels.size() < std::size_t(canvas.width) * std::size_t(canvas.height))
        return false;
    FIBITMAP* page = FreeImage_Allocate(canvas.width, canvas.height, 32);
    if (!page) return false;
    // 0x00RRGGBB words are FreeImage's blue, green, red, spare bytes in memory; rows turn
    // from top first to bottom first.
    for (int y = 0; y < canvas.height; ++y)
        std::memcpy(FreeImage_GetScanLine(page, canvas.height - 1 - y),
                    &canvas.pixels[std::size_t(y) * canvas.width], std::size_t(canvas.width) * 4);
    SetCurrentBitmap(nullptr, own(page));
    return true;
}

TzImage::SizeF CTzImageFIImpl::GetSize() {
    if (!m_pCurrent) return {0, 0};
    return {float(FreeImage_GetWidth(m_pCurrent)), float(FreeImage_GetHeight(m_pCurrent))};
}

// Converts dots per metre to dots per inch without rounding: 3780 gives about 96.01. Without a
// page the answer is 300, and an axis with no recorded value gets 96.
TzImage::SizeF CTzImageFIImpl::GetRes() {
    if (!m_pCurrent) return {300, 300};
    float x = float(FreeImage_GetDotsPerMeterX(m_pCurrent) * 0.0254);
    float y = float(FreeImage_GetDotsPerMeterY(m_pCurrent) * 0.0254);
    if (x == 0) x = 96;
    if (y == 0) y = 96;
    return {x, y};
}

// One stored number serves both axes. Type and length are checked before the value is read as a
// double; any mismatch falls back to GetRes.
TzImage::SizeF CTzImageFIImpl::GetOriginalRes() {
    FITAG* tag = nullptr;
    if (m_pCurrent && FreeImage_GetMetadata(FIMD_CUSTOM, m_pCurrent, "OriginalRes", &tag) && tag &&
        FreeImage_GetTagType(tag) == FIDT_DOUBLE && FreeImage_GetTagLength(tag) >= 8) {
        double value = 0;
        // The tag value is an untyped pointer, so copying the bytes avoids relying on its
        // alignment.
        std::memcpy(&value, FreeImage_GetTagValue(tag), sizeof value);
        return {float(value), float(value)};
    }
    return GetRes();
}

// The pointer is only lent: the caller must not unload it, and it goes stale when the page
// changes.
FIBITMAP* CTzImageFIImpl::GetFIBITMAP() {
    FI_DEBUG("CTzImageFIImpl::GetFIBITMAP");
    FI_DEBUG(m_pCurrent ? "Success" : "Failure");
    return m_pCurrent;
}

const void* CTzImageFIImpl::GetBitmapInfoHeader() {
    FI_DEBUG("CTzImageFIImpl::GetBitmapInfoHeader");
    FI_DEBUG(m_pCurrent ? "Success" : "Failure");
    return m_pCurrent ? FreeImage_GetInfoHeader(m_pCurrent) : nullptr;
}

const void* CTzImageFIImpl::GetBitmapInfo() {
    FI_DEBUG("CTzImageFIImpl::GetBitmapInfo");
    FI_DEBUG(m_pCurrent ? "Success" : "Failure");
    return m_pCurrent ? FreeImage_GetInfo(m_pCurrent) : nullptr;
}

const void* CTzImageFIImpl::GetBitmapBits() {
    FI_DEBUG("CTzImageFIImpl::GetBitmapBits");
    FI_DEBUG(m_pCurrent ? "Success" : "Failure");
    return m_pCurrent ? FreeImage_GetBits(m_pCurrent) : nullptr;
}

std::shared_ptr<const CPagePicture> CTzImageFIImpl::GetPagePicture() {
    if (!m_pCurrent) return nullptr;
    // Built on first request and then handed out again until SetCurrentBitmap drops it, so a
    // locked page is cloned at most once while it stays current.
    if (!m_picture) {
        // A locked page belongs to the multi-page bitmap and goes at the next unlock, so the
        // picture gets its own clone; an owned page is shared as it is.
        std::shared_ptr<FIBITMAP> pixels = m_ownedPage ? m_ownedPage : own(FreeImage_Clone(m_pCurrent));
        if (!pixels) return nullptr;
        m_picture = std::make_shared<const CPagePicture>(std::move(pixels));
    }
    return m_picture;
}

// Uses the names prepared by CachePDF and the zero-based current page. Without an OCR service the
// result is empty.
std::string CTzImageFIImpl::GetOcrTextInRect(float left, float top, float right, float bottom) {
    std::shared_ptr<IImageOcrText> ocr = GetImageOcrText();
    if (!ocr) return {};
    return ocr->GetTextInRect(m_strOcrFilePath, m_strExhibitName, m_nCurrentPage, left, top, right, bottom);
}

// Covers the exhibit as a whole, so no page number is passed. False when there is no OCR service
// or it reports failure.
bool CTzImageFIImpl::CreateOcrRtfFile(const std::string& rtfPath) {
    std::shared_ptr<IImageOcrText> ocr = GetImageOcrText();
    return ocr && ocr->CreateRtfFile(m_strOcrFilePath, m_strExhibitName, rtfPath);
}

// Only logs the call; the pixels are not turned, so saving and GetSize still use the unrotated
// page.
void CTzImageFIImpl::PerformRotation(double angle) {
    (void)angle;
    FI_SIGNATURE();
}
