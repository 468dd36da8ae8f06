#include "foundation/imaging/TiffMemory.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The buffer being read. libtiff hands its client handle to every procedure, but the
// memory source is one record for the process, so the handle is not used.
struct MemorySource {
    const unsigned char* data = nullptr;
    toff_t size = 0;
    toff_t position = 0;
};

MemorySource g_source;

tmsize_t ReadProc(thandle_t, void* buffer, tmsize_t count) {
    if (count <= 0 || g_source.position >= g_source.size) return 0;
    const toff_t left = g_source.size - g_source.position;
    const toff_t n = std::min<toff_t>(static_cast<toff_t>(count), left);
    std::memcpy(buffer, g_source.data + g_source.position, n);
    g_source.position += n;
    return static_cast<tmsize_t>(n);
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) {
    return 0;
}

toff_t SeekProc(thandle_t, toff_t offset, int whence) {
    if (offset == static_cast<toff_t>(-1)) return static_cast<toff_t>(-1);
    switch (whence) {
        case SEEK_CUR:
            g_source.position += offset;
            break;
        case SEEK_END: {
            // The offset is signed in intent: size + offset, but never past the end.
            const toff_t target = g_source.size + offset;
            g_source.position = static_cast<std::int64_t>(offset) > 0 ? g_source.size : target;
            break;
        }
        default:
            g_source.position = offset;
            break;
    }
    return g_source.position;
}

toff_t SizeProc(thandle_t) {
    return g_source.size;
}

int CloseProc(thandle_t) {
    g_source = MemorySource{};
    return 0;
}

int MapProc(thandle_t, void**, toff_t*) {
    return 0;
}

void UnmapProc(thandle_t, void*, toff_t) {}

}  // namespace

TIFF* OpenTiffFromMemory(const void* buffer, std::size_t size) {
    g_source.data = static_cast<const unsigned char*>(buffer);
    g_source.size = size;
    g_source.position = 0;
    TIFF* tiff = TIFFClientOpen("Dummy.tif", "ru", &g_source, ReadProc, WriteProc, SeekProc, CloseProc,
                                SizeProc, MapProc, UnmapProc);
    // A failed open does not close its source: forget the buffer here.
    if (!tiff) g_source = MemorySource{};
    return tiff;
}
