#pragma once
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace plat::db {

// Checks the structures of a Jet file that the file reader follows (page numbers, row offsets,
// column counts, usage maps, long-value chains) against the file, so that a damaged file is
// refused with a description instead of being read past its end or round in circles.
class JetFileCheck {
public:
    // Reads `length` bytes at `offset` of the file; false when the file has fewer.
    using PageReader = std::function<bool(std::uint64_t offset, std::uint32_t length, unsigned char* buffer)>;

    JetFileCheck(PageReader reader, std::uint64_t fileSize);

    // The header page: Jet 3 or Jet 4, not encrypted, whole pages.
    bool checkHeader(std::string& error);
    // The table whose definition starts on `tdefPage`: its definition, usage map, rows and
    // long values. A table checked once is not checked again.
    bool checkTable(std::uint32_t tdefPage, std::string& error);

    bool isJet4() const { return m_jet4; }
    // The code page the header names for the text of a Jet 3 file (0 when none is named).
    unsigned codePage() const { return m_codePage; }
    std::uint32_t pageSize() const { return m_pageSize; }

private:
    struct Column {
        int type = 0;
        int number = 0;
        int varNumber = 0;
        int rowNumber = 0;
        int fixedOffset = 0;
        int size = 0;
        bool fixed = false;
    };

    bool readPage(std::uint32_t page, std::vector<unsigned char>& buffer) const;
    bool readDefinition(std::uint32_t tdefPage, std::vector<unsigned char>& bytes, std::string& error) const;
    bool findRow(std::uint32_t pageRow, std::vector<unsigned char>& page, std::uint32_t& start,
                 std::uint32_t& length) const;
    bool checkUsageMap(const std::vector<unsigned char>& map, std::vector<std::uint32_t>& pages,
                       std::string& error) const;
    bool checkRow(const std::vector<unsigned char>& page, std::uint32_t start, std::uint32_t size,
                  const std::vector<Column>& columns, int varColumnCount, std::string& error) const;
    bool checkLongValue(const unsigned char* pointer, std::uint32_t size, std::string& error) const;

    PageReader m_reader;
    std::uint64_t m_fileSize;
    std::uint32_t m_pageSize = 4096;
    std::uint32_t m_pageCount = 0;
    bool m_jet4 = true;
    unsigned m_codePage = 0;
    std::set<std::uint32_t> m_checked;
};

}  // namespace plat::db
