#include "importlib/readers/sanction/SanctionImport.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>

#include "devkit/VXLogger.h"
#include "exchange/SancTxToXml.h"
#include "foundation/text/GuidText.h"
#include "transcript/auxdata/TXAuxData.h"

namespace sanctionimport {

namespace {

// Whether a row's text starts with its line number and a blank, as our case export writes it
// ("12    text"); a line holds at most 255 numbered lines, so three digits.
bool startsWithLineNumber(const std::string& text) {
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    return digits > 0 && digits <= 3 && digits < text.size() && (text[digits] == ' ' || text[digits] == '\t');
}

}  // namespace

std::string TimeText(double seconds) {
    // Only a time after the start is one: a negative code (no row of a recording has one) would
    // write a minus sign into the time column.
    if (!(seconds > 0 && seconds < INT_MAX)) return std::string(8, ' ');
    const int whole = static_cast<int>(seconds);
    const int hours = whole / 3600;
    const int minutes = static_cast<int>(seconds - hours * 3600) / 60;
    const int rest = static_cast<int>(seconds - hours * 3600 - minutes * 60);
    if (hours == 0 && minutes == 0 && rest == 0) return std::string(8, ' ');
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours, minutes, rest);
    return text;
}

std::string CRowsToText::Add(double timecode, const std::string& temp, int pageNum, int lineNum,
                             const std::string& text) {
    std::string time = TimeText(timecode);
    // The text pre-parser takes a time before a line number out of the line and keeps the blank
    // after it; eight blanks in place of a missing time would set that row's number eight
    // columns further in than the timed rows around it, where it is no line number and the row
    // joins the line before. A numbered row without a time has no time column.
    if (time.front() == ' ' && startsWithLineNumber(text)) time.clear();
    std::string line;
    line.reserve(time.size() + text.size() + 3);
    if (temp == "PG" && !m_bFirst) line += '\f';
    line += time;
    line += ' ';
    line += text;
    line += '\n';
    if (m_bFirst) {
        // The first row's page is the current page.
        m_nCurrentPage = pageNum;
        m_bFirst = false;
    } else if (pageNum != m_nCurrentPage) {
        m_nCurrentPage = pageNum;
        ++m_nPageIndex;
    }
    if (lineNum == 1 && m_nLineIndex != 1) m_nLineIndex = 0;
    if (timecode > 0) m_offsets.push_back({static_cast<float>(timecode), m_nPageIndex, m_nLineIndex});
    ++m_nLineIndex;
    return line;
}

bool WriteVideoXml(CTXFile* transcript, const CTXAuxData& aux, const std::string& path,
                   const std::vector<SVideoSection>& sections, const std::vector<SVideoOffset>& offsets) {
    if (sections.empty()) return false;
    char guid[40] = {};
    GuidToString(aux.m_guidTx, guid);
    CSancTxToXmlSuper xml(transcript, guid, aux.m_strTxTitle, aux.m_dwTxDate,
                          static_cast<std::uint16_t>(aux.m_nFirstPage), aux.IsDraft());
    if (!xml.BeginSummary(path)) return false;
    std::size_t k = 0;
    xml.AddVideoSource(sections[0].file, 0, sections[0].label);
    bool open = true;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const SVideoOffset& offset = offsets[i];
        VXLogPPDebugF("vOffsets[%d]: (page)%d, (line) %d, (offset) %f", static_cast<int>(i), offset.pageIndex,
                      offset.lineIndex, static_cast<double>(offset.seconds));
        if (offset.seconds > sections[k].offset + sections[k].duration) {
            xml.EndVideoSource();
            open = false;
            ++k;
            if (k >= sections.size()) break;
            xml.AddVideoSource(sections[k].file, static_cast<unsigned long>(k), sections[k].label);
            open = true;
        }
        // Page index x 100 + line index names the line; computed wide, kept to the key's 32 bits.
        const auto key = static_cast<std::uint32_t>(static_cast<long long>(offset.pageIndex) * 100 +
                                                    static_cast<long long>(offset.lineIndex));
        // Milliseconds into the section, within what the offset's 32 bits hold (an offset that
        // is not a number counts from the section's start).
        const double fromStart = std::trunc((offset.seconds - sections[k].offset) * 1000.0);
        const auto millis = static_cast<std::uint32_t>(
            fromStart > 0 ? std::min(fromStart, double(std::numeric_limits<std::uint32_t>::max())) : 0.0);
        xml.AddOffset(key, millis);
    }
    if (open) xml.EndVideoSource();
    return xml.EndSummary();
}

}  // namespace sanctionimport
