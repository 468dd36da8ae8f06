#pragma once
#include <atomic>
#include <cstdint>
#include <string>

// The clip-cutting module: the media libraries and the code that cuts clips with them live in a
// shared module of ours that a program binds only when it first cuts a clip, asks whether
// Windows Media files can be cut or seeks a video, so that those libraries cost nothing at its
// start.
namespace plat::media {

// The module's file and its entry points (C linkage, so that their names are plain).
inline constexpr const char* kClipCutModuleFile = "libtessaly_clipcut.so";
inline constexpr const char* kClipCutEntry = "tessaly_clipcut_cut";
inline constexpr const char* kClipCutWindowsMediaEntry = "tessaly_clipcut_windows_media_supported";
inline constexpr const char* kClipCutSeekPlaceEntry = "tessaly_clipcut_seek_place";

extern "C" {
// Cuts [startMs, endMs) of the source into the target; 0 on success, else a negative code. `stop`
// may be null.
using ClipCutFunction = int (*)(const char* source, const char* target, std::int64_t startMs,
                                std::int64_t endMs, const std::atomic<bool>* stop);
// 1 when Windows Media files can be read, decoded and encoded, else 0.
using WindowsMediaSupportedFunction = int (*)();
// Where a player is asked to seek so that it starts at the key frame at or before `ms` (the
// source's own milliseconds); `ms` itself when the source lands there anyway or cannot be read.
using SeekPlaceFunction = std::int64_t (*)(const char* source, std::int64_t ms);
}

// The bound entry points. All are set, or the module counts as missing.
struct ClipCutEntries {
    ClipCutFunction cut = nullptr;
    WindowsMediaSupportedFunction windowsMediaSupported = nullptr;
    SeekPlaceFunction seekPlace = nullptr;
};

// The module's entry points, bound on the first call and kept for the life of the process (the
// module is never unloaded); null when the module cannot be opened or lacks an entry, with
// `error` (when given) naming the module and the loader's reason. A failed binding is tried
// again on the next call. Safe to call from any thread.
const ClipCutEntries* clipCutModule(std::string* error = nullptr);

// Tests: forget the binding, so that the next call binds again (the module stays loaded).
void forgetClipCutModuleForTesting();

}  // namespace plat::media
