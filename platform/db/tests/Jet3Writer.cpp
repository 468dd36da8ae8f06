/*
 * Builds a small Jet 3 database in memory and writes it out as a run of 2048-byte pages. The user
 * tables' rows are encoded first, because their sizes decide how many data pages each table takes
 * and so where every definition page lands. Only then can the catalogue's rows be made, as they
 * record those page numbers. The last pass fills the usage maps, definitions and data pages, and a
 * failure before the output is opened leaves the disk untouched.
 */
#include "platform/db/tests/Jet3Writer.h"

#include <cstdint>
#include <cstring>
#include <fstream>

#include "platform/db/JetFormat.h"

namespace dbtest {
namespace {

constexpr std::uint32_t kPage = 2048;
constexpr std::uint32_t kRowsStart = 10;  // a data page's row offsets (the row count at 8)
constexpr std::uint32_t kHolderPage = 1;  // the rows of every usage map
constexpr std::uint32_t kCataloguePage = 2;
constexpr std::int32_t kTablesContainer = 0x0F000001;

using Page = std::vector<unsigned char>;

// Numbers are stored low byte first, whatever the host's byte order; bits above the field's width
// are dropped.
void put16(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
void put32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void append32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

int typeCode(Jet3Type type) {
    switch (type) {
        case Jet3Type::Long:
            return plat::db::jet::kLong;
        case Jet3Type::Single:
            return plat::db::jet::kSingle;
        case Jet3Type::Boolean:
            return plat::db::jet::kBool;
        case Jet3Type::Text:
            return plat::db::jet::kText;
        case Jet3Type::Ole:
            return plat::db::jet::kOle;
    }
    return plat::db::jet::kText;
}
// A Boolean counts as fixed although it takes no bytes in the row (fixedSize gives 0), since its
// value lives in the mask.
bool isFixed(Jet3Type type) {
    return type != Jet3Type::Text && type != Jet3Type::Ole;
}
int fixedSize(Jet3Type type) {
    return type == Jet3Type::Long || type == Jet3Type::Single ? 4 : 0;
}

// A page of rows placed from its end down, their offsets after the header.
class RowPage {
public:
    // A new page has no rows and m_top at its end, so update records 2048 - 10 = 2038 free bytes.
    RowPage(std::uint32_t owner) : m_bytes(kPage, 0) {
        m_bytes[0] = plat::db::jet::kPageData;
        m_bytes[1] = 0x01;
        put32(m_bytes.data() + 4, owner);
        update();
    }
    // A row costs its own bytes plus two for its offset, which grows towards the rows from the
    // other side. At most 255 rows keeps row numbers within one byte.
    bool fits(std::size_t size) const {
        return m_rows < 255 && kRowsStart + 2 * (m_rows + 1) + size <= m_top;
    }
    // The row must fit, as m_top is unsigned and would wrap. A first row of 20 bytes starts at
    // 2028, with that offset stored at byte 10. The returned number counts from 0 and serves as
    // the low byte of a usage map reference.
    std::uint32_t add(const std::string& row) {
        m_top -= static_cast<std::uint32_t>(row.size());
        std::memcpy(m_bytes.data() + m_top, row.data(), row.size());
        put16(m_bytes.data() + kRowsStart + 2 * m_rows, m_top);
        ++m_rows;
        update();
        return m_rows - 1;
    }
    const Page& bytes() const { return m_bytes; }

private:
    // The header's row count and free space have to follow each change. After one 20-byte row,
    // 2028 - 10 - 2 = 2016 bytes are free.
    void update() {
        put16(m_bytes.data() + 8, m_rows);
        put16(m_bytes.data() + 2, m_top - kRowsStart - 2 * m_rows);
    }
    Page m_bytes;
    std::uint32_t m_rows = 0;
    std::uint32_t m_top = kPage;
};

// One row: the column count, the fixed values, the variable values, their offsets from the
// last backwards, the count of variable columns, and the mask of present values (a Boolean's
// value is its bit).
bool encodeRow(const Jet3Table& table, const std::vector<Jet3Value>& values, std::string& row,
               std::string& error) {
    const std::size_t count = table.columns.size();
    std::string fixed, variable;
    std::vector<std::uint32_t> offsets;
    // One bit per column, rounded up to whole bytes: 8 columns take one byte, 9 take two.
    std::vector<unsigned char> mask((count + 7) / 8, 0);
    for (std::size_t i = 0; i < count; ++i) {
        const Jet3Column& column = table.columns[i];
        // A row may give fewer values than the table has columns; those left out count as null.
        const Jet3Value value = i < values.size() ? values[i] : Jet3Value::Null();
        // A Boolean's bit is set only for true, so null and false look the same in the file.
        const bool present = column.type == Jet3Type::Boolean ? !value.null && value.flag : !value.null;
        if (present) mask[i / 8] |= static_cast<unsigned char>(1u << (i % 8));
        if (column.type == Jet3Type::Long) {
            std::string bytes;
            // A null still takes its four bytes, as zeros, because fixed values are found at set
            // offsets from the row's start. Only the mask tells it from a real 0.
            append32(bytes, static_cast<std::uint32_t>(value.null ? 0 : value.number));
            fixed += bytes;
        } else if (column.type == Jet3Type::Single) {
            std::uint32_t bits = 0;
            if (!value.null) std::memcpy(&bits, &value.single, 4);
            std::string bytes;
            append32(bytes, bits);
            fixed += bytes;
        } else if (column.type != Jet3Type::Boolean) {
            // The offset is recorded for a null as well, since variable columns are found by their
            // position in this list; a null simply begins where the next one does. Longer text is
            // cut to the column's size without an error.
            offsets.push_back(static_cast<std::uint32_t>(variable.size()));
            if (!value.null) variable += value.text.substr(0, static_cast<std::size_t>(column.size));
        }
    }
    // Offsets count from the start of the row, so the column count's single byte is included.
    const std::uint32_t start = 1 + static_cast<std::uint32_t>(fixed.size());
    row.clear();
    row += static_cast<char>(count);
    row += fixed;
    row += variable;
    if (!offsets.empty()) {
        const std::uint32_t end = start + static_cast<std::uint32_t>(variable.size());
        // For a Long and the texts "ab" and "c", start is 5 and end is 8, so the bytes after the
        // text are 8, 7, 5 and the count 2.
        row += static_cast<char>(end);
        for (std::size_t i = offsets.size(); i-- > 0;) row += static_cast<char>(start + offsets[i]);
        row += static_cast<char>(offsets.size());
        // Offsets are single bytes, and no other offset is greater than end, so testing end covers
        // them all. The cut-off bytes already appended do no harm, as the row is refused.
        if (end > 255) {
            error = "A row of " + table.name + " needs more than 255 bytes.";
            return false;
        }
    }
    row.append(mask.begin(), mask.end());
    if (row.size() > 256) {
        error = "A row of " + table.name + " needs more than 256 bytes.";
        return false;
    }
    return true;
}

// The definition of a table whose rows are on the pages a usage map names.
Page definition(const Jet3Table& table, std::uint32_t usageRow, std::uint32_t freeRow, bool system) {
    // The definition is a single page, so the column entries and names together have to end within
    // 2048 bytes.
    Page page(kPage, 0);
    page[0] = plat::db::jet::kPageTable;
    page[1] = 0x01;
    std::uint32_t fixedCount = 0, varCount = 0;
    for (const Jet3Column& c : table.columns) (isFixed(c.type) ? fixedCount : varCount) += 1;
    const auto columns = static_cast<std::uint32_t>(table.columns.size());
    // The count comes from the table's own rows, so the table passed in must already hold the rows
    // being written.
    put32(page.data() + 12, static_cast<std::uint32_t>(table.rows.size()));
    put32(page.data() + 16, 0);
    page[20] = system ? 0x53 : 0x4E;
    put16(page.data() + 21, columns);
    put16(page.data() + 23, varCount);
    put16(page.data() + 25, columns);
    put32(page.data() + 27, 0);
    put32(page.data() + 31, 0);
    put32(page.data() + 35, usageRow);
    put32(page.data() + 39, freeRow);
    // Column entries start at byte 43 and take 18 bytes each, and the names follow the last one:
    // for the catalogue's 7 columns they begin at 43 + 126 = 169.
    std::uint32_t at = 43;
    std::uint32_t fixedOffset = 0, varNumber = 0;
    for (std::uint32_t i = 0; i < columns; ++i) {
        const Jet3Column& c = table.columns[i];
        unsigned char* entry = page.data() + at;
        entry[0] = static_cast<unsigned char>(typeCode(c.type));
        put16(entry + 1, i);
        put16(entry + 3, isFixed(c.type) ? 0 : varNumber);
        put16(entry + 5, i);
        entry[13] = static_cast<unsigned char>(isFixed(c.type) ? 0x03 : 0x02);
        // The offset is within the fixed values and leaves out the row's count byte. A Long, a
        // Boolean and a Single get 0, 4 and 4, as the Boolean adds nothing.
        put16(entry + 14, isFixed(c.type) ? fixedOffset : 0);
        put16(entry + 16, c.type == Jet3Type::Text  ? static_cast<std::uint32_t>(c.size)
                          : c.type == Jet3Type::Ole ? 0
                                                    : static_cast<std::uint32_t>(fixedSize(c.type)));
        if (isFixed(c.type))
            fixedOffset += static_cast<std::uint32_t>(fixedSize(c.type));
        else
            ++varNumber;
        at += 18;
    }
    for (const Jet3Column& c : table.columns) {
        page[at++] = static_cast<unsigned char>(c.name.size());
        std::memcpy(page.data() + at, c.name.data(), c.name.size());
        at += static_cast<std::uint32_t>(c.name.size());
    }
    // The length is known only once the names are placed, and it leaves out the page's first 8
    // bytes.
    put32(page.data() + 8, at - 8);
    return page;
}

}  // namespace

bool writeJet3Database(const std::string& path, const std::vector<Jet3Table>& userTables,
                       std::string& error) {
    // The catalogue names each user table at its definition page.
    Jet3Table catalogue;
    catalogue.name = "MSysObjects";
    catalogue.columns = {{"Id", Jet3Type::Long},        {"ParentId", Jet3Type::Long},
                         {"Name", Jet3Type::Text, 128}, {"Type", Jet3Type::Long},
                         {"Flags", Jet3Type::Long},     {"ForeignName", Jet3Type::Text, 128},
                         {"LvProp", Jet3Type::Ole, 0}};
    // Index 0 is the catalogue and the user tables follow in their given order; rows, tdef,
    // firstData and dataPages all share this numbering.
    std::vector<const Jet3Table*> tables = {&catalogue};
    for (const Jet3Table& t : userTables) tables.push_back(&t);

    // Pages: 0 header, 1 usage maps, then per table its definition (the catalogue's on 2) and
    // its data pages.
    std::vector<std::vector<std::string>> rows(tables.size());
    for (std::size_t t = 1; t < tables.size(); ++t)
        for (const auto& values : tables[t]->rows) {
            std::string row;
            if (!encodeRow(*tables[t], values, row, error)) return false;
            rows[t].push_back(row);
        }
    // Data pages each table needs: one row count is known before the catalogue's rows are made.
    auto pagesFor = [](const std::vector<std::string>& tableRows) {
        // This has to reach the same page breaks as RowPage::fits, or the writing loop would run
        // into the next table's pages. Rows of 200 bytes cost 202 each, so 10 fit a page and 25
        // need 3 pages. A table without rows still gets one page.
        std::uint32_t pages = 1, used = kRowsStart, count = 0;
        for (const std::string& row : tableRows) {
            if (count == 255 || used + 2 + row.size() > kPage) {
                ++pages;
                used = kRowsStart;
                count = 0;
            }
            used += 2 + static_cast<std::uint32_t>(row.size());
            ++count;
        }
        return pages;
    };
    std::vector<std::uint32_t> tdef(tables.size()), firstData(tables.size()), dataPages(tables.size());
    tdef[0] = kCataloguePage;
    firstData[0] = kCataloguePage + 1;
    // The catalogue is given one data page before its rows exist; the check further down holds it
    // to that.
    dataPages[0] = 1;
    std::uint32_t next = firstData[0] + 1;
    for (std::size_t t = 1; t < tables.size(); ++t) {
        // With the catalogue on pages 2 and 3, a first table with three data pages has its
        // definition on 4 and its data on 5 to 7, and the next definition lands on 8.
        tdef[t] = next++;
        dataPages[t] = pagesFor(rows[t]);
        firstData[t] = next;
        next += dataPages[t];
    }
    Jet3Table catalogueRows = catalogue;
    for (std::size_t t = 1; t < tables.size(); ++t) {
        // The Id of a table's row is the number of its definition page, which is how a reader gets
        // from the name to the table.
        catalogueRows.rows.push_back({Jet3Value::Long(static_cast<long>(tdef[t])),
                                      Jet3Value::Long(kTablesContainer), Jet3Value::Text(tables[t]->name),
                                      Jet3Value::Long(1), Jet3Value::Long(0), Jet3Value::Null(),
                                      Jet3Value::Null()});
    }
    for (const auto& values : catalogueRows.rows) {
        std::string row;
        if (!encodeRow(catalogueRows, values, row, error)) return false;
        rows[0].push_back(row);
    }
    // A second page would shift every page number already handed out and stored in these rows, so
    // this is refused.
    if (pagesFor(rows[0]) != 1) {
        error = "The catalogue does not fit one page.";
        return false;
    }
    // From here on the catalogue entry has its rows, which definition needs for the row count.
    tables[0] = &catalogueRows;

    std::vector<Page> file(next, Page(kPage, 0));
    // Header: the format's name, version 0 (Jet 3), code page 1252, no key; its fields from
    // 0x18 on kept under the format's fixed RC4 key.
    Page& header = file[0];
    header[1] = 0x01;
    std::memcpy(header.data() + 4, "Standard Jet DB", 15);
    put32(header.data() + 0x14, 0);
    put16(header.data() + 0x3C, 1252);
    // This comes after the header's fields are set, as the code page at 0x3C lies in the range it
    // encrypts.
    plat::db::jet::cryptHeader(header.data(), false);

    RowPage holder(0);
    for (std::size_t t = 0; t < tables.size(); ++t) {
        // The usage map: the first data page and a bit for each.
        std::string map(1, '\0');
        append32(map, firstData[t]);
        // A table with 10 data pages gets two bytes, 0xFF and 0x03, bit 0 standing for its first
        // data page.
        std::string bits((dataPages[t] + 7) / 8, '\0');
        for (std::uint32_t i = 0; i < dataPages[t]; ++i)
            bits[i / 8] = static_cast<char>(bits[i / 8] | (1 << (i % 8)));
        map += bits;
        std::string freeMap(1, '\0');
        append32(freeMap, 0);
        // A reference is the page number shifted up by 8 with the row number in the low byte. Each
        // table adds two rows, so the catalogue's are 0x100 and 0x101 and the first user table's
        // 0x102 and 0x103.
        const std::uint32_t usageRow = (kHolderPage << 8) | holder.add(map);
        const std::uint32_t freeRow = (kHolderPage << 8) | holder.add(freeMap);
        file[tdef[t]] = definition(*tables[t], usageRow, freeRow, t == 0);
        std::uint32_t page = firstData[t];
        RowPage data(tdef[t]);
        for (const std::string& row : rows[t]) {
            // A new page takes any row, since encodeRow allows no more than 256 bytes, so one
            // change of page is enough.
            if (!data.fits(row.size())) {
                file[page++] = data.bytes();
                data = RowPage(tdef[t]);
            }
            data.add(row);
        }
        // The last page is still pending after the loop; for a table without rows it is the empty
        // page reserved for it.
        file[page] = data.bytes();
    }
    // The holder is stored only now because each table added its maps to it during the loop.
    file[kHolderPage] = holder.bytes();

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const Page& page : file) out.write(reinterpret_cast<const char*>(page.data()), kPage);
    out.close();
    // A stream keeps its failed state, so this one test after the close covers the opening, the
    // writes and the final flush.
    if (!out) {
        error = "The file " + path + " cannot be written.";
        return false;
    }
    return true;
}

}  // namespace dbtest
