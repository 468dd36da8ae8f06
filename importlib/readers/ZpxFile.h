#pragma once
#include <cstdint>
#include <vector>

#include "foundation/tzfc/TzfcDate.h"
#include "foundation/tzfc/TzfcRefCount.h"
#include "foundation/tzfc/TzfcString.h"

// One record of a ZPX index: a line of the transcript's text (kind 0) with its transcript line
// number, or the end of a page (kind 1) with its printed page number, both as decimal text.
struct SZPXRecord {
    std::uint8_t m_nKind = 0;
    std::int32_t m_nIndex = 0;  // output-line ordinal or page ordinal, from 0
    char m_szText[40] = {};     // zero-terminated unless all 40 bytes are text
    std::int32_t m_nExtra = 0;  // not used by the reader
};

// The ZPX index file beside a plain-text transcript: a 268-byte header starting "1.0", then
// 52-byte little-endian records to the end of the file (trailing bytes ignored). The records are
// kept and the file is read again only when its modification time or size changed.
class LZPXFile : public TZFC::LRefCount {
public:
    static constexpr std::size_t kHeaderSize = 268;
    static constexpr std::size_t kRecordSize = 52;
    // Larger files are refused: a transcript of a million lines needs 52 MB.
    static constexpr std::uint64_t kMaxFileSize = 256u << 20;

    explicit LZPXFile(const TZFC::LString& path);

    // Replaces `records` by the file's records. Throws TZFC::LFileException with the reason.
    std::vector<SZPXRecord>& GetRecords(std::vector<SZPXRecord>& records);

    // The text of a record as a decimal number (0 when it holds none).
    static int RecordValue(const SZPXRecord& record);

private:
    ~LZPXFile() override;
    void _Parse();

    char m_Header[kHeaderSize] = {};
    TZFC::LString m_sPath;
    TZFC::LDate m_ModTime;
    std::vector<SZPXRecord> m_Records;
    std::uint32_t m_nSize = 0;
    bool m_bParsed = false;
};
