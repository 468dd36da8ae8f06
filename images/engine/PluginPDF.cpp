/*
 * A FreeImage plug-in that shows PDF pages as 24-bit bitmaps. PDFInit hands FreeImage the
 * callbacks and reads the limits; FreeImage then validates a file, opens it, asks for the page
 * count, loads pages and closes it, passing the data pointer from Open along each time. Load has
 * ComputePdfRenderSize choose scale and pixel size from the page size, the flags and the limits,
 * then renders into a new bitmap. Failures are reported as FreeImage messages, some with a content
 * code in front, and exceptions are caught inside the callbacks that do the work.
 */
#include <FreeImage.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "devkit/VXException.h"
#include "foundation/settings/KvoSettings.h"
#include "foundation/text/ImageTypes.h"
#include "images/engine/EngineLog.h"
#include "images/engine/ImageManager.h"
#include "images/engine/Plugins.h"
#include "platform/pdf/Pdf.h"
#include "platform/reg/Registry.h"

// Pixels per PDF point, which is 1/72 inch: 96 / 72 shows a page at 96 dpi.
float g_fPDFDisplayScale = 96.0f / 72.0f;
// Compared with the page's area in square points; 0 means no limit.
double g_dPdfPixelLimit = 0;
std::uint64_t g_nPdfPixelCeiling = kDefaultPdfPixelCeiling;

namespace {

constexpr const char* kSource = "PluginPDF";
int s_formatId = -1;
// Extension() returns a pointer into this string, so changing it invalidates pointers handed out
// earlier.
std::string s_extensions;

// The message is passed as an argument, never as the format: texts carry paths and '%'.
void report(const std::string& text) {
    FreeImage_OutputMessageProc(s_formatId, "%s", text.c_str());
}

// FreeImage asks for the page count and closes even after a failed open, with no data. The
// open's own report (with its content code) is the one the image must keep, so those two
// stay silent then.
bool s_openFailed = false;

// Macros rather than functions, so that line and function name are those of the place that logs.
#define PDF_LOG(level, text) TzImage::log::at(level, kSource, __LINE__, __func__, text)
#define PDF_DEBUGF(...) TzImage::log::atF(0, kSource, __LINE__, __func__, __VA_ARGS__)

// The ceiling lives with the image settings, so an administrator can raise or lower it.
class PdfCeilingSettings : public CKvoSettings {
public:
    const char* GetSectionKey() override { return "Settings\\Image"; }
};

// What one open file needs between callbacks. OpenData creates it and Close deletes it.
struct FIPDF {
    FreeImageIO* io = nullptr;
    fi_handle handle = nullptr;
    std::unique_ptr<plat::pdf::Document> document;
};

const char* DLL_CALLCONV Format() {
    return "PDF";
}
const char* DLL_CALLCONV Description() {
    return "Portable Document Format";
}
const char* DLL_CALLCONV Extension() {
    return s_extensions.c_str();
}

void* OpenData(FreeImageIO* io, fi_handle handle) {
    try {
        auto data = std::make_unique<FIPDF>();
        data->io = io;
        data->handle = handle;
        // The document is read once: poppler keeps its own copy of the bytes.
        std::vector<std::uint8_t> bytes;
        // The length comes from seeking to the end. If a seek fails or the file is empty, the
        // buffer stays empty and Document::open decides the outcome.
        if (io->seek_proc(handle, 0, SEEK_END) == 0) {
            const long length = io->tell_proc(handle);
            if (length > 0 && io->seek_proc(handle, 0, SEEK_SET) == 0) {
                bytes.resize(std::size_t(length));
                // Trims the buffer to what was really read, so a short read leaves no zero padding
                // at the end.
                bytes.resize(io->read_proc(bytes.data(), 1, unsigned(length), handle));
            }
        }
        plat::pdf::OpenStatus status = plat::pdf::OpenStatus::Ok;
        data->document = plat::pdf::Document::open(bytes.data(), bytes.size(), status);
        if (!data->document) {
            std::string text =
                "<OpenContentErr>eOpenFailContentDamaged</OpenContentErr>FreeImage Open() unable to open PDF "
                "document.";
            // Why, when the file was refused for its cost or could not be checked.
            if (status == plat::pdf::OpenStatus::TooCostly || status == plat::pdf::OpenStatus::NotChecked)
                text += " " + plat::pdf::describe(status);
            report(text);
            return nullptr;
        }
        // Ownership passes to FreeImage as a plain pointer until Close takes it back. On the
        // failure paths the unique_ptr frees the data.
        return data.release();
    } catch (CVXException* e) {
        report(e->GetError());
        // These exceptions are thrown by pointer and the catcher deletes them, so the text must be
        // reported first.
        e->Delete();
    } catch (const std::bad_alloc&) {
        report(
            "<OpenContentErr>eOpenFailContentDamaged</OpenContentErr>FreeImage Open() unable to allocate PDF "
            "data.");
    } catch (...) {
    }
    return nullptr;
}

void* DLL_CALLCONV Open(FreeImageIO* io, fi_handle handle, BOOL) {
    void* data = OpenData(io, handle);
    // Set on success too, so an earlier failure does not silence reports about a later file.
    s_openFailed = data == nullptr;
    return data;
}

void DLL_CALLCONV Close(FreeImageIO*, fi_handle, void* data) {
    if (!data) {
        if (!s_openFailed) report("FreeImage Close() PDF plugin data is invalid");
        return;
    }
    auto* pdf = static_cast<FIPDF*>(data);
    try {
        if (pdf->document) PDF_LOG(0, "PluginPDF: Calling FPDF_CloseDocument");
    } catch (...) {
        report("FreeImage Close() PDF plugin ecountered an unknown exception.");
    }
    // Outside the try block, so the document is released even when logging throws.
    delete pdf;
}

int DLL_CALLCONV PageCount(FreeImageIO*, fi_handle, void* data) {
    if (!data) {
        if (!s_openFailed) report("FreeImage PageCount() PDF plugin data is invalid");
        return 0;
    }
    auto* pdf = static_cast<FIPDF*>(data);
    if (!pdf->document) {
        report("FreeImage PageCount() PDF plugin doc handle is invalid");
        return 0;
    }
    return pdf->document->pageCount();
}

BOOL DLL_CALLCONV Validate(FreeImageIO* io, fi_handle handle) {
    try {
        PDF_LOG(0, "Validate PDF seeking to start of file");
        const bool sought = io->seek_proc(handle, 0, SEEK_SET) == 0;
        PDF_LOG(0, "Validate PDF reading PDF header");
        char header[4] = {};
        const unsigned read = sought ? io->read_proc(header, 1, 4, handle) : 0;
        PDF_LOG(0, "Validate PDF comparing PDF header");
        // The signature must stand at the very first byte; a file with anything in front of it, or
        // shorter than four bytes, is declined.
        const BOOL result = sought && read == 4 && std::memcmp(header, "%PDF", 4) == 0;
        PDF_DEBUGF("Returning PDF Validate value of %d", int(result));
        return result;
    } catch (...) {
        report("FreeImage Validate() PDF plugin encountered an unknown exception.");
        return FALSE;
    }
}

// Renders one zero-based page and returns a bitmap that the caller owns, or null after a report.
// Flag bit 1 asks for 300 dpi instead of the display scale.
FIBITMAP* DLL_CALLCONV Load(FreeImageIO*, fi_handle, int page, int flags, void* data) {
    try {
        // For the log only: the scale really used is size.scale, which the limits may have
        // lowered.
        const float startScale = (flags & 1) ? 300.0f / 72.0f : g_fPDFDisplayScale;
        PDF_DEBUGF("PluginPDF: fPDFScale = %f", double(startScale));
        auto* pdf = static_cast<FIPDF*>(data);
        if (!pdf) {
            report(
                "<OpenContentErr>eOpenFailResource</OpenContentErr>FreeImage Load() PDF plugin failed to "
                "create "
                "bitmap. Input data parameter NULL.");
            return nullptr;
        }
        if (!pdf->document) {
            report(
                "<OpenContentErr>eOpenFailResource</OpenContentErr>FreeImage Load() PDF plugin failed to "
                "create "
                "bitmap. No FDF Doc handle.");
            return nullptr;
        }
        double w = 0, h = 0;
        if (!pdf->document->pageSize(page, w, h)) {
            PDF_LOG(3, "FPDF_LoadPage(pFIPDF->hFPDFDoc, " + std::to_string(page) + ") failed.");
            report(
                "<OpenContentErr>eOpenFailResource</OpenContentErr>FreeImage Load() PDF plugin failed to "
                "load PDF "
                "page. FPDF_LoadPage failed.");
            return nullptr;
        }
        const PdfRenderSize size =
            ComputePdfRenderSize(w, h, flags, g_fPDFDisplayScale, g_dPdfPixelLimit, g_nPdfPixelCeiling);
        PDF_DEBUGF("PluginPDF: Bitmap dimensions %d x %d", size.width, size.height);
        // A refused size has zero sides and skips the allocation, so it ends in the same report as
        // a lack of memory.
        FIBITMAP* dib =
            size.width > 0 && size.height > 0 ? FreeImage_Allocate(size.width, size.height, 24) : nullptr;
        if (!dib) {
            PDF_LOG(3, "FreeImage_Allocate(" + std::to_string(size.width) + ", " +
                           std::to_string(size.height) + ", 24) failed.");
            report(
                "<OpenContentErr>eOpenFailResource</OpenContentErr>FreeImage Load() PDF plugin failed to "
                "create "
                "bitmap. FreeImage_Allocate failed.");
            return nullptr;
        }
        // The renderer writes rows top first; FreeImage keeps them bottom first, so the rows
        // are flipped after.
        const unsigned pitch = FreeImage_GetPitch(dib);
        PDF_LOG(0, "PluginPDF: FPDF_RenderPage");
        // The renderer wants dots per inch, so the scale is multiplied by 72 again: 1.3333 gives
        // 96. It also needs the pitch, because FreeImage pads each row to a multiple of four
        // bytes.
        if (!pdf->document->render(page, 72.0 * double(size.scale), size.width, size.height,
                                   FreeImage_GetBits(dib), pitch)) {
            // The bitmap belongs to this function until it is returned, so this exit has to free
            // it.
            FreeImage_Unload(dib);
            PDF_LOG(3, "CreateDIBSection(...) failed. GetLastError() returned 0");
            report(
                "<OpenContentErr>eOpenFailResource</OpenContentErr>FreeImage Load() PDF plugin failed to "
                "create "
                "bitmap. CreateDIBSection() failed.");
            return nullptr;
        }
        FreeImage_FlipVertical(dib);
        // A new FreeImage bitmap says 2835 dots per metre, which is 72 dpi. Multiplying by the
        // final scale keeps the page's physical size: 1.3333 gives 3780, about 96 dpi.
        FreeImage_SetDotsPerMeterX(dib, unsigned(float(FreeImage_GetDotsPerMeterX(dib)) * size.scale));
        FreeImage_SetDotsPerMeterY(dib, unsigned(float(FreeImage_GetDotsPerMeterY(dib)) * size.scale));
        // The tag says 300 whatever scale was used for this bitmap.
        TzImage::CImageManager::SetOriginalRes(dib, 300.0);
        PDF_LOG(0, "PluginPDF: Calling FPDF_ClosePage");
        return dib;
    } catch (CVXException* e) {
        report(e->GetError());
        e->Delete();
    } catch (...) {
        report("FreeImage Load() PDF plugin encountered an unknown exception.");
    }
    return nullptr;
}

BOOL DLL_CALLCONV Save(FreeImageIO*, FIBITMAP*, fi_handle, int, int, void*) {
    PDF_LOG(0, "Save");
    return FALSE;
}

}  // namespace

// Works out the scale in pixels per point and the bitmap size in whole pixels. The display limit
// comes first, then the ceiling, then the check that both sides are usable. A result with width
// and height 0 means the page is not to be rendered.
PdfRenderSize ComputePdfRenderSize(double widthPoints, double heightPoints, int flags, float displayScale,
                                   double pixelLimit, std::uint64_t pixelCeiling) {
    PdfRenderSize size;
    size.scale = (flags & 1) ? 300.0f / 72.0f : displayScale;
    // A page of no size, or one too large to measure, has nothing to render.
    if (!(widthPoints > 0 && heightPoints > 0 && std::isfinite(widthPoints) && std::isfinite(heightPoints)))
        return size;
    const double area = widthPoints * heightPoints;
    // Area grows with the square of the scale, hence the root. A 612 x 792 page has 484704 square
    // points; with a limit of 40392 the factor is 0.2887, so a scale of 1.3333 drops to 0.3849 and
    // the page becomes 235 x 304 pixels. Pages asked for at 300 dpi skip this step.
    if (!(flags & 1) && pixelLimit > 0 && area > pixelLimit)
        size.scale *= float(std::sqrt(pixelLimit / area));
    // Everything is worked out in floating point; a page is converted to pixels only once its
    // size is known to fit an int.
    double width = double(size.scale) * widthPoints;
    double height = double(size.scale) * heightPoints;
    // Applies to 300 dpi pages as well. A 600 x 600 page at scale 2 has 1440000 pixels; under a
    // ceiling of 360000 the scale is halved and the page comes out at 600 x 600.
    if (pixelCeiling > 0 && width * height > double(pixelCeiling)) {
        size.scale *= float(std::sqrt(double(pixelCeiling) / (width * height)));
        width = double(size.scale) * widthPoints;
        height = double(size.scale) * heightPoints;
    }
    // A page so long and thin that at the ceiling one side is under a pixel, or over the
    // largest bitmap side, is refused (no size).
    constexpr double kLargestSide = double(std::numeric_limits<int>::max());
    // For example, a page of 1 x 1000000 points at scale 1 under a ceiling of 10000 gets scale
    // 0.1, which leaves its width at a tenth of a pixel. The negated form also refuses NaN.
    if (!(width >= 1 && height >= 1 && width < kLargestSide && height < kLargestSide)) {
        size.width = size.height = 0;
        return size;
    }
    // Both sides are derived from the current scale, so the bitmap always agrees with the
    // resolution handed to the renderer.
    auto apply = [&] {
        size.width = int(double(size.scale) * widthPoints);
        size.height = int(double(size.scale) * heightPoints);
    };
    apply();
    // The truncation can leave a few pixels over the ceiling: step down until it fits.
    while (pixelCeiling > 0 && size.scale > 0 &&
           std::uint64_t(size.width) * std::uint64_t(size.height) > pixelCeiling) {
        // Each step takes 0.1 percent off the scale, so the loop ends: the product shrinks until
        // it fits, at the latest when a side reaches 0.
        size.scale *= 0.999f;
        apply();
    }
    return size;
}

void PDFInit(Plugin* plugin, int formatId) {
    // report() sends its messages under this id, so it is stored before anything else.
    s_formatId = formatId;
    plugin->format_proc = Format;
    plugin->description_proc = Description;
    plugin->extension_proc = Extension;
    plugin->open_proc = Open;
    plugin->close_proc = Close;
    plugin->pagecount_proc = PageCount;
    plugin->validate_proc = Validate;
    plugin->load_proc = Load;
    plugin->save_proc = Save;
    s_extensions = GetImageFileExtensions(2);
    // The list comes separated by '|' but FreeImage expects commas: "a|b" becomes "a,b".
    for (char& c : s_extensions)
        if (c == '|') c = ',';
    ReadPdfLimits();
}

// Sets both size limits from stored settings. It can run again: each value is set afresh, so a
// setting that has been removed falls back to its default.
void ReadPdfLimits() {
    PdfCeilingSettings settings;
    std::uint32_t ceiling = 0;
    settings.ReadDWord("PdfPixelCeiling", ceiling, std::uint32_t(kDefaultPdfPixelCeiling));
    // A stored 0 means the default, so the ceiling cannot be switched off here, although
    // ComputePdfRenderSize takes 0 as no ceiling.
    g_nPdfPixelCeiling = ceiling ? ceiling : kDefaultPdfPixelCeiling;

    // Cleared before the key is opened, so the early return below leaves no limit in force.
    g_dPdfPixelLimit = 0;
    plat::reg::Key key;
    const plat::reg::Status status =
        plat::reg::Key::root(plat::reg::Hive::CurrentUser).open("Software\\Tessaly", plat::reg::kRead, key);
    if (status != plat::reg::kSuccess) {
        PDF_LOG(2, "Failed to open HKEY_CURRENT_USER\\Software\\Tessaly, CRegKey::Open() returned " +
                       std::to_string(status));
        return;
    }
    if (std::uint32_t limit = ReadPluginLimit(key, "PIXEL_LIMIT")) {
        // Smaller limits are raised to this floor: a stored 100 counts as 53856.
        if (limit < 53856) limit = 53856;
        PDF_LOG(1, "PDF pixel limit found. PDF bitmaps will be limited to " + std::to_string(limit) +
                       " pixels (@ 72 DPI).");
        // Three quarters of the logged number is what gets compared with the page area: 53856
        // becomes 40392.
        g_dPdfPixelLimit = double(limit) * 0.75;
    } else {
        PDF_LOG(1, "PDF pixel limit not found. PDF bitmaps will not be limited.");
    }
}
