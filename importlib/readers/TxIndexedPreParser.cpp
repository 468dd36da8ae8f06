/*
 * Numbers a transcript from an index and not from its text. AddPageNumber and AddLineNumber fill
 * two maps before reading starts; the base class then cuts the text into pages and calls the
 * overrides here. As ClassifyLines marks nothing, each page takes the base's path for pages
 * without line numbers. Page numbers are looked up by the count of pages read, line numbers by a
 * running ordinal that NextLine advances, so both depend on reading strictly in order.
 */
#include "importlib/readers/TxIndexedPreParser.h"

#include <algorithm>
#include <cstdio>

#include "devkit/VXLogger.h"
#include "importlib/readers/TxStructureParser.h"

namespace {

void LogError(const char* text) {
    if (CVXLogger* logger = CVXLogger::GetLogger(); logger && logger->LoggingAtLevel(3)) logger->Log(3, text);
}

}  // namespace

CTZV8to10PreParser::CTZV8to10PreParser(bool assumeDosAscii) : CBaseTXPreParser(assumeDosAscii) {
    m_nWrapColumns = kIndexedWrapColumns;
    m_bTakeClockTimes = false;
    m_bPageNumbersGiven = true;
}

CTZV8to10PreParser::~CTZV8to10PreParser() = default;

bool CTZV8to10PreParser::AddPageNumber(int pageOrdinal, int pageNumber) {
    m_PageMap.try_emplace(pageOrdinal, pageNumber);
    return true;
}

bool CTZV8to10PreParser::AddLineNumber(int lineOrdinal, int lineNumber) {
    m_LineMap.try_emplace(lineOrdinal, lineNumber);
    return true;
}

bool CTZV8to10PreParser::ClassifyLines() {
    // The records keep the zeros set by STxLineRecord::Clear, so no number in the text is taken
    // for a line number or a page number.
    return true;
}

bool CTZV8to10PreParser::FindPageNumber(int, int* pageNumber, int* pageNumberLine, int* nextPageLine,
                                        int* headerLines, int* footerLines) {
    *pageNumberLine = -1;
    *nextPageLine = 0x7FFF;
    *headerLines = 0;
    *footerLines = 0;
    if (m_PageMap.size() > 1) {
        // The key is the ordinal of the page being read, 0 for the first. A missing or zero entry
        // is filled with the number after the last page's and stored. A map with a single entry is
        // not used.
        int& value = m_PageMap.try_emplace(m_nPagesRead, 0).first->second;
        if (value == 0) value = NextNumber(m_nLastPageNumber);
        *pageNumber = value;
    } else {
        *pageNumber = m_nPagesRead == 0 ? std::max(1, m_nStartingPage) : NextNumber(m_nLastPageNumber);
    }
    return true;
}

void CTZV8to10PreParser::ReportLongLine(bool* reported, int kind) {
    *reported = true;
    if (!m_bLongLineAsked) {
        m_bLongLineAsked = true;
        int answer = kTxAnswerIgnore;
        Query(kTxQueryLongLine, 0, 0, 0, &answer);  // announces the first long line; the answer is not used
    }
    const int page = m_nPagesRead + m_nStartingPage;
    const int line = m_nRingLines + 1;
    char text[160];
    if (kind == 0)
        std::snprintf(text, sizeof text,
                      "TRANSCRIPT IMPORT LINE LENGTH ISSUE: Line may not display properly Page: %d Line: %d", page,
                      line);
    else if (kind == 1)
        std::snprintf(text, sizeof text,
                      "TRANSCRIPT IMPORT LINE LENGTH ISSUE: Line exeeds %d characters Page: %d Line: %d", 254, page,
                      line);
    else
        std::snprintf(text, sizeof text, "TRANSCRIPT IMPORT Unknown Error");
    LogError(text);
}

std::string CTZV8to10PreParser::NextLine(bool) {
    const int pageLines = PageLines();
    int cur = m_nOutputPos;
    const int pageFirst = 0;
    std::string text;
    m_sOutTime.clear();
    int flags = kTxLineText;
    if (m_nCarried == 0 && m_bEndReached) flags |= kTxLineLastPage;
    if (!m_bUsePageNumbers) flags |= kTxLineSequencePage;
    if (!m_bApplyLineNumbers) flags |= kTxLineNoLineNumbers;
    m_nLineNumber = NextNumber(m_nLineNumber);
    int k = -1;
    if (!m_LineMap.empty()) {
        k = m_nOutputOrdinal++;
        int value = Lookup(m_LineMap, k);
        // This zero was not taken up by the line before. It repeats the previous ordinal's number
        // or, when that is 0 as well, takes the next number and stores it. At the top of a page or
        // at ordinal 0 the zero stands.
        if (value == 0 && cur != pageFirst && k != 0) {
            value = Lookup(m_LineMap, k - 1);
            if (value == 0) {
                value = m_nLineNumber;
                m_LineMap[k] = value;
            }
        }
        m_nLineNumber = value;
    }
    AppendLineText(cur, text, true, false);
    ++cur;
    // A line whose index value is 0 continues this one.
    if (cur < pageLines && k >= 0 && k + 1 != 0 && Lookup(m_LineMap, k + 1) == 0) {
        // With the values 1, 0, 2 the first call puts out two lines under number 1 and uses up
        // ordinals 0 and 1; the next call starts at 2.
        AppendLineText(cur, text, false, true);
        m_nLineNumber = Lookup(m_LineMap, k);
        ++m_nOutputOrdinal;
        ++cur;
    }
    m_nOutputPos = cur;
    if (cur >= pageLines) flags |= kTxLinePageEnd;
    m_nOutFlags = flags;
    return text;
}

void CTZV8to10PreParser::AppendLineText(int index, std::string& out, bool noNewline, bool) {
    const STxLineRecord& rec = Line(index);
    if (!noNewline) out += '\n';
    const std::vector<STxToken>& tok = rec.m_Tokens;
    int start = 0, indent = 0;
    for (; start < rec.m_nTokens && tok[start].m_nKind == eTokWhitespace; ++start)
        indent += static_cast<int>(tok[start].m_sText.size());
    out.append(static_cast<std::size_t>(indent), ' ');
    if (m_pStructure) m_pStructure->FeedLine(m_nLineNumber, tok.data(), rec.m_nTokens, start, indent);
    for (int k = start; k < rec.m_nTokens; ++k)
        if (tok[k].m_nKind < eTokNewline) out += tok[k].m_sText;
}

bool CTZV8to10PreParser::RenumberLines() {
    if (m_LineMap.empty()) return true;
    const int last = m_LineMap.rbegin()->first;
    if (last < 0) return true;
    // The ordinals holding 1 start the runs; absent ordinals count as 0 without being stored, so
    // an index with a huge ordinal costs nothing here.
    std::vector<int> starts;
    for (auto it = m_LineMap.lower_bound(0); it != m_LineMap.end(); ++it)
        if (it->second == 1) starts.push_back(it->first);
    for (std::size_t r = 0; r < starts.size(); ++r) {
        const int s = starts[r];
        const int e = r + 1 < starts.size() ? starts[r + 1] - 1 : last;
        const long long span = static_cast<long long>(e) - s;
        // This also bounds the loops below, which would otherwise visit each ordinal of a huge
        // gap.
        if (span > m_nLinesPerPage) continue;
        long long zeros = 0;
        for (int o = s; o <= e; ++o) {
            const auto it = m_LineMap.find(o);
            if (it == m_LineMap.end() || it->second == 0) ++zeros;
        }
        // With span 24, 22 zeros exceed 21, so at most two numbers follow the 1 and the lines
        // become 2 to 25; 21 zeros leave the run as it is. A span of 2 or less passes in any case.
        if (zeros > span - 3) {
            int number = 2;
            for (int o = s + 1; o <= e; ++o) m_LineMap[o] = number++;
        }
    }
    return true;
}
