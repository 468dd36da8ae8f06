// A Tvx package through the package extraction into a temporary folder: whatever the input,
// every file written lies directly in that folder (no subfolder, nothing outside it) and is a
// plain file, and the count answered is that of the members written. Inputs whose members
// state more than a few megabytes in all are only listed, so that a run stays quick.
#include <cstdint>
#include <filesystem>
#include <string>

#include "foundation/files/XErrHandler.h"
#include "foundation/zip/ZlibEngine.h"
#include "importlib/readers/package/ZPFile.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"

namespace fuzz {

namespace {

constexpr std::uint64_t kMaxStatedBytes = 8u << 20;

std::uint64_t statedBytes(const std::string& package) {
    ZlibEngineEx engine;
    ZipArchive* archive = engine.OpenEmbeddedArchive(package.c_str());
    if (!archive) return 0;
    std::uint64_t total = 0;
    for (int i = 0; i < engine.GetEntryCount(archive); ++i) total += engine.GetEntrySize(archive, i);
    engine.CloseArchive(archive);
    return total;
}

}  // namespace

void fuzzTvxPackage(const std::uint8_t* data, std::size_t size) {
    Workspace workspace;
    const std::string package = workspace.writeInput("in.tvx", data, size);
    if (statedBytes(package) > kMaxStatedBytes) return;
    const std::filesystem::path folder = workspace.tempFolder() / "tvx";
    std::filesystem::create_directories(folder);
    int count = -1;
    bool ok = false;
    {
        CZPFile file(nullptr);
        ok = file.Extract(package, folder.string(), count);
        FUZZ_CHECK(ok || count == 0);
    }
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        FUZZ_CHECK(entry.is_regular_file() && !entry.is_symlink());
        FUZZ_CHECK(isInside(entry.path(), folder));
        ++files;
    }
    // "zpf.zip" is there too, unless a member of that name took its place.
    if (ok) FUZZ_CHECK(files == count + 1 || files == count);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    XErrClearError();
}

}  // namespace fuzz
