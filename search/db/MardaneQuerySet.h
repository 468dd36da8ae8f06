#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/db/Variant.h"
#include "search/db/DataModifier.h"
#include "search/db/MardaneDB.h"

// One wanted column: a table index and a column index.
struct SMardaneDBField {
    SMardaneDBField(int table = 0, int column = 0) : m_nTable(table), m_nColumn(column) {}
    virtual ~SMardaneDBField() = default;
    int m_nTable;
    int m_nColumn;
};

// The rows of one SELECT over a database: columns given as (table, column) pairs, optional sort
// entries, the statement built from the database's names and read as a static, read-only set.
class CMardaneQuerySet {
public:
    explicit CMardaneQuerySet(CMardaneDB* database);
    virtual ~CMardaneQuerySet();
    CMardaneQuerySet(const CMardaneQuerySet&) = delete;
    CMardaneQuerySet& operator=(const CMardaneQuerySet&) = delete;

    virtual bool Open(bool options = false);
    virtual bool Close();
    virtual bool MoveFirst();
    virtual bool MoveNext();
    virtual unsigned long GetSize();
    virtual bool LoadRow();
    virtual bool GetFieldVar(plat::db::Variant& value, int table, int column);
    virtual std::string& BuildSQL(std::string& sql);
    virtual bool AddFieldById(int table, int column);
    virtual bool AddField(SMardaneDBField* field);
    virtual bool AddTable(int table);
    virtual int GetFieldIndex(int table, int column);
    virtual std::string& BuildFieldList(std::string& text);
    virtual std::string& BuildTableList(std::string& text);
    virtual bool BuildOrderBy(std::string& text, bool commaFirst);
    virtual long GetCursorLocation() { return 3; }
    virtual long GetCursorType() { return 3; }
    virtual long GetLockType() { return 1; }
    virtual long GetCommandOptions() { return 1; }
    virtual bool StayOnLastRecord() { return true; }

    // Null or invalid entries are refused; a sort entry is cloned, the caller keeps its own.
    bool AddModifier(CDataModifier* modifier);
    void ClearSorts();
    bool IsTableUsed(int table) const;

    long GetFieldLong(int table, int column);
    std::string GetFieldString(int table, int column);
    bool GetFieldBool(int table, int column);
    float GetFieldFloat(int table, int column);

    // The database's names, "" without a database.
    std::string GetTableAlias(int table);
    std::string GetTableName(int table);
    std::string GetColumnName(int table, int column);

    bool IsOpen() const { return m_bOpen; }
    CMardaneDB* GetDatabase() const { return m_pDatabase; }

protected:
    void ClearErrors();

    std::unique_ptr<plat::db::Recordset> m_pRecordset;
    CMardaneDB* m_pDatabase;
    std::vector<SMardaneDBField> m_fields;
    std::vector<int> m_tables;
    std::vector<std::unique_ptr<CSortInfo>> m_sorts;
    bool m_bOpen = false;
};
