#pragma once
#include <filesystem>
#include <string>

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

}  // namespace testsupport
