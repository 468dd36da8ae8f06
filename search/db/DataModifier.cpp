/*
 * Supplies the ORDER BY entries of a query set: a sort holds table and column numbers, and the
 * query set passed in turns them into names when the statement is built.
 */
#include "search/db/DataModifier.h"

#include "search/db/MardaneQuerySet.h"

std::string CDataModifier::GetSQLFragment(CMardaneQuerySet*) {
    return std::string();
}
bool CDataModifier::IsValid() {
    return true;
}

CSortInfo::CSortInfo() : CDataModifier(kSort) {}

CSortInfo::CSortInfo(int table, int column, bool ascending) : CDataModifier(kSort) {
    m_nTable = table;
    m_nColumn = column;
    m_bAscending = ascending;
    m_nSet = 1;
}

void CSortInfo::Copy(CSortInfo* target) {
    if (!target) return;
    target->m_bAscending = m_bAscending;
    target->m_nSet = m_nSet;
    target->m_nColumn = m_nColumn;
    target->m_nTable = m_nTable;
    target->m_nKind = m_nKind;
}

CSortInfo* CSortInfo::Clone() {
    // Copy overwrites the defaults set here, m_nSet included, so the clone of a sort made with all
    // its values also has 1 there.
    auto* clone = new CSortInfo();
    Copy(clone);
    return clone;
}

std::string CSortInfo::GetSQLFragment(CMardaneQuerySet* querySet) {
    const std::string alias = querySet ? querySet->GetTableAlias(m_nTable) : std::string();
    const std::string column = querySet ? querySet->GetColumnName(m_nTable, m_nColumn) : std::string();
    return alias + "." + column + (m_bAscending ? " " : " DESC ");
}
