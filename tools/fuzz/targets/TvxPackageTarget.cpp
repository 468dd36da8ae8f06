// A Tvx package through the package extraction into a temporary folder: whatever the input,
// every file written lies directly in that folder (no subfolder, nothing outside it) and is a
// plain file, and the count answered is that of the members written. The extraction guard's
// limits are lowered for the run (8 MB in all, the inflation ratio checked above 1 MB), so that
// every input is extracted and small files stating large sizes reach the guard's refusals
// while a run stays quick.
#include <cstdint>
#include <filesystem>
#include <string>

#include "foundation/files/XErrHandler.h"
#include "foundation/settings/KvoSettings.h"
#include "importlib/readers/package/ZPFile.h"
#include "tools/fuzz/targets/ExtractionLimits.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"

namespace fuzz {

namespace {

class PackageSettings : public CKvoSettings {
public:
    const char* GetSectionKey() override { return "\\Settings\\Package"; }
};

// The settings key of the fuzz runs' own extraction limits.
constexpr const char* kLimitsKey = "Software\\Tessaly\\FuzzExtraction";

}  // namespace

ExtractionLimitsScope::ExtractionLimitsScope() : m_previousKey(GetKvoSettingsKey()) {
    SetKvoSettingsKey(kLimitsKey);
    static const bool written = [] {
        PackageSettings settings;
        return settings.WriteInt("ExtractLimitMB", 8) && settings.WriteInt("ExtractRatioFloorMB", 1);
    }();
    FUZZ_CHECK(written);
}

ExtractionLimitsScope::~ExtractionLimitsScope() {
    SetKvoSettingsKey(m_previousKey);
}

void fuzzTvxPackage(const std::uint8_t* data, std::size_t size) {
    Workspace workspace;
    const ExtractionLimitsScope limits;
    const std::string package = workspace.writeInput("in.tvx", data, size);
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
