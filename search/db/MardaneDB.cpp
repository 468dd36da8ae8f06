/*
 * Opens and closes one ADO connection and opens recordsets on it. Open closes what is open,
 * updates the parameters and hands their string to OpenGeneric, which sets m_bOpen; Close resets
 * it. When a call fails, the provider's description is read before the error list is cleared, so
 * that a later failure is not reported with old text. Table and column names are empty here and
 * come from a derived class.
 */
#include "search/db/MardaneDB.h"

#include <chrono>
#include <cstdint>
#include <new>
#include <thread>

#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"
#include "platform/db/Connection.h"
#include "platform/text/CharClass.h"

// This has to be a macro: in a function, __LINE__ and __PRETTY_FUNCTION__ would name that function
// instead of the place that logs.
#define MARDANE_LOCATED(text) WithLogLocation((text), "MardaneDB", __LINE__, __PRETTY_FUNCTION__)

namespace {

constexpr int kOpenAttempts = 5;
constexpr unsigned kOpenPauseMs = 1000;
constexpr unsigned kOutOfMemory = 0x8007000E;

CMardaneDB::SleepFunction& sleepFunction() {
    // Built on first use, so a replacement can be set before any database object exists; all
    // instances share it.
    static CMardaneDB::SleepFunction sleep = [](unsigned ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    };
    return sleep;
}

// The connection string as it may be logged: a password's value shows as "***".
std::string loggable(const std::string& connectionString) {
    const auto parsed = plat::db::ConnectionString::parse(connectionString);
    bool hasPassword = false;
    for (const auto& [name, value] : parsed.pairs)
        if (plat::text::equalNoCase(name, "Password") && !value.empty()) hasPassword = true;
    // Without a password value the text is returned as it came; otherwise it is rebuilt from the
    // parsed pairs, with quotes doubled as in BuildConnectionString.
    if (!hasPassword) return connectionString;
    std::string text;
    for (const auto& [name, value] : parsed.pairs) {
        if (!text.empty()) text += ';';
        text += name + "=\"";
        if (plat::text::equalNoCase(name, "Password")) {
            text += "***";
        } else {
            for (char c : value) {
                text += c;
                if (c == '"') text += '"';
            }
        }
        text += '"';
    }
    return text;
}

bool isSqlServerProvider(const std::string& provider) {
    // A matching start is enough, so a name with a version suffix such as "SQLNCLI11" counts too.
    return plat::text::startsWithNoCase(provider, "SQLOLEDB") ||
           plat::text::startsWithNoCase(provider, "SQLNCLI") ||
           plat::text::startsWithNoCase(provider, "MSOLEDBSQL");
}

}  // namespace

void CMardaneDB::SetSleepFunction(SleepFunction sleep) {
    sleepFunction() = std::move(sleep);
}

CMardaneDB::CMardaneDB() {
    CreateConnection();
    VXLogPPDebugF("Created ADO connection object %x for CMardaneDB instance %x",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(m_pConnection.get())),
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(this)));
}

bool CMardaneDB::CreateConnection() {
    // With nothrow a failed allocation gives null instead of an exception; Close, OpenGeneric and
    // OpenRecordset test for that null.
    m_pConnection.reset(new (std::nothrow) plat::db::Connection());
    if (!m_pConnection) {
        VXLogPPErrorF("Failed to create ADO connection object. HRESULT = 0x%x", kOutOfMemory);
        return false;
    }
    return true;
}

CMardaneDB::~CMardaneDB() {
    CMardaneDB::Close();
    m_pConnection.reset();
    m_pParams.reset();
}

bool CMardaneDB::Open(const char* path, std::string* errorText) {
    if (!Close()) return false;
    if (!m_pParams) m_pParams = std::make_unique<IJetDBConnParams>();
    m_pParams->SetParam("Data Source", path ? path : "");
    // By default GetUserId and GetPassword read these same parameters, so the calls write back
    // what is there; an override can supply other credentials. Empty values drop out of the
    // string: for the path C:\a.mdb alone it is Provider="Microsoft.Jet.OLEDB.4.0";Data
    // Source="C:\a.mdb".
    m_pParams->SetParam("User Id", GetUserId());
    m_pParams->SetParam("Password", GetPassword());
    std::string connectionString;
    m_pParams->BuildConnectionString(connectionString);
    return OpenGeneric(connectionString.c_str(), errorText);
}

bool CMardaneDB::OpenGeneric(const char* connectionString, std::string* errorText) {
    const std::string text = connectionString ? connectionString : "";
    VXLogPPDebug(MARDANE_LOCATED("Connection String: ").c_str());
    VXLogPPDebug(MARDANE_LOCATED(loggable(text)).c_str());
    int failures = 0;
    do {
        if (m_pConnection && m_pConnection->open(text)) {
            m_bOpen = true;
            break;
        }
        ++failures;
        const std::string description =
            m_pConnection ? m_pConnection->errors().lastDescription() : std::string();
        // The text of a failed attempt stays here when a later attempt succeeds, so callers must
        // go by the return value.
        if (errorText) *errorText = description;
        // Five failures bring four pauses, so a hopeless open holds the caller for at least four
        // seconds. The first four are logged as warnings, the fifth as an error.
        if (failures < kOpenAttempts) {
            VXLogPPWarn(MARDANE_LOCATED(description).c_str());
            sleepFunction()(kOpenPauseMs);
        } else {
            VXLogPPError(MARDANE_LOCATED(description).c_str());
        }
        if (m_pConnection) m_pConnection->errors().clear();
    } while (!m_bOpen && failures < kOpenAttempts);
    return m_bOpen;
}

bool CMardaneDB::Close() {
    if (!m_pConnection || !m_bOpen) return true;
    if (m_pConnection->close()) {
        m_bOpen = false;
        return true;
    }
    const std::string description = m_pConnection->errors().lastDescription();
    // This description means that the connection was closed already, which is the wanted state, so
    // it is not logged as an error.
    if (!plat::text::equalNoCase(description, "Operation is not allowed when the object is closed."))
        VXLogPPError(MARDANE_LOCATED(description).c_str());
    m_pConnection->errors().clear();
    // The connection is given up, so that the object is closed and the next Open starts afresh.
    m_pConnection.reset();
    m_bOpen = false;
    CreateConnection();
    return true;
}

std::string CMardaneDB::GetTableAlias(int) {
    return std::string();
}
std::string CMardaneDB::GetTableName(int) {
    return std::string();
}
std::string CMardaneDB::GetColumnName(int, int) {
    return std::string();
}
long CMardaneDB::GetOpenOptions() {
    return -1;
}

std::string CMardaneDB::GetUserId() {
    std::string value;
    if (m_pParams) m_pParams->GetUserId(value);
    return value;
}

std::string CMardaneDB::GetPassword() {
    std::string value;
    if (m_pParams) m_pParams->GetPassword(value);
    return value;
}

bool CMardaneDB::CanRetryAsExecuteSql() {
    std::string provider;
    // OpenGeneric does not create the parameters; while there are none, the provider stays empty
    // and the answer is false.
    if (m_pParams) m_pParams->GetParam(provider, "Provider");
    return isSqlServerProvider(provider);
}

bool CMardaneDB::OpenRecordset(plat::db::Recordset& recordset, const char* sql, long cursorType,
                               long lockType, long options, std::string& errorText) {
    const std::string statement = sql ? sql : "";
    if (!m_pConnection) {
        errorText.clear();
        VXLogPPError(MARDANE_LOCATED(", '" + statement + "'").c_str());
        return false;
    }
    if (recordset.open(*m_pConnection, statement, cursorType, lockType, options)) return true;
    // Taken before the retry below, which runs on the same connection and would replace the error
    // list.
    const std::string description = m_pConnection->errors().lastDescription();
    m_pConnection->errors().clear();
    // The search for sp_executesql also ends the recursion: the wrapped statement contains that
    // word, so it is not wrapped again.
    if (CanRetryAsExecuteSql() && statement.find("sp_executesql") == std::string::npos) {
        std::string doubled;
        for (char c : statement) {
            doubled += c;
            // The statement becomes a quoted literal, where a quote must be doubled: n = 'a' turns
            // into n = ''a''.
            if (c == '\'') doubled += '\'';
        }
        const std::string wrapped =
            "DECLARE @sSQL nvarchar(MAX)\r\nSELECT @sSQL = '" + doubled + "'\r\nEXEC sp_executesql @sSql";
        std::string ignored;
        if (OpenRecordset(recordset, wrapped.c_str(), cursorType, lockType, options, ignored)) return true;
        // The wrapper's failure hides the cause: the first failure is the one reported.
    }
    errorText = description;
    VXLogPPError(MARDANE_LOCATED(description + ", '" + statement + "'").c_str());
    return false;
}
