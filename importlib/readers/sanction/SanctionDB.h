#pragma once
#include <string>
#include <vector>

#include "search/db/MardaneDB.h"
#include "search/db/MardaneQuerySet.h"

class OleDateTime;

// A Sanction presentation database: one deposition's transcript lines with their video time
// codes ("Main"), its particulars ("Info") and its video files ("MPEGS"), read through the
// database layer with the Jet 3.5 provider unless the connection parameters name another.
class CSanctionDB : public CMardaneDB {
public:
    enum { kInfo = 0, kMain = 1, kMpegs = 2 };

    // The table's prefix, which also qualifies its columns in statements.
    virtual std::string GetTablePrefix(int table);
    std::string GetTableAlias(int table) override { return GetTablePrefix(table); }
    std::string GetTableName(int table) override;
    // Empty for an unused slot or an index outside the vocabulary.
    std::string GetColumnName(int table, int column) override;
    virtual std::string GetProviderName();
    virtual std::vector<std::string> GetTableNames();
    // Table by table, GetColumnCount() slots each.
    virtual std::vector<std::string> GetColumnNames();
    virtual int GetTableCount() { return 3; }
    virtual int GetColumnCount() { return 11; }

    // Opens the database file with the provider GetProviderName answers; true when open.
    // `errorText`, when given, gets the provider's reason of a failure.
    bool OpenFile(const char* path, std::string* errorText = nullptr);
};

// A query set of a Sanction database: every successful move or find loads the row into the
// members of the concrete query set; a failed one leaves them as they were.
class CSanctionQuerySet : public CMardaneQuerySet {
public:
    ~CSanctionQuerySet() override = default;

    // Opens the set unless it is open already; false when it was open or cannot be opened.
    virtual bool EnsureOpen();
    bool MoveFirst() override;
    bool MoveNext() override;
    virtual bool MoveLast();
    virtual bool MovePrevious();
    // Moves by `rows` from the current row; false (and no move) when that leaves the rows.
    virtual bool Move(long rows);
    // To the row at the 0-based position; a position other than 0 that is the current one
    // answers true without reloading the row.
    virtual bool MoveTo(long position);
    // The first row, from the first one on, whose column holds the value; the column must be
    // one the set reads.
    virtual bool FindNum(int table, int column, long value);
    // The same for a text; `matchCase` false compares without regard to letter case.
    virtual bool FindString(int table, int column, const std::string& text, bool matchCase);

protected:
    // Registers the table's columns in the order given, then orders the rows by `modifier`
    // (taken as the layer takes modifiers), or by the table's "Index" ascending when it is null.
    CSanctionQuerySet(CSanctionDB* database, CDataModifier* modifier, int table,
                      std::initializer_list<int> columns);
    // The 0-based position of the current row; -1 when there is none.
    long CurrentPosition() const;
};

// The transcript lines of table "Main".
class CSanctionTranscriptDataQS : public CSanctionQuerySet {
public:
    CSanctionTranscriptDataQS(CSanctionDB* database, CDataModifier* modifier);
    bool LoadRow() override;

    int m_nIndex = 0;
    double m_dTimecode = 0;
    std::string m_strTimeStamp;
    std::string m_strTemp;
    int m_nPageNum = 0;
    int m_nLineNum = 0;
    std::string m_strText;
};

// The deposition's particulars, table "Info".
class CMetaDataQS : public CSanctionQuerySet {
public:
    CMetaDataQS(CSanctionDB* database, CDataModifier* modifier);
    bool LoadRow() override;
    // m_strDate read in the user's time locale; invalid when it does not read as a date.
    void GetDate(OleDateTime& date) const;

    int m_nIndex = 0;
    std::string m_strMediaGroup;
    std::string m_strSourceCase;
    std::string m_strFirstName;
    std::string m_strLastName;
    std::string m_strDate;
    int m_nStartPage = 0;
    int m_nEndPage = 0;
    int m_nLinesPerPage = 0;
    bool m_bComplete = false;
};

// The video files, table "MPEGS".
class CMpegDataQS : public CSanctionQuerySet {
public:
    CMpegDataQS(CSanctionDB* database, CDataModifier* modifier);
    bool LoadRow() override;

    int m_nIndex = 0;
    std::string m_strMediaGroup;
    std::string m_strID;
    std::string m_strFullPath;
    double m_dDuration = 0;
    double m_dOffset = 0;
};
