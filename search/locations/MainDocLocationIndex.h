#pragma once
#include <cstdint>

#include "search/locations/DocLocationIndex.h"
#include "search/mapfile/LookupTable.h"

// The views over the open tables of a build folder. Each holds the table (not owned) and the
// document's first and last row in it (inclusive); it is valid while the table stays open. An
// ordinal past the document's last row reads the next document's row when the table has one.

class CMainDocPageIndex : public IDocPageIndex {
public:
    CMainDocPageIndex(TLookupTable<SPageIndexRow>* table, int first, int last);
    std::uint32_t GetLastIndex() override;
    ESCResult Find(std::uint32_t point, std::uint32_t& ordinal) override;
    ESCResult GetRow(std::uint32_t ordinal, std::uint32_t& point) override;

private:
    TLookupTable<SPageIndexRow>* m_pTable;
    int m_nFirst;
    int m_nLast;
};

class CMainDocSpeechIndex : public IDocSpeechIndex {
public:
    CMainDocSpeechIndex(TLookupTable<SSpeechIndexRow>* table, int first, int last);
    ESCResult Find(std::uint32_t point, std::uint32_t& ordinal) override;
    ESCResult GetRow(std::uint32_t ordinal, SSpeechIndexRow& row) override;
    std::uint32_t GetLastIndex() override;

private:
    TLookupTable<SSpeechIndexRow>* m_pTable;
    int m_nFirst;
    int m_nLast;
};

class CMainDocVTPageIndex : public IDocVTPageIndex {
public:
    CMainDocVTPageIndex(TLookupTable<SVTPageIndexRow>* table, int first, int last);
    ESCResult Find(std::uint32_t location, std::uint32_t& ordinal) override;
    ESCResult GetRow(std::uint32_t ordinal, SVTPageIndexRow& row) override;
    std::uint32_t GetLastIndex() override;

private:
    TLookupTable<SVTPageIndexRow>* m_pTable;
    int m_nFirst;
    int m_nLast;
};
