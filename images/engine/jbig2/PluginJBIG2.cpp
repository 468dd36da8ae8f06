/*
 * Registers JBIG2 with FreeImage and carries out its identify, count, load and save requests.
 * JBig2Init fills the procedure table and the two statics that the callbacks read, so it must run
 * before any of them. Load, Save and PageCount wrap FreeImage's I/O in the adapters and pass them
 * to the codec wrapper. Those three and Validate catch every exception, report it through
 * FreeImage's message procedure and return FALSE, 0 or null.
 */
#include <FreeImage.h>

#include <cstring>
#include <string>

#include "devkit/VXException.h"
#include "foundation/text/ImageTypes.h"
#include "images/engine/EngineLog.h"
#include "images/engine/Plugins.h"
#include "images/engine/jbig2/Jbig2Codec.h"
#include "images/engine/jbig2/Jbig2FreeImage.h"
#include "platform/jbig2/Jbig2.h"

namespace {

constexpr const char* kSource = "PluginJBIG2";
int s_formatId = -1;
// Kept for the life of the program because Extension returns a pointer into it.
std::string s_extensions;

// The text is an argument, never the format.
void report(const std::string& text) {
    FreeImage_OutputMessageProc(s_formatId, "%s", text.c_str());
}

void reportException(CVXException* e) {
    // The text is reported before Delete, which ends the exception's life.
    report(e->GetError());
    e->Delete();
}

const char* DLL_CALLCONV Format() {
    return "JBIG2";
}
const char* DLL_CALLCONV Description() {
    return "Joint Bi-level Image Group 2";
}
const char* DLL_CALLCONV Extension() {
    return s_extensions.c_str();
}

// No state is kept per file. The pointer returned is the I/O table itself, which the other
// callbacks ignore and Close has no need to free.
void* DLL_CALLCONV Open(FreeImageIO* io, fi_handle, BOOL) {
    return io;
}

void DLL_CALLCONV Close(FreeImageIO*, fi_handle, void*) {}

BOOL DLL_CALLCONV Validate(FreeImageIO* io, fi_handle handle) {
    try {
        std::uint8_t id[8] = {};
        const bool sought = io->seek_proc(handle, 0, SEEK_SET) == 0;
        const unsigned read = sought ? io->read_proc(id, 1, 8, handle) : 0;
        // All eight bytes must be present: a file holding only the first seven of the signature is
        // rejected.
        const BOOL result = sought && read == 8 && std::memcmp(id, plat::jbig2::kFileId, 8) == 0;
        TzImage::log::atF(0, kSource, __LINE__, __func__, "Returning Validate value of %d", int(result));
        return result;
    } catch (CVXException* e) {
        reportException(e);
    } catch (...) {
        report("FreeImage Validate() JBIG2 plugin ecountered an unknown exception.");
    }
    return FALSE;
}

int DLL_CALLCONV PageCount(FreeImageIO* io, fi_handle handle, void*) {
    try {
        // Declared before the document that reads through it, so it is destroyed after it.
        CFIJB2DecompressorSource source(io, handle);
        JBIG2::CDocumentHandle document;
        document.Start(source);
        long pages = 0;
        if (int code = document.GetProperty(plat::jbig2::kNumberOfPages, pages))
            JBIG2::RaiseError("Decompress", code, " retrieving property", " 'Number Of Pages'");
        document.End();
        TzImage::log::atF(0, kSource, __LINE__, __func__, "Returning page count %d", int(pages));
        return int(pages);
    } catch (CVXException* e) {
        reportException(e);
    } catch (...) {
        report("FreeImage PageCount() JBIG2 plugin ecountered an unknown exception.");
    }
    return 0;
}

FIBITMAP* DLL_CALLCONV Load(FreeImageIO* io, fi_handle handle, int page, int, void*) {
    try {
        // FreeImage passes -1 when the caller asked for no particular page; the codec gets the
        // first one, 0.
        if (page == -1) page = 0;
        CFIJB2DecompressorSource source(io, handle);
        // A failure leaves the destination holding a half-built bitmap, which it frees.
        CFIBitmapJB2DecompressorDestination destination;
        JBIG2::CDecompressor().Decompress(source, page, destination);
        // Taking the bitmap out keeps the destination's destructor from freeing what FreeImage is
        // about to receive.
        return destination.TakeBitmap();
    } catch (CVXException* e) {
        reportException(e);
    } catch (...) {
        report("FreeImage Load() JBIG2 plugin ecountered an unknown exception.");
    }
    return nullptr;
}

BOOL DLL_CALLCONV Save(FreeImageIO* io, FIBITMAP* dib, fi_handle handle, int, int, void*) {
    try {
        CFIBitmapJB2CompressorSource source(dib);
        CFIJB2CompressorDestination destination(io, handle);
        JBIG2::CCompressor compressor;
        compressor.Compress(source, destination);
        // Ends a compression that Compress left open, before success is reported.
        if (compressor.IsCompressing()) compressor.EndCompression();
        return TRUE;
    } catch (CVXException* e) {
        reportException(e);
    } catch (...) {
        report("FreeImage Save() JBIG2 plugin ecountered an unknown exception.");
    }
    return FALSE;
}

}  // namespace

void JBig2Init(Plugin* plugin, int formatId) {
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
    s_extensions = GetImageFileExtensions(5);
    // FreeImage expects a comma-separated list, while the shared table separates with bars:
    // "jb2|jbig2" becomes "jb2,jbig2".
    for (char& c : s_extensions)
        if (c == '|') c = ',';
    JBIG2::ReadCodecLimits();
}
