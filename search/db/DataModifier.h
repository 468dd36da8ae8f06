#pragma once
#include <string>

class CMardaneQuerySet;

// One fragment of a query set's statement.
class CDataModifier {
public:
    enum Kind { kRestriction = 0, kSort = 1, kRowLimit = 2, kCount = 3, kJoin = 4 };

    CDataModifier() = default;
    explicit CDataModifier(int kind) : m_nKind(kind) {}
    virtual ~CDataModifier() = default;

    virtual std::string GetSQLFragment(CMardaneQuerySet* querySet);
    virtual bool IsValid();

    int m_nTable = 0;
    int m_nKind = kRestriction;
    int m_nSet = 0;  // 1 when made with its full set of values
};

// One entry of ORDER BY: a column of one of the query set's tables and a direction.
class CSortInfo : public CDataModifier {
public:
    CSortInfo();
    CSortInfo(int table, int column, bool ascending);
    ~CSortInfo() override = default;

    // "alias.column " ascending, "alias.column DESC " descending.
    std::string GetSQLFragment(CMardaneQuerySet* querySet) override;
    // A new entry with the same values, owned by the caller.
    virtual CSortInfo* Clone();
    void Copy(CSortInfo* target);

    int m_nColumn = 0;
    bool m_bAscending = true;
};
