#include "platform/db/Connection.h"

#include "platform/db/Backend.h"
#include "platform/text/CharClass.h"
#include "platform/text/Cp1252.h"

namespace plat::db {
namespace {

std::string trimBlanks(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

}  // namespace

ConnectionString ConnectionString::parse(const std::string& text) {
    ConnectionString result;
    size_t i = 0;
    while (i < text.size()) {
        size_t equals = text.find('=', i);
        if (equals == std::string::npos) break;
        std::string name = trimBlanks(text.substr(i, equals - i));
        i = equals + 1;
        while (i < text.size() && text[i] == ' ') ++i;
        std::string value;
        if (i < text.size() && (text[i] == '"' || text[i] == '\'')) {
            // A quoted value: the quote doubled inside it stands for one.
            const char quote = text[i++];
            while (i < text.size()) {
                if (text[i] == quote) {
                    if (i + 1 < text.size() && text[i + 1] == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            size_t semicolon = text.find(';', i);
            i = semicolon == std::string::npos ? text.size() : semicolon + 1;
        } else {
            size_t semicolon = text.find(';', i);
            size_t end = semicolon == std::string::npos ? text.size() : semicolon;
            value = trimBlanks(text.substr(i, end - i));
            i = semicolon == std::string::npos ? text.size() : semicolon + 1;
        }
        if (!name.empty()) result.pairs.emplace_back(name, value);
    }
    return result;
}

std::string ConnectionString::value(const std::string& name) const {
    for (const auto& [key, value] : pairs)
        if (plat::text::equalNoCase(key, name)) return value;
    return std::string();
}

Connection::Connection() : m_errors(std::make_shared<ErrorList>()) {}

Connection::~Connection() = default;

bool Connection::open(const std::string& connectionString) {
    if (m_backend) {
        m_errors->add(kErrorProvider, "Operation is not allowed when the object is open.");
        return false;
    }
    const ConnectionString parsed = ConnectionString::parse(connectionString);
    const std::string provider = parsed.value("Provider");
    const std::string source = parsed.value("Data Source");
    std::string error;
    const std::string hostPath = plat::text::cp1252ToUtf8(source);
    if (plat::text::equalNoCase(provider, "Microsoft.Jet.OLEDB.4.0") ||
        plat::text::equalNoCase(provider, "Microsoft.Jet.OLEDB.3.5")) {
        m_backend = openJetBackend(hostPath, error);
    } else if (plat::text::equalNoCase(provider, "SQLite")) {
        m_backend = openSqliteBackend(hostPath, error);
    } else {
        error = "Provider cannot be found. It may not be properly installed. (" + provider + ")";
    }
    if (!m_backend) {
        m_errors->add(kErrorProvider, error);
        return false;
    }
    return true;
}

bool Connection::close() {
    if (!m_backend) {
        m_errors->add(kErrorClosed, "Operation is not allowed when the object is closed.");
        return false;
    }
    m_backend.reset();
    return true;
}

bool Connection::isOpen() const {
    return m_backend != nullptr;
}

Recordset::Recordset() = default;
Recordset::~Recordset() = default;

bool Recordset::fail(long number, const std::string& description) {
    if (m_errors) m_errors->add(number, description);
    return false;
}

bool Recordset::open(Connection& connection, const std::string& sql, long, long, long) {
    m_errors = connection.m_errors;
    if (m_open) return fail(kErrorProvider, "Operation is not allowed when the object is open.");
    if (!connection.m_backend)
        return fail(kErrorClosed, "Operation is not allowed when the object is closed.");
    ResultTable result;
    std::string error;
    if (!connection.m_backend->query(sql, result, error)) return fail(kErrorProvider, error);
    m_names = std::move(result.names);
    m_rows = std::move(result.rows);
    m_position = 0;
    m_open = true;
    return true;
}

bool Recordset::close() {
    if (!m_open) return fail(kErrorClosed, "Operation is not allowed when the object is closed.");
    m_open = false;
    m_rows.clear();
    m_names.clear();
    return true;
}

long Recordset::recordCount() const {
    return m_open ? static_cast<long>(m_rows.size()) : -1;
}
bool Recordset::bof() const {
    return !m_open || m_rows.empty() || m_position < 0;
}
bool Recordset::eof() const {
    return !m_open || m_rows.empty() || m_position >= static_cast<long>(m_rows.size());
}

bool Recordset::moveFirst() {
    if (!m_open) return fail(kErrorClosed, "Operation is not allowed when the object is closed.");
    m_position = 0;
    return true;
}

bool Recordset::moveLast() {
    if (!m_open) return fail(kErrorClosed, "Operation is not allowed when the object is closed.");
    if (m_rows.empty())
        return fail(kErrorNoCurrentRecord,
                    "Either BOF or EOF is True, or the current record has been deleted. Requested "
                    "operation requires a current record.");
    m_position = static_cast<long>(m_rows.size()) - 1;
    return true;
}

bool Recordset::moveNext() {
    if (!m_open) return fail(kErrorClosed, "Operation is not allowed when the object is closed.");
    if (eof())
        return fail(kErrorNoCurrentRecord,
                    "Either BOF or EOF is True, or the current record has been deleted. Requested "
                    "operation requires a current record.");
    ++m_position;
    return true;
}

bool Recordset::movePrevious() {
    if (!m_open) return fail(kErrorClosed, "Operation is not allowed when the object is closed.");
    if (bof())
        return fail(kErrorNoCurrentRecord,
                    "Either BOF or EOF is True, or the current record has been deleted. Requested "
                    "operation requires a current record.");
    --m_position;
    return true;
}

bool Recordset::move(long rows) {
    if (!m_open) return fail(kErrorClosed, "Operation is not allowed when the object is closed.");
    if (rows == 0) return true;
    if (m_rows.empty() || (rows > 0 && eof()) || (rows < 0 && bof()))
        return fail(kErrorNoCurrentRecord,
                    "Either BOF or EOF is True, or the current record has been deleted. Requested "
                    "operation requires a current record.");
    const long size = static_cast<long>(m_rows.size());
    long target = m_position + rows;
    if (target < -1) target = -1;
    if (target > size) target = size;
    m_position = target;
    return true;
}

long Recordset::absolutePosition() const {
    if (bof() || eof()) return -1;
    return m_position + 1;
}

bool Recordset::setAbsolutePosition(long position) {
    if (!m_open) return fail(kErrorClosed, "Operation is not allowed when the object is closed.");
    if (position < 1 || position > static_cast<long>(m_rows.size()))
        return fail(kErrorNoCurrentRecord,
                    "Either BOF or EOF is True, or the current record has been deleted. Requested "
                    "operation requires a current record.");
    m_position = position - 1;
    return true;
}

long Recordset::fieldCount() const {
    return m_open ? static_cast<long>(m_names.size()) : 0;
}

std::string Recordset::fieldName(long index) const {
    if (!m_open || index < 0 || index >= static_cast<long>(m_names.size())) return std::string();
    return m_names[static_cast<size_t>(index)];
}

bool Recordset::field(long index, Variant& value) {
    if (!m_open) return fail(kErrorClosed, "Operation is not allowed when the object is closed.");
    if (index < 0 || index >= static_cast<long>(m_names.size()))
        return fail(3265,
                    "Item cannot be found in the collection corresponding to the requested name or "
                    "ordinal.");
    if (bof() || eof())
        return fail(kErrorNoCurrentRecord,
                    "Either BOF or EOF is True, or the current record has been deleted. Requested "
                    "operation requires a current record.");
    value = m_rows[static_cast<size_t>(m_position)][static_cast<size_t>(index)];
    return true;
}

}  // namespace plat::db
