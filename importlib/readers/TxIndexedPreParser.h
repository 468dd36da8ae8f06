#pragma once
#include <map>

#include "importlib/readers/TxPreParser.h"

// The pre-parser of a plain-text transcript that comes with an index of its page numbers and
// line numbers (a ZPX index or a ZPN list beside it). The text carries no line numbers: every
// page is read as a page without them, lines keep their whole indentation and run to 253
// characters before they wrap; numbers come from the two maps, filled before the first page.
class CTZV8to10PreParser : public CBaseTXPreParser {
public:
    static constexpr int kIndexedWrapColumns = 253;

    explicit CTZV8to10PreParser(bool assumeDosAscii);
    ~CTZV8to10PreParser() override;

    // A key already present keeps its value.
    bool AddPageNumber(int pageOrdinal, int pageNumber);
    bool AddLineNumber(int lineOrdinal, int lineNumber);

    std::string NextLine(bool joinFooter) override;
    void AppendLineText(int index, std::string& out, bool noNewline, bool keepIndent) override;
    bool ClassifyLines() override;
    bool FindPageNumber(int lastNumbered, int* pageNumber, int* pageNumberLine, int* nextPageLine,
                        int* headerLines, int* footerLines) override;
    void ReportLongLine(bool* reported, int kind) override;
    bool RenumberLines() override;

    const std::map<int, int>& PageMap() const { return m_PageMap; }
    const std::map<int, int>& LineMap() const { return m_LineMap; }

private:
    // The value for a key; an absent key is added with 0.
    static int Lookup(std::map<int, int>& map, int key) { return map.try_emplace(key, 0).first->second; }

    std::map<int, int> m_PageMap;  // page ordinal -> printed page number
    std::map<int, int> m_LineMap;  // output-line ordinal -> line number (0: continues the line before)
    int m_nOutputOrdinal = 0;
    bool m_bLongLineAsked = false;
};
