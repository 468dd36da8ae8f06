#include "foundation/text/WordBoundary.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/text/TextHelpers.h"
#include "platform/text/CharClass.h"

namespace {

bool isSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

bool IsWordBoundary(std::string_view text, std::size_t p) {
    if (p == 0 || p >= text.size()) return true;
    // No token holds a blank, and a scan reaches a run of non-blanks in the same state however
    // the text before it looked: the run around p decides alone.
    if (isSpace(text[p - 1]) || isSpace(text[p])) return true;
    std::size_t runStart = p;
    while (runStart > 0 && !isSpace(text[runStart - 1])) --runStart;
    std::size_t runEnd = p;
    while (runEnd < text.size() && !isSpace(text[runEnd])) ++runEnd;
    // The run as a text of its own, NUL-free so that the scanner sees all of it.
    std::string run(text.substr(runStart, runEnd - runStart));
    for (char& c : run)
        if (c == '\0') c = ' ';
    const std::size_t at = p - runStart;
    std::vector<char> word(run.size() + 1);
    int position = 0;
    int tokenStart = 0;
    while (NextWordToken(run.c_str(), position, word.data(), static_cast<int>(word.size()), &tokenStart,
                         false)) {
        const std::size_t start = static_cast<std::size_t>(tokenStart);
        if (start >= at) return true;
        const std::size_t length = std::strlen(word.data());
        std::size_t wordStart = start;
        while (wordStart < start + length && plat::text::isPunct(run[wordStart])) ++wordStart;
        if (wordStart < at && at < start + length) return false;
    }
    return true;
}
