#include "search/build/WordWheelFileWriter.h"

#include <algorithm>
#include <tuple>

#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"
#include "platform/sys/LastError.h"
#include "search/indexers/FileIndexer.h"
#include "search/indexers/ScratchBuffers.h"
#include "search/indexfiles/IndexFolder.h"

namespace {

constexpr const char* kSource = "WordWheelFileWriter";
constexpr const char* kOpenSignature = "bool __thiscall CWordWheelFileWriter::OpenForWrite(void)";
constexpr const char* kCloseSignature = "void __thiscall CWordWheelFileWriter::Close(void)";

bool logging(int level) {
    const CVXLogger* logger = CVXLogger::GetLogger();
    return logger && logger->LoggingAtLevel(level);
}

std::uint16_t high(std::uint32_t value) {
    return static_cast<std::uint16_t>(value >> 16);
}
std::uint16_t low(std::uint32_t value) {
    return static_cast<std::uint16_t>(value & 0xFFFF);
}

}  // namespace

CWordWheelWriterBase::CWordWheelWriterBase(std::uint32_t localDocId, NDocumentsTbl::EDocType kind)
    : m_dwLocalDocId(localDocId),
      m_dwReservedCode(WordIndexFolder::ReservedCode(kind)),
      m_bUseReservedCode(m_dwReservedCode != 0) {}

CWordWheelWriterBase::~CWordWheelWriterBase() = default;

bool CWordWheelWriterBase::AddReference(std::uint32_t wordId, const CWordLocator& locator) {
    return WriteRow({wordId, m_dwLocalDocId, locator.location,
                     m_bUseReservedCode ? m_dwReservedCode : locator.secondLocation, 0, locator.page});
}

CWordWheelFileWriter::CWordWheelFileWriter(const std::string& wheelFolder, std::uint32_t docId,
                                           std::uint32_t localDocId, NDocumentsTbl::EDocType kind)
    : CWordWheelWriterBase(localDocId, kind), m_strWheelFolder(wheelFolder), m_dwDocId(docId) {}

CWordWheelFileWriter::~CWordWheelFileWriter() {
    Close();
}

bool CWordWheelFileWriter::OpenForWrite() {
    m_bFailed = false;
    for (auto [file, name] : {std::pair{&m_idz, WordIndexFolder::IdzFileName(m_dwDocId)},
                              std::pair{&m_wrd, WordIndexFolder::WrdFileName(m_dwDocId)}}) {
        const std::string path = m_strWheelFolder + name;
        if (const int err = file->Open(path, false)) {
            if (logging(3))
                VXLogPPError(WithLogLocation("fopen() failed opening " + path + " " +
                                                 plat::sys::errorText(plat::sys::errorFromErrno(err)),
                                             kSource, 94, kOpenSignature)
                                 .c_str());
            m_bFailed = true;
            return false;
        }
    }
    return true;
}

bool CWordWheelFileWriter::WriteWord(std::string_view word) {
    // The word and its terminating NUL.
    static const char kNul = '\0';
    if (!m_wrd.Write(word.data(), word.size()) || !m_wrd.Write(&kNul, 1)) m_bFailed = true;
    return !m_bFailed;
}

void CWordWheelFileWriter::Reserve(std::size_t rows) {
    if (m_rows.empty() && m_rows.capacity() < rows) {
        GiveBackScratch(m_rows);
        m_rows = TakeScratch<SWordWheelRowEx>();
    }
    m_rows.reserve(rows);
}

bool CWordWheelFileWriter::WriteRow(const SWordWheelRowEx& row) {
    m_rows.push_back(row);
    return true;
}

bool CWordWheelFileWriter::Finish() {
    RankWordWheelRows(m_rows);
    if (!m_rows.empty() && !m_idz.Write(m_rows.data(), m_rows.size() * sizeof(SWordWheelRowEx)))
        m_bFailed = true;
    return !m_bFailed;
}

bool CWordWheelFileWriter::Close() {
    bool ok = !m_bFailed;
    if (m_idz.IsOpen() && !m_idz.Close()) {
        ok = false;
        if (logging(3))
            VXLogPPError(WithLogLocation("fclose() failed to close .IDX file for word index document id " +
                                             std::to_string(m_dwDocId),
                                         kSource, 160, kCloseSignature)
                             .c_str());
    }
    if (m_wrd.IsOpen()) {
        static const char kEnd[2] = {0, 0};
        m_wrd.Write(kEnd, sizeof kEnd);
        if (!m_wrd.Close()) {
            ok = false;
            if (logging(3))
                VXLogPPError(
                    WithLogLocation("fclose() failed to close .WRD file for word index document id " +
                                        std::to_string(m_dwDocId),
                                    kSource, 171, kCloseSignature)
                        .c_str());
        }
    }
    GiveBackScratch(m_rows);
    m_bFailed = false;
    return ok;
}

namespace {

// Half the height of an OCR row's box (in the 16-bit arithmetic of its edges).
std::uint16_t halfHeight(const SWordWheelRowEx& row) {
    return static_cast<std::uint16_t>(high(row.secondPoint) - high(row.point)) / 2;
}

// Whether each of two OCR rows of one page judges the other on its line (their tops closer than
// half its own height), logging the pair when only one of them does.
bool OnOneLine(const SWordWheelRowEx& a, const SWordWheelRowEx& b) {
    const std::uint16_t topA = high(a.point), topB = high(b.point);
    const std::uint16_t dy = topA > topB ? topA - topB : topB - topA;
    const bool withinA = dy < halfHeight(a);
    const bool withinB = dy < halfHeight(b);
    if (withinA != withinB && logging(1)) {
        const std::uint32_t wordA = a.wordId, wordB = b.wordId;
        VXLogPPInfo(("FirstWord :" + std::to_string(wordA) + " second word id :" + std::to_string(wordB) +
                     " on page: " + std::to_string(a.page))
                        .c_str());
    }
    return withinA && withinB;
}

}  // namespace

bool ReadsBefore(const SWordWheelRowEx& a, const SWordWheelRowEx& b) {
    const std::uint16_t pageA = a.page;
    const std::uint32_t secondA = a.secondPoint;
    if (pageA == 0 || WordIndexFolder::HasReservedCode(secondA)) return a.point < b.point;
    const std::uint16_t pageB = b.page;
    if (pageA != pageB) return pageA < pageB;
    if (OnOneLine(a, b)) return low(a.point) < low(b.point);
    return high(a.point) < high(b.point);
}

namespace {

// Whether ReadsBefore orders this row by its location point alone.
bool readsByPoint(const SWordWheelRowEx& row) {
    return row.page == 0 || WordIndexFolder::HasReservedCode(row.secondPoint);
}

// Ranks rows that all read by location point. Between such rows ReadsBefore is "a's point is
// smaller", a strict weak ordering, so a stable sort of the rows is the order of (point, buffer
// position) pairs. Those pairs are ordered by a least-significant-digit radix sort of the point,
// one byte per pass; each pass keeps the order of equal bytes, so equal points stay in buffer
// order. A pass whose byte is the same for every row is skipped.
void rankByPoint(std::vector<SWordWheelRowEx>& rows) {
    const std::size_t count = rows.size();
    std::vector<std::uint64_t> keys = TakeScratch<std::uint64_t>();
    std::vector<std::uint64_t> moved = TakeScratch<std::uint64_t>();
    keys.resize(count);
    moved.resize(count);
    for (std::size_t i = 0; i < count; ++i) keys[i] = (std::uint64_t{rows[i].point} << 32) | i;
    for (unsigned shift = 32; shift < 64; shift += 8) {
        std::size_t start[257] = {};
        for (const std::uint64_t key : keys) ++start[((key >> shift) & 0xFF) + 1];
        if (std::find(start + 1, start + 257, count) != start + 257) continue;
        for (int digit = 0; digit < 256; ++digit) start[digit + 1] += start[digit];
        for (const std::uint64_t key : keys) moved[start[(key >> shift) & 0xFF]++] = key;
        keys.swap(moved);
    }
    for (std::size_t rank = 0; rank < count; ++rank)
        rows[static_cast<std::size_t>(keys[rank] & 0xFFFFFFFFu)].rank = static_cast<std::uint32_t>(rank);
    GiveBackScratch(keys);
    GiveBackScratch(moved);
}

}  // namespace

void RankWordWheelRows(std::vector<SWordWheelRowEx>& rows) {
    if (rows.size() <= 0xFFFFFFFFu && std::all_of(rows.begin(), rows.end(), readsByPoint)) {
        rankByPoint(rows);
        return;
    }
    // Each row gets its reading-order key once: rows that read by point come first, by point;
    // OCR rows by page, line, left edge and top. The buffer position ends every key, so that the
    // order is total and equal rows keep their order.
    struct Keyed {
        std::uint32_t kind;   // 0: by point, 1: OCR
        std::uint32_t major;  // the point, or the page
        std::uint64_t line;   // OCR: the line's number within the document
        std::uint32_t left;
        std::uint32_t top;  // OCR: of two boxes of one line at one left edge, the upper first
        std::size_t index;
        bool operator<(const Keyed& other) const {
            return std::tie(kind, major, line, left, top, index) <
                   std::tie(other.kind, other.major, other.line, other.left, other.top, other.index);
        }
    };
    std::vector<Keyed> keys(rows.size());
    std::vector<std::size_t> ocr;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SWordWheelRowEx& row = rows[i];
        if (readsByPoint(row)) {
            keys[i] = {0, row.point, 0, 0, 0, i};
        } else {
            keys[i] = {1, row.page, 0, low(row.point), high(row.point), i};
            ocr.push_back(i);
        }
    }
    // Lines of OCR rows: the rows of a page from the top down (left to right at one top), each
    // one on the line of the row that opened the line when their tops are closer than half of
    // each one's height, else opening the next line.
    std::sort(ocr.begin(), ocr.end(), [&rows](std::size_t a, std::size_t b) {
        const SWordWheelRowEx &x = rows[a], &y = rows[b];
        return std::make_tuple(x.page, high(x.point), low(x.point), a) <
               std::make_tuple(y.page, high(y.point), low(y.point), b);
    });
    std::uint64_t line = 0;
    const SWordWheelRowEx* opener = nullptr;
    for (const std::size_t i : ocr) {
        const SWordWheelRowEx& row = rows[i];
        if (opener == nullptr || !OnOneLine(*opener, row)) {
            opener = &row;
            ++line;
        }
        keys[i].line = line;
    }
    std::sort(keys.begin(), keys.end());
    for (std::size_t rank = 0; rank < keys.size(); ++rank)
        rows[keys[rank].index].rank = static_cast<std::uint32_t>(rank);
}
