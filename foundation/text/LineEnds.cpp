/*
 * Splits text into views of its lines without copying, so the text must outlive them.
 */
#include "foundation/text/LineEnds.h"

std::size_t LineEndLength(std::string_view bytes) {
    std::size_t returns = 0;
    while (returns + 1 < kMaxLineEndLength && returns < bytes.size() && bytes[returns] == '\r') ++returns;
    if (returns < bytes.size() && bytes[returns] == '\n') return returns + 1;
    // Without a line feed after them, returns count one at a time: CR CR LF gives 3, but CR CR
    // before a letter gives 1, so two lines end.
    return returns > 0 ? 1 : 0;
}

bool NextTextLine(std::string_view text, std::size_t& pos, std::string_view& line) {
    if (pos >= text.size()) return false;
    std::size_t end = pos;
    while (end < text.size() && !IsLineEndByte(static_cast<unsigned char>(text[end]))) ++end;
    line = text.substr(pos, end - pos);
    // For "a\r\nb" from 0, the line is "a" and pos becomes 3. At the end of the text the length is
    // 0.
    pos = end + LineEndLength(text.substr(end, kMaxLineEndLength));
    return true;
}

std::vector<std::string_view> SplitTextLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::string_view line;
    for (std::size_t pos = 0; NextTextLine(text, pos, line);) lines.push_back(line);
    return lines;
}
