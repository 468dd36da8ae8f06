/*
 * Lays transcript pages out as plain text: WriteAllPagesAsText fetches the pages one by one, the
 * page writer puts page number, heading and footing around the lines, and the line writer builds
 * each numbered line, with its label and continuations, as one string. The columns all derive from
 * the left margin, the two-column line number and the gap. A failed write is remembered in the
 * result, but the remaining pieces are still attempted.
 */
#include "transcript/text/TranscriptTextWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "transcript/text/SimpleFileWrapper.h"
#include "transcript/container/TXFile.h"

namespace {

constexpr int kLabelColumn = 69;
constexpr int kMinLabelGap = 4;
constexpr int kHeaderWidth = 64;
constexpr int kMaxHeaderIndent = 32;
constexpr int kPageNumberColumns = 61;

// Runs of blanks are written only for sensible counts; anything else writes none.
void AppendBlanks(std::string& out, int count) {
    if (count >= 1 && count <= 79) out.append(static_cast<std::size_t>(count), ' ');
}

int TextStartColumn(const PlainTextLayout& layout) {
    // Margin 5 and gap 3 put the text at column 10, with 2 columns for the line number.
    return layout.leftMargin + 2 + layout.gap;
}

std::string PageNumberText(const CTranscriptPage& page, const PlainTextLayout& layout) {
    const bool right = layout.pageNumberPosition == PlainTextLayout::TopRight ||
                       layout.pageNumberPosition == PlainTextLayout::BottomRight;
    // The width is that of a right-aligned field: margin 5 and gap 3 end the number at column 69.
    // On the left, width 0 starts it at the line's beginning, without the margin.
    const int width = right ? layout.leftMargin + layout.gap + kPageNumberColumns : 0;
    // A negative precision is taken as none: the number is not padded with zeros.
    const int precision = layout.zeroPadPageNumbers ? layout.pageNumberDigits : -1;
    char text[256];
    // The limits keep the result inside the buffer. A negative width would also make printf align
    // to the left. With 4 digits of padding page 12 becomes "0012".
    std::snprintf(text, sizeof text, "%*.*ld\n", std::clamp(width, 0, 200), std::min(precision, 40),
                  static_cast<long>(page.GetPageNumber()));
    return text;
}

// A header or footer of one line is centred over the text; one of several lines is written as is.
std::string IndentedHeading(const std::string& text, const PlainTextLayout& layout) {
    std::string out;
    if (text.find('\n') == std::string::npos) {
        const int textStart = TextStartColumn(layout);
        // With text starting at column 10, a heading of 20 characters gets (64 - 10 - 20) / 2 + 10
        // = 27 blanks. A very long heading gives a count below 1, for which AppendBlanks writes
        // nothing.
        const int indent = (kHeaderWidth - textStart - static_cast<int>(text.size())) / 2 + textStart;
        AppendBlanks(out, std::min(indent, kMaxHeaderIndent));
    }
    return out + text;
}

}  // namespace

bool WriteAsText(const CNumberedLine& line, CSimpleFileWrapper& file, const PlainTextLayout& layout,
                 bool showLineNumber) {
    std::string out;
    const char* label = line.GetLabel();
    int leftMargin = layout.leftMargin;
    if (layout.showLabels && layout.labelsInFront && label) {
        out += label;
        out += ' ';
        // The label and its blank use up part of the margin: with margin 10, "Q" leaves 8 blanks
        // and the line number stays in its column. A label wider than the margin pushes the number
        // to the right.
        leftMargin -= static_cast<int>(std::strlen(label)) + 1;
    }
    AppendBlanks(out, leftMargin);
    if (showLineNumber) {
        char number[16];
        std::snprintf(number, sizeof number, "%2d", line.GetLineNumber());
        out += number;
    } else {
        // Two blanks stand in for the hidden number, so the text keeps its column.
        out += "  ";
    }
    AppendBlanks(out, layout.gap);

    const bool labelAfter = layout.showLabels && !layout.labelsInFront && label;
    const std::string& text = line.GetText();
    std::size_t from = 0;
    for (;;) {
        const std::size_t lineFeed = text.find('\n', from);
        const std::size_t to = lineFeed == std::string::npos ? text.size() : lineFeed;
        out.append(text, from, to - from);
        if (labelAfter) {
            // `out` holds all physical lines so far, so the column counts from its last line feed.
            // Text ending at column 40 gets 29 blanks; at column 67 it gets the minimum of 4. The
            // label is repeated after each physical line.
            const std::size_t lineStart = out.rfind('\n');
            const int column =
                static_cast<int>(lineStart == std::string::npos ? out.size() : out.size() - lineStart - 1);
            out.append(static_cast<std::size_t>(std::max(kLabelColumn - column, kMinLabelGap)), ' ');
            out += label;
        }
        if (lineFeed == std::string::npos) break;
        // Continuations start under the text of the first physical line.
        out += '\n';
        AppendBlanks(out, TextStartColumn(layout));
        from = lineFeed + 1;
    }
    out += '\n';
    // A numbered line that already spans several physical lines gets no extra empty line.
    if (layout.doubleSpacing && text.find('\n') == std::string::npos) out += '\n';
    return file.WriteText(out);
}

bool WriteAsText(const CTranscriptPage& page, CSimpleFileWrapper& file, const PlainTextLayout& layout) {
    const bool pageNumberShown = layout.forceNumbers || !(page.GetPageFlags() & TXPAGE_NO_PAGE_NUMBER);
    const bool lineNumbersShown = layout.forceNumbers || !(page.GetPageFlags() & TXPAGE_NO_LINE_NUMBERS);
    const bool numberOnTop = layout.pageNumberPosition == PlainTextLayout::TopLeft ||
                             layout.pageNumberPosition == PlainTextLayout::TopRight;
    const std::string doubleSpace = layout.doubleSpacing ? "\n" : "";

    std::string top;
    if (numberOnTop && pageNumberShown) top += PageNumberText(page, layout);
    if (layout.doubleSpacing) top += "\n\n\n";
    if (layout.headerAndFooter && !page.GetHeader().empty())
        top += IndentedHeading(page.GetHeader(), layout) + "\n" + doubleSpace;
    bool written = file.WriteText(top);

    // The call stands before the "&&", so an earlier failure does not skip the lines that follow.
    for (const CNumberedLine* line = page.GetFirstLine(); line; line = line->GetNext())
        written = WriteAsText(*line, file, layout, lineNumbersShown) && written;

    std::string bottom;
    if (layout.headerAndFooter && !page.GetFooter().empty())
        bottom += doubleSpace + IndentedHeading(page.GetFooter(), layout) + "\n";
    bottom += doubleSpace;
    if (!numberOnTop && pageNumberShown) bottom += PageNumberText(page, layout);
    bottom += doubleSpace;
    // The form feed comes last, after footer and page number, so the next page's top begins the
    // new sheet.
    if (layout.formFeeds) bottom += "\f\n";
    return file.WriteText(bottom) && written;
}

bool WriteAllPagesAsText(CTXFile& transcript, CSimpleFileWrapper& file, const PlainTextLayout& layout) {
    bool written = true;
    for (unsigned index = 0; index < transcript.GetPageCount(); ++index) {
        CTranscriptPage* page = transcript.GetPage(index);
        // A page left out this way does not turn the result false; only failed writes do.
        if (!page) continue;
        written = WriteAsText(*page, file, layout) && written;
        transcript.ReleasePage(page);
    }
    return written;
}
