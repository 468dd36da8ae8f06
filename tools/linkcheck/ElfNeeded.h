#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace linkcheck {

// What a 64-bit little-endian ELF file's dynamic section says about the libraries it needs.
struct DynamicInfo {
    std::vector<std::string> needed;    // DT_NEEDED, in order
    std::vector<std::string> runPaths;  // DT_RUNPATH and DT_RPATH, split at ':', $ORIGIN expanded
};

// Reads the dynamic section; false with `error` for a file that is not such an ELF file or whose
// tables lie outside it. A file without a dynamic section gives empty lists.
bool readDynamicInfo(const std::filesystem::path& file, DynamicInfo& info, std::string& error);

// Every library `file` loads when it is started, found the way the dynamic loader finds them (run
// paths, then the system's library folders), each once; names found nowhere are listed as they
// are. `error` holds the first file that could not be read.
std::vector<std::string> neededClosure(const std::filesystem::path& file, std::string& error);

}  // namespace linkcheck
