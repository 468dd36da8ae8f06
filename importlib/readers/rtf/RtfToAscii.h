#pragma once
#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "importlib/readers/rtf/RtfReader.h"
#include "importlib/readers/rtf/RtfTextMetrics.h"

class CRtfToAsciiPageStat;

// The text of a paragraph up to its next tab, or one tab. The text is held whole, however long,
// and laid out from an offset, so that a paragraph costs time in proportion to its length.
struct CRtfToAsciiChunk {
    // The longest line a header or footer buffer holds, and the part of a paragraph's first
    // piece that centring measures.
    static constexpr std::size_t kMaxChars = 255;
    std::string text;
    bool tab = false;
};

// Body paragraphs and pages as the measuring pass counts them, to tell a transcript whose lines
// carry their own numbers, or a transcript typed without them whose pages the document sets.
struct SRtfOwnNumbering {
    long long paragraphs = 0;  // with any text
    long long numbered = 0;    // starting with a line number (1 to 60) and a blank
    long long inSequence = 0;  // numbered one more than the numbered paragraph before
    long long fitting = 0;     // numbered and no longer than a printed line
    int last = -1;
    long long lines = 0;            // every paragraph, blank ones too
    long long shortParagraphs = 0;  // with text, numbered or not, no longer than a printed line
    long long breaks = 0;           // page breaks the document asks for
    long long overflows = 0;        // pages ended because the text filled them
    long long headings = 0;         // paragraphs "Page N" alone, N one more than the heading before
    long long lastHeading = 0;
};

// The font text is laid out in: what the document asks for, and the fixed grid it maps to.
struct CRtfToAsciiFontSet {
    int fontNumber = -1;
    int points = 12;
    std::string face = "Arial";
    int weight = 400;
    bool italic = false;
    bool underline = false;
    int columns = 72;    // 64 once realised
    int centre = 36;     // 32 once realised
    int lineHeight = 0;  // twips; 240 once realised
    bool realised = false;
};

// One header or footer: up to five lines, laid out once and written on every page that uses it.
struct CRtfToAsciiHeaderFooter {
    static constexpr int kMaxLines = 5;
    int lines = 0;
    bool inParagraph = false;
    bool dropping = false;  // a paragraph past the fifth line
    int distance = 720;     // twips from the page edge
    long long height = 0;   // of its lines, twips
    bool replace = false;   // the group closed: the next use starts afresh
    std::vector<CRtfToAsciiChunk> chunks = std::vector<CRtfToAsciiChunk>(1);
    std::array<CRtfToAsciiFontSet, kMaxLines> fonts;
    std::array<std::string, kMaxLines> buffers;  // each at most 255 characters
};

// Lays an RTF document out as the pages of a fixed-width text transcript: each page begins with
// its page number and header, its lines carry line numbers, and a form feed ends it. A measuring
// pass finds the lines per page and the double-spaced pages before the output pass numbers the
// lines. Use one object for one conversion.
class CRtfToAscii : public CRtfReader {
public:
    explicit CRtfToAscii(const IRtfTextMetrics& metrics);
    ~CRtfToAscii() override;

    // The laid-out text may hold this many bytes per byte of RTF, and this many more: past it the
    // conversion stops (kRtfTextTooLarge), so that page breaks and tight spacing cannot make a
    // text that outgrows its input many times.
    static constexpr long long kTextBytesPerInputByte = 8;
    static constexpr long long kTextSlack = 1 << 20;

    // False when the RTF cannot be read or parsed (both passes), the text would outgrow its
    // bound, or the text cannot be written.
    bool ConvertToText(const std::string& rtfPath, const std::string& textPath);

    // After ConvertToText: whether the document's paragraphs carried their own line numbers, or
    // its page breaks set its pages of typed lines, and were written as its own lines (each
    // paragraph a line, each break a form feed) instead of laid out on the numbered grid.
    bool WroteOwnLines() const { return m_bOwnLines; }
    // The work of the conversion, both passes: characters taken into paragraphs, looked at for a
    // line break, and written (also by the measuring pass, which writes nothing).
    long long GetWork() const { return m_nWork; }
    // Whether the counted paragraphs are the lines of a transcript typed with its line numbers:
    // most carry a number, most numbers follow the one before, and most numbered paragraphs fit
    // on a line (numbered paragraphs of prose do not).
    static bool CarriesOwnNumbers(const SRtfOwnNumbering& counts);
    // Whether the counted paragraphs are the pages of a transcript typed without line numbers:
    // the document's page breaks end its pages before the text fills them, its pages hold lines
    // enough to be pages of a transcript, and nearly every paragraph fits on a line.
    static bool SetsOwnPages(const SRtfOwnNumbering& counts);

protected:
    int BodyChar(int c) override;
    int HeaderFooterChar(int dest, int c) override;
    int FieldResultEnd(const std::string& result) override;
    int EndGroupAction(int dest) override;

private:
    void SetUpPage();
    void RealiseFont(CRtfToAsciiFontSet& font) const;
    void StartPage();
    bool PageOpen() const { return m_bPageSetupDone && !m_bAtPageStart; }
    void FinishLastPage(bool restoreSpacing);

    void LayOut(std::vector<CRtfToAsciiChunk>& chunks, const CRtfToAsciiFontSet& font, bool body,
                CRtfToAsciiHeaderFooter* headerFooter);
    void BreakPage();
    void CountOwnNumber(const std::vector<CRtfToAsciiChunk>& chunks);
    void WriteOwnLine(std::vector<CRtfToAsciiChunk>& chunks);
    void WriteHeldBlank();
    void StartOwnPage();
    void EndOwnPage(bool formFeed);
    void AddChar(std::vector<CRtfToAsciiChunk>& chunks, int c);
    int Result() const { return m_bTooLarge ? kRtfTextTooLarge : kRtfOk; }
    bool EndLine(bool body, CRtfToAsciiHeaderFooter* headerFooter);
    bool EndBodyLine(bool forcedBreak);
    void Pad();
    long long LineHeight() const;
    long long TextSpace();

    CRtfToAsciiHeaderFooter& Select(bool footer);
    void WriteHeaderFooter(const CRtfToAsciiHeaderFooter& headerFooter, bool footer);
    std::string WithPageNumber(const std::string& line) const;

    void Write(std::string_view text);
    void WriteSpaces(long long count);
    void WriteNumber(const char* format, long long value);

    const IRtfTextMetrics& m_Metrics;
    std::vector<CRtfToAsciiChunk> m_Body = std::vector<CRtfToAsciiChunk>(1);
    std::array<CRtfToAsciiHeaderFooter, 8> m_HeaderFooters;
    bool m_bStatistics = false;
    CRtfToAsciiPageStat* m_pStat = nullptr;
    CRtfToAsciiFontSet m_Font;
    bool m_bPageSetupDone = false;
    long long m_nHeightUsed = 0;
    long long m_nPageHeight = 0, m_nMarginTop = 0, m_nMarginBottom = 0;
    long long m_nPageWidth = 0, m_nMarginLeft = 0, m_nMarginRight = 0;
    int m_nTwipsPerPixel = 15;
    long long m_nDefaultTab = 720;
    bool m_bAtPageStart = true;
    int m_nPageIndex = 0;
    long long m_nPageNumber = 1;
    long long m_nFirstPageNumber = 1;
    int m_nPageEndMarker = -1;
    int m_nLineCount = 0;
    int m_nNextLine = 1;
    int m_nLinesPerPage = 26;
    int m_nSavedLineSpacing = 0;
    int m_nSavedLineSpacingMultiple = 0;

    // Nothing laid out on the current page yet: a paragraph that asks for a new page is already
    // on one.
    bool m_bPageEmpty = true;
    bool m_bParagraphOpen = false;

    SRtfOwnNumbering m_Numbering;  // measuring pass
    bool m_bOwnLines = false;      // output pass: the document's own lines
    bool m_bBlankHeld = false;     // an empty paragraph not yet written as a blank line

    long long m_nWork = 0;
    long long m_nTextLimit = 0;  // 0: no bound (set by ConvertToText)
    long long m_nTextBytes = 0;
    bool m_bTooLarge = false;

    std::FILE* m_pOutput = nullptr;
    bool m_bWriteFailed = false;
    std::string* m_pOutputLine = nullptr;  // a header's line buffer while it is laid out
};
