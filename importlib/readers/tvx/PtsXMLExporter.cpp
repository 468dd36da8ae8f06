/*
 * Exports a transcript with its structure entries and video sources as a BinderTranscriptInfo XML
 * file. The base constructor opens the transcript session; Run then creates the file, lets the
 * sections append indented lines to a memory buffer, and has Finish write that buffer, the
 * converted transcript and the closing tag. Sections refer to text by page index and sub-line, a
 * row count from 0 in which a numbered line takes one row plus one for each line feed. The search
 * for time stamps moves forward through the pages and remembers where it stopped, so video sources
 * must be handled in transcript order.
 */
#include "importlib/readers/tvx/PtsXMLExporter.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "devkit/VXLogger.h"
#include "exchange/TXToXML.h"
#include "foundation/crypto/BinData.h"
#include "foundation/xml/XMLDoc.h"
#include "importlib/readers/WizardUtility.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/container/TranscriptPage.h"

namespace {

// Gives the extra sub-lines of a numbered line: text with two line feeds takes three sub-lines in
// all.
int LineFeeds(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

const char* StructureTypeName(int type) {
    switch (type) {
        case 1:
            return "Witness";
        case 2:
            return "Examiner";
        case 3:
            return "Heading";
        case 4:
            return "Exhibit";
        case 5:
            return "Objection";
        case 6:
            return "Other";
        default:
            return "Generic";
    }
}

// snprintf returns the full length even when it had to cut the text, and a negative number on
// error, so the length is held between 0 and 63. The longest format used here gives 59 characters
// with a three-digit number.
std::string Format(const char* format, auto... values) {
    char text[64];
    const int n = std::snprintf(text, sizeof text, format, values...);
    return std::string(text, static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(sizeof text) - 1)));
}

std::string LineId(int page, int subLine) {
    return "Line" + std::to_string(page) + Format("%02d", subLine);
}

// A page of the open transcript, given back to the file when the holder goes.
class CHeldPage {
public:
    // A null file or a negative index gives an empty holder; the sign is checked before the cast,
    // which would turn -1 into a huge page number. Test the holder before using the arrow.
    CHeldPage(CTXFile* tx, int index)
        : m_tx(tx), m_page(tx && index >= 0 ? tx->GetPage(static_cast<unsigned>(index)) : nullptr) {}
    ~CHeldPage() {
        if (m_page) m_tx->ReleasePage(m_page);
    }
    // A copy would release the same page twice.
    CHeldPage(const CHeldPage&) = delete;
    CHeldPage& operator=(const CHeldPage&) = delete;
    CTranscriptPage* operator->() const { return m_page; }
    explicit operator bool() const { return m_page != nullptr; }

private:
    CTXFile* m_tx;
    CTranscriptPage* m_page;
};

}  // namespace

// A transcript that cannot be opened sets m_bFailed, which makes Run return before it touches the
// output file.
CPtsExporter::CPtsExporter(CTXAuxData* auxData, const std::string& transcriptPath, const std::string& xmlPath)
    : m_strTranscript(transcriptPath), m_strXmlFile(xmlPath), m_sessions(CWizardUtility::GetWizardUtility()) {
    m_pTxFile = m_sessions ? m_sessions->OpenSession(m_strTranscript.c_str(), nullptr) : nullptr;
    if (!m_pTxFile) {
        VXLogPPDebugF("CPtsExporter: cannot open transcript '%s'", m_strTranscript.c_str());
        m_bFailed = 1;
        return;
    }
    m_pAuxData = auxData;
}

// Close clears m_pFile, so the file is closed here only if it is still open. An open transcript
// implies that m_sessions is set, as it came from there.
CPtsExporter::~CPtsExporter() {
    if (m_pFile) std::fclose(m_pFile);
    if (m_pTxFile) m_sessions->CloseSession(m_pTxFile);
}

CPtsXMLExporter::CPtsXMLExporter(CTXAuxData* auxData, const VideoSyncMap& videoSources,
                                 const std::string& transcriptPath, const std::string& xmlPath)
    : CPtsExporter(auxData, transcriptPath, xmlPath), m_VideoSources(videoSources) {}

CPtsXMLExporter::~CPtsXMLExporter() = default;

bool CPtsXMLExporter::Run() {
    if (m_bFailed) return false;
    if (!Open()) {
        VXLogPPDebugF("CPtsXMLExporter: cannot create '%s'", m_strXmlFile.c_str());
        return false;
    }
    // The order matters: WriteHeader creates the buffer the sections append to, and Finish writes
    // it out. The first failure skips the rest.
    const bool written = WriteHeader() && WriteStructureEntries() && WriteIssues() && WriteAnnotations() &&
                         WriteVideoEx() && Finish();
    // Kept out of the chain above so that it runs after a failed section too; the file must be
    // closed before it is removed.
    const bool closed = Close();
    if (written && closed) return true;
    VXLogPPDebugF("CPtsXMLExporter: writing '%s' failed; the file is removed", m_strXmlFile.c_str());
    std::remove(m_strXmlFile.c_str());
    return false;
}

// An earlier export at this path is gone from here on, even if a later section fails. The result
// of the removal is ignored because there may be no such file.
bool CPtsXMLExporter::Open() {
    if (m_pFile) return false;
    std::remove(m_strXmlFile.c_str());
    // Binary: the lines carry their own CR LF.
    m_pFile = std::fopen(m_strXmlFile.c_str(), "wb");
    return m_pFile != nullptr;
}

bool CPtsXMLExporter::Close() {
    if (!m_pFile) return false;
    // The error flag has to be read before fclose, after which the stream may not be used. fclose
    // can fail on its own when it writes out the last data, so both results count.
    const bool clean = std::ferror(m_pFile) == 0;
    const bool closed = std::fclose(m_pFile) == 0;
    m_pFile = nullptr;
    return clean && closed;
}

// Fails until WriteHeader has made the buffer. Text goes in as it is, so callers escape names and
// titles first. A negative indent is taken as 0, since the cast would make it an enormous length.
bool CPtsXMLExporter::AppendLine(const std::string& text) {
    if (!m_pBuffer) return false;
    const std::string line =
        std::string(static_cast<std::size_t>(std::max(m_nIndent, 0)), ' ') + text + "\r\n";
    return m_pBuffer->Append(line.data(), static_cast<int>(line.size()));
}

bool CPtsXMLExporter::WriteHeader() {
    m_pBuffer = std::make_unique<CBinData>();
    m_pBuffer->SetGrowBy(16384);
    const char* const head =
        "<?xml version=\"1.0\" standalone=\"no\" ?>\r\n"
        "<!DOCTYPE BinderTranscriptInfo SYSTEM \"bndr2001_02_12.dtd\" >\r\n"
        "<BinderTranscriptInfo>\r\n";
    if (!m_pBuffer->Append(head, static_cast<int>(std::strlen(head)))) return false;
    m_nIndent = 2;
    return true;
}

// Without auxiliary data the element is written empty. The loop has no increment of its own:
// WriteStructureEntry moves the index by at least one.
bool CPtsXMLExporter::WriteStructureEntries() {
    if (!AppendLine("<StructureEntries>")) return false;
    m_nIndent += 2;
    if (m_pAuxData) {
        std::size_t index = 0;
        while (index < m_pAuxData->m_structItems.GetCount())
            if (!WriteStructureEntry(index)) return false;
    }
    m_nIndent -= 2;
    return AppendLine("</StructureEntries>");
}

// Writes the entry at `index` with every later entry of a deeper level nested inside it, and
// moves `index` past them.
bool CPtsXMLExporter::WriteStructureEntry(std::size_t& index) {
    const auto& items = m_pAuxData->m_structItems.m_ppItems;
    // The index moves on before the nested loop below looks at it, so that loop starts with the
    // entry after this one.
    const SStructureItem& item = *items[index++];
    const int page = item.m_wFirst;
    const int subLine = StructureSubLine(page, item.m_wSecond);
    const std::string id = LineId(page, subLine);
    if (!AppendLine(std::string("<StructureEntry Type=\"") + StructureTypeName(item.m_wThird) + "\">"))
        return false;
    m_nIndent += 2;
    if (!AppendLine("<TranscriptRange>")) return false;
    m_nIndent += 2;
    if (!AppendLine("<StartPoint LineID=\"" + id + "\" Pos=\"0\"/>") ||
        !AppendLine("<EndPoint LineID=\"" + id + "\" Pos=\"255\"/>"))
        return false;
    m_nIndent -= 2;
    if (!AppendLine("</TranscriptRange>") ||
        !AppendLine("<EntryTitle>" + XMLDoc::EscapeText(item.m_strItemName) + "</EntryTitle>") ||
        !AppendLine("<EntryText>" + XMLDoc::EscapeText(item.m_strItemText) + "</EntryText>"))
        return false;
    // Levels 0, 1, 2, 1, 0 give a first entry holding the second and the fourth, with the third
    // inside the second; the fifth ends the nesting and goes back to the caller's loop.
    while (index < items.size() && items[index]->m_nLevel > item.m_nLevel)
        if (!WriteStructureEntry(index)) return false;
    m_nIndent -= 2;
    return AppendLine("</StructureEntry>");
}

int CPtsXMLExporter::StructureSubLine(int pageIndex, int lineNumber) {
    CHeldPage page(m_pTxFile, pageIndex);
    if (!page) return lineNumber;
    int subLine = 0;
    int number = 1;
    for (const CNumberedLine* line = page->GetFirstLine(); line && number < lineNumber;
         line = line->GetNext(), ++number)
        subLine += line->GetText().find('\n') == std::string::npos ? 1 : 2;
    return subLine;
}

bool CPtsXMLExporter::WriteIssues() {
    return AppendLine("<Issues></Issues>");
}

bool CPtsXMLExporter::WriteAnnotations() {
    return AppendLine("<Annotations></Annotations>");
}

// Gives 0 for an empty or missing transcript too, so callers that loop up to it must still check
// the page they get.
int CPtsXMLExporter::LastPageIndex() const {
    return m_pTxFile ? std::max(static_cast<int>(m_pTxFile->GetPageCount()) - 1, 0) : 0;
}

// Finds the first line whose label equals the stamp, from the remembered page onwards, and with
// `back` returns the sub-line before it. A null stamp asks for the end of the transcript. Without
// a match the result is the last page with its number of sub-lines, and the scan stays on that
// page.
CPtsXMLExporter::SPosition CPtsXMLExporter::FindTimeStamp(const std::string* stamp, bool back) {
    if (!stamp) m_nScanPage = LastPageIndex();
    const int lastPage = LastPageIndex();
    int subLines = 0;
    // Starts again at the top of the remembered page, so two sources beginning on the same page
    // are both found.
    for (int pageIndex = m_nScanPage; pageIndex <= lastPage; ++pageIndex) {
        CHeldPage page(m_pTxFile, pageIndex);
        if (!page) break;
        subLines = 0;
        for (const CNumberedLine* line = page->GetFirstLine(); line; line = line->GetNext()) {
            const char* label = line->GetLabel();
            if (stamp && label && *stamp == label) {
                SPosition found{pageIndex, subLines};
                if (back) {
                    if (subLines > 0) {
                        found.subLine = subLines - 1;
                    } else if (pageIndex > 0) {
                        // The last sub-line of the page before.
                        found.page = pageIndex - 1;
                        found.subLine = 0;
                        CHeldPage previous(m_pTxFile, pageIndex - 1);
                        if (previous) {
                            int count = 0;
                            for (const CNumberedLine* l = previous->GetFirstLine(); l; l = l->GetNext())
                                count += 1 + LineFeeds(l->GetText());
                            found.subLine = std::max(count - 1, 0);
                        }
                    }
                }
                // After a step back this can be the page before the match. The next search for the
                // same stamp then walks forward and finds it again.
                m_nScanPage = found.page;
                m_nScanLine = found.subLine;
                return found;
            }
            subLines += 1 + LineFeeds(line->GetText());
        }
    }
    m_nScanPage = lastPage;
    m_nScanLine = subLines;
    return {lastPage, subLines};
}

// "01:02:05" gives 3725000; missing parts count as 0, and text without a colon is read as hours. A
// result below 0 gets twelve hours added once, for clocks that start over: from "12:59:50" to
// "01:00:05" the difference is -43185000, which becomes 15000.
long long CPtsXMLExporter::TimeStampToMilliseconds(const std::string& stamp, long long base) {
    const std::size_t first = stamp.find(':');
    const std::string hours = stamp.substr(0, first);
    std::string minutes, seconds;
    if (first != std::string::npos) {
        const std::size_t second = stamp.find(':', first + 1);
        minutes =
            stamp.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
        if (second != std::string::npos) seconds = stamp.substr(second + 1);
    }
    // Each part bounded so that the sum cannot overflow.
    const auto part = [](const std::string& text) {
        // With parts of at most 1000000000 the hours come to 3.6e15 milliseconds, far within a
        // long long.
        return std::clamp<long long>(std::strtoll(text.c_str(), nullptr, 10), -1000000000LL, 1000000000LL);
    };
    long long value = part(hours) * 3600000 + part(minutes) * 60000 + part(seconds) * 1000 - base;
    if (value < 0) value += 43200000;
    return value;
}

bool CPtsXMLExporter::WriteVideoEx() {
    if (!AppendLine("<VideoEx>")) return false;
    m_nIndent += 2;
    if (!AppendLine("<VideoSources>")) return false;
    m_nIndent += 2;
    int k = 0;
    for (auto it = m_VideoSources.begin(); it != m_VideoSources.end(); ++it, ++k) {
        const SVideoSyncEntry& source = it->second;
        if (!AppendLine(Format("<VideoSource ID=\"vs%03d\" Type=\"file\" Format=\"Mpeg2\" Source=\"", k) +
                        XMLDoc::EscapeText(source.m_sFileName) + "\">"))
            return false;
        m_nIndent += 2;
        if (!AppendLine("<MediaLabel>" + XMLDoc::EscapeText(source.m_sBaseName) + "</MediaLabel>"))
            return false;

        // The search also runs for the first source, whose result is replaced below, because it
        // moves the scan page on for the following searches.
        SPosition start = FindTimeStamp(&source.m_sStartTime, false);
        if (k == 0) start = SPosition{};
        const auto next = std::next(it);
        // A source ends one sub-line before the next one starts; the last one runs to the end of
        // the transcript.
        const SPosition end = next != m_VideoSources.end() ? FindTimeStamp(&next->second.m_sStartTime, true)
                                                           : FindTimeStamp(nullptr, false);
        const std::string startId = LineId(start.page, start.subLine);
        const std::string endId = LineId(end.page, end.subLine);
        if (!AppendLine("<Offsets StartID=\"Off-" + startId + "-0\" EndID=\"Off-" + endId + "-end\">"))
            return false;
        m_nIndent += 2;

        // Offsets count from the source's own start stamp, so they begin again with each video.
        const long long base = TimeStampToMilliseconds(source.m_sStartTime, 0);
        long long previous = 0;
        bool complete = false;
        for (int pageIndex = start.page; !complete && pageIndex <= end.page; ++pageIndex) {
            CHeldPage page(m_pTxFile, pageIndex);
            if (!page) break;
            int n = 0;
            for (const CNumberedLine* line = page->GetFirstLine(); line && !complete;
                 line = line->GetNext()) {
                if (pageIndex != start.page || n >= start.subLine) {
                    // The last stamp is a member and outlives pages and sources: a line without a
                    // label takes the offset of the latest labelled one. Until a stamp has been
                    // seen, the offset is 0.
                    if (const char* label = line->GetLabel()) m_strLastStamp = label;
                    long long offset = previous;
                    if (!m_strLastStamp.empty()) {
                        offset = TimeStampToMilliseconds(m_strLastStamp, base);
                        previous = offset;
                    }
                    const int shown = static_cast<int>(std::clamp<long long>(offset, INT_MIN, INT_MAX));
                    if (!AppendLine("<Offset ID=\"Off-" + LineId(pageIndex, n) + "-0\" Off=\"" +
                                    std::to_string(shown) + "\"/>"))
                        return false;
                    if (pageIndex == end.page && n == end.subLine) complete = true;
                }
                // Counts the skipped lines before the start as well, so that the IDs agree with
                // the positions from FindTimeStamp. A line at 4 with one line feed puts the next
                // at 6.
                n += 1 + LineFeeds(line->GetText());
            }
        }
        m_nIndent -= 2;
        if (!AppendLine("</Offsets>")) return false;
        m_nIndent -= 2;
        if (!AppendLine("</VideoSource>")) return false;
    }
    m_nIndent -= 2;
    if (!AppendLine("</VideoSources>")) return false;
    m_nIndent -= 2;
    return AppendLine("</VideoEx>");
}

bool CPtsXMLExporter::Finish() {
    if (!m_pFile || !m_pBuffer) return false;
    CBinData body;
    body.SetGrowBy(64);
    CTXToXML writer;
    // The conversion comes before the first write, so if it fails nothing has gone into the file.
    if (!writer.ConvertToMemory(body, m_nIndent, m_pTxFile)) return false;
    const auto put = [this](const void* data, std::size_t size) {
        return size == 0 || std::fwrite(data, 1, size, m_pFile) == size;
    };
    const char* const tail = "</BinderTranscriptInfo>\r\n";
    // Header and sections, transcript, closing tag: this order makes the document well formed. The
    // flush brings write errors to light here, while Run can still remove the file.
    return put(m_pBuffer->GetData(), static_cast<std::size_t>(m_pBuffer->GetLength())) &&
           put(body.GetData(), static_cast<std::size_t>(body.GetLength())) && put(tail, std::strlen(tail)) &&
           std::fflush(m_pFile) == 0;
}
