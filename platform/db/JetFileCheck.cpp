#include "platform/db/JetFileCheck.h"

#include <algorithm>
#include <cstring>

#include "platform/db/JetFormat.h"

namespace plat::db {
namespace {

std::uint32_t get16(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0] | (p[1] << 8));
}
std::uint32_t get32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The size in the row of a fixed column of each type (0 where the type has none).
int fixedTypeSize(int type) {
    switch (type) {
        case jet::kBool:
            return 0;
        case jet::kByte:
            return 1;
        case jet::kInt:
            return 2;
        case jet::kLong:
        case jet::kSingle:
            return 4;
        case jet::kMoney:
        case jet::kDouble:
        case jet::kDate:
            return 8;
        case jet::kGuid:
            return 16;
        case jet::kNumeric:
            return 17;
        default:
            return 0;
    }
}

constexpr int kMaxColumns = 255;
constexpr int kMaxIndexes = 255;
constexpr std::uint32_t kMaxDefinitionPages = 64;

}  // namespace

JetFileCheck::JetFileCheck(PageReader reader, std::uint64_t fileSize)
    : m_reader(std::move(reader)), m_fileSize(fileSize) {}

bool JetFileCheck::readPage(std::uint32_t page, std::vector<unsigned char>& buffer) const {
    if (page >= m_pageCount) return false;
    buffer.resize(m_pageSize);
    return m_reader(static_cast<std::uint64_t>(page) * m_pageSize, m_pageSize, buffer.data());
}

bool JetFileCheck::checkHeader(std::string& error) {
    error = "Unrecognized database format.";
    if (m_fileSize < 2048 * 3) return false;
    std::vector<unsigned char> page(2048);
    if (!m_reader(0, 2048, page.data())) return false;
    if (page[0] != 0 || std::memcmp(page.data() + 4, "Standard Jet DB", 15) != 0) return false;
    const std::uint32_t version = get32(page.data() + 0x14);
    if (version != 0 && version != 1) return false;
    m_jet4 = version == 1;
    m_pageSize = m_jet4 ? 4096 : 2048;
    if (m_fileSize % m_pageSize != 0 || m_fileSize < 3ull * m_pageSize ||
        m_fileSize / m_pageSize > 0xFFFFFFull)
        return false;
    m_pageCount = static_cast<std::uint32_t>(m_fileSize / m_pageSize);
    jet::cryptHeader(page.data(), m_jet4);
    m_codePage = get16(page.data() + 0x3C);
    if (get32(page.data() + 0x3E) != 0) {
        error = "Encrypted databases cannot be read.";
        return false;
    }
    error.clear();
    return true;
}

bool JetFileCheck::readDefinition(std::uint32_t tdefPage, std::vector<unsigned char>& bytes,
                                  std::string& error) const {
    std::vector<unsigned char> page;
    std::set<std::uint32_t> seen;
    std::uint32_t current = tdefPage;
    bytes.clear();
    while (true) {
        if (!seen.insert(current).second || seen.size() > kMaxDefinitionPages || !readPage(current, page) ||
            page[0] != jet::kPageTable) {
            error = "The table definition on page " + std::to_string(tdefPage) + " is damaged.";
            return false;
        }
        if (bytes.empty())
            bytes.insert(bytes.end(), page.begin(), page.end());
        else
            bytes.insert(bytes.end(), page.begin() + 8, page.end());
        current = get32(page.data() + 4);
        if (current == 0) return true;
    }
}

bool JetFileCheck::findRow(std::uint32_t pageRow, std::vector<unsigned char>& page, std::uint32_t& start,
                           std::uint32_t& length) const {
    const std::uint32_t pageNumber = pageRow >> 8;
    const std::uint32_t row = pageRow & 0xFF;
    if (pageNumber == 0 || !readPage(pageNumber, page)) return false;
    const std::uint32_t countOffset = m_jet4 ? 12 : 8;
    const std::uint32_t rows = get16(page.data() + countOffset);
    if (row >= rows || countOffset + 2 + rows * 2 > m_pageSize) return false;
    start = get16(page.data() + countOffset + 2 + row * 2) & jet::kOffsetMask;
    const std::uint32_t end =
        row == 0 ? m_pageSize : (get16(page.data() + countOffset + row * 2) & jet::kOffsetMask);
    if (start >= m_pageSize || start > end || end > m_pageSize) return false;
    length = end - start;
    return true;
}

bool JetFileCheck::checkUsageMap(const std::vector<unsigned char>& map, std::vector<std::uint32_t>& pages,
                                 std::string& error) const {
    error = "A page usage map is damaged.";
    if (map.empty()) return false;
    if (map[0] == 0) {
        if (map.size() < 5) return false;
        const std::uint32_t first = get32(map.data() + 1);
        for (std::uint32_t i = 0; i < (map.size() - 5) * 8; ++i)
            if (map[5 + i / 8] & (1u << (i % 8))) {
                const std::uint64_t page = static_cast<std::uint64_t>(first) + i;
                if (page < m_pageCount) pages.push_back(static_cast<std::uint32_t>(page));
            }
    } else if (map[0] == 1) {
        const std::uint32_t bitsPerPage = (m_pageSize - 4) * 8;
        std::vector<unsigned char> mapPage;
        for (std::uint32_t index = 0; index < (map.size() - 1) / 4; ++index) {
            const std::uint32_t mapPageNumber = get32(map.data() + 1 + index * 4);
            if (mapPageNumber == 0) continue;
            if (!readPage(mapPageNumber, mapPage)) return false;
            for (std::uint32_t i = 0; i < bitsPerPage; ++i)
                if (mapPage[4 + i / 8] & (1u << (i % 8))) {
                    const std::uint64_t page = static_cast<std::uint64_t>(index) * bitsPerPage + i;
                    if (page < m_pageCount) pages.push_back(static_cast<std::uint32_t>(page));
                }
        }
    } else {
        return false;
    }
    error.clear();
    return true;
}

bool JetFileCheck::checkLongValue(const unsigned char* pointer, std::uint32_t size,
                                  std::string& error) const {
    error = "A long value is damaged.";
    if (size == 0) return true;
    if (size < 12) return false;
    const std::uint32_t length = get32(pointer);
    if (length & 0x80000000u) return true;  // in the row itself
    std::vector<unsigned char> page;
    std::uint32_t start = 0, rowLength = 0;
    if (length & 0x40000000u) {
        // One row of one page: its stated length cannot pass the page.
        if ((length & 0x3FFFFFFFu) > m_pageSize || !findRow(get32(pointer + 4), page, start, rowLength))
            return false;
        error.clear();
        return true;
    }
    if (length & 0xFF000000u) {
        error.clear();  // a kind the reader leaves alone
        return true;
    }
    // A chain of rows, each naming the next; it must end, every piece must hold its link, and
    // the whole cannot be longer than the file (the reader allocates what it states).
    if (length > m_fileSize) return false;
    std::set<std::uint32_t> seen;
    std::uint32_t pageRow = get32(pointer + 4);
    while (pageRow != 0) {
        if (!seen.insert(pageRow).second || !findRow(pageRow, page, start, rowLength) || rowLength < 4)
            return false;
        pageRow = get32(page.data() + start);
    }
    error.clear();
    return true;
}

bool JetFileCheck::checkRow(const std::vector<unsigned char>& page, std::uint32_t start, std::uint32_t size,
                            const std::vector<Column>& columns, int varColumnCount,
                            std::string& error) const {
    error = "A row is damaged.";
    const unsigned char* row = page.data() + start;
    const std::uint32_t countSize = m_jet4 ? 2 : 1;
    if (size < countSize + 1) return false;
    const std::uint32_t rowColumns = m_jet4 ? get16(row) : row[0];
    const std::uint32_t maskSize = (rowColumns + 7) / 8;
    if (maskSize + countSize > size) return false;
    const std::uint32_t end = size - 1;  // the row's last byte
    std::uint32_t rowVarColumns = 0;
    std::vector<std::uint32_t> offsets;
    std::uint32_t varLimit = size;
    if (varColumnCount > 0) {
        if (m_jet4) {
            if (maskSize + 2 > size) return false;
            rowVarColumns = get16(row + end - maskSize - 1);
            const std::uint64_t trailer = maskSize + 2 + (static_cast<std::uint64_t>(rowVarColumns) + 1) * 2;
            if (rowVarColumns > kMaxColumns || trailer > size) return false;
            for (std::uint32_t i = 0; i <= rowVarColumns; ++i)
                offsets.push_back(get16(row + end - maskSize - 3 - i * 2));
            varLimit = static_cast<std::uint32_t>(size - trailer);
        } else {
            if (maskSize + 1 > size) return false;
            rowVarColumns = row[end - maskSize];
            std::uint32_t jumps = end / 256;
            const std::uint64_t trailer = maskSize + 1 + jumps + rowVarColumns + 1;
            if (trailer > size) return false;
            const std::uint32_t pointer = end - maskSize - jumps - 1;
            if ((pointer - rowVarColumns) / 256 < jumps) --jumps;
            std::uint32_t used = 0;
            for (std::uint32_t i = 0; i <= rowVarColumns; ++i) {
                while (used < jumps && i == row[end - maskSize - used - 1]) ++used;
                offsets.push_back(row[pointer - i] + used * 256);
            }
            varLimit = static_cast<std::uint32_t>(size - trailer);
        }
        for (std::uint32_t i = 0; i < offsets.size(); ++i) {
            if (offsets[i] > varLimit) return false;
            if (i > 0 && offsets[i] < offsets[i - 1]) return false;
        }
    }
    if (rowVarColumns > rowColumns) return false;
    const std::uint32_t rowFixedColumns = rowColumns - rowVarColumns;
    std::uint32_t fixedFound = 0;
    const unsigned char* mask = row + size - maskSize;
    for (const Column& column : columns) {
        if (static_cast<std::uint32_t>(column.rowNumber) / 8 >= maskSize) return false;
        const bool isNull = !(mask[column.rowNumber / 8] & (1 << (column.rowNumber % 8)));
        if (column.fixed && fixedFound < rowFixedColumns) {
            ++fixedFound;
            const std::uint64_t valueEnd = static_cast<std::uint64_t>(countSize) + column.fixedOffset +
                                           std::max(column.size, fixedTypeSize(column.type));
            if (!isNull && column.type != jet::kBool && valueEnd > varLimit) return false;
        } else if (!column.fixed && static_cast<std::uint32_t>(column.varNumber) < rowVarColumns) {
            const std::uint32_t from = offsets[static_cast<size_t>(column.varNumber)];
            const std::uint32_t to = offsets[static_cast<size_t>(column.varNumber) + 1];
            if (!isNull && (column.type == jet::kMemo || column.type == jet::kOle) &&
                !checkLongValue(row + from, to - from, error))
                return false;
        }
    }
    error.clear();
    return true;
}

bool JetFileCheck::checkTable(std::uint32_t tdefPage, std::string& error) {
    if (m_checked.count(tdefPage)) return true;
    std::vector<unsigned char> definition;
    if (!readDefinition(tdefPage, definition, error)) return false;
    const std::string damaged = "The table definition on page " + std::to_string(tdefPage) + " is damaged.";
    const jet::Layout& layout = jet::layout(m_jet4);
    const unsigned char* d = definition.data();
    const int columnCount = static_cast<int>(get16(d + layout.numColumns));
    const int varColumnCount = static_cast<int>(get16(d + layout.numColumns - 2));
    const std::uint32_t indexCount = get32(d + layout.numIndexes);
    const std::uint32_t realIndexCount = get32(d + layout.numRealIndexes);
    if (columnCount > kMaxColumns || varColumnCount > columnCount || indexCount > kMaxIndexes ||
        realIndexCount > kMaxIndexes) {
        error = damaged;
        return false;
    }
    // Column descriptors, then names, must lie inside the definition (and not end exactly at
    // its last page's end, where the reader would turn to a page that is not there).
    std::uint64_t position =
        layout.columnsStart + static_cast<std::uint64_t>(realIndexCount) * layout.realIndexSize;
    std::vector<Column> columns;
    for (int i = 0; i < columnCount; ++i) {
        if (position + layout.columnSize >= definition.size()) {
            error = damaged;
            return false;
        }
        const unsigned char* c = d + position;
        Column column;
        column.type = c[0];
        column.number = c[layout.columnNumber];
        column.varNumber = static_cast<int>(get16(c + layout.columnVarOffset));
        column.rowNumber = static_cast<int>(get16(c + layout.columnRowNumber));
        column.fixed = (c[layout.columnFlags] & 0x01) != 0;
        column.fixedOffset = static_cast<int>(get16(c + layout.columnFixedOffset));
        column.size = column.type == jet::kBool ? 0 : static_cast<int>(get16(c + layout.columnLength));
        columns.push_back(column);
        position += layout.columnSize;
    }
    for (int i = 0; i < columnCount; ++i) {
        if (position + 2 >= definition.size()) {
            error = damaged;
            return false;
        }
        const std::uint32_t nameSize = m_jet4 ? get16(d + position) : d[position];
        position += m_jet4 ? 2 : 1;
        if (position + nameSize >= definition.size()) {
            error = damaged;
            return false;
        }
        position += nameSize;
    }
    // Usage map of the table's pages; the free-space map is found the same way.
    std::vector<unsigned char> mapPage;
    std::uint32_t mapStart = 0, mapLength = 0;
    if (!findRow(get32(d + layout.usageMap), mapPage, mapStart, mapLength)) {
        error = damaged;
        return false;
    }
    std::vector<unsigned char> map(mapPage.begin() + mapStart, mapPage.begin() + mapStart + mapLength);
    std::vector<std::uint32_t> pages;
    if (!checkUsageMap(map, pages, error)) return false;
    std::vector<unsigned char> freeMapPage;
    std::uint32_t freeStart = 0, freeLength = 0;
    if (!findRow(get32(d + layout.freeMap), freeMapPage, freeStart, freeLength)) {
        error = damaged;
        return false;
    }
    // Every row of every data page of the table.
    std::vector<unsigned char> page;
    const std::uint32_t countOffset = m_jet4 ? 12 : 8;
    for (std::uint32_t pageNumber : pages) {
        if (!readPage(pageNumber, page)) continue;
        if (page[0] != jet::kPageData || get32(page.data() + 4) != tdefPage) continue;
        const std::uint32_t rows = get16(page.data() + countOffset);
        if (countOffset + 2 + rows * 2 > m_pageSize) {
            error = "The data page " + std::to_string(pageNumber) + " is damaged.";
            return false;
        }
        for (std::uint32_t row = 0; row < rows && row <= 1000; ++row) {
            const std::uint32_t raw = get16(page.data() + countOffset + 2 + row * 2);
            const std::uint32_t start = raw & jet::kOffsetMask;
            const std::uint32_t end =
                row == 0 ? m_pageSize : (get16(page.data() + countOffset + row * 2) & jet::kOffsetMask);
            if (start >= m_pageSize || start > end || end > m_pageSize) continue;  // skipped by the reader
            if (raw & 0x4000) continue;                                            // deleted
            if (!checkRow(page, start, end - start, columns, varColumnCount, error)) {
                error += " (page " + std::to_string(pageNumber) + ", row " + std::to_string(row) + ")";
                return false;
            }
        }
    }
    m_checked.insert(tdefPage);
    error.clear();
    return true;
}

}  // namespace plat::db
