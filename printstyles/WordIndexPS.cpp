/*
 * Builds, copies, loads and saves the print setups of the word index and the dictionary from small
 * tables that tie a stored name to a member and its default. Construction, loading and saving of a
 * setup go through the same table, so a new entry is handled in all three. In Load and Save the
 * base class goes first, and its failure ends the call before the setup's own values are reached.
 */
#include "printstyles/WordIndexPS.h"

#include "printstyles/PrintSetupValues.h"

namespace {

using printsetup::Number;
using printsetup::YesNo;
using Value = printsetup::SValue<CWordIndexPS>;

constexpr Value kWordIndexValues[] = {
    Number("WordIndexColumnCount", &CWordIndexPS::m_nColumnCount, 5),
    Number("WordIndexPageNumbering", &CWordIndexPS::m_nPageNumbering, -1),
    YesNo("WordIndexIncludeHits", &CWordIndexPS::m_bWordIndexIncludeHits, false),
    YesNo("WordIndexWordsSeparate", &CWordIndexPS::m_bWordIndexWordsSeparate, false),
};

// Both entries point at members the word index uses too, but under names of their own.
constexpr Value kDictionaryValues[] = {
    Number("DictionaryColumnCount", &CWordIndexPS::m_nColumnCount, 5),
    Number("DictionaryPageNumbering", &CWordIndexPS::m_nPageNumbering, -1),
};

}  // namespace

CWordIndexPS::CWordIndexPS(const CHdrFtr& themeHdrFtr, const char* root, const char* name, const char* subKey)
    : CBasePS(themeHdrFtr, root, name, subKey) {
    printsetup::ApplyDefaults<CWordIndexPS>(*this, kWordIndexValues);
    m_bWordIndex = true;
}

CWordIndexPS& CWordIndexPS::operator=(const CWordIndexPS& source) {
    if (this == &source) return *this;
    CBasePS::operator=(source);
    m_nColumnCount = source.m_nColumnCount;
    m_nPageNumbering = source.m_nPageNumbering;
    m_bWordIndexIncludeHits = source.m_bWordIndexIncludeHits;
    m_bWordIndexWordsSeparate = source.m_bWordIndexWordsSeparate;
    m_bWordIndex = source.m_bWordIndex;
    return *this;
}

bool CWordIndexPS::Load(const char* iniFileName) {
    if (!CBasePS::Load(iniFileName)) return false;
    printsetup::LoadValues<CWordIndexPS>(*this, *this, kWordIndexValues);
    return true;
}

bool CWordIndexPS::Save(const char* iniFileName) {
    if (!CBasePS::Save(iniFileName)) return false;
    printsetup::SaveValues<CWordIndexPS>(*this, *this, kWordIndexValues);
    return true;
}

CDictionaryPS::CDictionaryPS(const CHdrFtr& themeHdrFtr, const char* root, const char* name,
                             const char* subKey)
    : CWordIndexPS(themeHdrFtr, root, name, subKey) {
    // The word index constructor has already run, so both yes/no values are false although this
    // table leaves them out.
    printsetup::ApplyDefaults<CWordIndexPS>(*this, kDictionaryValues);
    m_strFullSizedFont = "Times New Roman";
    m_nFullSizedPitch = 10;
}

bool CDictionaryPS::Load(const char* iniFileName) {
    // Calls CBasePS directly, because CWordIndexPS::Load would also read the WordIndex names from
    // the dictionary's section.
    if (!CBasePS::Load(iniFileName)) return false;
    printsetup::LoadValues<CWordIndexPS>(*this, *this, kDictionaryValues);
    return true;
}

bool CDictionaryPS::Save(const char* iniFileName) {
    if (!CBasePS::Save(iniFileName)) return false;
    printsetup::SaveValues<CWordIndexPS>(*this, *this, kDictionaryValues);
    return true;
}
