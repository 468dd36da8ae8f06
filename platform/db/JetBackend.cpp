// Jet files through libmdb, read-only. libmdb's own SQL covers less than the statements the
// query sets build, so the statement is evaluated here over the rows libmdb reads; every
// table is checked against the file (JetFileCheck) before libmdb follows its pointers.
#include <fcntl.h>
#include <glib.h>  // before mdbtools.h, which includes it inside extern "C"
#include <mdbtools.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/db/Backend.h"
#include "platform/db/JetFileCheck.h"
#include "platform/db/JetFormat.h"
#include "platform/db/JetRead.h"
#include "platform/db/JetStatement.h"
#include "platform/text/CharClass.h"
#include "platform/text/Cp1252.h"

namespace plat::db {
namespace {

constexpr size_t kMinBindSize = 16384;
constexpr size_t kMaxResultRows = 4000000;

struct TableRows {
    std::vector<std::string> columns;
    std::vector<std::vector<Variant>> rows;
};

std::string fromLibrary(const char* utf8) {
    return plat::text::utf8ToCp1252(utf8 ? utf8 : "");
}

// One open file: libmdb's handle with the check of its structures.
class JetFile {
public:
    JetFile(MdbHandle* mdb, std::unique_ptr<JetFileCheck> check) : m_mdb(mdb), m_check(std::move(check)) {}
    ~JetFile() { mdb_close(m_mdb); }

    // Names of the user tables in catalogue order with their definition pages.
    std::vector<std::pair<std::string, MdbCatalogEntry*>> tables() const {
        std::vector<std::pair<std::string, MdbCatalogEntry*>> out;
        for (unsigned i = 0; i < m_mdb->num_catalog; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(m_mdb->catalog, i));
            if (entry->object_type == MDB_TABLE) out.emplace_back(fromLibrary(entry->object_name), entry);
        }
        return out;
    }

    MdbCatalogEntry* findTable(const std::string& name) const {
        for (auto& [tableName, entry] : tables())
            if (plat::text::equalNoCase(tableName, name)) return entry;
        return nullptr;
    }

    bool readTable(MdbCatalogEntry* entry, TableRows& out, std::string& error) {
        if (!m_check->checkTable(static_cast<std::uint32_t>(entry->table_pg), error)) return false;
        MdbTableDef* table = mdb_read_table(entry);
        if (!table) {
            error = "The table definition of '" + fromLibrary(entry->object_name) + "' cannot be read.";
            return false;
        }
        if (!mdb_read_columns(table)) {
            mdb_free_tabledef(table);
            error = "The columns of '" + fromLibrary(entry->object_name) + "' cannot be read.";
            return false;
        }
        for (unsigned i = 0; i < table->num_cols; ++i)
            out.columns.push_back(
                fromLibrary(static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i))->name));
        mdb_rewind_table(table);
        std::vector<MdbField> fields(std::max<unsigned>(table->num_cols, 1));
        while (mdb_fetch_row(table)) {
            int start = 0;
            size_t length = 0;
            if (mdb_find_row(m_mdb, static_cast<int>(table->cur_row) - 1, &start, &length) != 0) continue;
            start &= static_cast<int>(jet::kOffsetMask);
            if (mdb_crack_row(table, start, length, fields.data()) < 0) continue;
            std::vector<Variant> row;
            row.reserve(table->num_cols);
            for (unsigned i = 0; i < table->num_cols; ++i)
                row.push_back(
                    value(static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i)), fields[i]));
            out.rows.push_back(std::move(row));
        }
        mdb_free_tabledef(table);
        return true;
    }

private:
    Variant value(MdbColumn* column, const MdbField& field) {
        if (column->col_type == MDB_BOOL) return Variant::boolean(!field.is_null);
        if (field.is_null) return Variant::null();
        const unsigned char* v = static_cast<const unsigned char*>(field.value);
        if (!v) return Variant::null();
        switch (column->col_type) {
            case MDB_BYTE:
                return Variant::int16(v[0]);
            case MDB_INT:
                return Variant::int16(static_cast<std::int16_t>(mdb_get_int16(field.value, 0)));
            case MDB_LONGINT:
                return Variant::int32(static_cast<std::int32_t>(mdb_get_int32(field.value, 0)));
            case MDB_FLOAT:
                return Variant::single(mdb_get_single(field.value, 0));
            case MDB_DOUBLE:
                return Variant::dbl(mdb_get_double(field.value, 0));
            case MDB_DATETIME:
                return Variant::date(mdb_get_double(field.value, 0));
            case MDB_MONEY: {
                std::int64_t cents = 0;
                std::memcpy(&cents, v, 8);
                return Variant::dbl(static_cast<double>(cents) / 10000.0);
            }
            case MDB_TEXT: {
                std::vector<char> text(static_cast<size_t>(field.siz) * 3 + 8);
                mdb_unicode2ascii(m_mdb, static_cast<const char*>(field.value),
                                  static_cast<size_t>(field.siz), text.data(), text.size());
                return Variant::string(fromLibrary(text.data()));
            }
            case MDB_MEMO: {
                if (field.siz < MDB_MEMO_OVERHEAD) return Variant::string(std::string());
                const std::uint32_t stored =
                    static_cast<std::uint32_t>(mdb_get_int32(field.value, 0)) & 0x00FFFFFFu;
                mdb_set_bind_size(m_mdb,
                                  std::max<size_t>(kMinBindSize, static_cast<size_t>(stored) * 2 + 64));
                char* text = mdb_col_to_string(m_mdb, m_mdb->pg_buf, field.start, MDB_MEMO, field.siz);
                std::string result = fromLibrary(text);
                g_free(text);
                return Variant::string(result);
            }
            default: {
                char* text =
                    mdb_col_to_string(m_mdb, m_mdb->pg_buf, field.start, column->col_type, field.siz);
                std::string result = fromLibrary(text);
                g_free(text);
                return Variant::string(result);
            }
        }
    }

    MdbHandle* m_mdb;
    std::unique_ptr<JetFileCheck> m_check;
};

int compareValues(const Variant& a, const Variant& b) {
    const bool aNull = a.isEmptyOrNull(), bNull = b.isEmptyOrNull();
    if (aNull || bNull) return aNull == bNull ? 0 : (aNull ? -1 : 1);
    if (a.type == Variant::Type::Text || b.type == Variant::Type::Text)
        return plat::text::collateNoCase(a.toText(), b.toText());
    const double x = a.number(), y = b.number();
    return x < y ? -1 : (x > y ? 1 : 0);
}

class JetBackend : public Backend {
public:
    explicit JetBackend(std::unique_ptr<JetFile> file) : m_file(std::move(file)) {}

    bool query(const std::string& sql, ResultTable& result, std::string& error) override {
        JetStatement statement;
        if (!parseJetStatement(sql, statement)) {
            error = "Syntax error in query.";
            return false;
        }
        // Read each table once; several tables give their cross product.
        std::vector<TableRows> tables(statement.from.size());
        for (size_t t = 0; t < statement.from.size(); ++t) {
            for (size_t u = 0; u < t; ++u)
                if (plat::text::equalNoCase(statement.from[u].alias, statement.from[t].alias)) {
                    error = "Syntax error in query.";
                    return false;
                }
            MdbCatalogEntry* entry = m_file->findTable(statement.from[t].table);
            if (!entry) {
                error = "The Microsoft Jet database engine cannot find the input table or query '" +
                        statement.from[t].table +
                        "'.  Make sure it exists and that its name is spelled correctly.";
                return false;
            }
            if (!m_file->readTable(entry, tables[t], error)) return false;
        }
        auto resolve = [&](const JetColumnRef& ref, std::pair<size_t, size_t>& where) {
            for (size_t t = 0; t < statement.from.size(); ++t) {
                if (!plat::text::equalNoCase(statement.from[t].alias, ref.alias)) continue;
                for (size_t c = 0; c < tables[t].columns.size(); ++c)
                    if (plat::text::equalNoCase(tables[t].columns[c], ref.column)) {
                        where = {t, c};
                        return true;
                    }
            }
            error =
                "No value given for one or more required parameters. (" + ref.alias + "." + ref.column + ")";
            return false;
        };
        std::vector<std::pair<size_t, size_t>> selected(statement.select.size());
        for (size_t i = 0; i < statement.select.size(); ++i) {
            if (!resolve(statement.select[i], selected[i])) return false;
            result.names.push_back(tables[selected[i].first].columns[selected[i].second]);
        }
        std::vector<std::pair<size_t, size_t>> sorts(statement.orderBy.size());
        for (size_t i = 0; i < statement.orderBy.size(); ++i)
            if (!resolve(statement.orderBy[i].column, sorts[i])) return false;

        // The cross product as index tuples, in the order of the tables' rows; its size is
        // bounded before it is built.
        size_t product = 1;
        for (const TableRows& table : tables) {
            if (table.rows.empty()) {
                product = 0;
                break;
            }
            if (product > kMaxResultRows / table.rows.size()) {
                error = "The result of the query is too large.";
                return false;
            }
            product *= table.rows.size();
        }
        std::vector<std::vector<size_t>> combos{{}};
        for (const TableRows& table : tables) {
            std::vector<std::vector<size_t>> next;
            for (const auto& combo : combos)
                for (size_t r = 0; r < table.rows.size(); ++r) {
                    next.push_back(combo);
                    next.back().push_back(r);
                }
            combos.swap(next);
        }
        auto cell = [&](const std::vector<size_t>& combo, std::pair<size_t, size_t> where) -> const Variant& {
            return tables[where.first].rows[combo[where.first]][where.second];
        };
        std::stable_sort(combos.begin(), combos.end(), [&](const auto& a, const auto& b) {
            for (size_t i = 0; i < sorts.size(); ++i) {
                int c = compareValues(cell(a, sorts[i]), cell(b, sorts[i]));
                if (statement.orderBy[i].descending) c = -c;
                if (c != 0) return c < 0;
            }
            return false;
        });
        for (const auto& combo : combos) {
            std::vector<Variant> row;
            for (const auto& where : selected) row.push_back(cell(combo, where));
            result.rows.push_back(std::move(row));
        }
        return true;
    }

private:
    std::unique_ptr<JetFile> m_file;
};

// Opens a file (or bytes) through libmdb after its header and catalogue passed the check.
std::unique_ptr<JetFile> openChecked(JetFileCheck::PageReader reader, std::uint64_t size,
                                     const std::function<MdbHandle*()>& open, std::string& error) {
    auto check = std::make_unique<JetFileCheck>(std::move(reader), size);
    if (!check->checkHeader(error)) return nullptr;
    if (!check->checkTable(2, error)) return nullptr;
    // libmdb reads the text of a Jet 3 file in the character set its environment names (Windows-1252
    // by default): the file's own code page is named for the open, unless the user named one.
    const unsigned codePage = check->codePage();
    const bool namesCharset = !check->isJet4() && !std::getenv("MDB_JET3_CHARSET") &&
                              ((codePage >= 1250 && codePage <= 1258) || codePage == 874 || codePage == 932 ||
                               codePage == 936 || codePage == 949 || codePage == 950);
    if (namesCharset) ::setenv("MDB_JET3_CHARSET", ("CP" + std::to_string(codePage)).c_str(), 1);
    MdbHandle* mdb = open();
    if (namesCharset) ::unsetenv("MDB_JET3_CHARSET");
    if (!mdb) {
        error = "Unrecognized database format.";
        return nullptr;
    }
    if (!mdb_read_catalog(mdb, MDB_ANY)) {
        mdb_close(mdb);
        error = "The system catalogue of the database cannot be read.";
        return nullptr;
    }
    return std::make_unique<JetFile>(mdb, std::move(check));
}

}  // namespace

std::shared_ptr<Backend> openJetBackend(const std::string& path, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "Could not find file '" + plat::text::utf8ToCp1252(path) + "'.";
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = "Could not find file '" + plat::text::utf8ToCp1252(path) + "'.";
        return nullptr;
    }
    const std::uint64_t size = static_cast<std::uint64_t>(info.st_size);
    // The check reads the file again whenever a table is first queried: it keeps its descriptor.
    std::shared_ptr<int> descriptor(new int(fd), [](int* d) {
        ::close(*d);
        delete d;
    });
    auto reader = [descriptor](std::uint64_t offset, std::uint32_t length, unsigned char* buffer) {
        return ::pread(*descriptor, buffer, length, static_cast<off_t>(offset)) ==
               static_cast<ssize_t>(length);
    };
    auto file = openChecked(
        reader, size, [&] { return mdb_open(path.c_str(), MDB_NOFLAGS); }, error);
    if (!file) {
        error += " ('" + plat::text::utf8ToCp1252(path) + "')";
        return nullptr;
    }
    return std::make_shared<JetBackend>(std::move(file));
}

bool readJetBytes(const std::string& bytes, std::vector<std::string>& tableNames, size_t& rowCount,
                  std::string& error) {
    rowCount = 0;
    auto reader = [&](std::uint64_t offset, std::uint32_t length, unsigned char* buffer) {
        if (offset + length > bytes.size()) return false;
        std::memcpy(buffer, bytes.data() + offset, length);
        return true;
    };
    // libmdb keeps the buffer it is given; a copy lives as long as the handle.
    std::vector<char> copy(bytes.begin(), bytes.end());
    auto file = openChecked(
        reader, bytes.size(), [&] { return mdb_open_buffer(copy.data(), copy.size(), MDB_NOFLAGS); }, error);
    if (!file) return false;
    for (auto& [name, entry] : file->tables()) {
        if (!mdb_is_user_table(entry)) continue;
        TableRows rows;
        if (!file->readTable(entry, rows, error)) return false;
        tableNames.push_back(name);
        rowCount += rows.rows.size();
    }
    return true;
}

}  // namespace plat::db
