#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/proc/Sanitizer.h"

namespace testsupport {

// The private folder of the running test. HOME, XDG_CONFIG_HOME, XDG_DATA_HOME,
// XDG_STATE_HOME, XDG_CACHE_HOME and TMPDIR all point below it; it is removed when the test ends.
std::filesystem::path testRoot();

// A fresh, empty folder below the test root.
std::filesystem::path makeTempDir(const std::string& name);

// Writes bytes to a file, creating its parent folders.
void writeFile(const std::filesystem::path& path, const std::string& bytes);

// The whole content of a file; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// Windows-1252 text as UTF-16 of either byte order, with its byte-order mark or without: what a
// word processor or spreadsheet saves as "Unicode text".
std::string utf16Text(const std::string& cp1252, bool littleEndian, bool mark = true);

// Whether the test was built with AddressSanitizer, asked of the compiler that built it rather
// than of the code under test: a test of a cap skips there.
using plat::proc::kBuiltWithAddressSanitizer;

// How long a test waits for an event before it takes the wait for a hang: far longer than any
// event takes on a machine under load, so that only a hang reaches it.
inline constexpr std::chrono::seconds kHangBound{60};
// The same in milliseconds, for the waits that count them.
inline constexpr int kHangBoundMs = int(std::chrono::milliseconds(kHangBound).count());

// The time limit, in seconds, a test gives a program whose own limit on the clock (a conversion's,
// a layout's) it does not test: out of the way of any load, so that a run the machine slows is not
// cut short, and a hang is left to the test runner's limit.
inline constexpr int kNoTimeLimitSeconds = 24 * 60 * 60;

// Asks `done` until it answers true, running `between` (a window program's events, say) or else
// sleeping a few milliseconds in between; false when the bound passed first.
bool waitUntil(const std::function<bool()>& done, const std::function<void()>& between = {},
               std::chrono::milliseconds bound = kHangBound);

// The CPU this thread has taken, in seconds: the cost of work done on it, which the machine's load
// does not lengthen as it lengthens the time on the clock.
double threadCpuSeconds();

// The CPU of this process's children that have ended and been waited for, in seconds.
double childrenCpuSeconds();

// While it lives no private temporary folder can be made (TMPDIR lies below a file) and the
// current folder is an empty folder of the test; both are put back when it goes.
class NoTemporaryFolder {
public:
    NoTemporaryFolder();
    ~NoTemporaryFolder();
    NoTemporaryFolder(const NoTemporaryFolder&) = delete;
    NoTemporaryFolder& operator=(const NoTemporaryFolder&) = delete;
    const std::filesystem::path& Temp() const { return m_temp; }
    const std::filesystem::path& Current() const { return m_current; }

private:
    std::filesystem::path m_temp, m_current, m_savedCurrent;
    std::string m_savedTemp;
};

}  // namespace testsupport
