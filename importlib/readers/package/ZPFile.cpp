#include "importlib/readers/package/ZPFile.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include "devkit/VXLogger.h"
#include "foundation/process/Progress.h"
#include "foundation/text/LogLocation.h"
#include "foundation/zip/ExtractionGuard.h"
#include "foundation/zip/ZlibEngine.h"
#include "platform/fs/File.h"
#include "platform/fs/FolderListingCache.h"
#include "platform/text/CharClass.h"

namespace {

// The password of the package format's encrypted members. Packages depend on it; it is
// offered only for members that are encrypted and is never logged or shown.
constexpr char kArchivePassword[] = "quarbish";

constexpr char kHeaderEnd = 0x1A;
constexpr std::size_t kHeaderKept = 8192;
constexpr std::size_t kCopyBlock = 8192;
constexpr std::size_t kMemberBlock = 64 * 1024;
constexpr char kFileCountTag[] = "<NumberOfFiles>";
constexpr char kTitle[] = "Extracting Tvx...";
// The per-file text lives in a buffer of this size.
constexpr std::size_t kFileTextRoom = 128;

// Results logged as "Error unzipping [%d]", in the unzip library's numbering.
constexpr int kUnzipGenericError = 2;
constexpr int kUnzipNoArchive = 9;
constexpr int kUnzipCancelled = 80;

bool WriteAll(plat::fs::File& file, const void* data, std::size_t count) {
    std::size_t done = 0;
    return file.write(data, count, done) == 0 && done == count;
}

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// A member naming a folder (its name ends with a separator) writes nothing.
bool IsFolderEntry(const std::string& name) {
    return !name.empty() && IsSeparator(name.back());
}

bool IsDeviceName(const std::string& base) {
    std::string stem = base.substr(0, base.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    stem = plat::text::toUpper(stem);
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
    return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
           stem[3] >= '1' && stem[3] <= '9';
}

// Why a member's name cannot be written, or null when its base name can be. Names that would
// climb out of a folder, name a root, a drive or a device are refused outright rather than cut
// down to a harmless base name, so that a hostile archive shows in the log.
const char* RefusalOf(const std::string& name, std::string& base) {
    if (name.empty()) return "empty name";
    if (name.find('\0') != std::string::npos) return "zero byte in name";
    if (IsSeparator(name.front())) return "absolute path";
    if (name.find(':') != std::string::npos) return "drive or stream part";
    std::size_t start = 0;
    for (;;) {
        std::size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        const std::string part = name.substr(start, end - start);
        if (part == "." || part == "..") return "relative folder part";
        if (end == name.size()) {
            base = part;
            break;
        }
        start = end + 1;
    }
    if (base.empty()) return "empty name";
    if (IsDeviceName(base)) return "device name";
    return nullptr;
}

// The base name, or " (2)", " (3)" ... before its extension when this extraction has
// written that name already (names compared without regard to case).
std::string UniqueName(const std::string& base, std::set<std::string>& written) {
    const std::size_t dot = base.rfind('.');
    const std::size_t split = dot == std::string::npos || dot == 0 ? base.size() : dot;
    std::string candidate = base;
    for (int n = 2; !written.insert(plat::text::toUpper(candidate)).second; ++n)
        candidate = base.substr(0, split) + " (" + std::to_string(n) + ")" + base.substr(split);
    return candidate;
}

// The file count of a header: the number right after the tag, 0 without the tag; the header
// reads as text up to its first zero byte.
int FileCountOf(const std::string& header) {
    const std::string text = header.substr(0, header.find('\0'));
    const std::size_t at = text.find(kFileCountTag);
    if (at == std::string::npos) return 0;
    const long long value = std::strtoll(text.c_str() + at + std::strlen(kFileCountTag), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, 0, INT_MAX));
}

}  // namespace

CZPFile::CZPFile(uicore::IProgress* progress) : m_pProgress(progress) {}

CZPFile::~CZPFile() {
    if (m_pEngine && m_pArchive) m_pEngine->CloseArchive(m_pArchive);
    EndProgress();
}

void CZPFile::StartProgress(int maximum, const char* title, const char* first, const char* second) {
    if (!m_pProgress) return;
    if (!m_bProgressShown) {
        m_pProgress->Create();
        m_pProgress->Show();
        m_bProgressShown = true;
    }
    m_pProgress->Begin(title, maximum);
    m_pProgress->SetMessage(first);
    m_pProgress->SetDetail(second);
}

bool CZPFile::StepProgress(int position, const char* second, const char* first) {
    if (!m_pProgress || !m_bProgressShown) return true;
    if (first) m_pProgress->SetMessage(first);
    if (second) m_pProgress->SetDetail(second);
    return m_pProgress->SetPos(position);
}

void CZPFile::EndProgress() {
    if (!m_pProgress || !m_bProgressShown) return;
    m_pProgress->Hide();
    m_bProgressShown = false;
}

bool CZPFile::Extract(const std::string& package, const std::string& folder, int& count) {
    VXLogPPDebug(KVO_LOG_LOCATION("CZPFile::Extract ( )").c_str());
    count = 0;
    plat::fs::File input;
    if (input.open(package, plat::fs::Access::Read, plat::fs::Share::Read,
                   plat::fs::Disposition::OpenExisting) != 0) {
        VXLogPPWarnF("can't open input file[%s]", package.c_str());
        return false;
    }
    std::int64_t length = 0;
    input.size(length);
    length = std::max<std::int64_t>(length, 1);
    const std::string copyPath = (std::filesystem::path(folder) / "zpf.zip").string();
    plat::fs::File copy;
    if (copy.open(copyPath, plat::fs::Access::ReadWrite, plat::fs::Share::None,
                  plat::fs::Disposition::CreateAlways) != 0) {
        VXLogPPWarnF("Can't open output file[%s]", copyPath.c_str());
        return false;
    }
    StartProgress(100, kTitle, "  Extracting zip file...", "");

    // The header: every byte up to and including the first 0x1A.
    std::vector<char> block(kCopyBlock);
    std::string header;
    std::size_t filled = 0, next = 0;
    bool headerEnded = false;
    while (!headerEnded) {
        if (next == filled) {
            if (input.read(block.data(), block.size(), filled) != 0 || filled == 0) break;
            next = 0;
        }
        const char c = block[next++];
        if (c == kHeaderEnd) headerEnded = true;
        if (header.size() < kHeaderKept) header += c;
    }
    if (!headerEnded) {
        VXLogPPWarn("CZPFile::Extract can't find end of header");
        EndProgress();
        return false;
    }
    m_nFileCount = FileCountOf(header);

    // The archive: the rest, copied unchanged.
    std::int64_t copied = 0;
    bool copiedAll = WriteAll(copy, block.data() + next, filled - next);
    copied += static_cast<std::int64_t>(filled - next);
    for (int blocks = 0; copiedAll; ++blocks) {
        if (input.read(block.data(), block.size(), filled) != 0) {
            copiedAll = false;
            break;
        }
        if (filled == 0) break;
        if (!WriteAll(copy, block.data(), filled)) copiedAll = false;
        copied += static_cast<std::int64_t>(filled);
        if (blocks % 10 == 0) StepProgress(static_cast<int>(copied * 100 / length), "  Reading file...");
    }
    if (copy.close() != 0) copiedAll = false;
    input.close();
    if (!copiedAll) {
        VXLogPPWarnF("Can't open output file[%s]", copyPath.c_str());
        EndProgress();
        return false;
    }

    const std::string uncompressing = m_nFileCount
                                          ? "Uncompressing " + std::to_string(m_nFileCount) + " files..."
                                          : "Uncompressing files...";
    StepProgress(50, uncompressing.c_str());
    // The package itself: the archive reader skips the header.
    if (!Unzip(package, folder)) {
        VXLogPPDebug("Unzip failed or was cancelled by user");
        return false;
    }
    count = m_nUncompressed;
    return true;
}

bool CZPFile::WriteMember(ZlibEngineEx& engine, ZipArchive* archive, int index, const std::string& path,
                          char* buffer) {
    const bool encrypted = engine.IsEntryEncrypted(archive, index);
    if (!engine.OpenEntry(archive, index, encrypted ? kArchivePassword : nullptr)) return false;
    // A link or file already there is replaced, never written through.
    std::error_code error;
    std::filesystem::remove(path, error);
    plat::fs::File out;
    bool ok = out.open(path, plat::fs::Access::ReadWrite, plat::fs::Share::None,
                       plat::fs::Disposition::CreateNew) == 0;
    while (ok) {
        const int read = engine.ReadEntry(buffer, static_cast<int>(kMemberBlock), archive);
        if (read == 0) break;
        ok = read > 0 && WriteAll(out, buffer, static_cast<std::size_t>(read));
    }
    engine.CloseEntry(archive);
    if (out.isOpen() && out.close() != 0) ok = false;
    // A member cut short is not left looking whole.
    if (!ok) std::filesystem::remove(path, error);
    return ok;
}

bool CZPFile::Unzip(const std::string& archivePath, const std::string& folder) {
    StartProgress(m_nFileCount ? m_nFileCount : 50, kTitle, "  Unzipping files...", "");
    m_nUncompressed = 0;
    ZlibEngineEx engine;
    ZipArchive* archive = engine.OpenEmbeddedArchive(archivePath.c_str());
    int result = archive ? 0 : kUnzipNoArchive;
    CExtractionGuard guard;
    std::set<std::string> written;
    // Each member's name is looked up in the folder without regard to case: the folder is
    // listed once for the whole extraction, not once per member. One block serves every member.
    plat::fs::FolderListingCache listings;
    const auto block = std::make_unique_for_overwrite<char[]>(kMemberBlock);
    const int members = engine.GetEntryCount(archive);
    for (int i = 0; i < members && result == 0; ++i) {
        const std::string name = engine.GetEntryName(archive, i);
        if (IsFolderEntry(name)) continue;
        std::string base;
        if (const char* refusal = RefusalOf(name, base)) {
            VXLogPPWarnF("  Member '%s' refused: %s", name.c_str(), refusal);
            continue;
        }
        const std::string target = UniqueName(base, written);
        if (target != base) VXLogPPInfoF("  Member '%s' written as '%s'", name.c_str(), target.c_str());

        char text[kFileTextRoom];
        std::snprintf(text, sizeof text, "  Uncompressing file '%s'...", base.c_str());
        ++m_nUncompressed;
        const bool going = StepProgress(m_nUncompressed, text);
        VXLogPPDebugF("Callback %s (%d)", text, m_nUncompressed);
        if (!going) {
            --m_nUncompressed;
            result = kUnzipCancelled;
            break;
        }
        const std::string path = (std::filesystem::path(folder) / target).string();
        if (!guard.MemberFits(engine, archive, i) ||
            !guard.Reserve(engine.GetEntrySize(archive, i), folder) ||
            !WriteMember(engine, archive, i, path, block.get())) {
            VXLogPPWarnF("  Failed to extract '%s'", name.c_str());
            --m_nUncompressed;
            result = kUnzipGenericError;
        }
    }
    if (archive) engine.CloseArchive(archive);
    if (result != 0) VXLogPPInfoF("Error unzipping [%d]", result);
    EndProgress();
    return result == 0;
}
