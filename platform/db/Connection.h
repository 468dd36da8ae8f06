#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Variant.h"

namespace plat::db {

// One error of a provider: its number and its description (Windows-1252).
struct Error {
    long number = 0;
    std::string description;
};

// The error numbers this layer gives.
constexpr long kErrorProvider = static_cast<long>(0x80004005);  // the provider's general failure
constexpr long kErrorNoCurrentRecord = 3021;
constexpr long kErrorClosed = 3704;

// The errors of a connection, in the order they happened, until the caller clears them.
class ErrorList {
public:
    void add(long number, std::string description) { m_errors.push_back({number, std::move(description)}); }
    const std::vector<Error>& items() const { return m_errors; }
    bool empty() const { return m_errors.empty(); }
    // The description of the last error; empty when there is none.
    std::string lastDescription() const {
        return m_errors.empty() ? std::string() : m_errors.back().description;
    }
    void clear() { m_errors.clear(); }

private:
    std::vector<Error> m_errors;
};

class Backend;
class Recordset;

// The pairs of an OLE DB connection string (`Name="value"` joined by ";"): names without their
// letter case mattering, a doubled '"' inside a quoted value standing for one.
struct ConnectionString {
    std::vector<std::pair<std::string, std::string>> pairs;
    static ConnectionString parse(const std::string& text);
    // The value of a name (any letter case); empty when absent.
    std::string value(const std::string& name) const;
};

// A connection to one database file. The providers "Microsoft.Jet.OLEDB.4.0" and
// "Microsoft.Jet.OLEDB.3.5" open a Jet file read-only; "SQLite" opens an SQLite file. Nothing
// throws: a failure answers false and adds to errors(), which the caller reads and clears.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool open(const std::string& connectionString);
    // Closes the database; false (with an error) when it was not open.
    bool close();
    bool isOpen() const;
    ErrorList& errors() { return *m_errors; }

private:
    friend class Recordset;
    std::shared_ptr<ErrorList> m_errors;
    std::shared_ptr<Backend> m_backend;
};

// The whole result of one statement, read when it opens: client-side, static and read-only.
class Recordset {
public:
    enum State { kClosed = 0, kOpen = 1 };

    Recordset();
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    void setCursorLocation(long location) { m_cursorLocation = location; }
    long cursorLocation() const { return m_cursorLocation; }

    // Runs the statement on the connection and keeps its rows, positioned on the first.
    // Cursor type, lock type and options are kept as given. Errors go to the connection.
    bool open(Connection& connection, const std::string& sql, long cursorType, long lockType, long options);
    // Closes the result; false (with an error) when it was not open.
    bool close();
    int state() const { return m_open ? kOpen : kClosed; }

    long recordCount() const;
    bool bof() const;
    bool eof() const;
    bool moveFirst();
    bool moveLast();
    bool moveNext();
    bool movePrevious();
    // Moves by a number of rows from the current one.
    bool move(long rows);
    // The 1-based position of the current row; -1 when there is none.
    long absolutePosition() const;
    bool setAbsolutePosition(long position);

    long fieldCount() const;
    std::string fieldName(long index) const;
    // The value of a field of the current row.
    bool field(long index, Variant& value);

private:
    bool fail(long number, const std::string& description);

    long m_cursorLocation = 2;
    bool m_open = false;
    long m_position = 0;  // -1 before the first row, rows.size() after the last
    std::vector<std::string> m_names;
    std::vector<std::vector<Variant>> m_rows;
    std::shared_ptr<ErrorList> m_errors;
};

}  // namespace plat::db
