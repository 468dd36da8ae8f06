#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "importlib/readers/PageHeading.h"
#include "importlib/readers/TxTokenizer.h"

class XFile;
class CTxStructureParser;

// Flags of one output line of the pre-parser.
enum : int {
    kTxLineText = 0x01,
    kTxLineHeader = 0x02,
    kTxLineFooter = 0x04,
    kTxLineEndOfInput = 0x08,
    kTxLinePageEnd = 0x10,
    kTxLineLastPage = 0x20,
    kTxLineNoLineNumbers = 0x40,
    kTxLineSequencePage = 0x100,
};

// Query kinds raised by the pre-parser, and the answers.
enum : int {
    kTxQueryStart = 0,
    kTxQueryMargin = 1,
    kTxQueryUnnumberedPage = 2,
    kTxQueryTooFewLines = 3,
    kTxQueryOneLineShort = 4,
    kTxQueryOneLineOver = 5,
    kTxQueryTooManyLines = 6,
    kTxQueryNoPageNumber = 7,
    kTxQueryLineSequence = 8,
    kTxQueryPageNumberOff = 9,
    kTxQueryPageNumberJump = 10,
    kTxQueryLongLine = 11,
};
enum : int { kTxAnswerIgnore = 1, kTxAnswerDiscard = 2, kTxAnswerCancel = 3, kTxAnswerOverride = 4 };
// Style bits of a query.
enum : int {
    kTxStyleAutomatic = 0x01,
    kTxStyleDiscard = 0x02,
    kTxStyleOverride = 0x04,
    kTxStyleSecondDefault = 0x10,
    kTxStyleIgnoreDefault = 0x20,
    kTxStyleOverrideDefault = 0x40,
};

// (kind, style, first value, second value, user data, answer in/out) → nonzero to go on.
using TxQueryFn = int (*)(int kind, int style, int value1, int value2, void* user, int* answer);

// One physical line of the page being assembled.
struct STxLineRecord {
    int m_bNumbered = 0;
    int m_bHasNumber = 0;
    int m_bInSequence = 0;
    int m_nLeading = 0;
    int m_nTrailing = 0;
    int m_nIndent = 0;
    int m_nTokens = 0;
    int m_nWords = 0;
    // Storage is kept when the record is reused; only the first m_nTokens are the line's.
    std::vector<STxToken> m_Tokens;
    std::string m_sTime;

    STxLineRecord() { m_Tokens.reserve(40); }
    void Clear();
};

// Turns a plain-text transcript into output lines with page number, line number and flags:
// finds page ends, the line-number column, the page number, headers and footers, and asks its
// owner through the query callback where the layout contradicts what it expects.
class CBaseTXPreParser {
public:
    static constexpr int kRingSize = 255;
    static constexpr int kMaxColumns = 87;

    explicit CBaseTXPreParser(bool assumeDosAscii);
    virtual ~CBaseTXPreParser();
    CBaseTXPreParser(const CBaseTXPreParser&) = delete;
    CBaseTXPreParser& operator=(const CBaseTXPreParser&) = delete;

    virtual bool ReadPage();
    virtual std::string NextLine(bool joinFooter);
    virtual void AppendLineText(int index, std::string& out, bool noNewline, bool keepIndent);
    virtual bool ReadLines(int* formFeedSeen);
    virtual bool ClassifyLines();
    virtual bool FindPageNumber(int lastNumbered, int* pageNumber, int* pageNumberLine, int* nextPageLine,
                                int* headerLines, int* footerLines);
    virtual bool ReadLineTokens(std::vector<STxToken>& tokens, int* count, int* words, int* formFeed,
                                int* endOfInput);
    virtual void ReportLongLine(bool* reported, int kind);
    virtual bool RenumberLines();

    void SetLinesPerPage(int n) { m_nLinesPerPage = n; }
    void SetStartingPage(int n) { m_nStartingPage = n; }
    void SetLeadingUnnumberedPages(int n) { m_nLeadingUnnumbered = n; }
    void SetApplyLineNumbers(bool b) { m_bApplyLineNumbers = b; }
    void SetNumberFromFirstNumberedPage(bool b) { m_bNumberFromFirstNumbered = b; }
    void SetUsePageNumbers(bool b) { m_bUsePageNumbers = b; }
    void SetLastNumberedPage(int n) { m_nLastNumberedPage = n; }
    void SetFirstFooterAsText(bool b) { m_bFirstFooterAsText = b; }
    int GetLinesPerPage() const { return m_nLinesPerPage; }
    bool GetAssumeDosAscii() const { return m_bAssumeDos; }

    // `file` stays the caller's and must outlive the pre-parser's reading.
    bool AttachInput(XFile& file);
    void SetQueryCallback(TxQueryFn fn, void* user) {
        m_pQuery = fn;
        m_pQueryUser = user;
    }
    // Not owned; null detaches.
    void SetStructureParser(CTxStructureParser* parser) { m_pStructure = parser; }

    // The next output line. True with a line, or with the end of input (flag 0x08); false when
    // reading failed (the tokenizer's or the pre-parser's error is recorded) or a query
    // callback stopped the run.
    bool GetLine(std::string* text, std::string* timeStamp, int* pageNumber, int* lineNumber, int* flags);
    std::uint64_t GetInputPosition() const { return m_Tokenizer.GetInputPosition(); }
    bool Analyse(int* firstPage, int* secondPage, int* linesPerPage, int* leadingUnnumbered,
                 int* numberFromFirstNumbered, int* pageNumbersPresent);
    // What the last Analyse could not read with confidence, for the user to check before the
    // import; empty when nothing.
    const std::string& GetLayoutDoubt() const { return m_sLayoutDoubt; }
    // Pages read so far open with "Page N" headings.
    bool PagedByHeadings() const { return m_HeadingLook.Known(); }
    void DropPage();

    std::uint16_t GetLastTime() const { return m_Tokenizer.m_nLastTime; }
    const VideoSyncMap& GetVideoMap() const { return m_Tokenizer.m_VideoMap; }
    bool HasVideoTimes() const { return m_bVideoTimes; }
    int GetPagesRead() const { return m_nPagesRead; }
    // Why the input stopped (the tokenizer's account).
    EInputStop GetInputStop() const { return m_Tokenizer.GetStop(); }

protected:
    // The number after `n`; page and line numbers come from outside input and stop at the top.
    static int NextNumber(int n) { return n < 2147483647 ? n + 1 : n; }
    STxLineRecord& Line(int i) const { return m_Ring[(m_nRingStart + i) % kRingSize]; }
    // Raises a query with `preset` as the answer; false when the callback stops the run.
    bool Query(int kind, int style, int v1, int v2, int* answer);
    bool LineNumbersExpected() const;
    bool FindMargin(int* margin, int* lastNumbered);
    bool FindLineNumbers(int margin, int* lastNumbered, bool formFeed);
    bool CheckLinesPerPage(bool* discard);
    int FindPageEnd(int lastNumbered, int pageNumberLine, int nextPageLine, int headerLines);
    bool IsPageNumberOnlyLine(int i);
    // The tokens of ring line `index` that make its text: from the first non-blank one to `cut`,
    // which ends before the page number on the page-number line ("12", "-12-", "Page 12",
    // "IV Page 12"); a number leading that line is skipped instead. `word`: some text is left.
    struct STextSpan {
        int first = 0;
        int cut = 0;
        bool skipLeadingNumber = false;
        bool word = false;
    };
    STextSpan TextSpan(int index);
    // The N of ring line `i` when it reads nothing but "Page N" or "Page N of M" (any letter
    // case), with where it stands in `span`; -1 otherwise.
    int PageHeadingNumber(int i, SPageHeadingSpan* span = nullptr);
    // Whether ring line `i` is a "Page N" heading of the look the pages open with.
    bool IsPageHeading(int i);
    // Whether the page read opens with a "Page N" heading (the first such page sets their look,
    // SPageHeadingLook): its ring line in `headingLine`, and in `nextHeading` the first heading
    // after text of its own, which opens the next page and so ends this one, as a restart of
    // line numbers ends a page of numbered lines (a form feed may end it before). -1 for none.
    void FindPageHeadings(int* headingLine, int* nextHeading);
    // Whether ring line `i` is a blank or the page-number line holding nothing but the number.
    bool IsAboveTheText(int i);
    // The lines of the unnumbered page just read, without the page number above its text and the
    // blanks around it: the page length the layout analysis proposes.
    int UnnumberedTextLines();
    bool IsBlank(int i) { return Line(i).m_nWords == 0; }
    // Lines of the current page: the ring without the lines carried to the next one.
    int PageLines() const { return m_nRingLines - m_nCarried; }

    CTxTokenizer m_Tokenizer;
    // Configuration.
    int m_nLinesPerPage = 25;
    int m_nStartingPage = 0;
    int m_nLeadingUnnumbered = 0;
    bool m_bApplyLineNumbers = false;
    bool m_bNumberFromFirstNumbered = false;
    bool m_bUsePageNumbers = true;
    int m_nLastNumberedPage = 2147483647;
    bool m_bFirstFooterAsText = true;
    bool m_bAnalysisMode = false;
    bool m_bAssumeDos = false;

    // Working state.
    bool m_bEndReached = false;
    bool m_bUnnumberedPage = false;
    bool m_bNumberedPageSeen = false;
    bool m_bCarriedPending = false;
    bool m_bAllBlank = false;
    bool m_bBlankPage = false;
    TxQueryFn m_pQuery = nullptr;
    void* m_pQueryUser = nullptr;
    CTxStructureParser* m_pStructure = nullptr;
    bool m_bVideoTimes = false;
    std::string m_sVideoName;
    int m_nHeaderLines = 0;
    int m_nFooterLines = 0;
    int m_nOutputStart = 0;
    int m_nMargin = 0;
    int m_nMarginMin = 0x7FFF;
    int m_nGap = 0x7FFF;
    int m_nGapMin = 0x7FFF;
    int m_nNumberedLines = 0;
    int m_nLastNumbered = -1;
    int m_nPagesRead = 0;
    int m_nLastPageNumber = 0;
    int m_nRingLines = 0;
    int m_nOutputPos = 0;
    int m_nLineNumber = 0;
    std::string m_sOutTime;
    int m_nOutFlags = 0;
    int m_nPageNumber = 0;
    int m_nPageNumberLine = -1;
    int m_nRingStart = 0;
    int m_nCarried = 0;
    STxToken m_CarriedToken;
    bool m_bTokenPending = false;
    bool m_bPastLastNumbered = false;
    int m_nFormFeeds = 0;
    // Pages ended by the "Page N" heading of the next one, as form feeds end pages.
    int m_nHeadingBreaks = 0;
    // The look of the "Page N" headings that open the pages, once the first one is seen; the
    // ring line of the heading opening the page (-1 when it opens with none). Such a page is
    // taken as printed: its text from the line after the heading and its blanks, one printed
    // line a transcript line, without the blanks after its last line of text.
    SPageHeadingLook m_HeadingLook;
    int m_nHeadingLine = -1;
    std::string m_sLayoutDoubt;
    // This page's margin, gap and the first line of the next page while it is analysed.
    int m_nPageGap = 0;
    // The page just read has line numbers; it is the first such page of the input.
    bool m_bPageNumbered = false;
    bool m_bFirstNumberedPage = false;
    // Query 0 has been raised.
    bool m_bStarted = false;
    // How wide a physical line may run before it wraps.
    int m_nWrapColumns = kMaxColumns;
    // A clock time at the start of a line becomes the line's time stamp.
    bool m_bTakeClockTimes = true;
    // Page numbers come from the pre-parser itself, not from a line of the page; the page
    // sequence is checked on them as on found ones.
    bool m_bPageNumbersGiven = false;

private:
    std::unique_ptr<STxLineRecord[]> m_Ring;
};

class CTXPreParser : public CBaseTXPreParser {
public:
    explicit CTXPreParser(bool assumeDosAscii) : CBaseTXPreParser(assumeDosAscii) {}
};
