/*
 * Writes a transcript's summary XML straight to a file, together with its video sources and the
 * offsets that tie transcript lines to them. BeginSummary opens the file and writes everything up
 * to the start of the video sources; the inherited PutTranscript calls back into the WriteHead and
 * WriteEscaped given here. The driver then brackets the AddOffset calls of one source between
 * AddVideoSource and EndVideoSource, and EndSummary ends the root and closes the file. The store
 * writes through the file, so it goes first when both are released.
 */
#include "exchange/SancTxToXml.h"

#include <cstdio>
#include <utility>

#include "exchange/TXExporter.h"
#include "foundation/xml/XmlStore.h"

CSancTxToXmlSuper::CSancTxToXmlSuper(CTXFile* tx, std::string guid, std::string title, std::uint32_t date,
                                     std::uint16_t time, bool draft)
    : m_pTx(tx),
      m_strGuid(std::move(guid)),
      m_strTitle(std::move(title)),
      m_dwDate(date),
      m_wTime(time),
      m_bDraft(draft) {}

// Also serves a summary abandoned halfway; after EndSummary the pointers are null and nothing is
// left to release.
CSancTxToXmlSuper::~CSancTxToXmlSuper() {
    delete m_pStore;
    if (m_pFile) std::fclose(m_pFile);
    FreeOffsets();
}

bool CSancTxToXmlSuper::WriteHead(CXmlStore* store, int indent, CTXFile*) {
    if (!WriteTextElement(store, indent, "Title", m_strTitle)) return false;
    // The packed date 0x07D10C1F gives 2001-12-31: 0x07D1 is the year, 0x0C the month and 0x1F the
    // day. Nothing is zero-padded.
    char date[64];
    const int n = std::snprintf(date, sizeof date, "%lu-%lu-%lu", static_cast<unsigned long>(m_dwDate >> 16),
                                static_cast<unsigned long>((m_dwDate >> 8) & 0xFF),
                                static_cast<unsigned long>(m_dwDate & 0xFF));
    // Appended at n, over the terminator of the date: time 0x0905 adds a blank and 9:05.
    if (m_wTime != 0)
        std::snprintf(date + n, sizeof date - static_cast<std::size_t>(n), " %d:%02d", m_wTime >> 8,
                      m_wTime & 0xFF);
    return WriteLine(store, indent, std::string("<Date>") + date + "</Date>") &&
           WriteFlags(store, indent, m_bDraft, false) && WriteTextElement(store, indent, "GUID", m_strGuid);
}

bool CSancTxToXmlSuper::WriteEscaped(CXmlStore* store, const char* text, int length) {
    return EscapeInto(store, text, length, kNoBreakSpace);
}

// The steps ignore the results of their single writes and ask the store at the end whether one
// failed.
bool CSancTxToXmlSuper::Ok() const {
    return m_pStore && !m_pStore->HasFailed();
}

bool CSancTxToXmlSuper::BeginSummary(const std::string& outputPath) {
    // An open file means a summary is under way; a second start would lose its file and store.
    if (m_pFile) return false;
    m_pFile = std::fopen(outputPath.c_str(), "wb");
    if (!m_pFile) return false;
    m_pStore = new CXmlFileStore(m_pFile);
    m_pStore->Write(SummaryPrologue().c_str());
    m_pStore->Write(
        "  <StructureEntries>\r\n  </StructureEntries>\r\n  <Issues>\r\n  </Issues>\r\n"
        "  <Annotations>\r\n  </Annotations>\r\n");
    if (!Ok() || !PutTranscript(m_pStore, 2, m_pTx)) return false;
    m_pStore->Write("  <VideoEx>\r\n    <VideoSources>\r\n");
    return Ok();
}

bool CSancTxToXmlSuper::AddVideoSource(const std::string& sourcePath, unsigned long index,
                                       const std::string& mediaLabel) {
    if (!m_pStore) return false;
    char number[32];
    std::snprintf(number, sizeof number, "%3.3lu", index);
    m_pStore->Write("      <VideoSource ID=\"vs");
    m_pStore->Write(number);
    m_pStore->Write("\" Type=\"file\" Format=\"Mpeg2\" Source=\"");
    WriteEscaped(m_pStore, sourcePath.c_str(), static_cast<int>(sourcePath.size()));
    m_pStore->Write("\">\r\n");
    m_pStore->Write("        <MediaLabel>");
    WriteEscaped(m_pStore, mediaLabel.c_str(), static_cast<int>(mediaLabel.size()));
    m_pStore->Write("</MediaLabel>\r\n");
    return Ok();
}

// Offsets are held back until EndVideoSource, because the opening Offsets tag names the last key
// before the first offset is written. The first node points at the last one, so appending does not
// walk the list.
bool CSancTxToXmlSuper::AddOffset(std::uint32_t lineKey, std::uint32_t offset) {
    auto* node = new CSancOffset(lineKey, offset);
    if (!m_pOffsets) {
        m_pOffsets = node;
    } else {
        m_pOffsets->m_pLast->m_pNext = node;
    }
    m_pOffsets->m_pLast = node;
    return true;
}

bool CSancTxToXmlSuper::EndVideoSource() {
    if (!m_pStore) return false;
    // Offsets (5, 100) and (6, 250) give a range from Off-Line005-0 to Off-Line006-end, and a
    // closing entry repeats 250 under the end id. A source without offsets gets no Offsets
    // element.
    if (m_pOffsets) {
        const CSancOffset* first = m_pOffsets;
        const CSancOffset* last = m_pOffsets->m_pLast;
        char line[160];
        m_pStore->Write("          ");
        std::snprintf(line, sizeof line,
                      "              <Offsets StartID=\"Off-Line%3.3lu-0\" EndID=\"Off-Line%3.3lu-end\">\r\n",
                      static_cast<unsigned long>(first->m_key), static_cast<unsigned long>(last->m_key));
        m_pStore->Write(line);
        for (const CSancOffset* node = first; node; node = node->m_pNext) {
            std::snprintf(
                line, sizeof line, "              <Offset ID=\"Off-Line%3.3lu-0\" Off=\"%lu\"/>\r\n",
                static_cast<unsigned long>(node->m_key), static_cast<unsigned long>(node->m_offset));
            m_pStore->Write(line);
        }
        std::snprintf(line, sizeof line, "              <Offset ID=\"Off-Line%3.3lu-end\" Off=\"%lu\"/>\r\n",
                      static_cast<unsigned long>(last->m_key), static_cast<unsigned long>(last->m_offset));
        m_pStore->Write(line);
        m_pStore->Write("          </Offsets>\r\n");
        // Emptied here so that the next source starts with a list of its own.
        FreeOffsets();
    }
    m_pStore->Write("      </VideoSource>\r\n");
    return Ok();
}

bool CSancTxToXmlSuper::EndSummary() {
    if (!m_pStore) return false;
    m_pStore->Write("    </VideoSources>\r\n  </VideoEx>\r\n</BinderTranscriptInfo>\r\n");
    // Read before the store is deleted, since the failure state lives in it.
    bool ok = Ok();
    delete m_pStore;
    m_pStore = nullptr;
    // The close flushes the last bytes: a failure there is a failed write too.
    if (std::fclose(m_pFile) != 0) ok = false;
    m_pFile = nullptr;
    FreeOffsets();
    return ok;
}

void CSancTxToXmlSuper::FreeOffsets() {
    CSancOffset* node = m_pOffsets;
    while (node) {
        CSancOffset* next = node->m_pNext;
        delete node;
        node = next;
    }
    m_pOffsets = nullptr;
}
