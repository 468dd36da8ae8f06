// The clip-cutting module: the cutting code and the media libraries behind a small C entry
// table, loaded by the viewer only when it first needs them (platform/media/ClipCutModule.h).
#include "platform/media/ClipCutModule.h"

#include "clipcutter/cut/ClipCut.h"

#define TESSALY_CLIPCUT_EXPORT extern "C" __attribute__((visibility("default")))

TESSALY_CLIPCUT_EXPORT int tessaly_clipcut_cut(const char* source, const char* target, std::int64_t startMs,
                                               std::int64_t endMs, const std::atomic<bool>* stop) {
    if (source == nullptr || target == nullptr) return plat::media::kCutBadRange;
    return plat::media::cut(source, target, startMs, endMs, stop);
}

TESSALY_CLIPCUT_EXPORT int tessaly_clipcut_windows_media_supported() {
    return plat::media::windowsMediaSupported() ? 1 : 0;
}

TESSALY_CLIPCUT_EXPORT std::int64_t tessaly_clipcut_seek_place(const char* source, std::int64_t ms) {
    return source == nullptr ? ms : plat::media::seekPlace(source, ms);
}

// The entry points agree with the types the program binds them as.
static_assert(std::is_same_v<decltype(&tessaly_clipcut_cut), plat::media::ClipCutFunction>);
static_assert(std::is_same_v<decltype(&tessaly_clipcut_windows_media_supported),
                             plat::media::WindowsMediaSupportedFunction>);
static_assert(std::is_same_v<decltype(&tessaly_clipcut_seek_place), plat::media::SeekPlaceFunction>);
