/*
 * Looks up three entry points in a shared module and caches them in one static table behind a
 * mutex, so successful calls all return the same address.
 */
#include "platform/media/ClipCutModule.h"

#include <mutex>

#include "platform/sys/OwnModule.h"

namespace plat::media {
namespace {

std::mutex g_lock;
ClipCutEntries g_entries;
bool g_bound = false;

}  // namespace

const ClipCutEntries* clipCutModule(std::string* error) {
    std::lock_guard guard(g_lock);
    if (g_bound) return &g_entries;
    std::string reason;
    void* module = plat::sys::openOwnModule(kClipCutModuleFile, reason);
    ClipCutEntries entries;
    if (module != nullptr) {
        entries.cut =
            reinterpret_cast<ClipCutFunction>(plat::sys::moduleSymbol(module, kClipCutEntry, reason));
        // Each lookup runs only if the one before it succeeded, so `reason` stays as the first
        // failing call left it.
        if (entries.cut != nullptr) {
            entries.windowsMediaSupported = reinterpret_cast<WindowsMediaSupportedFunction>(
                plat::sys::moduleSymbol(module, kClipCutWindowsMediaEntry, reason));
        }
        if (entries.windowsMediaSupported != nullptr) {
            entries.seekPlace = reinterpret_cast<SeekPlaceFunction>(
                plat::sys::moduleSymbol(module, kClipCutSeekPlaceEntry, reason));
        }
    }
    // A module that did not open also ends here, since the entries default to null.
    if (entries.cut == nullptr || entries.windowsMediaSupported == nullptr || entries.seekPlace == nullptr) {
        if (error) *error = std::string(kClipCutModuleFile) + ": " + reason;
        return nullptr;
    }
    // Copied only when complete: a failed attempt leaves the shared table untouched.
    g_entries = entries;
    g_bound = true;
    return &g_entries;
}

void forgetClipCutModuleForTesting() {
    std::lock_guard guard(g_lock);
    // The table keeps its pointers; the next successful binding overwrites it in place, also for
    // holders of an earlier result.
    g_bound = false;
}

}  // namespace plat::media
