/*
 * Generates plain-text transcripts with a known layout as input for import tests.
 * MakeTextTranscript appends one page after another to a single string, and WriteTextTranscript
 * stores that string unchanged. The optional parts of a page come in a fixed order, with the page
 * number either first or last.
 */
#include "importlib/tests/support/TextTranscriptGen.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace importtest {

std::string LineText(int page, int line) {
    static const char* const words[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot"};
    return "Page " + std::to_string(page) + " line " + std::to_string(line) + " " + words[(page + line) % 6] +
           " text";
}

std::string PageNumberText(PageNumberStyle style, int number) {
    const std::string n = std::to_string(number);
    switch (style) {
        case PageNumberStyle::None:
            return {};
        case PageNumberStyle::Plain:
            return n;
        case PageNumberStyle::Dashed:
            return "-" + n + "-";
        case PageNumberStyle::PageWord:
            return "Page " + n;
        case PageNumberStyle::VolumePage:
            return "IV Page " + n;
    }
    return n;
}

std::string MakeTextTranscript(const TextTranscriptLayout& l) {
    std::string out;
    // Counts timed lines across the whole document, so the clock doesn't restart on a new page.
    int second = 0;
    const auto line = [&](const std::string& s) { out += s + l.eol; };
    for (int p = 0; p < l.pages; ++p) {
        if (p > 0 && l.formFeeds) out += '\f';
        // Affects only the printed number. With firstPage 5 and pageNumbers {1: 0}, the second
        // page prints no number, yet its lines still say "Page 6".
        const int printed = l.pageNumbers.count(p) ? l.pageNumbers.at(p) : l.firstPage + p;
        std::string pageNumberLine;
        if (l.pageNumberStyle != PageNumberStyle::None && printed > 0)
            pageNumberLine =
                std::string(l.pageNumberIndent, ' ') + PageNumberText(l.pageNumberStyle, printed);
        if (l.pageNumberOnTop && !pageNumberLine.empty()) line(pageNumberLine);
        if (!l.header.empty()) line(l.header);
        for (int i = 0; i < l.blankBefore; ++i) line("");
        if (p == 0 && !l.clip.empty()) line("[" + l.clip + "]");
        const int count = l.pageLines.count(p) ? l.pageLines.at(p) : l.linesPerPage;
        const bool numbered = !l.unnumberedPages.count(p);
        for (int n = 1; n <= count; ++n) {
            // Keyed by 0-based page and 1-based line. These blank lines get neither a clock time
            // nor a line number.
            if (auto it = l.blankRuns.find({p, n}); it != l.blankRuns.end())
                for (int i = 0; i < it->second; ++i) line("");
            std::string s;
            if (l.clockTimes) {
                char t[16];
                // The 3661st second gives "11:01:01 ". Hours run from 10 to 19 and then start
                // again at 10.
                std::snprintf(t, sizeof t, "%02d:%02d:%02d ", 10 + second / 3600 % 10, second / 60 % 60,
                              second % 60);
                s += t;
                ++second;
            }
            s += std::string(l.numberIndent, ' ');
            if (numbered) {
                std::string num = std::to_string(n);
                // 7 becomes " 7" or "7 ". Numbers of three digits aren't cut, so they push the
                // text one column to the right.
                if (num.size() < 2) num = l.rightAlignNumbers ? " " + num : num + " ";
                s += num + std::string(l.gap, ' ');
            } else {
                // Two columns stand in for the number, which keeps the text aligned with that of
                // numbered pages.
                s += std::string(2 + l.gap, ' ');
            }
            s += l.text ? l.text(l.firstPage + p, n) : LineText(l.firstPage + p, n);
            line(s);
        }
        for (int i = 0; i < l.blankAfter; ++i) line("");
        if (!l.footer.empty()) line(l.footer);
        if (!l.pageNumberOnTop && !pageNumberLine.empty()) line(pageNumberLine);
    }
    return out;
}

void WriteTextTranscript(const std::filesystem::path& path, const TextTranscriptLayout& layout) {
    // Binary mode keeps the line endings as generated; text mode on Windows would turn "\r\n" into
    // "\r\r\n".
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    const std::string text = MakeTextTranscript(layout);
    f.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!f) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace importtest
