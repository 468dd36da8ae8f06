#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "exchange/TXToXML.h"

class CXmlFileStore;

// One pending video offset of the summary writer: a line key and its offset. The first node of
// a list also keeps the last node for appending. Deleting a node deletes only that node.
class CSancOffset {
public:
    CSancOffset(std::uint32_t key, std::uint32_t offset) : m_key(key), m_offset(offset) {}
    std::uint32_t m_key;
    std::uint32_t m_offset;
    CSancOffset* m_pNext = nullptr;
    CSancOffset* m_pLast = nullptr;  // kept by the first node only
};

// The transcript summary XML with video sources and per-line video offsets, written by a driver
// that has the transcript, its head data and its video data: BeginSummary once, then per source
// AddVideoSource, AddOffset for each synchronised line and EndVideoSource, and EndSummary once.
// The file is written as it is (CR LF line ends); each step answers false when a write failed.
class CSancTxToXmlSuper : public CTXToXML {
public:
    // `date`: year in the high 16 bits, month in the next 8, day in the low 8; `time`: hour in
    // the high byte, minute in the low byte, 0 for none.
    CSancTxToXmlSuper(CTXFile* tx, std::string guid, std::string title, std::uint32_t date,
                      std::uint16_t time, bool draft);
    ~CSancTxToXmlSuper() override;
    CSancTxToXmlSuper(const CSancTxToXmlSuper&) = delete;
    CSancTxToXmlSuper& operator=(const CSancTxToXmlSuper&) = delete;

    using CTXToXML::WriteHead;
    bool WriteHead(CXmlStore* store, int indent, CTXFile* tx) override;
    // As the transcript XML escapes, but a control byte becomes a no-break space.
    bool WriteEscaped(CXmlStore* store, const char* text, int length) override;

    // False when the file cannot be created or the prologue and transcript cannot be written.
    bool BeginSummary(const std::string& outputPath);
    bool AddVideoSource(const std::string& sourcePath, unsigned long index, const std::string& mediaLabel);
    bool AddOffset(std::uint32_t lineKey, std::uint32_t offset);
    bool EndVideoSource();
    // Closes the file; false when a write or the close failed.
    bool EndSummary();
    void FreeOffsets();

private:
    bool Ok() const;

    CTXFile* m_pTx;
    std::string m_strGuid;
    std::string m_strTitle;
    std::uint32_t m_dwDate;
    std::uint16_t m_wTime;
    bool m_bDraft;
    std::FILE* m_pFile = nullptr;
    CXmlFileStore* m_pStore = nullptr;
    CSancOffset* m_pOffsets = nullptr;
};
