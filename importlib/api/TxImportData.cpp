/*
 * Gives the import record its copying and clean-up, where one raw pointer is owned and the aux
 * data is reference-counted. Declaring the copy operations suppresses the implicit moves, so a
 * moved record is copied too.
 */
#include "importlib/api/TxImportData.h"

#include <cstring>

#include "importlib/api/PtfData.h"
#include "transcript/auxdata/TXAuxData.h"

CTxImportData::CTxImportData() = default;

// Delegating first makes m_pPtfData null, so the assignment has a valid pointer to delete.
CTxImportData::CTxImportData(const CTxImportData& other) : CTxImportData() {
    *this = other;
}

CTxImportData& CTxImportData::operator=(const CTxImportData& other) {
    if (this == &other) return *this;
    m_nOptions = other.m_nOptions;
    m_sInputFile = other.m_sInputFile;
    m_sUserFile = other.m_sUserFile;
    m_sPassword = other.m_sPassword;
    m_sSavedFile = other.m_sSavedFile;
    m_sFileName = other.m_sFileName;
    m_sTitle = other.m_sTitle;
    m_sError = other.m_sError;
    m_sVideoFile = other.m_sVideoFile;
    // The copy is made before the old data is deleted, so if it throws, m_pPtfData still points at
    // a live object.
    CPtfData* copy = other.m_pPtfData ? new CPtfData(*other.m_pPtfData) : nullptr;
    delete m_pPtfData;
    m_pPtfData = copy;
    m_VideoSync = other.m_VideoSync;
    m_eType = other.m_eType;
    m_nPages = other.m_nPages;
    m_nLinesPerPage = other.m_nLinesPerPage;
    m_nFirstPage = other.m_nFirstPage;
    m_bFlag1 = other.m_bFlag1;
    m_bFlag2 = other.m_bFlag2;
    m_Map1 = other.m_Map1;
    m_Map2 = other.m_Map2;
    m_Groups = other.m_Groups;
    m_bGroups = other.m_bGroups;
    m_pAuxData = other.m_pAuxData;
    m_nReserved = other.m_nReserved;
    return *this;
}

CTxImportData::~CTxImportData() {
    delete m_pPtfData;
}

CTXAuxData& CTxImportData::GetAuxData() {
    // Records copied before this first call each create their own aux data; later copies share it.
    if (!m_pAuxData) m_pAuxData = std::make_shared<CTXAuxData>();
    return *m_pAuxData;
}

bool CTxImportData::ItemExists() const {
    return m_sError == kItemExists;
}

bool sMultiSummary::operator==(const sMultiSummary& other) const {
    return m_sTitle == other.m_sTitle && m_sPath == other.m_sPath && m_nFirstPage == other.m_nFirstPage &&
           m_nPages == other.m_nPages && m_nLinesPerPage == other.m_nLinesPerPage;
}
