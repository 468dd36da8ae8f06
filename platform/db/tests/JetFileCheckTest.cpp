/*
 * Checks that damaged Jet 4 files are refused with an error text, and that the header of a good
 * file is understood. The damage tests write a good database, load its bytes into a string,
 * confirm that readJetBytes accepts them, then change a copy and expect a refusal. Positions are
 * computed as page number times 4096 plus an offset in the page, so they depend on the order in
 * which the writer lays out its pages.
 */
#include <glib.h>
#include <gtest/gtest.h>
#include <mdbtools.h>

#include <cstring>

#include "platform/db/Connection.h"
#include "platform/db/JetFileCheck.h"
#include "platform/db/JetRead.h"
#include "platform/db/tests/DbTestHelpers.h"
#include "platform/db/tests/TranscriptDatabase.h"
#include "tools/testsupport/TestEnvironment.h"

using namespace plat::db;

namespace {

// Jet numbers are little-endian: the bytes 2C 01 give 0x012C, or 300. The casts keep a byte of
// 0x80 or more from being sign-extended into the upper bits.
std::uint32_t get16(const std::string& s, size_t at) {
    return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8);
}
void put16(std::string& s, size_t at, std::uint32_t v) {
    s[at] = static_cast<char>(v);
    s[at + 1] = static_cast<char>(v >> 8);
}
void put32(std::string& s, size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
}

// The first page of a type owned by a table definition page (0 for any owner).
size_t findPage(const std::string& file, unsigned char type, std::uint32_t owner, const char* tag = nullptr) {
    // The search begins at page 3, so 0 can stand for not found. With a tag, the four bytes at
    // offset 4 are compared and the owner is ignored; without one, the owner is matched unless it
    // is 0.
    for (size_t p = 3; p * 4096 < file.size(); ++p) {
        const size_t at = p * 4096;
        if (static_cast<unsigned char>(file[at]) != type) continue;
        if (tag && std::memcmp(file.data() + at + 4, tag, 4) != 0) continue;
        if (!tag && owner && get16(file, at + 4) != owner) continue;
        return p;
    }
    return 0;
}

}  // namespace

TEST(JetFileCheck, DamagedFilesAreRefusedWithADescription) {
    const auto path = (testsupport::testRoot() / "good.mdb").string();
    std::string error;
    std::vector<dbtest::LineRow> lines = dbtest::sampleLines();
    lines[1].text = std::string(200, 'w');
    ASSERT_TRUE(dbtest::writeTranscriptJet(path, lines, error)) << error;
    // A long memo so that the file has a long-value chain.
    const std::string good = testsupport::readFile(path);
    std::vector<std::string> names;
    size_t rows = 0;
    ASSERT_TRUE(readJetBytes(good, names, rows, error)) << error;
    EXPECT_EQ(names, (std::vector<std::string>{"Info", "Main", "MPEGS"}));
    EXPECT_EQ(rows, 1 + lines.size() + 2);

    // Main's definition is the second appended table, page 4; its first data page follows.
    const size_t mainData = findPage(good, 0x01, 4);
    ASSERT_NE(mainData, 0u);
    // Each case breaks one thing. Page 4 is Main's definition; mainData is its first data page,
    // with the row count at offset 12 and two-byte row starts from 14. A count of 4000 would need
    // 8000 bytes of starts on a 4096-byte page. Rows fill a page from its end downwards, each
    // ending where the one before starts: with starts 3900 and 3800, moving the first to 3799
    // leaves the second row a length of -1.
    struct Damage {
        const char* what;
        void (*apply)(std::string& file, size_t mainData);
    } damages[] = {
        {"truncated", [](std::string& f, size_t) { f.resize(f.size() - 100); }},
        {"header version", [](std::string& f, size_t) { f[0x14] = 7; }},
        {"catalogue not a definition", [](std::string& f, size_t) { f[2 * 4096] = 1; }},
        {"definition chained to itself", [](std::string& f, size_t) { put32(f, 4 * 4096 + 4, 4); }},
        {"definition chained past the end",
         [](std::string& f, size_t) { put32(f, 4 * 4096 + 4, 0x00FFFFFF); }},
        {"column count too large", [](std::string& f, size_t) { put16(f, 4 * 4096 + 45, 1000); }},
        {"usage map past the end", [](std::string& f, size_t) { put32(f, 4 * 4096 + 55, 0x7FFFFF00); }},
        {"row count past the offsets", [](std::string& f, size_t d) { put16(f, d * 4096 + 12, 4000); }},
        {"row smaller than its mask",
         [](std::string& f, size_t d) { put16(f, d * 4096 + 14, get16(f, d * 4096 + 16) - 1); }},
        {"row column count too large",
         [](std::string& f, size_t d) { put16(f, d * 4096 + get16(f, d * 4096 + 14), 0x7FFF); }},
        {"variable offset past the row",
         [](std::string& f, size_t d) {
             // The first row's last offset entry (just before its count and mask).
             put16(f, d * 4096 + 4096 - 2 - 2 - 2, 0xFFF);
         }},
    };
    for (const Damage& damage : damages) {
        std::string file = good;
        damage.apply(file, mainData);
        // Cleared so that a description left by the case before cannot satisfy the check below.
        names.clear();
        error.clear();
        EXPECT_FALSE(readJetBytes(file, names, rows, error)) << damage.what;
        EXPECT_FALSE(error.empty()) << damage.what;
        // The same through a connection, from a file.
        const auto damaged = testsupport::testRoot() / "damaged.mdb";
        testsupport::writeFile(damaged, file);
        Connection connection;
        // Either outcome will do as long as the damage surfaces: opening fails with a description,
        // or the query gives no rows and an error.
        if (connection.open(dbtest::jetConnection(damaged.string()))) {
            std::string queryError;
            EXPECT_TRUE(dbtest::queryText(connection, "SELECT m.Text FROM Main AS m", &queryError).empty())
                << damage.what;
            EXPECT_FALSE(queryError.empty()) << damage.what;
        } else {
            EXPECT_FALSE(connection.errors().lastDescription().empty()) << damage.what;
        }
    }
}

TEST(JetFileCheck, LongValueChainsMustEnd) {
    const auto path = (testsupport::testRoot() / "memo.mdb").string();
    Error error;
    auto db = JetWriter::create(path, ";LANGID=0x0409;CP=1252;COUNTRY=0", 64, error);
    ASSERT_TRUE(db);
    JetTableDef def;
    def.name = "M";
    JetFieldDef memo;
    memo.name = "Body";
    memo.type = kFieldMemo;
    def.fields = {memo};
    ASSERT_TRUE(db->appendTable(def, error));
    auto table = db->openTable("M", error);
    // 20,001 characters take at least a byte each, so the value cannot fit in one 4096-byte page
    // and needs a chain of at least five.
    ASSERT_TRUE(table->addNew(error) && table->setValue("Body", std::string(20000, 'a') + "\x80", error) &&
                table->update(error));
    table.reset();
    ASSERT_TRUE(db->close(error));
    const std::string good = testsupport::readFile(path);
    std::vector<std::string> names;
    size_t rows = 0;
    std::string message;
    ASSERT_TRUE(readJetBytes(good, names, rows, message)) << message;
    // The first piece of the chain is on the last long-value page written; point it at itself.
    size_t lval = 0;
    for (size_t p = 3; p * 4096 < good.size(); ++p)
        if (good[p * 4096] == 1 && std::memcmp(good.data() + p * 4096 + 4, "LVAL", 4) == 0) lval = p;
    ASSERT_NE(lval, 0u);
    std::string file = good;
    // Offset 14 holds the start of the page's first row, and a piece begins with a pointer to the
    // next: page number in the upper three bytes, row number in the lowest. For page 9 the value
    // 0x0900 means page 9, row 0, which is the piece itself.
    const size_t row = lval * 4096 + get16(file, lval * 4096 + 14);
    put32(file, row, static_cast<std::uint32_t>(lval << 8));
    EXPECT_FALSE(readJetBytes(file, names, rows, message));
    EXPECT_NE(message.find("long value"), std::string::npos) << message;

    // A chain stated longer than the file, which the reader would allocate.
    const size_t data = findPage(good, 0x01, 3);
    ASSERT_NE(data, 0u);
    // Taken afresh, so that the loop made above is not what causes this refusal.
    file = good;
    // The two bytes skipped are the row's column count. The memo is the only column, so its header
    // comes next and starts with the length; 0x00FFFFFF states 16,777,215 bytes.
    const size_t header = data * 4096 + get16(file, data * 4096 + 14) + 2;
    put32(file, header, 0x00FFFFFFu);
    EXPECT_FALSE(readJetBytes(file, names, rows, message));
    EXPECT_NE(message.find("long value"), std::string::npos) << message;
}

TEST(JetFileCheck, HeaderOfAWrittenFile) {
    const auto path = (testsupport::testRoot() / "h.mdb").string();
    std::string error;
    ASSERT_TRUE(dbtest::writeTranscriptJet(path, {}, error)) << error;
    const std::string file = testsupport::readFile(path);
    JetFileCheck check(
        [&](std::uint64_t offset, std::uint32_t length, unsigned char* buffer) {
            // The check asks for bytes by range, and false tells it that the range runs past the
            // end.
            if (offset + length > file.size()) return false;
            std::memcpy(buffer, file.data() + offset, length);
            return true;
        },
        file.size());
    ASSERT_TRUE(check.checkHeader(error)) << error;
    EXPECT_TRUE(check.isJet4());
    EXPECT_EQ(check.pageSize(), 4096u);
    EXPECT_EQ(check.codePage(), 1252u);
    // libmdb finds the same behind the header's key, and no database key.
    MdbHandle* mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
    ASSERT_NE(mdb, nullptr);
    EXPECT_EQ(mdb->f->code_page, 1252);
    EXPECT_EQ(mdb->f->lang_id, 0x0409);
    EXPECT_EQ(mdb->f->db_key, 0u);
    mdb_close(mdb);
}
