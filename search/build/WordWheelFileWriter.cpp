#include "search/build/WordWheelFileWriter.h"

#include <algorithm>

#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"
#include "platform/sys/LastError.h"
#include "search/indexers/FileIndexer.h"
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

bool CWordWheelFileWriter::WriteWord(const std::string& word) {
    // The word and its terminating NUL.
    if (!m_wrd.Write(word.c_str(), word.size() + 1)) m_bFailed = true;
    return !m_bFailed;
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
    m_rows.clear();
    m_bFailed = false;
    return ok;
}

bool ReadsBefore(const SWordWheelRowEx& a, const SWordWheelRowEx& b) {
    const std::uint16_t pageA = a.page;
    const std::uint32_t secondA = a.secondPoint;
    if (pageA == 0 || WordIndexFolder::HasReservedCode(secondA)) return a.point < b.point;
    const std::uint16_t pageB = b.page;
    if (pageA != pageB) return pageA < pageB;
    const std::uint16_t topA = high(a.point), topB = high(b.point);
    const std::uint16_t dy = topA > topB ? topA - topB : topB - topA;
    const std::uint16_t halfA = static_cast<std::uint16_t>(high(secondA) - topA) / 2;
    const std::uint16_t halfB = static_cast<std::uint16_t>(high(b.secondPoint) - topB) / 2;
    const bool withinA = dy < halfA;
    const bool withinB = dy < halfB;
    if (withinA != withinB && logging(1)) {
        const std::uint32_t wordA = a.wordId, wordB = b.wordId;
        VXLogPPInfo(("FirstWord :" + std::to_string(wordA) + " second word id :" + std::to_string(wordB) +
                     " on page: " + std::to_string(pageA))
                        .c_str());
    }
    if (withinA && withinB) return low(a.point) < low(b.point);
    return topA < topB;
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
    std::vector<std::uint64_t> keys(count), moved(count);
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
}

}  // namespace

void RankWordWheelRows(std::vector<SWordWheelRowEx>& rows) {
    if (rows.size() <= 0xFFFFFFFFu && std::all_of(rows.begin(), rows.end(), readsByPoint)) {
        rankByPoint(rows);
        return;
    }
    std::vector<const SWordWheelRowEx*> order(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) order[i] = &rows[i];
    // The OCR predicate is not transitive (one line is judged pairwise): a merge sort stays in
    // its range and keeps equal rows in order whatever the predicate answers.
    std::stable_sort(order.begin(), order.end(),
                     [](const SWordWheelRowEx* a, const SWordWheelRowEx* b) { return ReadsBefore(*a, *b); });
    for (std::size_t rank = 0; rank < order.size(); ++rank)
        rows[static_cast<std::size_t>(order[rank] - rows.data())].rank = static_cast<std::uint32_t>(rank);
}
