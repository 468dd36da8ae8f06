#pragma once
#include <cstdint>
#include <string>

class ZlibEngineEx;
struct ZipArchive;

// What extracting the members of an archive (a bundle package, a portable exhibit) may cost,
// from the package settings ("\Settings\Package"):
//  - "ExtractLimitMB": the bytes all members extracted from one archive may state, and the
//    most one member read into memory may state (4 GiB);
//  - "ExtractRatioLimit" and "ExtractRatioFloorMB": a member stating more than the floor
//    (64 MiB) may state at most the ratio (100) times its compressed size. Media and images
//    compress little and transcript text about 3:1, so no real archive comes near; a member
//    that would inflate a megabyte to a gigabyte does.
struct ExtractionLimits {
    std::uint64_t maxTotalBytes = std::uint64_t(4096) << 20;
    std::uint32_t maxRatio = 100;
    std::uint64_t ratioFloorBytes = std::uint64_t(64) << 20;

    static ExtractionLimits FromSettings();
};

// The one check every reader of archive members goes through before it writes or reads a
// member. Each refusal is logged with the member and the numbers.
class CExtractionGuard {
public:
    CExtractionGuard();
    explicit CExtractionGuard(const ExtractionLimits& limits);

    const ExtractionLimits& Limits() const { return m_limits; }

    // The member's stated size against its compressed size (and the limit, for one member).
    bool MemberFits(const ZlibEngineEx& engine, const ZipArchive* archive, int index) const;
    // Bytes about to be written into the folder, with what this guard let through before:
    // within the limit and the folder's free space. Counted when allowed.
    bool Reserve(std::uint64_t bytes, const std::string& folder);
    // The same check without counting, for callers that sum the stated sizes themselves.
    bool HasRoomFor(std::uint64_t bytes, const std::string& folder) const;

private:
    ExtractionLimits m_limits;
    std::uint64_t m_reserved = 0;
};
