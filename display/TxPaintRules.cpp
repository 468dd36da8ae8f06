/*
 * Turns plain values into painting decisions without drawing or keeping state: whether a page is
 * listed, whether a line is a speaker's, what is bold, where a signature goes and which columns
 * are selected. The functions are independent, except that GetSignatureDraw works on the spot
 * chosen by GetSignatureSpot, with the same `placed`. Distances are integers, so the order of
 * multiplying and dividing fixes the rounding.
 */
#include "display/TxPaintRules.h"

#include <algorithm>
#include <cstdlib>

#include "transcript/container/NumberedLine.h"

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string trimRight(std::string text) {
    while (!text.empty() && isSpace(text.back())) text.pop_back();
    return text;
}

// The number at the start of `text` after blanks, or `fallback` when there is none.
int numberOr(const std::string& text, int fallback) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    // The first character after the blanks must be a digit, so no minus sign is read and callers
    // can use -1 for "no number". " 12x" gives 12.
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return fallback;
    return std::atoi(text.c_str() + i);
}

// The length of the designation: leading blanks, the letter, and a "." or ":" after it; 0
// when the letter after the blanks is another.
std::size_t designationLength(const std::string& text, char letter) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i >= text.size() || text[i] != letter) return 0;
    ++i;
    if (i < text.size() && (text[i] == '.' || text[i] == ':')) ++i;
    return i;
}

}  // namespace

bool IsPageInRangeText(const std::string& list, int page) {
    if (trimRight(list).empty()) return true;
    const std::size_t dash = list.find('-');
    if (dash != std::string::npos) {
        const int none = -1;
        int first = numberOr(list.substr(0, dash), none);
        int last = numberOr(list.substr(dash + 1), none);
        if (first != none && last != none) {
            // "9-4" becomes 4 to 9, so page 6 is accepted.
            if (last < first) std::swap(first, last);
            return page >= first && page <= last;
        }
        if (last != none) return page <= last;
        if (first != none) return page >= first;
        return false;
    }
    std::size_t at = 0;
    // For "3,7" the pieces start at 0 and 2; then `at` becomes 4 and ends the loop. With a
    // trailing comma `at` equals the size, which substr still accepts.
    while (at <= list.size()) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        if (numberOr(list.substr(at, comma - at), -1) == page) return true;
        at = comma + 1;
    }
    return false;
}

bool IsSpeakerLabelText(const std::string& text, std::size_t start) {
    if (start >= text.size()) return false;
    // After trimming, a colon that ends the line has no blank behind it and does not count. Only
    // the first ": " is tested: "THE WITNESS: Yes" passes at index 11, "Q: Well: no" fails at 1.
    const std::string row = trimRight(text.substr(start));
    const std::size_t at = row.find(": ");
    return at != std::string::npos && at > 4;
}

bool IsSpeakerExcluded(const std::string& text, const std::vector<std::string>& exclusions) {
    const std::size_t colon = text.find(':');
    std::string after = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    while (!after.empty() && after.back() == ' ') after.pop_back();
    return std::any_of(exclusions.begin(), exclusions.end(), [&](const std::string& entry) {
        // An empty entry would be found in every text and exclude every speaker. Without a colon
        // `after` is empty, so no entry matches.
        return !entry.empty() && after.find(entry) != std::string::npos;
    });
}

STxLineBolding GetLineBolding(int mode, int flags, const std::string& text, bool speakerBolding,
                              bool speakerOnly) {
    const bool question = (flags & TXLINE_QUESTION) != 0;
    const bool answer = (flags & TXLINE_ANSWER) != 0;
    const bool designated = (flags & TXLINE_QA_START) != 0;
    const bool speaker = (flags & TXLINE_COLLOQUY_START) != 0;
    STxLineBolding bolding;
    switch (mode) {
        case 0:
            bolding.whole = question;
            break;
        case 1:
            bolding.whole = answer;
            break;
        case 2:
            bolding.whole = true;
            break;
        case 4:
            bolding.whole = question || answer;
            break;
        case 5:
        case 6:
        case 7:
            // Only the line that starts the question or answer has a designation to bold. "  Q.
            // Did" gives 4: two blanks, the letter and the period.
            if (designated && question && mode != 6) bolding.prefix = designationLength(text, 'Q');
            if (designated && answer && mode != 5) bolding.prefix = designationLength(text, 'A');
            break;
        default:
            break;
    }
    // Replaces the mode's result, prefix included, so it has to come last.
    if (speaker && speakerBolding && !speakerOnly) bolding = {true, 0};
    return bolding;
}

STxSignatureSpot GetSignatureSpot(bool placed, int placedLine, int placedColumn, int highestLineNumber) {
    if (placed) return {placedLine, placedColumn, std::max(placedLine, 6)};
    return {highestLineNumber - 5, 37, 6};
}

STxSignatureDraw GetSignatureDraw(const STxSignatureSpot& spot, bool placed, int bottom, int lineHeight,
                                  int fontHeight, int charWidth, int left, bool multiRow,
                                  bool breakAfterColumn, bool ruled, int bitmapWidth) {
    const int h = lineHeight;
    const int f = fontHeight;
    STxSignatureDraw draw;
    draw.x = left + (spot.column < 1 ? 0 : spot.column * charWidth);
    // With bottom 100, H 20 and F 16, a single unruled row goes 60, 35, 31, 47 and, with g = 20,
    // gives imageY 67. If ruled, b drops to 43 and g to 12, giving 55.
    int b = bottom - 2 * h;
    if (multiRow && breakAfterColumn) b -= h + h / 4;
    b -= h + h / 4;
    if (!multiRow) b -= f / 4;
    b += f;
    int g = 5 * f / 4;
    if (ruled) {
        b -= f / 4;
        g = multiRow ? f / 2 : 3 * f / 4;
    }
    draw.imageY = b + g;
    draw.sealY = draw.imageY + (spot.line < spot.sealLine ? (spot.sealLine - spot.line) * f : 0);
    draw.sealX = placed ? draw.x + 3 * bitmapWidth / 4 : draw.x;
    return draw;
}

std::optional<std::pair<int, int>> SelectedRowColumns(const CTranscriptRange& range, int pageIndex,
                                                      int lineNumber, int rowStart, int rowEnd) {
    const CTranscriptPoint start = range.GetStart();
    const CTranscriptPoint end = range.GetEnd();
    const int startPage = static_cast<int>(start.GetPage());
    const int endPage = static_cast<int>(end.GetPage());
    const int startLine = static_cast<int>(start.GetLine());
    const int endLine = static_cast<int>(end.GetLine());
    if (pageIndex < startPage || pageIndex > endPage) return std::nullopt;
    if (pageIndex == startPage && lineNumber < startLine) return std::nullopt;
    if (pageIndex == endPage && lineNumber > endLine) return std::nullopt;
    const int length = rowEnd - rowStart;
    // Positions count from the line's start, columns from the row's. For row 40 to 80 and a
    // selection from 30 to 50 on this line, first is -10, raised to 0, and last is 10. A selection
    // ending before the row makes last zero or less, so nothing is returned.
    const int first = pageIndex == startPage && lineNumber == startLine
                          ? static_cast<int>(start.GetPosition()) - rowStart
                          : 0;
    const int last = pageIndex == endPage && lineNumber == endLine
                         ? std::min(length, static_cast<int>(end.GetPosition()) - rowStart)
                         : length;
    if (first > length || std::max(first, 0) >= last) return std::nullopt;
    return std::pair<int, int>{std::max(first, 0), last};
}
