/*
 * Builds a SELECT statement from table and column numbers, runs it through the database and reads
 * the result row by row. Fields and sorts are collected first; Open turns them into SQL for
 * CMardaneDB::OpenRecordset, and MoveFirst and MoveNext then choose the row that the typed getters
 * read through GetFieldVar. The SELECT list and GetFieldIndex both follow the order of m_fields,
 * so a value is found by its position. While m_bOpen is false, moves fail and getters give false,
 * zero or empty text.
 */
#include "search/db/MardaneQuerySet.h"

#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"
#include "platform/db/Connection.h"

#define QUERYSET_LOCATED(text) WithLogLocation((text), "MardaneQuerySet", __LINE__, __PRETTY_FUNCTION__)

namespace {

constexpr size_t kLogPiece = 80;

// Pieces of at most 80 characters, each ending just after the last blank it holds; a piece
// without a blank is cut at 80.
std::vector<std::string> logPieces(const std::string& text) {
    std::vector<std::string> pieces;
    size_t position = 0;
    while (position < text.size()) {
        size_t length = std::min(kLogPiece, text.size() - position);
        // A final piece that already ends in a blank is taken whole. Otherwise the cut moves back
        // to the last blank: if that is at offset 74 of the first 80 characters, the piece is 75
        // long and the next one starts at 75.
        if (position + length < text.size() || text[position + length - 1] != ' ') {
            const size_t blank = text.rfind(' ', position + length - 1);
            // rfind can run back past the start of this piece, and a blank found there belongs to
            // an earlier one.
            if (blank != std::string::npos && blank >= position) length = blank - position + 1;
        }
        pieces.push_back(text.substr(position, length));
        position += length;
    }
    return pieces;
}

}  // namespace

CMardaneQuerySet::CMardaneQuerySet(CMardaneDB* database) : m_pDatabase(database) {
    // Without a database there is no recordset; Open then returns false, which keeps the row
    // methods away from the null pointer.
    if (database) m_pRecordset = std::make_unique<plat::db::Recordset>();
}

CMardaneQuerySet::~CMardaneQuerySet() {
    CMardaneQuerySet::Close();
    m_pRecordset.reset();
    m_sorts.clear();
}

void CMardaneQuerySet::ClearErrors() {
    if (m_pDatabase && m_pDatabase->GetConnection()) m_pDatabase->GetConnection()->errors().clear();
}

std::string CMardaneQuerySet::GetTableAlias(int table) {
    return m_pDatabase ? m_pDatabase->GetTableAlias(table) : std::string();
}
std::string CMardaneQuerySet::GetTableName(int table) {
    return m_pDatabase ? m_pDatabase->GetTableName(table) : std::string();
}
std::string CMardaneQuerySet::GetColumnName(int table, int column) {
    return m_pDatabase ? m_pDatabase->GetColumnName(table, column) : std::string();
}

bool CMardaneQuerySet::AddModifier(CDataModifier* modifier) {
    if (!modifier || !modifier->IsValid()) return false;
    if (modifier->m_nKind == CDataModifier::kSort)
        if (auto* sort = dynamic_cast<CSortInfo*>(modifier)) m_sorts.emplace_back(sort->Clone());
    return true;
}

void CMardaneQuerySet::ClearSorts() {
    m_sorts.clear();
}

bool CMardaneQuerySet::IsTableUsed(int table) const {
    for (int t : m_tables)
        if (t == table) return true;
    return false;
}

bool CMardaneQuerySet::AddFieldById(int table, int column) {
    SMardaneDBField field(table, column);
    return AddField(&field);
}

bool CMardaneQuerySet::AddField(SMardaneDBField* field) {
    m_fields.emplace_back(field->m_nTable, field->m_nColumn);
    // Selecting a column brings its table into FROM, so callers need no separate AddTable for it.
    AddTable(field->m_nTable);
    return true;
}

bool CMardaneQuerySet::AddTable(int table) {
    // A table is listed once however many of its columns are selected; a second entry would repeat
    // the same alias in FROM.
    if (!IsTableUsed(table)) m_tables.push_back(table);
    return true;
}

int CMardaneQuerySet::GetFieldIndex(int table, int column) {
    // A column added twice is also selected twice, and the first position is the one returned.
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].m_nTable == table && m_fields[i].m_nColumn == column) return static_cast<int>(i);
    return -1;
}

std::string& CMardaneQuerySet::BuildFieldList(std::string& text) {
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (i > 0) text += ", ";
        text += GetTableAlias(m_fields[i].m_nTable) + "." +
                GetColumnName(m_fields[i].m_nTable, m_fields[i].m_nColumn) + " ";
    }
    return text;
}

std::string& CMardaneQuerySet::BuildTableList(std::string& text) {
    for (int table : m_tables) {
        if (!text.empty()) text += ", ";
        text += GetTableName(table) + " AS " + GetTableAlias(table) + " ";
    }
    return text;
}

bool CMardaneQuerySet::BuildOrderBy(std::string& text, bool commaFirst) {
    std::string collected;
    bool taken = false;
    for (const auto& sort : m_sorts) {
        // A sort on a table outside FROM would name an unknown alias. It is passed over but stays
        // in the list, so it takes effect once that table is added.
        if (!IsTableUsed(sort->m_nTable)) continue;
        if (taken || commaFirst) collected += ", ";
        collected += sort->GetSQLFragment(this);
        taken = true;
    }
    // When no sort applies, the text is left untouched and no bare ORDER BY is written.
    if (!taken) return false;
    text += "ORDER BY " + collected + " ";
    return true;
}

std::string& CMardaneQuerySet::BuildSQL(std::string& sql) {
    std::string fields, tables;
    BuildFieldList(fields);
    BuildTableList(tables);
    // For column Name of table Cases with alias C, sorted descending, the result is, extra blanks
    // aside: SELECT C.Name FROM Cases AS C ORDER BY C.Name DESC.
    sql = "SELECT " + fields + " FROM " + tables + " ";
    BuildOrderBy(sql, false);
    return sql;
}

bool CMardaneQuerySet::Open(bool) {
    if (!m_pDatabase || !m_pRecordset) return false;
    if (m_bOpen && !Close()) return false;
    std::string sql;
    BuildSQL(sql);
    VXLogPPDebug(QUERYSET_LOCATED("CMardaneQuerySet SQL: ").c_str());
    // The added blank makes the text end in one, so that its last word is not split off into a
    // piece of its own.
    for (const std::string& piece : logPieces(sql + " ")) VXLogPPDebug(QUERYSET_LOCATED(piece).c_str());
    // ADO takes the cursor location from before the open, so this has to precede OpenRecordset.
    m_pRecordset->setCursorLocation(GetCursorLocation());
    std::string errorText;
    m_bOpen = m_pDatabase->OpenRecordset(*m_pRecordset, sql.c_str(), GetCursorType(), GetLockType(),
                                         GetCommandOptions(), errorText);
    return m_bOpen;
}

bool CMardaneQuerySet::Close() {
    if (m_bOpen && m_pRecordset && m_pRecordset->state() != plat::db::Recordset::kClosed) {
        // A failed close is logged and its errors cleared, but the set still counts as closed and
        // the result is true.
        if (!m_pRecordset->close()) {
            const auto* connection = m_pDatabase ? m_pDatabase->GetConnection() : nullptr;
            VXLogPPError(QUERYSET_LOCATED(connection
                                              ? m_pDatabase->GetConnection()->errors().lastDescription()
                                              : std::string())
                             .c_str());
            ClearErrors();
        }
    }
    m_bOpen = false;
    return true;
}

bool CMardaneQuerySet::MoveFirst() {
    if (!m_bOpen) return false;
    // Both flags at once mean that the recordset has no rows.
    if (m_pRecordset->bof() && m_pRecordset->eof()) return false;
    if (!m_pRecordset->moveFirst()) {
        VXLogPPDebug(QUERYSET_LOCATED(m_pDatabase->GetConnection()->errors().lastDescription()).c_str());
        ClearErrors();
        return false;
    }
    return true;
}

bool CMardaneQuerySet::MoveNext() {
    if (!m_bOpen) return false;
    if (!m_pRecordset->moveNext()) {
        VXLogPPDebug(QUERYSET_LOCATED(m_pDatabase->GetConnection()->errors().lastDescription()).c_str());
        ClearErrors();
        return false;
    }
    if (!m_pRecordset->eof()) return true;
    // Stepping back leaves the last row current, so its fields can still be read after a loop. The
    // result is false all the same, or such a loop would not end.
    if (StayOnLastRecord() && !m_pRecordset->movePrevious()) {
        VXLogPPDebug(QUERYSET_LOCATED(m_pDatabase->GetConnection()->errors().lastDescription()).c_str());
        ClearErrors();
    }
    return false;
}

unsigned long CMardaneQuerySet::GetSize() {
    if (!m_bOpen) return 0;
    const long count = m_pRecordset->recordCount();
    // ADO reports -1 when it cannot tell the number of rows, so 0 here does not prove that the
    // result is empty.
    return count < 0 ? 0 : static_cast<unsigned long>(count);
}

bool CMardaneQuerySet::LoadRow() {
    return false;
}

bool CMardaneQuerySet::GetFieldVar(plat::db::Variant& value, int table, int column) {
    if (!m_bOpen) return false;
    if (!m_pRecordset->field(GetFieldIndex(table, column), value)) {
        VXLogPPError(QUERYSET_LOCATED(m_pDatabase->GetConnection()->errors().lastDescription()).c_str());
        ClearErrors();
        return false;
    }
    return true;
}

long CMardaneQuerySet::GetFieldLong(int table, int column) {
    plat::db::Variant value;
    // A failed read, a null and a stored 0 all give 0; callers that must tell them apart need
    // GetFieldVar.
    if (!GetFieldVar(value, table, column) || value.isEmptyOrNull()) return 0;
    if (value.type == plat::db::Variant::Type::Int16 || value.type == plat::db::Variant::Type::Int32)
        return value.intValue;
    // A fraction is cut toward zero: 2.9 gives 2 and -2.9 gives -2.
    return value.isNumeric() ? static_cast<long>(value.number()) : 0;
}

std::string CMardaneQuerySet::GetFieldString(int table, int column) {
    plat::db::Variant value;
    if (!GetFieldVar(value, table, column) || value.isEmptyOrNull()) return std::string();
    return value.toText();
}

bool CMardaneQuerySet::GetFieldBool(int table, int column) {
    plat::db::Variant value;
    if (!GetFieldVar(value, table, column) || value.isEmptyOrNull()) return false;
    if (value.type == plat::db::Variant::Type::Bool) return value.boolValue;
    // Any number but zero is true, so 1 and -1 both count.
    return value.isNumeric() && value.number() != 0;
}

float CMardaneQuerySet::GetFieldFloat(int table, int column) {
    plat::db::Variant value;
    if (!GetFieldVar(value, table, column) || value.isEmptyOrNull()) return 0;
    // A Single is returned as stored; other numbers are narrowed to float and can lose digits.
    if (value.type == plat::db::Variant::Type::Single) return value.singleValue;
    return value.isNumeric() ? static_cast<float>(value.number()) : 0;
}
