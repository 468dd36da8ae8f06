/*
 * Decides from the sizes an archive states whether its members may be unpacked, before anything is
 * written. MemberFits judges one member alone; Reserve adds it to the running total of this guard
 * and has HasRoomFor compare the sum with the limit and the free space. One guard must therefore
 * serve all members of an archive, or the total starts again at 0.
 */
#include "foundation/zip/ExtractionGuard.h"

#include "devkit/VXLogger.h"
#include "foundation/settings/KvoSettings.h"
#include "foundation/zip/ZlibEngine.h"
#include "platform/fs/FileSystem.h"

namespace {

// The package settings section, which the bundle packages read as well.
class CExtractionSettings : public CKvoSettings {
public:
    const char* GetSectionKey() override { return "\\Settings\\Package"; }
};

}  // namespace

ExtractionLimits ExtractionLimits::FromSettings() {
    const ExtractionLimits defaults;
    CExtractionSettings settings;
    std::uint32_t megabytes = 0;
    // The settings hold megabytes, so the defaults are shifted down to serve as fallbacks: 4 GiB
    // becomes 4096.
    settings.ReadDWord("ExtractLimitMB", megabytes, std::uint32_t(defaults.maxTotalBytes >> 20));
    std::uint32_t ratio = 0;
    settings.ReadDWord("ExtractRatioLimit", ratio, defaults.maxRatio);
    std::uint32_t floorMegabytes = 0;
    settings.ReadDWord("ExtractRatioFloorMB", floorMegabytes, std::uint32_t(defaults.ratioFloorBytes >> 20));
    ExtractionLimits limits;
    // Widened before the shift: 4096 << 20 needs 33 bits and would become 0 in 32.
    limits.maxTotalBytes = std::uint64_t(megabytes) << 20;
    // A ratio of 0 would refuse every member above the floor: it stands for the default.
    limits.maxRatio = ratio ? ratio : defaults.maxRatio;
    limits.ratioFloorBytes = std::uint64_t(floorMegabytes) << 20;
    return limits;
}

CExtractionGuard::CExtractionGuard() : m_limits(ExtractionLimits::FromSettings()) {}

CExtractionGuard::CExtractionGuard(const ExtractionLimits& limits) : m_limits(limits) {}

bool CExtractionGuard::MemberFits(const ZlibEngineEx& engine, const ZipArchive* archive, int index) const {
    const std::uint64_t stated = engine.GetEntrySize(archive, index);
    const std::uint64_t compressed = engine.GetEntryCompressedSize(archive, index);
    const char* name = engine.GetEntryName(archive, index);
    if (stated > m_limits.maxTotalBytes) {
        VXLogPPErrorF("The member \"%s\" states %llu bytes, more than the limit of %llu", name ? name : "",
                      static_cast<unsigned long long>(stated),
                      static_cast<unsigned long long>(m_limits.maxTotalBytes));
        return false;
    }
    // With a ratio of 100, 1 MiB compressed may state exactly 100 MiB; one byte more is refused. A
    // member at or below the floor passes whatever its ratio.
    if (stated > m_limits.ratioFloorBytes && stated > std::uint64_t(m_limits.maxRatio) * compressed) {
        VXLogPPErrorF("The member \"%s\" states %llu bytes from %llu compressed, more than %u times as many",
                      name ? name : "", static_cast<unsigned long long>(stated),
                      static_cast<unsigned long long>(compressed), m_limits.maxRatio);
        return false;
    }
    return true;
}

bool CExtractionGuard::HasRoomFor(std::uint64_t bytes, const std::string& folder) const {
    if (bytes > m_limits.maxTotalBytes) {
        VXLogPPErrorF("The archive's members would unpack to %llu bytes, more than the limit of %llu",
                      static_cast<unsigned long long>(bytes),
                      static_cast<unsigned long long>(m_limits.maxTotalBytes));
        return false;
    }
    std::uint64_t free = 0;
    // No folder, or free space that can't be read, counts as no room.
    if (folder.empty() || plat::fs::freeSpace(folder, free) != 0) return false;
    if (bytes > free) {
        VXLogPPErrorF("The archive's members would unpack to %llu bytes, more than the %llu free in %s",
                      static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(free),
                      folder.c_str());
        return false;
    }
    return true;
}

// Counts only what passed: under a 4 GiB limit, 2 GiB after 3 GiB is refused and the total stays
// at 3. Nothing lowers the total again.
bool CExtractionGuard::Reserve(std::uint64_t bytes, const std::string& folder) {
    if (!HasRoomFor(m_reserved + bytes, folder)) return false;
    m_reserved += bytes;
    return true;
}
