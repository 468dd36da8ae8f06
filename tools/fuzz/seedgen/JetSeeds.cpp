/*
 * Writes Jet 4 databases for the fuzz target of the file reader: two intact ones made by the
 * project's own writer and several damaged copies of the smaller. The writer works on files in the
 * scratch folder, whose bytes are read back after closing. The damage is done by overwriting
 * four-byte values at fixed places in those bytes, so it relies on the page layout the writer
 * produces, with pages of 4096 bytes. A change to the tables or to the writer can move these
 * places.
 */
#include "tools/fuzz/seedgen/JetSeeds.h"
#include "tools/fuzz/seedgen/SeedFiles.h"

#include <fstream>
#include <sstream>
#include <string>

#include "platform/db/JetWriter.h"

namespace seedgen {

namespace fs = std::filesystem;
using namespace plat::db;

namespace {

// Overwrites four bytes, lowest first, without a bounds check: at + 4 must not exceed the size of
// the string.
void put32(std::string& s, size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}

// Only text columns get a size, 255; the other types pass 0.
JetFieldDef field(const char* name, int type, int ordinal, long attributes = 0) {
    JetFieldDef f;
    f.name = name;
    f.type = type;
    f.size = type == kFieldText ? 255 : 0;
    f.attributes = attributes;
    f.ordinal = ordinal;
    f.allowZeroLength = true;
    return f;
}

// A line table with every kind of column, `rows` rows, and memos short, one page long and
// chained over pages.
std::string database(const fs::path& path, int rows) {
    Error error;
    auto db = JetWriter::create(path.string(), ";LANGID=0x0409;CP=1252;COUNTRY=0", 64, error);
    // An empty result tells the caller that no database was made.
    if (!db) return std::string();
    JetTableDef main;
    main.name = "Main";
    main.fields = {field("Index", kFieldLong, 1, kFieldAutoIncrement),
                   field("TimeCode", kFieldSingle, 2),
                   field("TimeStamp", kFieldText, 3),
                   field("PageNum", kFieldLong, 4),
                   field("NoDisplay", kFieldBoolean, 5),
                   field("Added", kFieldDate, 6),
                   field("Notes", kFieldMemo, 7)};
    main.indexes = {{"Index", "Index", true, true, true}, {"TimeStamp", "TimeStamp", false, true, false}};
    JetTableDef info;
    info.name = "Info";
    info.fields = {field("Index", kFieldLong, 1, kFieldAutoIncrement), field("LastName", kFieldText, 2)};
    db->appendTable(main, error);
    db->appendTable(info, error);
    auto table = db->openTable("Main", error);
    // In row 30, for example, the time is 45, the page 30 / 25 + 1 = 2, NoDisplay "0" and the date
    // 45030.25, which is six in the morning.
    for (int r = 0; r < rows; ++r) {
        table->addNew(error);
        table->setValue("TimeCode", Variant::single(r * 1.5f), error);
        table->setValue("TimeStamp", "00:00:" + std::to_string(r), error);
        table->setValue("PageNum", std::to_string(r / 25 + 1), error);
        table->setValue("NoDisplay", r % 2 ? "-1" : "0", error);
        table->setValue("Added", Variant::date(45000.25 + r), error);
        // The memo lengths depend on the row: 3000 bytes fit into one page of 4096, while 9000
        // need at least three. A database therefore needs three rows or more to hold each kind.
        // The byte 0x80 lies outside ASCII.
        if (r == 0) table->setValue("Notes", "short \x80", error);
        if (r == 1) table->setValue("Notes", std::string(3000, 'p'), error);
        if (r == 2) table->setValue("Notes", std::string(9000, 'c'), error);
        table->update(error);
    }
    // Both tables are released before the database is closed, and the file is read after that.
    table.reset();
    auto names = db->openTable("Info", error);
    names->addNew(error);
    names->setValue("LastName", "Smith", error);
    names->update(error);
    names.reset();
    db->close(error);
    return readSeedFile(path);
}

}  // namespace

void jetSeeds(const fs::path& corpus, const fs::path& scratch) {
    const fs::path folder = corpus / "jet_file";
    fs::create_directories(folder);
    auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    const std::string small = database(scratch / "small.mdb", 5);
    write("seed-small.mdb", small);
    write("seed-pages.mdb", database(scratch / "pages.mdb", 300));
    // The damaged copies need at least eight pages, 32768 bytes. The check also catches the empty
    // string of a failed database, for which the subtraction below would wrap around.
    if (small.size() < 8 * 4096) return;
    // Damaged copies: a cut file, a definition that names itself as its continuation, a usage
    // map beyond the file, and a long-value chain that comes back on itself.
    write("hostile-truncated.mdb", small.substr(0, small.size() - 5000));
    std::string looped = small;
    // Page 3 begins at 12288. Its continuation field at offset 4 is set to 3, its own number, so
    // following it without a check would never end.
    put32(looped, 3 * 4096 + 4, 3);
    write("hostile-definition-loop.mdb", looped);
    std::string beyond = small;
    // The low byte of the pointer is the row and the upper three are the page, so this names row 0
    // of page 0x7FFFFF, far beyond the file.
    put32(beyond, 3 * 4096 + 55, 0x7FFFFF00u);
    write("hostile-map-beyond.mdb", beyond);
    std::string chain = small;
    // Visits whole pages only, from page 3 on, and picks long-value pages by the type byte 1 and
    // the mark LVAL at offset 4.
    for (size_t page = 3; (page + 1) * 4096 <= chain.size(); ++page)
        if (chain[page * 4096] == 1 && chain.compare(page * 4096 + 4, 4, "LVAL") == 0) {
            // Bytes 14 and 15 hold the offset of the first row within the page, low byte first.
            // The casts to unsigned char keep a byte of 0x80 or more from turning negative.
            const size_t row = page * 4096 + (static_cast<unsigned char>(chain[page * 4096 + 14]) |
                                              (static_cast<unsigned char>(chain[page * 4096 + 15]) << 8));
            // The pointer to the next piece becomes row 0 of this same page: for page 9 the value
            // is 0x900.
            put32(chain, row, static_cast<std::uint32_t>(page << 8));
        }
    write("hostile-chain-loop.mdb", chain);
}

}  // namespace seedgen
