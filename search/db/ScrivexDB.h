#pragma once
#include <string>

#include "search/db/MardaneDB.h"
#include "search/db/MardaneQuerySet.h"

// A case database: the layer's table and column indexes named from static schema tables that
// each kind of database supplies (aliases, names, and column names row by row, cell
// table * GetColumnCount() + column).
class CScrivexDB : public CMardaneDB {
public:
    std::string GetTableAlias(int table) override;
    std::string GetTableName(int table) override;
    std::string GetColumnName(int table, int column) override;
    virtual const char* const* GetTableNames();
    virtual const char* const* GetColumnNames();
    virtual int GetTableCount();
    virtual int GetColumnCount();

    // Opens the database file; true when it is open.
    bool OpenFile(const char* path);

protected:
    // The aliases of the tables, one per table.
    virtual const char* const* GetTableAliases();
};

// A query set of a case database: every successful move loads the row into the members of
// the concrete query set (LoadRow).
class CScrivexQuerySet : public CMardaneQuerySet {
public:
    using CMardaneQuerySet::CMardaneQuerySet;
    ~CScrivexQuerySet() override = default;

    bool MoveFirst() override;
    bool MoveNext() override;
    // False without trying when the database is closed; otherwise Open.
    virtual bool EnsureOpen();
};
