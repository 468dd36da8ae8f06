/*
 * Cuts the text between two transcript points out of a transcript's numbered lines, as a list of
 * strings, one joined string or clipboard text. Each of the three walks holds one page at a time
 * through HeldPage, follows the lines from one to the next and moves to the following page index
 * when a page runs out. The start position applies to the start line and the end position to the
 * end line; lines between them are taken whole. GetText and BuildRangeText stop before the end
 * position, while RangeToString includes it.
 */
#include "transcript/text/TranscriptRangeText.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"
#include "transcript/container/TXFile.h"

namespace {

// Position 255 stands for the end of the line, however long the line is.
std::size_t EndPositionIn(const std::string& text, unsigned position) {
    // For position 255 the result is at least 255 and at least the text's length, so a line of 300
    // characters is still taken to its end. The result can lie past a short text, so callers clamp
    // or compare it before use.
    return position >= CTranscriptPoint::kEndOfLine ? std::max<std::size_t>(position, text.size()) : position;
}

const CNumberedLine* FindLine(const CTranscriptPage& page, unsigned lineNumber) {
    // Only an equal number counts: a number the page lacks gives null, not the nearest line.
    const CNumberedLine* line = page.GetFirstLine();
    while (line && line->GetLineNumber() != static_cast<int>(lineNumber)) line = line->GetNext();
    return line;
}

// Gives a page back when the scope ends, whatever page the walk is on by then.
class HeldPage {
public:
    explicit HeldPage(CTXFile& file) : m_file(file) {}
    // Runs on early returns and exceptions too, so the walks need no release of their own.
    ~HeldPage() { m_file.ReleasePage(m_page); }
    // A copy would give the same page back twice.
    HeldPage(const HeldPage&) = delete;
    HeldPage& operator=(const HeldPage&) = delete;

    CTranscriptPage* Get(unsigned pageIndex) {
        // The old page goes back before the new one is fetched, so a line pointer taken from the
        // old page must not be used after this call. When there is no new page, null is held and
        // the arrow operator gives null as well.
        m_file.ReleasePage(m_page);
        m_page = m_file.GetPage(pageIndex);
        return m_page;
    }
    CTranscriptPage* operator->() const { return m_page; }

private:
    CTXFile& m_file;
    CTranscriptPage* m_page = nullptr;
};

void LogNullPage() {
    VXLogPPError(KVO_LOG_LOCATION("Unexpected NULL pointer").c_str());
}

std::string Prefixed(const char* prefixFormat, std::uint32_t pageNumber, int lineNumber, std::string text) {
    if (!prefixFormat || !*prefixFormat) return text;
    const unsigned page = pageNumber;
    const int length = std::snprintf(nullptr, 0, prefixFormat, page, lineNumber);
    if (length <= 0) return text;
    std::string prefix(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(prefix.data(), prefix.size(), prefixFormat, page, lineNumber);
    prefix.resize(static_cast<std::size_t>(length));
    return prefix + text;
}

bool IsWordChar(char c) {
    // Hyphen and apostrophe belong to words, so "twenty-one" and "don't" each widen as one word.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '\'';
}

// Moves `position` to the edge of the word it is on, in `direction` (+1 or -1), and tells
// whether it ends on a word character.
bool MoveToWordEdge(const std::string& text, long& position, int direction) {
    if (text.empty()) return false;
    const long length = static_cast<long>(text.size());
    while (position >= 0 && position < length && IsWordChar(text[static_cast<std::size_t>(position)]))
        position += direction;
    // The walk ends one place beyond the word, so it is taken back by one. In "the cat sat"
    // position 5 runs to 7 and settles on 6 going forward, or runs to 3 and settles on 4 going
    // backward. A start on the blank at 3 does not run at all and gives 2 forward, 4 backward.
    if (direction > 0) {
        if (position > 0) --position;
    } else {
        ++position;
    }
    // An end position of 255 lies far past a short text; this brings it onto the last character,
    // which keeps the read below inside the text.
    position = std::min(position, length - 1);
    return IsWordChar(text[static_cast<std::size_t>(position)]);
}

std::string JoinSeparator(const std::string& textSoFar, bool keepBreaks) {
    if (keepBreaks) return "\r\n";
    if (!textSoFar.empty() && (textSoFar.back() == '-' || textSoFar.back() == ' ')) return {};
    return " ";
}

void TrimBlanks(std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    // The tail goes first, because erasing the front would shift the positions.
    text.erase(text.find_last_not_of(' ') + 1);
    text.erase(0, first);
}

}  // namespace

void PointFromPageIndex(const CTXFile& file, CTranscriptPoint& point, unsigned pageIndex, unsigned line,
                        unsigned position) {
    point.Set(file.GetPageNumber(pageIndex), line, position);
}

void PagePointFromIndexPoint(const CTXFile& file, CTranscriptPoint& point, CTranscriptPoint indexPoint) {
    // `indexPoint` is a copy, so one variable may serve as both source and result.
    PointFromPageIndex(file, point, indexPoint.GetPage(), indexPoint.GetLine(), indexPoint.GetPosition());
}

void GetText(CTXFile& file, const CTranscriptRange& range, std::vector<std::string>& lines,
             const char* prefixFormat) {
    const CTranscriptPoint start = range.GetStart();
    const CTranscriptPoint end = range.GetEnd();
    unsigned pageIndex = start.GetPage();
    HeldPage page(file);
    const CTranscriptPage* first = page.Get(pageIndex);
    const CNumberedLine* line = first ? FindLine(*first, start.GetLine()) : nullptr;
    if (!line) {
        LogNullPage();
        return;
    }
    bool firstLine = true;
    while (line) {
        // The page index must match as well, since the same line number can occur on each page.
        const bool endLine =
            pageIndex == end.GetPage() && line->GetLineNumber() == static_cast<int>(end.GetLine());
        const std::string& text = line->GetText();
        const std::size_t from = firstLine ? std::min<std::size_t>(start.GetPosition(), text.size()) : 0;
        const std::size_t to =
            endLine ? std::min(EndPositionIn(text, end.GetPosition()), text.size()) : text.size();
        // From position 4 to 9 this takes the five characters 4 to 8. When the end is not after
        // the start, the line still gets an entry, with empty text after the prefix.
        lines.push_back(Prefixed(prefixFormat, page->GetPageNumber(), line->GetLineNumber(),
                                 to > from ? text.substr(from, to - from) : std::string()));
        if (endLine) return;
        firstLine = false;
        line = line->GetNext();
        if (line) continue;
        // Reached on the end page when it has no line with the end number: its last line then
        // closes the list.
        if (pageIndex >= end.GetPage()) return;
        if (!page.Get(++pageIndex) || !page->GetFirstLine()) {
            LogNullPage();
            return;
        }
        line = page->GetFirstLine();
    }
}

void GetLineRangeText(CTXFile& file, unsigned startPage, unsigned startLine, unsigned endPage,
                      unsigned endLine, std::vector<std::string>& lines, const char* prefixFormat) {
    // End position 255 passes through EndPositionIn, so the last line is whole even beyond 255
    // characters.
    const CTranscriptRange range(CTranscriptPoint(startPage, startLine, 0),
                                 CTranscriptPoint(endPage, endLine, CTranscriptPoint::kEndOfLine));
    GetText(file, range, lines, prefixFormat);
}

void RangeToString(CTXFile& file, std::string& out, unsigned startPage, unsigned startLine,
                   unsigned startPosition, unsigned endPage, unsigned endLine, unsigned endPosition,
                   bool wholeWords, bool keepBreaks) {
    out.clear();
    unsigned pageIndex = startPage;
    HeldPage page(file);
    const CTranscriptPage* first = page.Get(pageIndex);
    const CNumberedLine* line = first ? FindLine(*first, startLine) : nullptr;
    if (!line) return;

    // A copy, because the page holding this line may be given back while the text is still
    // growing.
    std::string text = line->GetText();
    // Where the end position falls in the joined text; it follows each appended line so that
    // it ends up inside the last one.
    std::size_t endIndex = EndPositionIn(text, endPosition);
    while (!(pageIndex == endPage && line->GetLineNumber() == static_cast<int>(endLine))) {
        const CNumberedLine* next = line->GetNext();
        if (!next) {
            // A missing or empty page ends the walk without a log entry, and the text gathered so
            // far is used.
            if (pageIndex >= endPage || !page.Get(++pageIndex) || !(next = page->GetFirstLine())) break;
        }
        // The end page lacks the end line: stop before adding a line beyond it.
        if (pageIndex == endPage && next->GetLineNumber() > static_cast<int>(endLine)) break;
        line = next;
        text += JoinSeparator(text, keepBreaks);
        // Taken after the separator and before the line's own text: with 4 characters so far and
        // one blank added, end position 3 of the new line becomes 5 + 3 = 8.
        endIndex = text.size() + EndPositionIn(line->GetText(), endPosition);
        text += line->GetText();
    }

    if (wholeWords) {
        long edge = static_cast<long>(endIndex);
        MoveToWordEdge(text, edge, +1);
        endIndex = static_cast<std::size_t>(std::max(edge, 0L));
    }
    // The end character is kept, so endIndex 8 leaves 9 characters. This cut comes before the one
    // at the front, which would shift endIndex.
    if (endIndex + 1 < text.size()) text.resize(endIndex + 1);
    std::size_t startIndex = startPosition;
    if (wholeWords) {
        long edge = static_cast<long>(startPosition);
        // The widened start counts only if it lands on a word character within the range of a
        // point's position; otherwise the caller's start stays.
        if (MoveToWordEdge(text, edge, -1) && edge >= 0 && edge <= 255)
            startIndex = static_cast<std::size_t>(edge);
    }
    text.erase(0, std::min(startIndex, text.size()));
    // Line feeds inside a numbered line turn into blanks only here; for MoveToWordEdge they have
    // already served as word ends.
    if (!keepBreaks) std::replace(text.begin(), text.end(), '\n', ' ');
    if (wholeWords) TrimBlanks(text);
    out = std::move(text);
}

std::optional<std::string> BuildRangeText(CTXFile& file, CTranscriptPoint start, CTranscriptPoint end,
                                          bool numbers, const std::string& endOfLine) {
    if (end.GetPage() < start.GetPage()) return std::nullopt;
    try {
        std::string out;
        HeldPage page(file);
        // Page indexes come from 16 bits of a point, so the counter cannot wrap at the inclusive
        // bound.
        for (unsigned pageIndex = start.GetPage(); pageIndex <= end.GetPage(); ++pageIndex) {
            if (!page.Get(pageIndex)) break;
            const bool startPage = pageIndex == start.GetPage();
            const bool endPage = pageIndex == end.GetPage();
            bool firstOnPage = true;
            for (const CNumberedLine* line = page->GetFirstLine(); line; line = line->GetNext()) {
                const int number = line->GetLineNumber();
                // Lines before the start are skipped, not looked up, so a missing start number
                // begins with the next higher one. The break below relies on line numbers rising
                // through the page.
                if (startPage && number < static_cast<int>(start.GetLine())) continue;
                if (endPage && number > static_cast<int>(end.GetLine())) break;
                const bool startLine = startPage && number == static_cast<int>(start.GetLine());
                const bool endLine = endPage && number == static_cast<int>(end.GetLine());
                if (numbers && firstOnPage) {
                    // The previous page has ended its last line already, so this adds an empty
                    // line between the pages.
                    if (!out.empty()) out += endOfLine;
                    if (!(page->GetPageFlags() & TXPAGE_NO_PAGE_NUMBER)) {
                        char pageNumber[96];
                        // Page 12 becomes 76 blanks and "12"; 78 columns and the terminator fit
                        // the buffer.
                        std::snprintf(pageNumber, sizeof pageNumber, "%78lu",
                                      static_cast<unsigned long>(page->GetPageNumber()));
                        out += pageNumber;
                    }
                    out += endOfLine;
                }
                firstOnPage = false;
                if (numbers) {
                    char lineNumber[16];
                    std::snprintf(lineNumber, sizeof lineNumber, "%2d", number);
                    out.append(lineNumber, 2);
                    out += "  ";
                }
                const std::string& text = line->GetText();
                const std::size_t from =
                    startLine ? std::min<std::size_t>(start.GetPosition(), text.size()) : 0;
                const std::size_t to =
                    endLine ? std::min(EndPositionIn(text, end.GetPosition()), text.size()) : text.size();
                for (std::size_t i = from; i < to; ++i) {
                    if (text[i] == '\n') {
                        out += endOfLine;
                        if (numbers) out += "    ";
                    } else {
                        out += text[i];
                    }
                }
                // Without a line end after the end line, a range inside one line comes out with no
                // trailing break.
                if (!endLine) out += endOfLine;
            }
        }
        out.shrink_to_fit();
        return out;
    } catch (const std::bad_alloc&) {
        // Unwinding has already given back the held page and dropped the partial text.
        return std::nullopt;
    }
}
