#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

// Document conversion with LibreOffice headless: an argument vector only (no shell), a private
// profile made once (macros off, links never updated, external content blocked, a proxy that
// answers nothing), no network of its own where the machine allows it, its own process group, HOME in the
// profile, TMPDIR in the output folder, no display, a time limit. Conversions on one profile
// take turns through a lock in the profile folder, across processes; the wait counts against
// the limit. Paths are host (UTF-8) paths.
namespace plat::convert {

struct Options {
    std::string program;  // LibreOffice's program; empty: found as findOfficeProgram says
    std::string profile;  // the profile folder; empty: $XDG_CACHE_HOME/tessaly/office-profile
    int seconds = 120;
    // Run in a network namespace of its own (unshare) where the machine allows it.
    bool isolateNetwork = true;
    // When given and it turns true (another thread sets it), the conversion stops (LibreOffice
    // with every process it started) and ends TimedOut; the caller that set it knows why.
    const std::atomic<bool>* cancel = nullptr;
};

enum class Result { Ok, Missing, TimedOut, Failed };

// The configured program when it can run, else `soffice` on PATH, else its Debian place; empty
// when there is none.
std::string findOfficeProgram(const std::string& configured);

// What the user is told when LibreOffice, or its module in the Debian package `package`, is
// missing: one text for every caller.
std::string missingOfficeText(const std::string& package);

// True when the LibreOffice at `program` has the module whose library is `moduleLibrary`
// ("libswlo.so" writer, "libsclo.so" calc, "libsdlo.so" impress), or cannot tell.
bool hasModule(const std::string& program, const std::string& moduleLibrary);

// Converts `input` (a file under a name of the caller's, never one from a document) into
// `outputFolder`/<input's stem>.<format>, given in `produced`; a format may name LibreOffice's
// filter after a colon ("txt:Text (encoded):UTF8"), which is no part of the extension. Failed
// carries LibreOffice's exit code in `details`; each line it prints goes to `logLine`.
Result convert(const Options& options, const std::string& input, const std::string& outputFolder,
               const std::string& format, std::string& produced, std::string& details,
               const std::function<void(const std::string&)>& logLine);

}  // namespace plat::convert
