/*
 * Supplies the table and column names by number, opens a database file through a connection string
 * built here, and reads rows with query sets that copy the current row into plain members. A
 * concrete set passes its table and column numbers to the shared base, which does the opening,
 * moving and searching and calls the set's LoadRow once a step has reached a row. The name arrays,
 * the constructor lists and the LoadRow methods must therefore agree on the numbers. The usual
 * order is OpenFile, construct a set, EnsureOpen, then move or find.
 */
#include "importlib/readers/sanction/SanctionDB.h"

#include "bundle/model/OleDateTime.h"
#include "platform/db/Connection.h"
#include "platform/text/CharClass.h"
#include "search/db/ConnParams.h"

namespace {

constexpr int kTables = 3;
constexpr int kColumns = 11;
constexpr const char* kTableNames[kTables] = {"Info", "Main", "MPEGS"};
constexpr const char* kPrefixes[kTables] = {"Inf", "Mn", "Mp"};
// Rows follow the order of the kInfo, kMain and kMpegs values, and a position is the column number
// used elsewhere: table 1, column 7 is "Text". Inserting a name shifts the numbers after it.
// Shorter tables are padded with "" to the width of "Main".
constexpr const char* kColumnNames[kTables][kColumns] = {
    {"Index", "MediaGroup", "SourceCase", "FirstName", "LastName", "Date", "StartPage", "EndPage",
     "LinesPerPage", "Complete", ""},
    {"Index", "Timecode", "TimeStamp", "Temp", "PageNum", "LineNum", "NoDisplay", "Text", "Native",
     "Encrypted", "Redact"},
    {"Index", "MediaGroup", "ID", "FullPath", "Duration", "Offset", "", "", "", "", ""},
};
constexpr char kDefaultProvider[] = "Microsoft.Jet.OLEDB.3.5";

bool ValidTable(int table) {
    return table >= 0 && table < kTables;
}

}  // namespace

std::string CSanctionDB::GetTablePrefix(int table) {
    return ValidTable(table) ? kPrefixes[table] : "";
}

std::string CSanctionDB::GetTableName(int table) {
    return ValidTable(table) ? kTableNames[table] : "";
}

std::string CSanctionDB::GetColumnName(int table, int column) {
    if (!ValidTable(table) || column < 0 || column >= kColumns) return std::string();
    return kColumnNames[table][column];
}

std::string CSanctionDB::GetProviderName() {
    std::string provider;
    // Without parameters, or with an empty "Provider" among them, the text stays empty and the
    // default below applies.
    if (const IDBConnParamsInterface* params = GetParams()) params->GetParam(provider, "Provider");
    return provider.empty() ? kDefaultProvider : provider;
}

std::vector<std::string> CSanctionDB::GetTableNames() {
    // Neither pointer converts to a string, so the braces choose the iterator-range constructor
    // and copy three names.
    return {kTableNames, kTableNames + kTables};
}

std::vector<std::string> CSanctionDB::GetColumnNames() {
    std::vector<std::string> names;
    // Padding slots are copied too, which keeps a column at table * 11 + column: "Text" is at 1 *
    // 11 + 7 = 18.
    for (const auto& table : kColumnNames) names.insert(names.end(), table, table + kColumns);
    return names;
}

bool CSanctionDB::OpenFile(const char* path, std::string* errorText) {
    // A connection that cannot be closed ends the call before a new one is tried.
    if (!Close()) return false;
    IJetDBConnParams params;
    params.SetParam("Provider", GetProviderName());
    params.SetParam("Data Source", path ? path : "");
    std::string connectionString;
    params.BuildConnectionString(connectionString);
    return OpenGeneric(connectionString.c_str(), errorText);
}

CSanctionQuerySet::CSanctionQuerySet(CSanctionDB* database, CDataModifier* modifier, int table,
                                     std::initializer_list<int> columns)
    : CMardaneQuerySet(database) {
    for (int column : columns) AddFieldById(table, column);
    // Sorts are cleared first so that a caller's modifier replaces the order by "Index" instead of
    // adding to it. Column 0 is "Index" in each of the three tables, so the default below fits
    // them all.
    ClearSorts();
    if (modifier) {
        AddModifier(modifier);
    } else {
        CSortInfo byIndex(table, 0, true);
        AddModifier(&byIndex);
    }
}

bool CSanctionQuerySet::EnsureOpen() {
    // The flag alone is not enough, since the recordset may have been closed while it was still
    // set; such a set is opened again. False therefore also means "already open", not just a
    // failure.
    if (m_bOpen && m_pRecordset && m_pRecordset->state() != plat::db::Recordset::kClosed) return false;
    return Open(false);
}

bool CSanctionQuerySet::MoveFirst() {
    // LoadRow runs only if the base move succeeded, which is what keeps the old member values
    // after a failed one.
    return CMardaneQuerySet::MoveFirst() && LoadRow();
}

bool CSanctionQuerySet::MoveNext() {
    return CMardaneQuerySet::MoveNext() && LoadRow();
}

bool CSanctionQuerySet::MoveLast() {
    // Both ends at once means a recordset without rows. The open flag is tested first because the
    // recordset may not exist before that.
    if (!m_bOpen || (m_pRecordset->bof() && m_pRecordset->eof())) return false;
    if (!m_pRecordset->moveLast()) {
        ClearErrors();
        return false;
    }
    return LoadRow();
}

bool CSanctionQuerySet::MovePrevious() {
    return Move(-1);
}

long CSanctionQuerySet::CurrentPosition() const {
    if (!m_bOpen || m_pRecordset->bof() || m_pRecordset->eof()) return -1;
    const long position = m_pRecordset->absolutePosition();
    // The recordset counts rows from 1, this class from 0; a value below 1 is no row.
    return position < 1 ? -1 : position - 1;
}

bool CSanctionQuerySet::Move(long rows) {
    const long current = CurrentPosition();
    if (current < 0) return false;
    const long target = current + rows;
    // The target is checked before the recordset is touched, so a refused move keeps the row. With
    // 3 rows and position 1, Move(2) gives 3 and is refused.
    if (target < 0 || target >= m_pRecordset->recordCount()) return false;
    if (!m_pRecordset->setAbsolutePosition(target + 1)) {
        ClearErrors();
        return false;
    }
    return LoadRow();
}

bool CSanctionQuerySet::MoveTo(long position) {
    if (position != 0 && position == CurrentPosition()) return true;
    // The base move skips LoadRow, so the members are filled once, by Move, and not with the first
    // row on the way.
    if (!CMardaneQuerySet::MoveFirst()) return false;
    return Move(position);
}

bool CSanctionQuerySet::FindNum(int table, int column, long value) {
    // Walking with the base moves loads just the matching row. A search without a match leaves the
    // members alone, although the recordset has moved on.
    for (bool row = CMardaneQuerySet::MoveFirst(); row; row = CMardaneQuerySet::MoveNext())
        if (GetFieldLong(table, column) == value) return LoadRow();
    return false;
}

bool CSanctionQuerySet::FindString(int table, int column, const std::string& text, bool matchCase) {
    for (bool row = CMardaneQuerySet::MoveFirst(); row; row = CMardaneQuerySet::MoveNext()) {
        const std::string value = GetFieldString(table, column);
        if (matchCase ? value == text : plat::text::equalNoCase(value, text)) return LoadRow();
    }
    return false;
}

// Columns 6, 8, 9 and 10 are not requested. A column added to LoadRow must be added here as well.
CSanctionTranscriptDataQS::CSanctionTranscriptDataQS(CSanctionDB* database, CDataModifier* modifier)
    : CSanctionQuerySet(database, modifier, CSanctionDB::kMain, {0, 1, 2, 3, 4, 5, 7}) {}

bool CSanctionTranscriptDataQS::LoadRow() {
    constexpr int t = CSanctionDB::kMain;
    m_nIndex = static_cast<int>(GetFieldLong(t, 0));
    m_dTimecode = GetFieldFloat(t, 1);
    m_strTimeStamp = GetFieldString(t, 2);
    m_strTemp = GetFieldString(t, 3);
    m_nPageNum = static_cast<int>(GetFieldLong(t, 4));
    m_nLineNum = static_cast<int>(GetFieldLong(t, 5));
    m_strText = GetFieldString(t, 7);
    return true;
}

CMetaDataQS::CMetaDataQS(CSanctionDB* database, CDataModifier* modifier)
    : CSanctionQuerySet(database, modifier, CSanctionDB::kInfo, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}) {}

bool CMetaDataQS::LoadRow() {
    constexpr int t = CSanctionDB::kInfo;
    m_nIndex = static_cast<int>(GetFieldLong(t, 0));
    m_strMediaGroup = GetFieldString(t, 1);
    m_strSourceCase = GetFieldString(t, 2);
    m_strFirstName = GetFieldString(t, 3);
    m_strLastName = GetFieldString(t, 4);
    m_strDate = GetFieldString(t, 5);
    m_nStartPage = static_cast<int>(GetFieldLong(t, 6));
    m_nEndPage = static_cast<int>(GetFieldLong(t, 7));
    m_nLinesPerPage = static_cast<int>(GetFieldLong(t, 8));
    m_bComplete = GetFieldBool(t, 9);
    return true;
}

void CMetaDataQS::GetDate(OleDateTime& date) const {
    // The reset keeps a value the caller passed in from surviving a text that cannot be parsed;
    // the caller checks IsValid.
    date = OleDateTime();
    date.ParseDateTime(m_strDate);
}

CMpegDataQS::CMpegDataQS(CSanctionDB* database, CDataModifier* modifier)
    : CSanctionQuerySet(database, modifier, CSanctionDB::kMpegs, {0, 1, 2, 3, 4, 5}) {}

bool CMpegDataQS::LoadRow() {
    constexpr int t = CSanctionDB::kMpegs;
    m_nIndex = static_cast<int>(GetFieldLong(t, 0));
    m_strMediaGroup = GetFieldString(t, 1);
    m_strID = GetFieldString(t, 2);
    m_strFullPath = GetFieldString(t, 3);
    m_dDuration = GetFieldFloat(t, 4);
    m_dOffset = GetFieldFloat(t, 5);
    return true;
}
