#include "tools/testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/text/Cp1252.h"

namespace testsupport {
namespace fs = std::filesystem;

namespace {
fs::path g_root;
constexpr const char* kFaultsFile = "test-faults.txt";

// The folder that holds the per-test roots, fixed at the first test: later tests must not
// take the TMPDIR that an earlier test pointed into its own (removed) root.
const fs::path& rootsParent() {
    static const fs::path parent = [] {
        const char* base = ::getenv("TESSALY_TEST_TMP");
        return base && *base ? fs::path(base) : fs::temp_directory_path();
    }();
    return parent;
}

void setEnv(const char* name, const fs::path& value) {
    ::setenv(name, value.c_str(), 1);
}
}  // namespace

bool waitUntil(const std::function<bool()>& done, const std::function<void()>& between,
               std::chrono::milliseconds bound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        if (between) between();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

double threadCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double childrenCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

fs::path testRoot() {
    return g_root;
}

fs::path makeTempDir(const std::string& name) {
    if (g_root.empty()) {
        // A death test's child process hears no test start: it takes a root of its own below the
        // temporary folder its test gave it, never the current folder, which the tests of a
        // program run side by side share.
        std::string pattern = (fs::temp_directory_path() / "tessaly-child-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        g_root = pattern;
    }
    fs::path dir = g_root / "work" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void writeFile(const fs::path& path, const std::string& bytes) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string utf16Text(const std::string& cp1252, bool littleEndian, bool mark) {
    std::string out = mark ? (littleEndian ? "\xFF\xFE" : "\xFE\xFF") : "";
    for (const char c : cp1252) {
        const char16_t unit = plat::text::utf16Unit(static_cast<unsigned char>(c));
        const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
        out += littleEndian ? std::string{low, high} : std::string{high, low};
    }
    return out;
}

// Gives each test its own home and XDG folders so that settings, logs and temporary
// files of one test never meet another's, and removes them afterwards.
class FreshHomeListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        std::string pattern = (rootsParent() / "tessaly-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        g_root = pattern;
        const struct {
            const char* var;
            const char* sub;
        } folders[] = {{"HOME", "home"},
                       {"XDG_CONFIG_HOME", "home/.config"},
                       {"XDG_DATA_HOME", "home/.local/share"},
                       {"XDG_STATE_HOME", "home/.local/state"},
                       {"XDG_CACHE_HOME", "home/.cache"},
                       {"TMPDIR", "tmp"}};
        for (const auto& f : folders) {
            fs::create_directories(g_root / f.sub);
            setEnv(f.var, g_root / f.sub);
        }
        ::setenv("XDG_DOCUMENTS_DIR", (g_root / "home" / "Documents").c_str(), 1);
        // What no test may do is written here (by this process or a program it starts) instead
        // of being done, and fails the test (see plat::proc::recordTestFault).
        setEnv("TESSALY_TEST_FAULTS", g_root / kFaultsFile);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::unsetenv("TESSALY_DEBUG_OUTPUT");
    }

    void OnTestEnd(const ::testing::TestInfo&) override {
        // Reported while the test is still the current one, so that it fails.
        const std::string faults = readFile(g_root / kFaultsFile);
        if (!faults.empty()) ADD_FAILURE() << "The test did what no test may do:\n" << faults;
        std::error_code ignored;
        fs::remove_all(g_root, ignored);
        g_root.clear();
    }
};

void installFreshHomeListener() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshHomeListener);
}

NoTemporaryFolder::NoTemporaryFolder()
    : m_current(makeTempDir("current")), m_savedCurrent(fs::current_path()) {
    const char* saved = std::getenv("TMPDIR");
    m_savedTemp = saved ? saved : "";
    const fs::path blocker = makeTempDir("blocked") / "file";
    writeFile(blocker, "in the way");
    m_temp = blocker / "tmp";
    fs::current_path(m_current);
    ::setenv("TMPDIR", m_temp.c_str(), 1);
}

NoTemporaryFolder::~NoTemporaryFolder() {
    if (m_savedTemp.empty())
        ::unsetenv("TMPDIR");
    else
        ::setenv("TMPDIR", m_savedTemp.c_str(), 1);
    std::error_code ignored;
    fs::current_path(m_savedCurrent, ignored);
}

}  // namespace testsupport
