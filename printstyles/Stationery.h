#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "printstyles/RgsObject.h"

// A page background as a transcript's auxiliary data carries it.
struct SStationeryRecord {
    int type = -1;  // -1 none, 0 a device-independent bitmap, 1 the bytes of a stationery file
    std::vector<std::uint8_t> data;
    int width = 0;
    int height = 0;
    int position = 0;
};

// The page background of a theme: a device-independent bitmap (type 0) or the raw bytes of a
// stationery file (type 1), with the size and place it takes on the page.
class CStationery : public CRgsObject {
public:
    static constexpr int kNone = -1;
    static constexpr int kDib = 0;
    static constexpr int kRawData = 1;

    using CRgsObject::CRgsObject;
    CStationery(const CStationery& source) = default;
    // The key strings, the numbers and file names, and a copy of the data held in memory.
    CStationery& operator=(const CStationery& source);

    int GetType() const { return m_nType; }
    // The bitmap when the type is 0, else null.
    const std::vector<std::uint8_t>* GetDib() const { return m_nType == kDib ? &m_data : nullptr; }
    // The file bytes when the type is 1, else null.
    const std::vector<std::uint8_t>* GetRawData() const { return m_nType == kRawData ? &m_data : nullptr; }

    // Replace the data by a copy of the bitmap; a null bitmap leaves no data.
    void SetDib(const std::uint8_t* dib, std::size_t size, int width, int height, int position);
    // Replace the data by a copy of the file bytes; null bytes leave no data.
    void SetRawData(const std::uint8_t* bytes, std::size_t length, int position);
    // Takes a transcript's background.
    bool SetFromAux(const SStationeryRecord& record);
    void Clear();

    // Reads a stationery file. A file missing from a "Stationery" folder is looked for in a
    // "stationary" folder at the same place, and the other way round. False when neither
    // opens or the file cannot be read whole; `out` then holds what was read.
    static bool ReadFileInto(const char* path, std::vector<std::uint8_t>& out);

    std::int32_t m_nLength = 0;
    std::int32_t m_nWidth = 0;
    std::int32_t m_nHeight = 0;
    std::int32_t m_nPosition = 0;
    std::string m_strFileName;
    std::string m_strOriginalFileName;

private:
    std::vector<std::uint8_t> m_data;
    std::int32_t m_nType = kNone;
};
