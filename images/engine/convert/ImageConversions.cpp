/*
 * Writes exhibit pages, single PDF pages and bitmap regions to image files through FreeImage. An
 * exhibit is first test-read, then loaded as a paged image whose pages are either appended to one
 * TIFF or saved as separate files. A PDF page is cloned out of its document, converted to the
 * requested colour format, given its compression and resolution, and saved. The region functions
 * wrap their input in a paged image and share one crop-and-save routine. Results are integers with
 * 0 for failure; exceptions raised while exhibit pages are saved are logged and turned into 0.
 */
#include <FreeImage.h>

#include <algorithm>
#include <cstdarg>
#include <memory>

#include "devkit/VXException.h"
#include "foundation/text/TextHelpers.h"
#include "images/engine/EngineLog.h"
#include "images/engine/ImageManager.h"
#include "images/engine/TzImageFIImpl.h"
#include "images/exhibits/PEXFile.h"
#include "images/exhibits/PdfExportOptions.h"
#include "images/exhibits/PexAuxData.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CharClass.h"

namespace TzImage {
namespace {

constexpr const char* kSource = "TzImageManager";

#define CONVERT_DEBUGF(...) log::atF(0, kSource, __LINE__, __func__, __VA_ARGS__)

// The file FreeImage opens for a system name: '\' maps to '/', folders match without case.
std::string hostName(const std::string& name) {
    if (auto host = plat::fs::hostPath(name)) return *host;
    std::string plain = name;
    std::replace(plain.begin(), plain.end(), '\\', '/');
    return plain;
}

// Text beyond the 2048-byte buffer is cut off but still terminated. The format attribute lets the
// compiler check the arguments against the format string. Callers rely on this not returning: they
// carry no else branch after a failed check.
[[noreturn]] __attribute__((format(printf, 2, 3))) void raise(unsigned long line, const char* format, ...) {
    char text[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    ThrowVXExceptionFn(0, text, nullptr, kSource, line, false);
}

struct BitmapDeleter {
    void operator()(FIBITMAP* dib) const {
        if (dib) FreeImage_Unload(dib);
    }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

// Replaces the bitmap by a conversion of it; false (the bitmap kept) when the conversion fails.
bool convert(Bitmap& dib, FIBITMAP* converted) {
    // The conversion has already run on the old bitmap when this is called, so freeing the old one
    // here is in order. On failure the caller's early return frees it.
    if (!converted) return false;
    dib.reset(converted);
    return true;
}

// Reading the auxiliary data is the proof that the file is an exhibit. The exception arrives as a
// pointer and is deleted here, so an unreadable file becomes a plain false.
bool readsAsExhibit(const std::string& source) {
    try {
        std::unique_ptr<IPEXFile> file = CPEXFileFactory::OpenPEXFile(source);
        CPexAuxData aux;
        const bool read = file && file->ReadAuxData(&aux, PEX_AUX_ALL);
        if (file) file->Close();
        return read;
    } catch (CVXException* e) {
        e->Delete();
        return false;
    }
}

int saveRegion(CTzImageFIImpl& image, const RectF& region, const std::string& path, bool wholeOnCropFailure) {
    FIBITMAP* page = image.GetFIBITMAP();
    // The page stays owned by the image and is not freed here. Pages below 24 bits are refused
    // before any cropping, so wholeOnCropFailure does not help them.
    if (!page || FreeImage_GetBPP(page) < 24) return 0;
    const FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(path.c_str());
    // FreeImage_Copy takes edges, not a size, with right and bottom exclusive: a region at (30,
    // 10) of 40 x 30 passes 30, 10, 70, 40. It returns null when the rectangle leaves the page,
    // which leads to the fallback below.
    Bitmap copy(FreeImage_Copy(page, int(region.X), int(region.Y), int(region.X + region.Width),
                               int(region.Y + region.Height)));
    if (!copy) {
        if (!wholeOnCropFailure) return 0;
        copy.reset(FreeImage_Clone(page));
        if (!copy) return 0;
    }
    // The copy has the page's depth, so testing the page is enough. A 32-bit page loses its alpha
    // here, and the file receives 24-bit pixels.
    if (FreeImage_GetBPP(page) != 24 && !convert(copy, FreeImage_ConvertTo24Bits(copy.get()))) return 0;
    if (format == FIF_UNKNOWN) return 0;
    return FreeImage_Save(format, copy.get(), hostName(path).c_str(), 0);
}

}  // namespace

int CImageManager::SavePEXAs(const std::string& source, const std::string& folderIn,
                             const std::string& nameIn, const std::string& extensionIn,
                             void (*progress)(short page, void* context), void* context, bool alwaysNumber) {
    CONVERT_DEBUGF("CImageManager::SavePEXAs(%s, %s, %s, %s)", source.c_str(), folderIn.c_str(),
                   nameIn.c_str(), extensionIn.c_str());
    // Leading dots go, so "png" and ".png" mean the same. For an empty or all-dots extension the
    // search returns npos, which min turns into the length, because substr would throw on npos.
    std::string extension =
        extensionIn.substr(std::min(extensionIn.find_first_not_of('.'), extensionIn.size()));
    // Trailing dots go, turning "N." into "N". If nothing else is left, npos + 1 wraps to 0 and
    // the name becomes empty. The folder loses its trailing backslashes the same way, so exactly
    // one can be added when paths are built.
    std::string name = nameIn.substr(0, nameIn.find_last_not_of('.') + 1);
    std::string folder = folderIn.substr(0, folderIn.find_last_not_of('\\') + 1);

    const std::string hostSource = hostName(source);
    const FREE_IMAGE_FORMAT inFormat = FreeImage_GetFileType(hostSource.c_str(), 0);
    // FreeImage accepts a bare extension without a dot here, so no file name has to be made up.
    const FREE_IMAGE_FORMAT outFormat = FreeImage_GetFIFFromFilename(extension.c_str());
    CONVERT_DEBUGF("Source PEX %s, In format %d, Destination ext %s, destination format %d", source.c_str(),
                   int(inFormat), extension.c_str(), int(outFormat));
    if (!readsAsExhibit(hostSource)) {
        log::at(3, kSource, __LINE__, __func__, "Unable to read pex file.");
        return 0;
    }

    // Declared outside the try block so that the code after the handlers can close it whether the
    // pages succeeded or not.
    FIMULTIBITMAP* multi = nullptr;
    int result = 0;
    // Each refusal below is raised as an exception, so it ends in the handler that logs its text
    // and sets the result to 0.
    try {
        if (!plat::text::endsWithNoCase(source, ".pex"))
            raise(__LINE__, "File \"%s\" cannot be saved. It is not in the required format.", source.c_str());
        if (outFormat == FIF_UNKNOWN || !FreeImage_FIFSupportsWriting(outFormat))
            raise(__LINE__, "File \"%s\" cannot be saved. Format for \"%s Save As\" is not supported.",
                  source.c_str(), plat::text::toUpper(extension).c_str());
        auto image = std::make_unique<CTzImageFIImpl>(false);
        if (image->Load(hostSource, 0) != 1)
            raise(__LINE__, "File \"%s\" cannot be saved. Unable to load it in the required format.",
                  source.c_str());

        const std::string multiPath = folder + "\\" + name + "." + extension;
        if (outFormat == FIF_TIFF) {
            CONVERT_DEBUGF("FreeImage_OpenMultiBitmap %s", multiPath.c_str());
            // Creates a new, writable file and keeps the page cache in memory. If it cannot be
            // opened, multi stays null and the loop writes one TIFF per page instead.
            multi = FreeImage_OpenMultiBitmap(FIF_TIFF, hostName(multiPath).c_str(), TRUE, FALSE, TRUE, 0);
            if (!multi) CONVERT_DEBUGF("FreeImage_OpenMultiBitmap %s failed", multiPath.c_str());
        }
        for (int page = 0; page < image->GetPageCount(); ++page) {
            image->SetPage(page);
            if (multi) {
                if (!image->AppendPage(multi))
                    raise(__LINE__,
                          "File \"%s\" cannot be saved. Unable to append page %d to destination file \"%s\".",
                          source.c_str(), page, multiPath.c_str());
            } else {
                // Pages count from 0 but file names from 1: without alwaysNumber the pages become
                // N.png, N-2.png, N-3.png; with it the first is N-1.png.
                const std::string path =
                    alwaysNumber || page > 0
                        ? folder + "\\" + name + "-" + std::to_string(page + 1) + "." + extension
                        : multiPath;
                if (!image->Save(hostName(path), true))
                    raise(__LINE__,
                          "File \"%s\" cannot be saved. Unable to save page %d to destination file \"%s\".",
                          source.c_str(), page, path.c_str());
            }
            // Called only after the page was appended or saved, with its zero-based number.
            if (progress) progress(short(page), context);
        }
        result = 1;
    } catch (CVXException* e) {
        log::at(0, kSource, __LINE__, __func__, e->GetError());
        e->Delete();
        result = 0;
    } catch (...) {
        log::at(0, kSource, __LINE__, __func__, "Unexpected exception");
        result = 0;
    }
    // The file is written when it closes, on every path.
    if (multi) {
        const BOOL closed = FreeImage_CloseMultiBitmap(multi, 0);
        CONVERT_DEBUGF("FreeImage_CloseMultiBitmap = %d", int(closed));
        // A failed close turns success into failure, while a successful close does not hide an
        // earlier page error.
        if (result) result = closed;
    }
    return result;
}

int CImageManager::SavePdfPageBackwardsCompatability(const std::string& source, const std::string& folder,
                                                     std::string& outPath, int page,
                                                     pub4compat::CPdfExportOptions& options) {
    CONVERT_DEBUGF("CImageManager::SavePdfPageBackwardsCompatability(%s, %s, %d)", source.c_str(),
                   folder.c_str(), page);
    if (!plat::text::endsWithNoCase(source, ".pdf")) return 0;
    const std::string hostSource = hostName(source);
    const FREE_IMAGE_FORMAT inFormat = FreeImage_GetFileType(hostSource.c_str(), 0);
    // Image type 0 gives JPEG, any other value TIFF.
    const bool tiff = options.m_nImageType != 0;
    const FREE_IMAGE_FORMAT outFormat = tiff ? FIF_TIFF : FIF_JPEG;
    const char* extension = tiff ? ".tif" : ".jpg";
    CONVERT_DEBUGF("Image In File %s, in page %d, In format %d, out format %d", source.c_str(), page,
                   int(inFormat), int(outFormat));
    if (inFormat == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(inFormat) ||
        !FreeImage_FIFSupportsWriting(outFormat))
        return 0;

    Bitmap dib;
    if (CTzImageFIImpl::IsMultiPage(inFormat)) {
        FIMULTIBITMAP* multi = FreeImage_OpenMultiBitmap(inFormat, hostSource.c_str(), FALSE, TRUE, FALSE, 0);
        if (multi) {
            // A page out of range leaves dib empty, and the function returns 0 below.
            if (page >= 0 && page < FreeImage_GetPageCount(multi)) {
                if (FIBITMAP* locked = FreeImage_LockPage(multi, page)) {
                    // The locked page belongs to the multi-page bitmap, so it is cloned before
                    // being unlocked and the document closed. FALSE says that the page was not
                    // changed.
                    dib.reset(FreeImage_Clone(locked));
                    FreeImage_UnlockPage(multi, locked, FALSE);
                }
            }
            FreeImage_CloseMultiBitmap(multi, 0);
        }
    } else {
        // A single-page format has just this one image, so the page number only goes into the
        // output name.
        dib.reset(FreeImage_Load(inFormat, hostSource.c_str(), 0));
    }
    if (!dib) return 0;

    int flags = 0;
    if (!tiff) {
        // Only 25, 50 and 100 select their own quality; any other value, 75 included, is saved as
        // JPEG_QUALITYGOOD.
        switch (options.m_nJpegQuality) {
            case 25:
                flags = JPEG_QUALITYAVERAGE;
                break;
            case 50:
                flags = JPEG_QUALITYNORMAL;
                break;
            case 100:
                flags = JPEG_QUALITYSUPERB;
                break;
            default:
                flags = JPEG_QUALITYGOOD;
                break;
        }
    }
    enum Kind { kTrueColour = 0, kGrey = 1, kOther = 2 };
    const unsigned bpp = FreeImage_GetBPP(dib.get());
    // A 1-bit page counts as kOther, so a greyscale request converts it and a monochrome request
    // leaves it alone. An 8-bit page is grey only if its palette runs from black to white.
    const Kind kind = bpp >= 24 ? kTrueColour
                      : bpp == 4 || (bpp == 8 && FreeImage_GetColorType(dib.get()) == FIC_MINISBLACK)
                          ? kGrey
                          : kOther;
    CONVERT_DEBUGF("Image type = %d and bpp = %d", int(kind), int(bpp));
    switch (options.m_nColorFormat) {
        case 0:
            if (bpp != 24) {
                log::at(0, kSource, __LINE__, __func__, "Converting image to 24-bit");
                if (!convert(dib, FreeImage_ConvertTo24Bits(dib.get()))) return 0;
            }
            break;
        case 1:
            if (kind != kGrey) {
                log::at(0, kSource, __LINE__, __func__, "Converting image to greyscale");
                if (!convert(dib, FreeImage_ConvertToGreyscale(dib.get()))) return 0;
            }
            break;
        case 2:
            if (kind != kOther) {
                CONVERT_DEBUGF("Converting image to monochrome; threshold: %d / 255", 64);
                // Grey levels below 64 turn black and the rest white, so 63 is black and 64 is
                // white; only quite dark marks survive.
                if (!convert(dib, FreeImage_Threshold(dib.get(), 64))) return 0;
                // Written as a min-is-black fax page, which the image inverts back when it shows it.
                if (FreeImage_GetColorType(dib.get()) == FIC_MINISBLACK && options.m_nImageFormat == 0 &&
                    tiff)
                    FreeImage_Invert(dib.get());
            }
            break;
        default:
            break;
    }
    // Compression is chosen for monochrome TIFF only; with other colour formats FreeImage's
    // default applies.
    if (tiff && options.m_nColorFormat == 2) {
        switch (options.m_nImageFormat) {
            case 0:
                flags |= TIFF_CCITTFAX4;
                break;
            case 1:
                flags |= TIFF_LZW;
                break;
            case 2:
                flags |= TIFF_PACKBITS;
                break;
            default:
                break;
        }
    }
    // An inch-based resolution becomes dots per metre at 39.37 inches to the metre: 150 gives
    // 590550 / 100, cut to 5905. This only labels the image; no pixels are resampled.
    const unsigned dotsPerMetre = unsigned(options.m_nOutputResolution * 3937 / 100);
    FreeImage_SetDotsPerMeterX(dib.get(), dotsPerMetre);
    FreeImage_SetDotsPerMeterY(dib.get(), dotsPerMetre);
    std::string path = folder;
    AddTrailingBackslash(path);
    path += "p" + std::to_string(page) + extension;
    // Set only once the page has been read and converted, so earlier failures leave the caller's
    // string untouched. A failing save still leaves the path set.
    outPath = path;
    const int saved = FreeImage_Save(outFormat, dib.get(), hostName(path).c_str(), flags);
    CONVERT_DEBUGF("Image save return = %d", saved);
    return saved;
}

int CImageManager::SaveBitmapRegion(const HDIB& bitmap, const RectF& region, const std::string& path,
                                    bool wholeOnCropFailure) {
    // The image owns the page that saveRegion crops, so it has to live until that call returns.
    CTzImageFIImpl image(false);
    if (!image.CreateFromHBITMAP(bitmap)) return 0;
    return saveRegion(image, region, path, wholeOnCropFailure);
}

int CImageManager::SaveBitmapRegion(const DibCanvas& bitmap, const RectF& region, const std::string& path,
                                    bool wholeOnCropFailure) {
    CTzImageFIImpl image(false);
    // A canvas becomes a 32-bit page and so passes the depth check in saveRegion, unlike a bitmap
    // of 8 bits or fewer.
    if (!image.CreateFromHBITMAP(bitmap)) return 0;
    return saveRegion(image, region, path, wholeOnCropFailure);
}

}  // namespace TzImage
