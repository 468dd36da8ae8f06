/*
 * Builds a Jet 4 database file page by page, keeping the state of all tables in one JetWriterFile
 * that the writer and its table writers share. A row is checked, encoded and packed into the
 * table's current page; full pages go to disk at once, while index entries and page lists gather
 * in memory. Closing the writer adds the catalogue rows, then writes the remaining rows, indexes,
 * usage maps, definitions and header, in that order, because the later parts hold page numbers
 * settled by earlier ones. A failed page write is remembered and reported only by that closing
 * step.
 */
#include "platform/db/JetWriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "platform/db/JetFormat.h"
#include "platform/text/CharClass.h"
#include "platform/text/Cp1252.h"

namespace plat::db {
namespace {

constexpr std::uint32_t kPageSize = 4096;
constexpr std::uint32_t kDataHeader = 14;       // type, flag, free space, owner, unused, row count
constexpr std::uint32_t kMaxRowsPerPage = 255;  // a row is addressed by one byte
constexpr std::uint32_t kIndexBitmap = 0x1B;
constexpr std::uint32_t kIndexEntries = 0x1E0;
// Page 1 is set aside for the first holder page and page 2 for the catalogue's definition, so
// allocate() hands out pages from 3 on; page 0 is the header.
constexpr std::uint32_t kCataloguePage = 2;
constexpr std::uint32_t kFirstHolderPage = 1;
constexpr std::uint32_t kInlineMemoLimit = 64;
// 4076 bytes: what one page holds after its header, one row slot and the four-byte address that
// leads a chained piece. A full piece with its address makes a row of 4080 bytes, exactly
// kMaxRowSize, so it still fits an empty page.
constexpr std::uint32_t kLongValueChunk = kPageSize - kDataHeader - 2 - 4;
constexpr std::uint32_t kMaxRowSize = kPageSize - kDataHeader - 2;
constexpr std::int32_t kTablesContainer = 0x0F000001;

void put16(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
void put32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void append16(std::string& s, std::uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void append32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
// Index keys are compared byte by byte, so numbers go into them with the highest byte first;
// stored that way, 256 (01 00) sorts after 255 (00 FF).
void appendBigEndian(std::string& s, std::uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// UCS-2 of a Windows-1252 text, uncompressed (names in definitions).
std::string ucs2(const std::string& text) {
    std::string out;
    for (unsigned char c : text) append16(out, plat::text::utf16Unit(c));
    return out;
}

// A text value as Jet 4 stores it: compressed (a 0xFF 0xFE mark, then one byte per character)
// when every character fits one byte and that is shorter, plain UCS-2 otherwise.
std::string encodeText(const std::string& text, bool mayCompress) {
    // The mark costs two bytes and each character saves one, so compression pays from three
    // characters on: three take 5 bytes instead of 6, while two would take 4 either way. One
    // character above 0xFF, such as the euro sign, or a zero byte makes the whole text plain.
    bool compressible = mayCompress && text.size() > 2;
    for (unsigned char c : text)
        if (plat::text::utf16Unit(c) > 0xFF || c == 0) compressible = false;
    if (!compressible) return ucs2(text);
    std::string out = "\xFF\xFE";
    for (unsigned char c : text) out += static_cast<char>(plat::text::utf16Unit(c));
    return out;
}

int jetType(int daoType) {
    switch (daoType) {
        case kFieldBoolean:
            return jet::kBool;
        case kFieldLong:
            return jet::kLong;
        case kFieldSingle:
            return jet::kSingle;
        case kFieldDate:
            return jet::kDate;
        case kFieldText:
            return jet::kText;
        case kFieldMemo:
            return jet::kMemo;
        case jet::kOle:
            return jet::kOle;  // the catalogue's property column, always empty
        default:
            return 0;
    }
}

// A Boolean gets 0 although it counts as a fixed column: its value lives in the row's mask bit and
// takes no bytes in the fixed area.
int fixedLength(int type) {
    switch (type) {
        case jet::kLong:
        case jet::kSingle:
            return 4;
        case jet::kDate:
            return 8;
        default:
            return 0;
    }
}

std::string trim(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool parseNumber(const std::string& text, double& value) {
    const std::string t = trim(text);
    if (t.empty()) return false;
    char* end = nullptr;
    // strtod reports range errors through errno, which has to be cleared first because a success
    // leaves an older value standing. The end pointer makes trailing text a refusal, so "12 kg"
    // fails.
    errno = 0;
    value = std::strtod(t.c_str(), &end);
    return end && *end == 0 && errno == 0 && std::isfinite(value);
}

// "M/d/yyyy", optionally followed by "h:mm[:ss]" and "AM"/"PM": the US English forms.
bool parseUsDate(const std::string& text, double& days) {
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0, used = 0;
    const std::string t = trim(text);
    if (std::sscanf(t.c_str(), "%d/%d/%d%n", &month, &day, &year, &used) != 3) return false;
    std::string rest = trim(t.substr(static_cast<size_t>(used)));
    if (!rest.empty()) {
        int timeUsed = 0;
        if (std::sscanf(rest.c_str(), "%d:%d%n", &hour, &minute, &timeUsed) != 2) return false;
        std::string after = rest.substr(static_cast<size_t>(timeUsed));
        if (!after.empty() && after[0] == ':') {
            int secondsUsed = 0;
            if (std::sscanf(after.c_str(), ":%d%n", &second, &secondsUsed) != 1) return false;
            after = after.substr(static_cast<size_t>(secondsUsed));
        }
        after = trim(after);
        // With a marker the hour is read on the twelve-hour clock: 12:30 AM becomes 0:30, 12:30 PM
        // stays 12:30 and 3:04 PM becomes 15:04. An hour outside 1 to 12 is refused then; without
        // a marker the limit of 23 below applies.
        if (plat::text::equalNoCase(after, "PM")) {
            if (hour < 1 || hour > 12) return false;
            if (hour != 12) hour += 12;
        } else if (plat::text::equalNoCase(after, "AM")) {
            if (hour < 1 || hour > 12) return false;
            if (hour == 12) hour = 0;
        } else if (!after.empty()) {
            return false;
        }
    }
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 100 || year > 9999 || hour > 23 ||
        minute > 59 || second > 59)
        return false;
    days = daysFromCivil(year, month, day, hour, minute, second);
    return true;
}

// Bytes whose order is the order of the numbers (the sign bit turned, negatives inverted).
std::uint32_t orderedFloat(float value) {
    // Traced: 1.0 is 0x3F800000 and becomes 0xBF800000, -1.0 is 0xBF800000 and becomes 0x407FFFFF,
    // -2.0 is 0xC0000000 and becomes 0x3FFFFFFF. Read as unsigned numbers, the results rise from
    // -2.0 over -1.0 to 1.0.
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return (bits & 0x80000000u) ? ~bits : bits | 0x80000000u;
}
std::uint64_t orderedDouble(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, 8);
    return (bits & 0x8000000000000000ull) ? ~bits : bits | 0x8000000000000000ull;
}

// A page of rows: data pages of a table and long-value pages.
class RowPage {
public:
    // The slots of row offsets grow up from byte 14 while rows are laid down from the page's end,
    // m_top being the start of the lowest row. The old content is wiped, so the caller has to
    // write a page out before it resets it for the next.
    void reset(std::uint32_t number, std::uint32_t owner) {
        m_number = number;
        m_bytes.assign(kPageSize, 0);
        m_bytes[0] = jet::kPageData;
        m_bytes[1] = 0x01;
        put32(m_bytes.data() + 4, owner);
        m_rows = 0;
        m_top = kPageSize;
        updateFree();
    }
    // Page 0 is the file header and is not given to rows, so number 0 can stand for no page in
    // use.
    bool active() const { return m_number != 0; }
    std::uint32_t number() const { return m_number; }
    std::uint32_t rows() const { return m_rows; }
    bool fits(size_t size) const {
        return m_rows < kMaxRowsPerPage && kDataHeader + 2 * (m_rows + 1) + size <= m_top;
    }
    // Doesn't check for room, so fits() has to be asked first. A first row of 100 bytes starts at
    // 3996, its slot at byte 14 receives that offset, and 3980 free bytes are recorded. The row's
    // number is returned, counted from 0.
    std::uint32_t add(const std::string& row) {
        m_top -= static_cast<std::uint32_t>(row.size());
        std::memcpy(m_bytes.data() + m_top, row.data(), row.size());
        put16(m_bytes.data() + kDataHeader + 2 * m_rows, m_top);
        ++m_rows;
        put16(m_bytes.data() + 12, m_rows);
        updateFree();
        return m_rows - 1;
    }
    const unsigned char* data() const { return m_bytes.data(); }
    void clear() { m_number = 0; }

private:
    void updateFree() { put16(m_bytes.data() + 2, m_top - kDataHeader - 2 * m_rows); }
    std::uint32_t m_number = 0;
    std::uint32_t m_rows = 0;
    std::uint32_t m_top = kPageSize;
    std::vector<unsigned char> m_bytes;
};

struct ColumnState {
    JetFieldDef def;
    int type = 0;
    bool fixed = false;
    int fixedOffset = 0;
    int varNumber = 0;
};

struct IndexEntry {
    std::string key;
    std::uint32_t page;
    std::uint32_t row;
};

struct IndexState {
    JetIndexDef def;
    size_t column = 0;
    std::vector<IndexEntry> entries;
    std::set<std::string> keys;
    std::uint32_t rootPage = 0;
};

struct TableState {
    std::string name;
    std::uint32_t tdefPage = 0;
    bool system = false;
    std::vector<ColumnState> columns;
    std::vector<IndexState> indexes;
    int fixedSize = 0;
    int varCount = 0;
    long rowCount = 0;
    // The number the next stored row receives; it moves on only after a row was stored, so a
    // refused row leaves no gap.
    std::int32_t nextAuto = 1;
    bool hasAuto = false;
    std::vector<std::uint32_t> dataPages;
    RowPage data;
    RowPage longValues;
    std::uint32_t usageMap = 0;  // page and row of the usage map
    std::uint32_t freeMap = 0;
};

}  // namespace

// The open file and everything written or still to write into it.
class JetWriterFile {
public:
    // Turns -1 when finish() closes the file, which is how table writers still holding this object
    // learn that no more rows are taken.
    int fd = -1;
    int writeError = 0;  // the first failed write's errno
    std::uint32_t nextPage = 3;
    // The catalogue is the first element. Table writers hold a position in this vector rather than
    // a pointer, because adding a table may move the elements.
    std::vector<TableState> tables;
    RowPage holder;  // usage-map rows

    std::uint32_t allocate() { return nextPage++; }

    // Returns nothing: the first failure's errno stays in writeError, and finish() turns it into
    // the error the caller sees. pwrite may store fewer bytes than asked, so the loop goes on from
    // done; an interrupted call is repeated, and one that stores nothing counts as a full disk.
    void writePage(std::uint32_t page, const unsigned char* bytes) {
        if (fd < 0) return;
        const off_t offset = static_cast<off_t>(page) * kPageSize;
        size_t done = 0;
        while (done < kPageSize) {
            const ssize_t n = ::pwrite(fd, bytes + done, kPageSize - done, offset + static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (!writeError) writeError = n < 0 ? errno : ENOSPC;
                return;
            }
            done += static_cast<size_t>(n);
        }
    }

    TableState* find(const std::string& name) {
        for (auto& t : tables)
            if (plat::text::equalNoCase(t.name, name)) return &t;
        return nullptr;
    }

    // A value turned into what the column stores, or a refusal.
    static bool convert(const ColumnState& column, const Variant& value, Variant& out, Error& error);
    bool storeRow(TableState& table, std::vector<Variant>& row, Error& error);
    bool placeLongValue(TableState& table, const std::string& bytes, std::string& header);
    void flushRows(TableState& table);
    std::string encodeKey(const Variant& value) const;
    void writeIndexes(TableState& table);
    std::uint32_t writeIndex(TableState& table, IndexState& index);
    void writeUsageMaps(TableState& table);
    std::uint32_t placeHolderRow(const std::string& row);
    bool writeDefinition(TableState& table, Error& error);
    void writeHeader();
    bool finish(Error& error);
};

namespace {

bool refuse(Error& error, long number, const std::string& description) {
    error.number = number;
    error.description = description;
    return false;
}

TableState makeTable(const JetTableDef& def, std::uint32_t tdefPage, bool system) {
    TableState table;
    table.name = def.name;
    table.tdefPage = tdefPage;
    table.system = system;
    std::vector<JetFieldDef> fields = def.fields;
    // Stable, so fields with equal ordinals keep the order of the definition. The sorted order
    // becomes the column numbering used by rows, masks and the stored definition.
    std::stable_sort(fields.begin(), fields.end(),
                     [](const JetFieldDef& a, const JetFieldDef& b) { return a.ordinal < b.ordinal; });
    for (const JetFieldDef& field : fields) {
        ColumnState column;
        column.def = field;
        column.type = jetType(field.type);
        column.fixed = column.type != jet::kText && column.type != jet::kMemo && column.type != jet::kOle;
        if (column.fixed) {
            // Long, Boolean, Date gives offsets 0, 4 and 4 and a fixed area of 12 bytes, as the
            // Boolean adds nothing.
            column.fixedOffset = table.fixedSize;
            table.fixedSize += fixedLength(column.type);
        } else {
            column.varNumber = table.varCount++;
        }
        if (column.type == jet::kLong && (field.attributes & kFieldAutoIncrement)) table.hasAuto = true;
        table.columns.push_back(column);
    }
    return table;
}

}  // namespace

// On a refusal out keeps what it held, since each case assigns it only after its checks. The
// result's type matches the column, which storeRow relies on when it reads intValue, singleValue
// or doubleValue without asking. Null and Empty pass for every column type; whether they are
// allowed is storeRow's decision.
bool JetWriterFile::convert(const ColumnState& column, const Variant& value, Variant& out, Error& error) {
    const std::string conversion = "Data type conversion error.";
    if (value.isEmptyOrNull()) {
        out = Variant::null();
        return true;
    }
    const bool isText = value.type == Variant::Type::Text;
    double number = 0;
    switch (column.type) {
        case jet::kBool:
            if (isText) {
                const std::string t = trim(value.text);
                if (plat::text::equalNoCase(t, "True") || plat::text::equalNoCase(t, "Yes") ||
                    plat::text::equalNoCase(t, "On"))
                    number = -1;
                else if (plat::text::equalNoCase(t, "False") || plat::text::equalNoCase(t, "No") ||
                         plat::text::equalNoCase(t, "Off"))
                    number = 0;
                else if (!parseNumber(t, number))
                    return refuse(error, kErrorConversion, conversion);
            } else {
                number = value.number();
            }
            out = Variant::boolean(number != 0);
            return true;
        case jet::kLong:
            if (isText ? !parseNumber(value.text, number) : false)
                return refuse(error, kErrorConversion, conversion);
            if (!isText) number = value.number();
            // Rounds before the range check, by default halves to the even neighbour: 2.5 gives 2
            // and 3.5 gives 4. Checking the rounded value keeps the cast within int32, because a
            // conversion out of range is undefined.
            number = std::nearbyint(number);
            if (number < INT32_MIN || number > INT32_MAX) return refuse(error, kErrorConversion, conversion);
            out = Variant::int32(static_cast<std::int32_t>(number));
            return true;
        case jet::kSingle:
            if (isText ? !parseNumber(value.text, number) : false)
                return refuse(error, kErrorConversion, conversion);
            if (!isText) number = value.number();
            if (std::fabs(number) > 3.402823466e38) return refuse(error, kErrorConversion, conversion);
            out = Variant::single(static_cast<float>(number));
            return true;
        case jet::kDate:
            if (isText) {
                if (!parseUsDate(value.text, number)) return refuse(error, kErrorConversion, conversion);
            } else if (value.type == Variant::Type::Bool) {
                return refuse(error, kErrorConversion, conversion);
            } else {
                number = value.number();
            }
            out = Variant::date(number);
            return true;
        case jet::kText:
        case jet::kMemo: {
            std::string text = value.toText();
            // The length is counted in bytes of the one-byte text, thus in characters, and not in
            // the two bytes each may take on disk. Memo columns have no limit here; placeLongValue
            // sets theirs.
            if (column.type == jet::kText && static_cast<long>(text.size()) > column.def.size)
                return refuse(
                    error, kErrorTooLong,
                    "The field is too small to accept the amount of data you attempted to add.  Try "
                    "inserting or pasting less data.");
            out = Variant::string(std::move(text));
            return true;
        }
        default:
            return refuse(error, kErrorConversion, conversion);
    }
}

std::string JetWriterFile::encodeKey(const Variant& value) const {
    std::string key;
    switch (value.type) {
        case Variant::Type::Empty:
        case Variant::Type::Null:
            // Null is a single lower lead byte, so Nulls sort before all values, which start with
            // 0x7F.
            key += '\x00';
            break;
        case Variant::Type::Int32:
            key += '\x7F';
            // Turning the sign bit puts negatives first: -1 becomes 7F FF FF FF, 0 becomes 80 00
            // 00 00 and 1 becomes 80 00 00 01.
            appendBigEndian(key, static_cast<std::uint32_t>(value.intValue) ^ 0x80000000u, 4);
            break;
        case Variant::Type::Single:
            key += '\x7F';
            appendBigEndian(key, orderedFloat(value.singleValue), 4);
            break;
        case Variant::Type::Date:
            key += '\x7F';
            appendBigEndian(key, orderedDouble(value.doubleValue), 8);
            break;
        case Variant::Type::Bool:
            key += '\x7F';
            key += value.boolValue ? '\x00' : '\x01';
            break;
        default: {
            // The text's case-insensitive collation key, its bytes kept clear of the terminator.
            key += '\x7F';
            for (unsigned char c : plat::text::sortKeyNoCase(value.text))
                key += static_cast<char>(c < 0xFF ? c + 1 : 0xFF);
            // The zero is lower than any byte of the text's key, so a key that is the beginning of
            // a longer one sorts first, whatever row address follows it in the entry.
            key += '\x00';
            break;
        }
    }
    return key;
}

void JetWriterFile::flushRows(TableState& table) {
    if (table.data.active()) {
        writePage(table.data.number(), table.data.data());
        table.data.clear();
    }
    if (table.longValues.active()) {
        writePage(table.longValues.number(), table.longValues.data());
        table.longValues.clear();
    }
}

// Yields the header that stands in the row: the length with a flag in its top bits, the address of
// the stored bytes, and zero, 12 bytes in all. Up to 64 bytes follow the header in the row itself,
// up to 4076 go into one row of a long-value page, and longer values become a chain.
bool JetWriterFile::placeLongValue(TableState& table, const std::string& bytes, std::string& header) {
    const std::uint32_t length = static_cast<std::uint32_t>(bytes.size());
    header.clear();
    auto lvalRow = [&](const std::string& row) {
        // Values of different rows share a page until one no longer fits. The page carries LVAL
        // where a data page has its table's page number.
        if (!table.longValues.active() || !table.longValues.fits(row.size())) {
            if (table.longValues.active()) writePage(table.longValues.number(), table.longValues.data());
            table.longValues.reset(allocate(), 0);
            std::memcpy(const_cast<unsigned char*>(table.longValues.data()) + 4, "LVAL", 4);
        }
        const std::uint32_t row_ = table.longValues.add(row);
        return (table.longValues.number() << 8) | row_;
    };
    if (length <= kInlineMemoLimit) {
        append32(header, length | 0x80000000u);
        append32(header, 0);
        append32(header, 0);
        header += bytes;
        return true;
    }
    if (length <= kLongValueChunk) {
        const std::uint32_t pointer = lvalRow(bytes);
        append32(header, length | 0x40000000u);
        append32(header, pointer);
        append32(header, 0);
        return true;
    }
    // The length has to leave the top byte free, where the flags of the two shorter forms stand; a
    // chain is marked by having neither.
    if (length > 0x00FFFFFFu) return false;
    // A chain of pieces, each led by the address of the next: placed from the last one back.
    std::uint32_t next = 0;
    size_t pieces = (bytes.size() + kLongValueChunk - 1) / kLongValueChunk;
    // Going backwards makes each next address known when a piece is written. 10000 bytes make 3
    // pieces of 4076, 4076 and 1848 bytes; the 1848 go first, with next 0 as the end mark, and the
    // header gets the address of the piece placed last, which holds the beginning.
    for (size_t i = pieces; i-- > 0;) {
        std::string row;
        append32(row, next);
        row += bytes.substr(i * kLongValueChunk, kLongValueChunk);
        next = lvalRow(row);
    }
    append32(header, length);
    append32(header, next);
    append32(header, 0);
    return true;
}

namespace {
// Whether a row's key must be looked up among the index's earlier keys: for a unique or primary
// index, except over an auto-numbered column, whose values the writer itself gives in rising order
// (a set of every key of a large table would only cost memory and time).
bool mustCheckDuplicates(const TableState& table, const IndexState& index) {
    if (!index.def.unique && !index.def.primary) return false;
    const ColumnState& column = table.columns[index.column];
    return !(column.type == jet::kLong && (column.def.attributes & kFieldAutoIncrement));
}
}  // namespace

// Works in three stages: the rules are checked, the row is encoded and measured, then it is
// placed. Nothing in the table changes before the size check has passed, so a row refused up to
// that point leaves no trace there. The caller's row does change, as auto numbers are written into
// it.
bool JetWriterFile::storeRow(TableState& table, std::vector<Variant>& row, Error& error) {
    const size_t count = table.columns.size();
    for (size_t i = 0; i < count; ++i) {
        const ColumnState& column = table.columns[i];
        // Overwrites whatever was set for the column, and does it before the Required check, which
        // an auto-numbered column left Null would fail otherwise.
        if (column.type == jet::kLong && (column.def.attributes & kFieldAutoIncrement))
            row[i] = Variant::int32(table.nextAuto);
        // A Boolean left Null passes, because the row can only say true or false for it and stores
        // false.
        if (column.def.required && row[i].isEmptyOrNull() && column.type != jet::kBool)
            return refuse(
                error, kErrorRequired,
                "The field '" + table.name + "." + column.def.name +
                    "' cannot contain a Null value because the Required property for this field is set "
                    "to True.  Enter a value in this field.");
        if ((column.type == jet::kText || column.type == jet::kMemo) && !column.def.allowZeroLength &&
            row[i].type == Variant::Type::Text && row[i].text.empty())
            return refuse(
                error, kErrorZeroLength,
                "Field '" + table.name + "." + column.def.name + "' cannot be a zero-length string.");
    }
    std::vector<std::string> keys;
    for (IndexState& index : table.indexes) {
        keys.push_back(encodeKey(row[index.column]));
        const bool isNull = row[index.column].isEmptyOrNull();
        if (isNull && (index.def.required || index.def.primary))
            return refuse(error, kErrorNullKey, "Index or primary key cannot contain a Null value.");
        // Nulls aren't compared, so a unique index that isn't required takes many of them.
        if (mustCheckDuplicates(table, index) && !isNull && index.keys.count(keys.back()))
            return refuse(
                error, kErrorDuplicateKey,
                "The changes you requested to the table were not successful because they would create "
                "duplicate values in the index, primary key, or relationship.  Change the data in the "
                "field or fields that contain duplicate data, remove the index, or redefine the index "
                "to permit duplicate entries and try again.");
    }
    // The row: column count, fixed values, variable values, their offsets (last first), their
    // count, and the mask of present values (a Boolean's value is its bit).
    std::string fixedArea(static_cast<size_t>(table.fixedSize), '\0');
    std::vector<std::string> varValues(static_cast<size_t>(table.varCount));
    std::vector<bool> present(count, false);
    size_t pendingLong = 0;
    std::vector<std::pair<size_t, std::string>> longValues;
    for (size_t i = 0; i < count; ++i) {
        const ColumnState& column = table.columns[i];
        const Variant& v = row[i];
        if (column.type == jet::kBool) {
            present[i] = v.type == Variant::Type::Bool && v.boolValue;
            continue;
        }
        // A Null fixed column keeps its zero bytes and a Null variable column an empty stretch;
        // the cleared mask bit tells them from real values.
        if (v.isEmptyOrNull()) continue;
        present[i] = true;
        unsigned char* at = reinterpret_cast<unsigned char*>(fixedArea.data()) + column.fixedOffset;
        switch (column.type) {
            case jet::kLong:
                put32(at, static_cast<std::uint32_t>(v.intValue));
                break;
            case jet::kSingle:
                std::memcpy(at, &v.singleValue, 4);
                break;
            case jet::kDate:
                std::memcpy(at, &v.doubleValue, 8);
                break;
            case jet::kText:
                varValues[static_cast<size_t>(column.varNumber)] = encodeText(v.text, true);
                break;
            case jet::kMemo: {
                // Memo bytes are put aside with their column instead of being placed at once, so
                // that a row found too large takes no long-value page. Over 1024 characters the
                // text stays plain UCS-2.
                std::string bytes = encodeText(v.text, v.text.size() <= 1024);
                // What the value will take inside the row: the 12-byte header, plus the bytes
                // themselves when placeLongValue keeps them inline. The limit has to be the same
                // in both places, or rowSize no longer matches the row built below.
                pendingLong += bytes.size() <= kInlineMemoLimit ? 12 + bytes.size() : 12;
                longValues.emplace_back(i, std::move(bytes));
                break;
            }
        }
    }
    const size_t maskSize = (count + 7) / 8;
    size_t varBytes = pendingLong;
    for (const auto& v : varValues) varBytes += v.size();
    // One offset more than there are variable columns, for the end of the last value, then the
    // count: 2 columns take 3 offsets and the count, 8 bytes. A table without variable columns has
    // no trailer.
    const size_t trailer = table.varCount > 0 ? 2 * (static_cast<size_t>(table.varCount) + 1) + 2 : 0;
    const size_t rowSize = 2 + fixedArea.size() + varBytes + trailer + maskSize;
    // Above 4080 bytes a row wouldn't fit even an empty page, and add() doesn't check.
    if (rowSize > kMaxRowSize) return refuse(error, kErrorRecordTooLarge, "Record is too large.");
    for (auto& [column, bytes] : longValues) {
        std::string header;
        if (!placeLongValue(table, bytes, header))
            return refuse(error, kErrorRecordTooLarge, "Record is too large.");
        varValues[static_cast<size_t>(table.columns[column].varNumber)] = header;
    }
    // Traced for a Long and the Text "abc": the count 2 takes 2 bytes, the Long 4, the compressed
    // text 5 from offset 6 to 11; then come the offsets 11 and 6, the variable count 1 and the
    // mask 0x03, 18 bytes in all.
    std::string out;
    append16(out, static_cast<std::uint32_t>(count));
    out += fixedArea;
    std::vector<std::uint32_t> offsets;
    for (const auto& v : varValues) {
        offsets.push_back(static_cast<std::uint32_t>(out.size()));
        out += v;
    }
    if (table.varCount > 0) {
        offsets.push_back(static_cast<std::uint32_t>(out.size()));
        for (size_t i = offsets.size(); i-- > 0;) append16(out, offsets[i]);
        append16(out, static_cast<std::uint32_t>(table.varCount));
    }
    std::string mask(maskSize, '\0');
    for (size_t i = 0; i < count; ++i)
        if (present[i]) mask[i / 8] = static_cast<char>(mask[i / 8] | (1 << (i % 8)));
    out += mask;

    // Only the current page is tried; room left on earlier pages isn't searched again.
    if (!table.data.active() || !table.data.fits(out.size())) {
        if (table.data.active()) writePage(table.data.number(), table.data.data());
        table.data.reset(allocate(), table.tdefPage);
        table.dataPages.push_back(table.data.number());
    }
    const std::uint32_t rowNumber = table.data.add(out);
    for (size_t i = 0; i < table.indexes.size(); ++i) {
        IndexState& index = table.indexes[i];
        index.entries.push_back({keys[i], table.data.number(), rowNumber});
        if (mustCheckDuplicates(table, index) && !row[index.column].isEmptyOrNull())
            index.keys.insert(keys[i]);
    }
    if (table.hasAuto) ++table.nextAuto;
    ++table.rowCount;
    return true;
}

// Builds the tree from the bottom: the sorted entries are packed into leaf pages, then the last
// entry of each page goes, with the page's number, into the level above, until a level needs a
// single page. That page is the root, and its number is returned. 1000 Long keys, whose entries
// take 9 bytes, make leaves of 401, 401 and 198 entries under one root with 3 entries.
std::uint32_t JetWriterFile::writeIndex(TableState& table, IndexState& index) {
    // Strings compare as unsigned bytes, the order encodeKey builds for. Rows with equal keys keep
    // the order they were stored in, which is also that of their addresses.
    std::stable_sort(index.entries.begin(), index.entries.end(),
                     [](const IndexEntry& a, const IndexEntry& b) { return a.key < b.key; });
    struct Item {
        std::string bytes;  // the whole entry
        std::string key;
        std::uint32_t page, row;
    };
    std::vector<Item> items;
    for (const IndexEntry& e : index.entries) {
        Item item{e.key, e.key, e.page, e.row};
        appendBigEndian(item.bytes, e.page, 3);
        item.bytes += static_cast<char>(e.row);
        items.push_back(std::move(item));
    }
    const std::uint32_t capacity = kPageSize - kIndexEntries;
    bool leaf = true;
    while (true) {
        // Pack this level's entries into pages, remembering each page's last entry.
        std::vector<std::vector<const Item*>> pages(1);
        // The list starts with one page, so an index without entries still gets an empty leaf as
        // its root.
        std::uint32_t used = 0;
        for (const Item& item : items) {
            if (used + item.bytes.size() > capacity && !pages.back().empty()) {
                pages.emplace_back();
                used = 0;
            }
            pages.back().push_back(&item);
            used += static_cast<std::uint32_t>(item.bytes.size());
        }
        std::vector<std::uint32_t> numbers;
        // The level's numbers are all taken before a page is filled, because each page names its
        // neighbours on both sides.
        for (size_t p = 0; p < pages.size(); ++p) numbers.push_back(allocate());
        std::vector<Item> parents;
        for (size_t p = 0; p < pages.size(); ++p) {
            std::vector<unsigned char> page(kPageSize, 0);
            page[0] = leaf ? jet::kPageIndexLeaf : jet::kPageIndexNode;
            page[1] = 0x01;
            put32(page.data() + 4, table.tdefPage);
            put32(page.data() + 8, p > 0 ? numbers[p - 1] : 0);
            put32(page.data() + 12, p + 1 < pages.size() ? numbers[p + 1] : 0);
            std::uint32_t offset = 0;
            for (const Item* item : pages[p]) {
                std::memcpy(page.data() + kIndexEntries + offset, item->bytes.data(), item->bytes.size());
                offset += static_cast<std::uint32_t>(item->bytes.size());
                // The offset has already moved on, so the bit marks where the entry ends: after a
                // first entry of 9 bytes it is bit 1 of the bitmap's second byte.
                page[kIndexBitmap + offset / 8] =
                    static_cast<unsigned char>(page[kIndexBitmap + offset / 8] | (1 << (offset % 8)));
            }
            put16(page.data() + 2, capacity - offset);
            writePage(numbers[p], page.data());
            if (!pages[p].empty()) {
                const Item* last = pages[p].back();
                // A node entry repeats the child's last entry, row address included, and adds the
                // child's page in four bytes, so it is the upper bound of what that child holds.
                Item parent{last->key, last->key, last->page, last->row};
                appendBigEndian(parent.bytes, last->page, 3);
                parent.bytes += static_cast<char>(last->row);
                appendBigEndian(parent.bytes, numbers[p], 4);
                parents.push_back(std::move(parent));
            }
        }
        if (pages.size() == 1) return numbers[0];
        // The pointers in pages lead into items, so the old level may be replaced only now that
        // its pages are written.
        items = std::move(parents);
        leaf = false;
    }
}

void JetWriterFile::writeIndexes(TableState& table) {
    for (IndexState& index : table.indexes) index.rootPage = writeIndex(table, index);
}

// Usage maps of all tables share the holder pages. The first is page 1, set aside from the start;
// a full one is written before the next is allocated, and finish() writes the last. The result
// packs the page number above the row's one byte, like a long-value address.
std::uint32_t JetWriterFile::placeHolderRow(const std::string& row) {
    if (!holder.active()) holder.reset(kFirstHolderPage, 0);
    if (!holder.fits(row.size())) {
        writePage(holder.number(), holder.data());
        holder.reset(allocate(), 0);
    }
    const std::uint32_t r = holder.add(row);
    return (holder.number() << 8) | r;
}

void JetWriterFile::writeUsageMaps(TableState& table) {
    const auto& pages = table.dataPages;
    std::string map;
    // Rounded down to a multiple of 8, so the map begins on a byte boundary: pages 13, 14 and 20
    // start it at 8 and set bits 5, 6 and 12. Without data pages the map starts at 0 with no bit
    // set.
    const std::uint32_t first = pages.empty() ? 0 : (*std::min_element(pages.begin(), pages.end()) & ~7u);
    const std::uint32_t last = pages.empty() ? 0 : *std::max_element(pages.begin(), pages.end());
    // A map within the row covers 64 bytes' worth of pages, as Jet's own do; a table spread
    // wider gets a map of references to usage-map pages.
    const std::uint32_t inlineBytes = 64;
    if ((last - first) / 8 < inlineBytes) {
        map += '\x00';
        append32(map, first);
        std::string bits(inlineBytes, '\0');
        for (std::uint32_t p : pages)
            bits[(p - first) / 8] = static_cast<char>(bits[(p - first) / 8] | (1 << ((p - first) % 8)));
        map += bits;
    } else {
        // Map pages, each covering its own stretch of the file.
        const std::uint32_t perPage = (kPageSize - 4) * 8;
        std::map<std::uint32_t, std::vector<unsigned char>> mapPages;
        for (std::uint32_t p : pages) {
            auto& bytes = mapPages[p / perPage];
            if (bytes.empty()) {
                bytes.assign(kPageSize, 0);
                bytes[0] = jet::kPageUsageMap;
                bytes[1] = 0x01;
            }
            // One map page has 4092 bytes of bits, enough for 32736 pages. Page 40000 falls in map
            // 1 at bit 7264, which is bit 0 of byte 912.
            const std::uint32_t bit = p % perPage;
            bytes[4 + bit / 8] = static_cast<unsigned char>(bytes[4 + bit / 8] | (1 << (bit % 8)));
        }
        map += '\x01';
        // Each slot stands for a fixed stretch of the file, so one without data pages is filled
        // with 0 rather than left out, or the later maps would count for the wrong pages.
        const std::uint32_t slots = last / perPage + 1;
        for (std::uint32_t s = 0; s < slots; ++s) {
            auto it = mapPages.find(s);
            if (it == mapPages.end()) {
                append32(map, 0);
                continue;
            }
            const std::uint32_t number = allocate();
            writePage(number, it->second.data());
            append32(map, number);
        }
    }
    table.usageMap = placeHolderRow(map);
    std::string freeMap;
    freeMap += '\x00';
    append32(freeMap, 0);
    freeMap += std::string(64, '\0');
    table.freeMap = placeHolderRow(freeMap);
}

// Puts the definition together in d, part after part: fixed head, index counts, columns, column
// names, index blocks, their logical entries, index names and an end mark. Row counts, usage maps
// and index roots must be final by now. The offsets agree with the Jet 4 values of layout() in
// JetFormat.h and have to change together with them.
bool JetWriterFile::writeDefinition(TableState& table, Error& error) {
    std::string d(63, '\0');
    // Asks for the data pointer on each call, because appending to d may move its bytes.
    auto at = [&](size_t offset) { return reinterpret_cast<unsigned char*>(d.data()) + offset; };
    const std::uint32_t columns = static_cast<std::uint32_t>(table.columns.size());
    const std::uint32_t indexes = static_cast<std::uint32_t>(table.indexes.size());
    d[0] = static_cast<char>(jet::kPageTable);
    d[1] = 0x01;
    put32(at(16), static_cast<std::uint32_t>(table.rowCount));
    put32(at(20), static_cast<std::uint32_t>(table.hasAuto ? table.nextAuto : 0));
    d[24] = table.hasAuto ? 1 : 0;
    d[40] = table.system ? 0x53 : 0x4E;
    put16(at(41), columns);
    put16(at(43), static_cast<std::uint32_t>(table.varCount));
    put16(at(45), columns);
    put32(at(47), indexes);
    put32(at(51), indexes);
    put32(at(55), table.usageMap);
    put32(at(59), table.freeMap);
    for (const IndexState& index : table.indexes) {
        // The entry count, in both places readers take it from.
        append32(d, static_cast<std::uint32_t>(index.entries.size()));
        append32(d, static_cast<std::uint32_t>(index.entries.size()));
        append32(d, 0);
    }
    for (std::uint32_t i = 0; i < columns; ++i) {
        const ColumnState& c = table.columns[i];
        std::string e(25, '\0');
        auto* p = reinterpret_cast<unsigned char*>(e.data());
        p[0] = static_cast<unsigned char>(c.type);
        put16(p + 5, i);
        put16(p + 7, c.fixed ? 0 : static_cast<std::uint32_t>(c.varNumber));
        put16(p + 9, i);
        if (c.type == jet::kText || c.type == jet::kMemo) put16(p + 11, 0x0409);
        unsigned char flags = c.fixed ? 0x01 : 0x00;
        if (!c.def.required) flags |= 0x02;
        if (c.type == jet::kLong && (c.def.attributes & kFieldAutoIncrement)) flags |= 0x04;
        p[15] = flags;
        if (c.type == jet::kText || c.type == jet::kMemo) p[16] = 0x01;  // compressed Unicode
        put16(p + 21, c.fixed ? static_cast<std::uint32_t>(c.fixedOffset) : 0);
        // A text's size is given in characters and stored in bytes, two for each: a field of 50
        // gets 100. Memo and OLE columns get 0.
        std::uint32_t length = 0;
        if (c.type == jet::kText)
            length = static_cast<std::uint32_t>(c.def.size) * 2;
        else if (c.type == jet::kBool)
            length = 1;
        else
            length = static_cast<std::uint32_t>(fixedLength(c.type));
        put16(p + 23, length);
        d += e;
    }
    for (const ColumnState& c : table.columns) {
        const std::string name = ucs2(c.def.name);
        append16(d, static_cast<std::uint32_t>(name.size()));
        d += name;
    }
    for (const IndexState& index : table.indexes) {
        std::string e(52, '\0');
        auto* p = reinterpret_cast<unsigned char*>(e.data());
        for (int k = 0; k < 10; ++k) put16(p + 4 + k * 3, 0xFFFF);
        put16(p + 4, static_cast<std::uint32_t>(index.column));
        p[6] = 0x01;  // ascending
        put32(p + 38, index.rootPage);
        unsigned char flags = 0;
        // A primary key counts as unique and as required even if the definition says neither.
        if (index.def.unique || index.def.primary) flags |= 0x01;
        if (index.def.required || index.def.primary) flags |= 0x08;
        // The flags stand where the format's description puts them and where libmdb reads them.
        p[42] = flags;
        p[46] = flags;
        d += e;
    }
    for (std::uint32_t i = 0; i < indexes; ++i) {
        std::string e(28, '\0');
        auto* p = reinterpret_cast<unsigned char*>(e.data());
        put32(p + 4, i);
        put32(p + 8, i);
        put32(p + 13, 0xFFFFFFFFu);
        p[23] = table.indexes[i].def.primary ? 0x01 : 0x00;
        d += e;
    }
    for (const IndexState& index : table.indexes) {
        const std::string name = ucs2(index.def.name);
        append16(d, static_cast<std::uint32_t>(name.size()));
        d += name;
    }
    append16(d, 0xFFFF);
    if (d.size() >= kPageSize)
        return refuse(error, kErrorRecordTooLarge,
                      "The definition of table '" + table.name + "' is too large.");
    put32(at(8), static_cast<std::uint32_t>(d.size() - 8));
    put16(at(2), static_cast<std::uint32_t>(d.size() + 8 < kPageSize ? kPageSize - d.size() - 8 : 0));
    std::vector<unsigned char> page(kPageSize, 0);
    std::memcpy(page.data(), d.data(), d.size());
    writePage(table.tdefPage, page.data());
    return true;
}

void JetWriterFile::writeHeader() {
    std::vector<unsigned char> page(kPageSize, 0);
    page[1] = 0x01;
    std::memcpy(page.data() + 4, "Standard Jet DB", 15);
    put32(page.data() + 0x14, 1);  // Jet 4
    put16(page.data() + 0x3A, 0x0409);
    put16(page.data() + 0x3C, 1252);
    put32(page.data() + 0x3E, 0);  // no encryption
    put16(page.data() + 0x6E, 0x0409);
    // Comes after the fields are set, as it covers the 128 bytes from 0x18 and a value put there
    // later would be garbled by decryption. The signature and the version number lie before 0x18
    // and stay readable.
    jet::cryptHeader(page.data(), true);
    writePage(0, page.data());
}

// The order matters. Catalogue rows are stored first, as they may take further data pages and add
// to that table's row count; flushing follows, then the indexes, then the usage maps, whose
// addresses the definitions store along with the index roots. The holder page is written once the
// last map was put on it.
bool JetWriterFile::finish(Error& error) {
    // The catalogue: one row per table in creation order, the catalogue itself first.
    TableState& catalogue = tables.front();
    for (size_t i = 0; i < tables.size(); ++i) {
        std::vector<Variant> row(catalogue.columns.size());
        row[0] = Variant::int32(static_cast<std::int32_t>(tables[i].tdefPage));
        row[1] = Variant::int32(kTablesContainer);
        row[2] = Variant::string(tables[i].name);
        row[3] = Variant::int32(1);
        row[4] = Variant::int32(tables[i].system ? static_cast<std::int32_t>(0x80000002u) : 0);
        Error ignored;
        if (!storeRow(catalogue, row, ignored)) return refuse(error, ignored.number, ignored.description);
    }
    for (TableState& table : tables) flushRows(table);
    for (TableState& table : tables) writeIndexes(table);
    for (TableState& table : tables) writeUsageMaps(table);
    if (holder.active()) writePage(holder.number(), holder.data());
    bool ok = true;
    for (TableState& table : tables)
        if (!writeDefinition(table, error)) ok = false;
    writeHeader();
    // EINVAL and EROFS mean that this kind of file can't be synchronised, which isn't counted as a
    // failed write.
    if (!writeError && ::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) writeError = errno;
    if (::close(fd) != 0 && !writeError) writeError = errno;
    fd = -1;
    if (writeError) {
        error.number = kErrorWriteFailed;
        error.description = "Disk or network error. (" + std::string(std::strerror(writeError)) + ")";
        return false;
    }
    return ok;
}

JetTableWriter::JetTableWriter(std::shared_ptr<JetWriterFile> file, size_t table)
    : m_file(std::move(file)), m_table(table) {}
JetTableWriter::~JetTableWriter() = default;

bool JetTableWriter::addNew(Error& error) {
    if (!m_file || m_file->fd < 0)
        return refuse(error, kErrorInvalidArgument, "Object invalid or no longer set.");
    m_row.assign(m_file->tables[m_table].columns.size(), Variant::null());
    m_adding = true;
    return true;
}

bool JetTableWriter::setValue(const std::string& field, const std::string& text, Error& error) {
    return setValue(field, Variant::string(text), error);
}

bool JetTableWriter::setValue(const std::string& field, const Variant& value, Error& error) {
    if (!m_file || m_file->fd < 0)
        return refuse(error, kErrorInvalidArgument, "Object invalid or no longer set.");
    if (!m_adding) return refuse(error, 3020, "Update or CancelUpdate without AddNew or Edit.");
    const TableState& table = m_file->tables[m_table];
    // Names already looked up are compared exactly as the caller spelled them, which spares the
    // case-insensitive search on later rows. A column's position doesn't change once its table was
    // added, so the remembered number stays right.
    for (const auto& [name, column] : m_found)
        if (name == field) return JetWriterFile::convert(table.columns[column], value, m_row[column], error);
    for (size_t i = 0; i < table.columns.size(); ++i) {
        if (plat::text::equalNoCase(table.columns[i].def.name, field)) {
            m_found.emplace_back(field, i);
            return JetWriterFile::convert(table.columns[i], value, m_row[i], error);
        }
    }
    return refuse(error, kErrorItemNotFound, "Item not found in this collection.");
}

bool JetTableWriter::update(Error& error) {
    if (!m_file || m_file->fd < 0)
        return refuse(error, kErrorInvalidArgument, "Object invalid or no longer set.");
    if (!m_adding) return refuse(error, 3020, "Update or CancelUpdate without AddNew or Edit.");
    // Cleared before the row is stored, so after a refusal the caller has to begin again with
    // addNew.
    m_adding = false;
    return m_file->storeRow(m_file->tables[m_table], m_row, error);
}

long JetTableWriter::recordCount() const {
    return m_file ? m_file->tables[m_table].rowCount : 0;
}

// Only lets go of the shared file: stored rows stay in it and are written when the JetWriter
// closes.
void JetTableWriter::close() {
    m_adding = false;
    m_file.reset();
}

JetWriter::JetWriter(std::shared_ptr<JetWriterFile> file) : m_file(std::move(file)) {}

// A writer dropped without close() still tries to complete the file, but errors are lost; call
// close() to learn of them.
JetWriter::~JetWriter() {
    if (isOpen()) {
        Error ignored;
        close(ignored);
    }
}

// The arguments are checked before open(), which empties an existing file at that path, so a call
// refused for them leaves that file alone. The catalogue becomes table 0. No page is written yet:
// the file can be read as a database only after close() has succeeded.
std::unique_ptr<JetWriter> JetWriter::create(const std::string& path, const std::string& locale, long options,
                                             Error& error) {
    // Only what this writer makes is accepted: US English text and the Jet 4 format.
    if ((options & 64) == 0 || locale.find("LANGID=0x0409") == std::string::npos) {
        refuse(error, kErrorInvalidArgument, "Invalid argument.");
        return nullptr;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        refuse(error, kErrorWriteFailed,
               "Could not create the database '" + plat::text::utf8ToCp1252(path) + "'. (" +
                   std::strerror(errno) + ")");
        return nullptr;
    }
    auto file = std::make_shared<JetWriterFile>();
    file->fd = fd;
    JetTableDef catalogue;
    catalogue.name = "MSysObjects";
    auto field = [&](const char* name, int type, long size) {
        JetFieldDef f;
        f.name = name;
        f.type = type;
        f.size = size;
        // Rising ordinals keep this order through the sort in makeTable; finish() fills the
        // catalogue's rows by these positions.
        f.ordinal = static_cast<int>(catalogue.fields.size());
        f.allowZeroLength = true;
        catalogue.fields.push_back(f);
    };
    field("Id", kFieldLong, 4);
    field("ParentId", kFieldLong, 4);
    field("Name", kFieldText, 128);
    field("Type", kFieldLong, 4);
    field("Flags", kFieldLong, 4);
    field("DateCreate", kFieldDate, 8);
    field("DateUpdate", kFieldDate, 8);
    field("Connect", kFieldMemo, 0);
    field("Database", kFieldMemo, 0);
    field("ForeignName", kFieldText, 128);
    field("LvProp", jet::kOle, 0);
    file->tables.push_back(makeTable(catalogue, kCataloguePage, true));
    return std::unique_ptr<JetWriter>(new JetWriter(file));
}

bool JetWriter::isOpen() const {
    return m_file && m_file->fd >= 0;
}

// The checks all come before allocate() and push_back, so a refused table takes no page and leaves
// no entry behind. Tables can be added while others are receiving rows, since each has its own
// data pages.
bool JetWriter::appendTable(const JetTableDef& def, Error& error) {
    if (!isOpen()) return refuse(error, kErrorInvalidArgument, "Object invalid or no longer set.");
    if (def.name.empty() || def.fields.empty() || def.fields.size() > 255)
        return refuse(error, kErrorInvalidArgument, "Invalid argument.");
    if (m_file->find(def.name)) return refuse(error, 3010, "Table '" + def.name + "' already exists.");
    for (size_t i = 0; i < def.fields.size(); ++i) {
        if (!jetType(def.fields[i].type) || def.fields[i].type == jet::kOle ||
            (def.fields[i].type == kFieldText && (def.fields[i].size < 1 || def.fields[i].size > 255)))
            return refuse(error, kErrorInvalidArgument,
                          "Invalid field definition '" + def.fields[i].name + "'.");
        for (size_t j = 0; j < i; ++j)
            if (plat::text::equalNoCase(def.fields[i].name, def.fields[j].name))
                return refuse(error, 3191, "Cannot define field more than once.");
    }
    TableState table = makeTable(def, 0, false);
    for (const JetIndexDef& indexDef : def.indexes) {
        IndexState index;
        index.def = indexDef;
        bool found = false;
        for (size_t c = 0; c < table.columns.size(); ++c)
            if (plat::text::equalNoCase(table.columns[c].def.name, indexDef.field)) {
                index.column = c;
                found = true;
            }
        if (!found) return refuse(error, kErrorItemNotFound, "Item not found in this collection.");
        table.indexes.push_back(std::move(index));
    }
    table.tdefPage = m_file->allocate();
    m_file->tables.push_back(std::move(table));
    return true;
}

std::unique_ptr<JetTableWriter> JetWriter::openTable(const std::string& name, Error& error) {
    if (!isOpen()) {
        refuse(error, kErrorInvalidArgument, "Object invalid or no longer set.");
        return nullptr;
    }
    // Starts at 1 so that the catalogue can't be opened; finish() alone fills it. Two writers for
    // one table add to the same state.
    for (size_t i = 1; i < m_file->tables.size(); ++i)
        if (plat::text::equalNoCase(m_file->tables[i].name, name))
            return std::unique_ptr<JetTableWriter>(new JetTableWriter(m_file, i));
    refuse(error, 3078,
           "The Microsoft Jet database engine cannot find the input table or query '" + name +
               "'.  Make sure it exists and that its name is spelled correctly.");
    return nullptr;
}

bool JetWriter::close(Error& error) {
    if (!isOpen()) return refuse(error, kErrorInvalidArgument, "Object invalid or no longer set.");
    // A row begun with addNew but not yet stored by update is not part of the file.
    const bool ok = m_file->finish(error);
    return ok;
}

}  // namespace plat::db
