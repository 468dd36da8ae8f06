#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/Variant.h"

namespace plat::db {

// Field types of a table definition, by their DAO numbers.
enum JetFieldType : int {
    kFieldBoolean = 1,
    kFieldLong = 4,
    kFieldSingle = 6,
    kFieldDate = 8,
    kFieldText = 10,
    kFieldMemo = 12,
};

// Field attribute: the field counts up from 1 by itself.
constexpr long kFieldAutoIncrement = 0x10;

// Error numbers of the writer's refusals.
constexpr long kErrorDuplicateKey = 3022;
constexpr long kErrorRecordTooLarge = 3047;
constexpr long kErrorTooLong = 3163;
constexpr long kErrorRequired = 3314;
constexpr long kErrorZeroLength = 3315;
constexpr long kErrorConversion = 3421;
constexpr long kErrorItemNotFound = 3265;
constexpr long kErrorWriteFailed = 3043;
constexpr long kErrorInvalidArgument = 3001;
constexpr long kErrorNullKey = 3058;

struct JetFieldDef {
    std::string name;
    int type = kFieldText;
    long size = 0;  // characters for text
    long attributes = 0;
    int ordinal = 0;
    bool required = false;
    bool allowZeroLength = false;
};

// An ascending index over one field.
struct JetIndexDef {
    std::string name;
    std::string field;
    bool primary = false;
    bool unique = false;
    bool required = false;  // a row without a value for the field is refused
};

struct JetTableDef {
    std::string name;
    std::vector<JetFieldDef> fields;
    std::vector<JetIndexDef> indexes;
};

class JetWriterFile;

// The rows of one table being added, one at a time (a table-type recordset).
class JetTableWriter {
public:
    ~JetTableWriter();
    bool addNew(Error& error);
    // A value for a field of the row being added, by the field's name in any letter case.
    bool setValue(const std::string& field, const std::string& text, Error& error);
    bool setValue(const std::string& field, const Variant& value, Error& error);
    // Stores the row being added; a refused row is not stored.
    bool update(Error& error);
    // The rows the table holds (the row being added is not counted).
    long recordCount() const;
    void close();

private:
    friend class JetWriter;
    JetTableWriter(std::shared_ptr<JetWriterFile> file, size_t table);
    std::shared_ptr<JetWriterFile> m_file;
    size_t m_table;
    bool m_adding = false;
    std::vector<Variant> m_row;
    // Names already found, as the caller spelt them, and their column: rows set the same fields
    // again and again, and a letter-case-blind comparison costs far more than an exact one.
    std::vector<std::pair<std::string, size_t>> m_found;
};

// A new Jet 4 database file: 4096-byte pages, code page 1252, the general sort order, no
// encryption. Data and long-value pages go out as they fill; definitions, the catalogue, usage
// maps and indexes at close.
class JetWriter {
public:
    ~JetWriter();

    // Creates the file at a host path (UTF-8) with the locale text ";LANGID=0x0409;CP=1252;COUNTRY=0"
    // and option 64 (Jet 4); a file already there is replaced.
    static std::unique_ptr<JetWriter> create(const std::string& path, const std::string& locale, long options,
                                             Error& error);

    bool appendTable(const JetTableDef& table, Error& error);
    // A table by its name in any letter case.
    std::unique_ptr<JetTableWriter> openTable(const std::string& name, Error& error);
    // Writes what is left, syncs and closes the file; false when any write or the close failed.
    bool close(Error& error);
    bool isOpen() const;

private:
    explicit JetWriter(std::shared_ptr<JetWriterFile> file);
    std::shared_ptr<JetWriterFile> m_file;
};

}  // namespace plat::db
