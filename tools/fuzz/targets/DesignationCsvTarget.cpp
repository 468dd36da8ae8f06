// Designation files as impora-host reads them: rows of fields, each row taken as a designation
// or handed on as it stands. Whatever the file holds, the rows and fields stay within the
// reader's limits, no field holds more than the file, and a row taken as a designation has
// page and line numbers from 1.
#include <string_view>

#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/impora-host/DesignationCsv.h"

namespace fuzz {

void fuzzDesignationCsv(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto rows = imporahost::ReadCsvRows(text);
    FUZZ_CHECK(rows.size() <= imporahost::kMaxCsvRows && rows.size() <= size);
    std::size_t bytes = 0;
    for (const auto& row : rows) {
        FUZZ_CHECK(!row.empty() && row.size() <= imporahost::kMaxCsvFields);
        for (const std::string& field : row) bytes += field.size();
        SDesignationRecord record;
        if (!imporahost::ToDesignation(row, record)) continue;
        FUZZ_CHECK(record.m_nStartPage >= 1 && record.m_nStartLine >= 1);
        FUZZ_CHECK(record.m_nEndPage >= 1 && record.m_nEndLine >= 1);
        FUZZ_CHECK(record.m_Items.size() <= 1);
    }
    // Windows-1252 takes no more bytes than the UTF-8 it came from.
    FUZZ_CHECK(bytes <= size);
}

}  // namespace fuzz
