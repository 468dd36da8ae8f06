#pragma once
#include <functional>
#include <memory>
#include <string>

#include "foundation/settings/UpgradableResource.h"
#include "search/db/ConnParams.h"

namespace plat::db {
class Connection;
class Recordset;
}  // namespace plat::db

// The connection to one database file, opened by path with the Jet provider. It knows no
// schema: a case database derives from it and names its tables and columns. No database
// error leaves it as an exception: operations answer false and log the provider's description.
class CMardaneDB : public _IVersionUpgrade::CUpgradableResource {
public:
    CMardaneDB();
    ~CMardaneDB() override;
    CMardaneDB(const CMardaneDB&) = delete;
    CMardaneDB& operator=(const CMardaneDB&) = delete;

    virtual bool Open(const char* path, std::string* errorText);
    virtual bool Close();
    virtual std::string GetTableAlias(int table);
    virtual std::string GetTableName(int table);
    virtual std::string GetColumnName(int table, int column);
    virtual long GetOpenOptions();
    virtual std::string GetUserId();
    virtual std::string GetPassword();
    // Whether a rejected statement is tried again wrapped in sp_executesql: only a SQL Server
    // provider understands that form.
    virtual bool CanRetryAsExecuteSql();
    virtual bool OpenRecordset(plat::db::Recordset& recordset, const char* sql, long cursorType,
                               long lockType, long options, std::string& errorText);

    // Up to five connection attempts, a second apart.
    bool OpenGeneric(const char* connectionString, std::string* errorText);

    bool IsOpen() const { return m_bOpen; }
    // The connection whose errors the query sets clear; null when it could not be created.
    plat::db::Connection* GetConnection() { return m_pConnection.get(); }
    const IDBConnParamsInterface* GetParams() const { return m_pParams.get(); }

    // The pause between connection attempts, in milliseconds; tests replace it.
    using SleepFunction = std::function<void(unsigned milliseconds)>;
    static void SetSleepFunction(SleepFunction sleep);

protected:
    std::unique_ptr<plat::db::Connection> m_pConnection;
    bool m_bOpen = false;
    std::unique_ptr<IDBConnParamsInterface> m_pParams;

private:
    bool CreateConnection();
};
