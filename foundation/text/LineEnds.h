#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

// Line ends of text a user gives the suite (load files, key facts, designations, transcripts):
// LF, CR LF and CR each end a line, whatever system wrote the file. Carriage returns right before
// a line feed belong to it, up to kMaxLineEndLength bytes in all: text converted to CR LF twice
// holds CR CR LF, and that ends one line, not two.
constexpr std::size_t kMaxLineEndLength = 4;

inline bool IsLineEndByte(int c) {
    return c == '\r' || c == '\n';
}

// The length of the line end at the start of `bytes`, 0 when none starts there. `bytes` holds at
// least kMaxLineEndLength bytes, or fewer only where the text ends.
std::size_t LineEndLength(std::string_view bytes);

// The line that starts at `pos` (without its line end) and moves `pos` past its line end. False
// when `pos` is at the end of the text: a text that ends with a line end has no empty last line.
bool NextTextLine(std::string_view text, std::size_t& pos, std::string_view& line);

// Every line of the text, as NextTextLine gives them.
std::vector<std::string_view> SplitTextLines(std::string_view text);
