#include "tools/fuzz/targets/FuzzWorkspace.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "platform/sys/TempFolders.h"
#ifdef TESSALY_FUZZ_WIZARD
#include "platform/ui/Application.h"
#endif
#include "tools/fuzz/targets/FuzzTargets.h"

namespace fuzz {
namespace fs = std::filesystem;

namespace {
fs::path fromEnvironment(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? fs::path(value) : fs::path(fallback);
}
}  // namespace

Workspace::Workspace()
    : m_input(fromEnvironment("HOME", "/tmp") / "fuzz-input"), m_temp(fromEnvironment("TMPDIR", "/tmp")) {
    std::error_code ignored;
    fs::remove_all(m_input, ignored);
    fs::create_directories(m_input);
    // The parsers' copies go to the process's private folder below TMPDIR; made now, it is part
    // of what was there before, and what is left inside it is seen below.
    plat::sys::processTempFolder();
    m_tempBefore = listTemp();
}

Workspace::~Workspace() {
    const std::set<std::string> after = listTemp();
    for (const std::string& name : after) {
        if (!m_tempBefore.count(name)) {
            std::fprintf(stderr, "fuzz: left behind in the temporary folder: %s\n", name.c_str());
            fail("nothing is left behind in the temporary folder", __FILE__, __LINE__);
        }
    }
    std::error_code ignored;
    fs::remove_all(m_input, ignored);
}

std::string Workspace::writeInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const fs::path path = m_input / name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    FUZZ_CHECK(out.good());
    return path.string();
}

std::set<std::string> Workspace::listTemp() const {
    std::set<std::string> names;
    std::error_code error;
    for (fs::recursive_directory_iterator it(m_temp, fs::directory_options::none, error), end;
         !error && it != end; it.increment(error))
        names.insert(it->path().lexically_relative(m_temp).string());
    return names;
}

bool isInside(const fs::path& path, const fs::path& folder) {
    std::error_code error;
    const fs::path target = fs::weakly_canonical(fs::absolute(path), error);
    if (error) return false;
    const fs::path base = fs::weakly_canonical(fs::absolute(folder), error);
    if (error) return false;
    auto t = target.begin();
    for (auto b = base.begin(); b != base.end(); ++b, ++t) {
        if (b->empty()) continue;  // the empty last part of a folder written with a trailing '/'
        if (t == target.end() || *t != *b) return false;
    }
    return t != target.end();
}

std::uint32_t takeU32(const std::uint8_t*& data, std::size_t& size) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4 && size > 0; ++i, ++data, --size)
        value |= static_cast<std::uint32_t>(*data) << (8 * i);
    return value;
}

void fail(const char* rule, const char* file, int line) {
    std::fprintf(stderr, "fuzz: broken rule \"%s\" at %s:%d\n", rule, file, line);
    std::fflush(stderr);
    std::abort();
}

void ensureGuiApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
#ifdef TESSALY_FUZZ_WIZARD
    // The wizard's windows need the window layer's application; the other targets' fonts and
    // painters are served by it as well, whichever target comes first.
    plat::ui::ensureApplication();
#else
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    (void)application;
#endif
}

}  // namespace fuzz
