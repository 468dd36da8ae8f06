#pragma once
#include "printstyles/BasePS.h"

// The print setup of the word index.
class CWordIndexPS : public CBasePS {
public:
    CWordIndexPS(const CHdrFtr& themeHdrFtr, const char* root, const char* name, const char* subKey);
    // The base values, then the column count, the numbering and both yes/no values.
    CWordIndexPS& operator=(const CWordIndexPS& source);

    bool Save(const char* iniFileName = nullptr) override;
    bool Load(const char* iniFileName = nullptr) override;

    int m_nColumnCount;
    // -1 numbers the pages automatically.
    int m_nPageNumbering;
    bool m_bWordIndexIncludeHits;
    bool m_bWordIndexWordsSeparate;
    // The flag byte of a transcript's embedded index block that has no stored value.
    bool m_bIndexBlockFlag = false;

protected:
    const char* GetDefaultKeyName() const override { return "WordIndexPrintSetup"; }
};

// The print setup of the dictionary report. It stores its own column count and numbering and
// keeps, without storing them, the word index's two yes/no values.
class CDictionaryPS : public CWordIndexPS {
public:
    CDictionaryPS(const CHdrFtr& themeHdrFtr, const char* root, const char* name, const char* subKey);

    bool Save(const char* iniFileName = nullptr) override;
    bool Load(const char* iniFileName = nullptr) override;

protected:
    const char* GetDefaultKeyName() const override { return "DictionaryPrintSetup"; }
};
