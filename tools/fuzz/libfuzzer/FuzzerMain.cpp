// libFuzzer's entry points for one target, chosen at build time by TESSALY_FUZZ_TARGET.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "devkit/VXLogger.h"
#include "tools/fuzz/targets/FuzzTargets.h"

namespace {
std::string g_root;

void removeRoot() {
    std::error_code ignored;
    std::filesystem::remove_all(g_root, ignored);
}

const fuzz::Target& findTarget() {
    for (const fuzz::Target& target : fuzz::allTargets()) {
        if (std::strcmp(target.name, TESSALY_FUZZ_TARGET) == 0) return target;
    }
    std::fprintf(stderr, "fuzz: no target named %s\n", TESSALY_FUZZ_TARGET);
    std::abort();
}

// A target whose ordinary inputs take seconds has its own least unit time-out in the target
// list: a -timeout below it is raised.
void raiseUnitTimeout(int* argc, char*** argv) {
    const std::vector<std::string> given(*argv, *argv + *argc);
    static std::vector<std::string> arguments;
    arguments = fuzz::withUnitTimeout(TESSALY_FUZZ_TARGET, given);
    if (arguments == given) return;
    static std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    *argc = int(arguments.size());
    *argv = pointers.data();
    std::fprintf(stderr, "fuzz: %s takes %s\n", TESSALY_FUZZ_TARGET, arguments.back().c_str());
}
}  // namespace

// Gives the run its own home, XDG and temporary folders, as the tests have, so that settings,
// logs and extracted files never meet the user's; only fatal log lines are written.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    raiseUnitTimeout(argc, argv);
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tessaly-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    g_root = pattern;
    std::atexit(removeRoot);
    const struct {
        const char* var;
        const char* sub;
    } folders[] = {{"HOME", "/home"},
                   {"XDG_CONFIG_HOME", "/home/.config"},
                   {"XDG_DATA_HOME", "/home/.local/share"},
                   {"XDG_STATE_HOME", "/home/.local/state"},
                   {"XDG_CACHE_HOME", "/home/.cache"},
                   {"TMPDIR", "/tmp"}};
    for (const auto& folder : folders) {
        std::filesystem::create_directories(g_root + folder.sub);
        ::setenv(folder.var, (g_root + folder.sub).c_str(), 1);
    }
    ::setenv("XDG_DOCUMENTS_DIR", (g_root + "/home/Documents").c_str(), 1);
    ::unsetenv("TESSALY_DEBUG_OUTPUT");
    if (CVXLogger* logger = CVXLogger::GetLogger()) logger->SetLogLevel(4);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::EntryFn entry = findTarget().entry;
    entry(data, size);
    return 0;
}
