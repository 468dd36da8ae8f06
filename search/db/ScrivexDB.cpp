/*
 * Answers table and column names from string tables that a derived database returns, after
 * checking the indexes against the counts; the base class returns null tables, so its own lookups
 * end in empty strings. The query set half ties a successful cursor move to loading the row.
 */
#include "search/db/ScrivexDB.h"

namespace {
std::string cell(const char* const* table, int index) {
    return table && table[index] ? std::string(table[index]) : std::string();
}
}  // namespace

const char* const* CScrivexDB::GetTableAliases() {
    return nullptr;
}
const char* const* CScrivexDB::GetTableNames() {
    return nullptr;
}
const char* const* CScrivexDB::GetColumnNames() {
    return nullptr;
}
int CScrivexDB::GetTableCount() {
    return 3;
}
int CScrivexDB::GetColumnCount() {
    return 0;
}

std::string CScrivexDB::GetTableAlias(int table) {
    if (table < 0 || table >= GetTableCount()) return std::string();
    return cell(GetTableAliases(), table);
}

std::string CScrivexDB::GetTableName(int table) {
    if (table < 0 || table >= GetTableCount()) return std::string();
    return cell(GetTableNames(), table);
}

std::string CScrivexDB::GetColumnName(int table, int column) {
    if (table < 0 || table >= GetTableCount() || column < 0 || column >= GetColumnCount())
        return std::string();
    // With 11 columns a table, column 10 of table 1 is cell 1 * 11 + 10 = 21.
    return cell(GetColumnNames(), table * GetColumnCount() + column);
}

bool CScrivexDB::OpenFile(const char* path) {
    return Open(path, nullptr) && IsOpen();
}

bool CScrivexQuerySet::MoveFirst() {
    // LoadRow runs only after a successful move, and a false from it makes the whole call false.
    return CMardaneQuerySet::MoveFirst() && LoadRow();
}

bool CScrivexQuerySet::MoveNext() {
    return CMardaneQuerySet::MoveNext() && LoadRow();
}

bool CScrivexQuerySet::EnsureOpen() {
    if (m_pDatabase && !m_pDatabase->IsOpen()) return false;
    return Open(false);
}
