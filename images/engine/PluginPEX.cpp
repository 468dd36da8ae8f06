/*
 * Lets FreeImage read exhibit packages as multi-page images. Open wraps FreeImage's own I/O
 * procedures as a byte source, opens the package on it and returns a PexData, which FreeImage
 * hands back to PageCount and Load until Close deletes it. Load extracts one page file from the
 * package and decodes it by calling FreeImage again with the format that the file's name gives.
 * PEXInit has to run first, because it sets the format id used in reports and reads the size
 * limits that Load applies. Open, PageCount, Validate and Load turn exceptions into reports and a
 * failure result.
 */
#include <FreeImage.h>

#include <cmath>
#include <cstring>
#include <string>

#include "devkit/VXException.h"
#include "images/engine/EngineLog.h"
#include "images/engine/ImageManager.h"
#include "images/engine/Plugins.h"
#include "images/engine/TzImageFIImpl.h"
#include "images/exhibits/PEXFile.h"
#include "images/exhibits/PexAuxData.h"
#include "platform/reg/Registry.h"

unsigned g_nPexPixelLimit = 0;
// Held in dots per metre, the unit FreeImage keeps resolutions in, so limitSinglePage can compare
// without converting.
int g_nPexDpmLimit = 0;

namespace {

constexpr const char* kSource = "PluginPEX";
int s_formatId = -1;

// The message is passed as an argument, never as the format: texts carry paths and '%'.
void report(const std::string& text) {
    FreeImage_OutputMessageProc(s_formatId, "%s", text.c_str());
}

// FreeImage asks for the page count and closes even after a failed open, with no data. The
// open's own report (with its content code) is the one the image must keep, so those two
// stay silent then.
bool s_openFailed = false;

#define PEX_LOG(level, text) TzImage::log::at(level, kSource, __LINE__, __func__, text)

// FreeImage's file procedures as the package reader's byte source.
struct HandleSource {
    FreeImageIO* io = nullptr;
    fi_handle handle = nullptr;

    // The returned source carries this object's address, so the object must neither move nor go
    // away while a package reads through it. The lambdas capture nothing and get their state back
    // from the void pointer.
    ZipByteSource source() {
        ZipByteSource s;
        s.handle = this;
        s.read = [](void* buffer, unsigned size, unsigned count, void* h) {
            auto* self = static_cast<HandleSource*>(h);
            return self->io->read_proc(buffer, size, count, self->handle);
        };
        s.seek = [](void* h, long offset, int origin) {
            auto* self = static_cast<HandleSource*>(h);
            return self->io->seek_proc(self->handle, offset, origin);
        };
        s.tell = [](void* h) {
            auto* self = static_cast<HandleSource*>(h);
            return self->io->tell_proc(self->handle);
        };
        return s;
    }
};

// One open exhibit: the source lives as long as the package reads from it.
struct PexData {
    // Members are destroyed in reverse order, so the package goes first and can still reach its
    // source while closing. Keep the source declared above the file.
    HandleSource source;
    std::unique_ptr<IPEXFile> file;
};

constexpr unsigned long kIdentityAndPages = PEX_AUX_META | PEX_AUX_PAGES;

const char* DLL_CALLCONV Format() {
    return "PEX";
}
const char* DLL_CALLCONV Description() {
    return "Portable Exhibit Format";
}
const char* DLL_CALLCONV Extension() {
    return "pex";
}

// The result is an owning raw pointer that Close must delete. Until release() the unique_ptr owns
// the object, so a null package or an exception frees it here.
void* OpenData(FreeImageIO* io, fi_handle handle) {
    try {
        auto data = std::make_unique<PexData>();
        data->source.io = io;
        data->source.handle = handle;
        // The byte source is taken from the heap object, not from a local, since its address must
        // stay valid after this function returns.
        data->file = CPEXFileFactory::OpenImagePEXFileWithHandle(data->source.source());
        if (!data->file) {
            report(
                "<OpenContentErr>eOpenFailContentDamaged</OpenContentErr>FreeImage Open() unable to open PEX "
                "file.");
            return nullptr;
        }
        return data.release();
    } catch (CVXException* e) {
        // The exception is thrown by pointer, so the handler has to release it with Delete(), and
        // only after its text has been used.
        report(e->GetError());
        e->Delete();
    } catch (...) {
        report("FreeImage Open() PEX plugin ecountered an unknown exception.");
    }
    return nullptr;
}

void* DLL_CALLCONV Open(FreeImageIO* io, fi_handle handle, BOOL) {
    void* data = OpenData(io, handle);
    // Set on every open, so a success clears what an earlier failure left behind.
    s_openFailed = data == nullptr;
    return data;
}

void DLL_CALLCONV Close(FreeImageIO*, fi_handle, void* data) {
    if (!data) {
        if (!s_openFailed) report("FreeImage Close() PEX plugin data is invalid");
        return;
    }
    // The cast back to PexData is needed for its destructor to run and close the package.
    delete static_cast<PexData*>(data);
}

// Counts the pages named by the aux data, not the files in the package: one file holding 12 pages
// gives 12. Load maps page numbers by the same total. Any failure gives 0.
int DLL_CALLCONV PageCount(FreeImageIO*, fi_handle, void* data) {
    try {
        if (!data) {
            if (!s_openFailed) report("FreeImage PageCount() PEX plugin data is invalid");
            return 0;
        }
        CPexAuxData aux;
        if (!static_cast<PexData*>(data)->file->ReadAuxData(&aux, kIdentityAndPages)) {
            report(
                "<OpenContentErr>eOpenFailContentDamaged</OpenContentErr>FreeImage PageCount() PEX plugin "
                "unable "
                "to read PEX AuxData");
            return 0;
        }
        TzImage::log::atF(0, kSource, __LINE__, __func__, "Returning page count of %d",
                          int(aux.m_dwTotalPages));
        return int(aux.m_dwTotalPages);
    } catch (CVXException* e) {
        report(e->GetError());
        e->Delete();
    } catch (...) {
        report("FreeImage PageCount() PEX plugin ecountered an unknown exception.");
    }
    return 0;
}

BOOL DLL_CALLCONV Validate(FreeImageIO* io, fi_handle handle) {
    BOOL result = FALSE;
    try {
        PEX_LOG(0, "Opening CPEXFileFactory::OpenImagePEXFileWithHandle");
        HandleSource source{io, handle};
        // The package is a temporary that ends with this condition, while the source on the stack
        // still exists.
        if (CPEXFileFactory::OpenImagePEXFileWithHandle(source.source())) {
            PEX_LOG(0, "PEX file validated");
            result = TRUE;
        } else {
            report(
                "<OpenContentErr>eOpenFailContentDamaged</OpenContentErr>FreeImage Open() unable to open PEX "
                "file.");
        }
    } catch (CVXException* e) {
        report(e->GetError());
        e->Delete();
    } catch (...) {
        report("FreeImage Validate() PEX plugin ecountered an unknown exception.");
    }
    TzImage::log::atF(0, kSource, __LINE__, __func__, "Returning PEX Validate value of %d", int(result));
    return result;
}

// The single-page file's bitmap held to the DPI and pixel limits (load flag bit 0).
FIBITMAP* limitSinglePage(FIBITMAP* dib, int nativeDpi) {
    // Takes over dib and returns either it or a smaller replacement, in which case dib has been
    // unloaded. Callers must go on with the returned pointer only.
    const unsigned w = FreeImage_GetWidth(dib), h = FreeImage_GetHeight(dib);
    const unsigned dx = FreeImage_GetDotsPerMeterX(dib), dy = FreeImage_GetDotsPerMeterY(dib);
    double s = 1;
    // With a limit of 5906 dots per metre (150 DPI), a 2550 x 3300 scan at 11811 (300 DPI) gets s
    // = 0.50004. Only the horizontal resolution is tested, and the one factor serves both sides.
    if (g_nPexDpmLimit != 0 && dx > unsigned(g_nPexDpmLimit)) s = double(g_nPexDpmLimit) / double(dx);
    // Counts the pixels left after the DPI step, with the sides truncated as the final size will
    // be: 1275 x 1650 = 2103750 in the example.
    const double pixels = s == 1 ? double(w) * double(h) : double(unsigned(w * s)) * double(unsigned(h * s));
    // The factor shrinks both sides, so the pixel ratio enters as its square root. A limit of
    // 1000000 multiplies s by 0.68945, giving 0.34475 and a bitmap of 879 x 1137, or 999423
    // pixels.
    if (g_nPexPixelLimit != 0 && pixels > g_nPexPixelLimit) s *= std::sqrt(double(g_nPexPixelLimit) / pixels);
    // s is exactly 1 unless one of the limits applied, so the comparison needs no tolerance.
    if (s == 1) {
        if (nativeDpi != 0) TzImage::CImageManager::SetOriginalRes(dib, nativeDpi);
        return dib;
    }
    const int width = int(w * s), height = int(h * s);
    // A very thin bitmap can truncate to a side of 0, for example width 1 at s = 0.5. It then
    // skips the rescale and takes the failure path.
    FIBITMAP* scaled = width > 0 && height > 0 ? FreeImage_Rescale(dib, width, height, FILTER_BOX) : nullptr;
    if (!scaled) {
        PEX_LOG(3, "FreeImage_Rescale(pDib, " + std::to_string(width) + ", " + std::to_string(height) +
                       ", FILTERBOX) failed.");
        report(
            "<OpenContentErr>eOpenFailResource</OpenContentErr>FreeImage Load() PEX plugin unable to rescale "
            "bitmap.");
        // A failed rescale does not fail the load: the caller gets the bitmap at full size.
        return dib;
    }
    // The resolution shrinks with the pixels, so the picture keeps its physical size.
    FreeImage_SetDotsPerMeterX(scaled, unsigned(dx * s));
    FreeImage_SetDotsPerMeterY(scaled, unsigned(dy * s));
    FreeImage_Unload(dib);
    // Records the resolution from before the scaling. Without a native DPI it is derived from dots
    // per metre: 11811 * 0.0254 is about 300.
    TzImage::CImageManager::SetOriginalRes(scaled, nativeDpi != 0 ? double(nativeDpi) : dx * 0.0254);
    return scaled;
}

// Returns a bitmap that the caller owns, or null. The three pointers live outside the try block so
// that the cleanup at the end runs after a failure or an exception too; the early returns come
// before anything is opened.
FIBITMAP* DLL_CALLCONV Load(FreeImageIO*, fi_handle, int page, int flags, void* data) {
    FIMULTIBITMAP* multi = nullptr;
    FIBITMAP* locked = nullptr;
    FIBITMAP* result = nullptr;
    std::string extracted;
    try {
        if (!data) {
            report("FreeImage Load() PEX plugin data is invalid.");
            return nullptr;
        }
        IPEXFile& file = *static_cast<PexData*>(data)->file;
        CPexAuxData aux;
        if (!file.ReadAuxData(&aux, kIdentityAndPages)) {
            report(
                "<OpenContentErr>eOpenFailContentDamaged</OpenContentErr>FreeImage Load() PEX plugin unable "
                "to "
                "read PEX AuxData.");
            return nullptr;
        }
        // FreeImage passes -1 when no particular page is asked for, which means the first one
        // here.
        if (page < 0) page = 0;
        int fileIndex = page, pageInFile = 0;
        // A package holds either one file per page or a single file with all pages. Page 4 of ten
        // becomes file 4, page 0 in the first layout and file 0, page 4 in the second.
        if (file.GetPageCount() == 1 && aux.m_dwTotalPages > 1) {
            fileIndex = 0;
            pageInFile = page;
        }
        // Looked up by file, so all pages of a single shared file use entry 0. A missing or null
        // entry gives 0, which leaves the original resolution unset.
        const int nativeDpi = std::size_t(fileIndex) < aux.m_Pages.size() && aux.m_Pages[fileIndex]
                                  ? aux.m_Pages[fileIndex]->m_nNativeDPI
                                  : 0;
        if (!file.GetFile(static_cast<unsigned long>(fileIndex), extracted)) {
            report(
                "<OpenContentErr>eOpenFailContentDamaged</OpenContentErr>FreeImage Load() PEX plugin unable "
                "to get "
                "PEX image file.");
            return nullptr;
        }
        const FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(extracted.c_str());
        if (format != FIF_UNKNOWN && CTzImageFIImpl::IsMultiPage(format)) {
            // Opened as an existing file, read-only. Only the PDF plug-in receives the load flags,
            // because bit 0 selects its rendering resolution.
            multi = FreeImage_OpenMultiBitmap(format, extracted.c_str(), FALSE, TRUE, FALSE,
                                              format == g_fifPDF ? flags : 0);
            if (!multi) {
                PEX_LOG(3, "FreeImage_OpenMultiBitmap(" + std::to_string(format) + ", " + extracted +
                               ", FALSE, TRUE, FALSE) failed.");
                report(
                    "<OpenContentErr>eOpenFailResource</OpenContentErr>FreeImage Load() PEX plugin unable to "
                    "load "
                    "MultiBitmap.");
            } else if (!(locked = FreeImage_LockPage(multi, pageInFile))) {
                PEX_LOG(3, "FreeImage_LockPage(pMbDib, " + std::to_string(pageInFile) + ") failed.");
                report(
                    "<OpenContentErr>eOpenFailResource</OpenContentErr>FreeImage Load() PEX plugin unable to "
                    "lock "
                    "MultiBitmap page.");
            } else if (!(result = FreeImage_Clone(locked))) {
                PEX_LOG(3, "FreeImage_Clone(pDib) failed.");
                report(
                    "<OpenContentErr>eOpenFailResource</OpenContentErr>FreeImage Load() PEX plugin unable to "
                    "clone "
                    "MultiBitmap page.");
            } else if (nativeDpi != 0) {
                TzImage::CImageManager::SetOriginalRes(result, nativeDpi);
            }
        } else if (format != FIF_UNKNOWN) {
            result = FreeImage_Load(format, extracted.c_str(), 0);
            if (!result) {
                PEX_LOG(3, "FreeImage_Load(" + extracted + ") failed. The file may be too large to load.");
                report(
                    "<OpenContentErr>eOpenFailResource</OpenContentErr>FreeImage Load() PEX plugin unable to "
                    "load "
                    "bitmap.");
            } else if (flags & 1) {
                // The bitmap passed in may be freed and replaced, so result has to take the
                // returned pointer.
                result = limitSinglePage(result, nativeDpi);
            } else if (nativeDpi != 0) {
                TzImage::CImageManager::SetOriginalRes(result, nativeDpi);
            }
        }
        // The test reads the extracted file, so it needs the page number within that file, not the
        // one within the package.
        if (result && format == FIF_TIFF &&
            TzImage::CImageManager::IsMinIsBlackFaxPageInFile(pageInFile, extracted.c_str())) {
            PEX_LOG(1, "Inverting TIFF file.");
            FreeImage_Invert(result);
        }
    } catch (CVXException* e) {
        report(e->GetError());
        e->Delete();
        if (result) FreeImage_Unload(result);
        result = nullptr;
    } catch (...) {
        report("FreeImage Load() PEX plugin ecountered an unknown exception.");
        if (result) FreeImage_Unload(result);
        result = nullptr;
    }
    if (multi) {
        // The result is a clone, independent of the locked page, so it survives the unlock and the
        // close. FALSE says that the page was not changed.
        if (locked) FreeImage_UnlockPage(multi, locked, FALSE);
        FreeImage_CloseMultiBitmap(multi, 0);
    }
    TzImage::log::atF(0, kSource, __LINE__, __func__, "Load %s", result ? "success" : "failure");
    return result;
}

}  // namespace

std::uint32_t ReadPluginLimit(const plat::reg::Key& key, const char* name) {
    plat::reg::Value value;
    std::uint32_t number = 0;
    // Both the type and the size must fit before four bytes are copied. A stored 0 cannot be told
    // from a missing value, so it also means no limit.
    if (key.getValue(name, value) == plat::reg::kSuccess && value.type == plat::reg::kTypeDword &&
        value.data.size() == 4)
        std::memcpy(&number, value.data.data(), 4);
    return number;
}

// No save procedure is set, so FreeImage can read this format but not write it.
void PEXInit(Plugin* plugin, int formatId) {
    s_formatId = formatId;
    plugin->format_proc = Format;
    plugin->description_proc = Description;
    plugin->extension_proc = Extension;
    plugin->open_proc = Open;
    plugin->close_proc = Close;
    plugin->pagecount_proc = PageCount;
    plugin->validate_proc = Validate;
    plugin->load_proc = Load;
    ReadPexLimits();
}

void ReadPexLimits() {
    // Cleared first, so that a repeated call does not keep old limits when the key or a value has
    // since gone.
    g_nPexPixelLimit = 0;
    g_nPexDpmLimit = 0;
    plat::reg::Key key;
    const plat::reg::Status status =
        plat::reg::Key::root(plat::reg::Hive::CurrentUser).open("Software\\Tessaly", plat::reg::kRead, key);
    if (status != plat::reg::kSuccess) {
        PEX_LOG(2, "Failed to open HKEY_CURRENT_USER\\Software\\Tessaly, CRegKey::Open() returned " +
                       std::to_string(status));
        return;
    }
    if (std::uint32_t limit = ReadPluginLimit(key, "PIXEL_LIMIT")) {
        // Small non-zero values are raised to this floor: 1000 becomes 53856.
        if (limit < 53856) limit = 53856;
        PEX_LOG(1, "Pixel limit found. Bitmaps will be limited to " + std::to_string(limit) + " pixels.");
        g_nPexPixelLimit = limit;
    } else {
        PEX_LOG(1, "Pixel limit not found. Bitmaps will not be limited.");
    }
    if (std::uint32_t dpi = ReadPluginLimit(key, "DPI_LIMIT")) {
        if (dpi < 32) dpi = 32;
        PEX_LOG(1, "DPI limit found, bitmaps will be limited to " + std::to_string(dpi) + " DPI.");
        // Converts to dots per metre. The added 1 keeps bitmaps that are exactly at the limit from
        // being rescaled over rounding: 150 DPI gives 5906, and a file storing 5905 or 5906
        // passes.
        g_nPexDpmLimit = int(dpi * 39.37 + 1);
    } else {
        PEX_LOG(1, "DPI limit not found, bitmaps will not be limited.");
    }
}
