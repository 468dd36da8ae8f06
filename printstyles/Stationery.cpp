#include "printstyles/Stationery.h"

#include <filesystem>
#include <fstream>
#include <optional>

#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"
#include "platform/fs/FileSystem.h"
#include "platform/text/CharClass.h"

namespace {

// The folder name spelt the other way, or nothing when the path names neither spelling.
// Names from documents may use either separator; only the folder part is changed, so the
// rest of a host path keeps its letter case.
std::optional<std::string> otherStationeryFolder(const std::string& path) {
    const std::string lower = plat::text::toLower(path);
    const auto swapAt = [&](const std::string& from, const std::string& to) -> std::optional<std::string> {
        for (std::size_t pos = lower.find(from); pos != std::string::npos; pos = lower.find(from, pos + 1)) {
            const char before = pos > 0 ? lower[pos - 1] : '\0';
            const std::size_t end = pos + from.size();
            const char after = end < lower.size() ? lower[end] : '\0';
            if ((before == '\\' || before == '/') && (after == '\\' || after == '/'))
                return path.substr(0, pos) + to + path.substr(end);
        }
        return std::nullopt;
    };
    if (auto swapped = swapAt("stationery", "stationary")) return swapped;
    return swapAt("stationary", "stationery");
}

// Opens only an existing regular file: a folder of the same name is not a stationery file.
bool openExisting(std::ifstream& file, const std::string& path) {
    const std::optional<std::string> host = plat::fs::hostPath(path);
    std::error_code error;
    if (!host || !std::filesystem::is_regular_file(*host, error)) return false;
    file.open(*host, std::ios::binary);
    return static_cast<bool>(file);
}

}  // namespace

CStationery& CStationery::operator=(const CStationery& source) {
    if (this == &source) return *this;
    CRgsObject::operator=(source);
    m_nLength = source.m_nLength;
    m_nWidth = source.m_nWidth;
    m_nHeight = source.m_nHeight;
    m_nPosition = source.m_nPosition;
    m_strFileName = source.m_strFileName;
    m_strOriginalFileName = source.m_strOriginalFileName;
    // The bytes in memory are copied for both kinds: a stationery taken from a transcript has
    // no file behind it, and its file may have moved since it was read.
    m_data = source.m_data;
    m_nType = source.m_nType;
    return *this;
}

void CStationery::Clear() {
    m_data.clear();
    m_data.shrink_to_fit();
    m_nType = kNone;
}

void CStationery::SetDib(const std::uint8_t* dib, std::size_t size, int width, int height, int position) {
    Clear();
    if (!dib) return;
    m_data.assign(dib, dib + size);
    m_nType = kDib;
    m_nLength = static_cast<std::int32_t>(size);
    m_nWidth = width;
    m_nHeight = height;
    m_nPosition = position;
}

void CStationery::SetRawData(const std::uint8_t* bytes, std::size_t length, int position) {
    Clear();
    if (!bytes) return;
    m_data.assign(bytes, bytes + length);
    m_nType = kRawData;
    m_nLength = static_cast<std::int32_t>(length);
    m_nPosition = position;
}

bool CStationery::SetFromAux(const SStationeryRecord& record) {
    Clear();
    if (record.type == kDib)
        SetDib(record.data.data(), record.data.size(), record.width, record.height, record.position);
    else if (record.type == kRawData)
        SetRawData(record.data.data(), record.data.size(), record.position);
    return true;
}

bool CStationery::ReadFileInto(const char* path, std::vector<std::uint8_t>& out) {
    out.clear();
    if (!path) return true;

    std::string tried = path;
    std::ifstream file;
    if (!openExisting(file, tried)) {
        if (auto other = otherStationeryFolder(tried)) tried = *other;
        if (!openExisting(file, tried)) {
            CVXLogger* logger = CVXLogger::GetLogger();
            if (logger && logger->LoggingAtLevel(0))
                VXLogPPDebug(KVO_LOG_LOCATION("Unable to load Stationery file: " + tried).c_str());
            return false;
        }
    }

    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    file.seekg(0, std::ios::beg);
    if (size < 0) return false;
    out.resize(static_cast<std::size_t>(size));
    file.read(reinterpret_cast<char*>(out.data()), size);
    if (file.gcount() != size) {
        out.resize(static_cast<std::size_t>(file.gcount()));
        return false;
    }
    return true;
}
