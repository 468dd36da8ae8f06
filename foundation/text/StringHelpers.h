#pragma once
#include <string>
#include <vector>

// The value in decimal, padded with leading zeros to `width` characters ("007" for 7 and 3).
std::string FormatZeroPadded(long value, int width);

// Empties `out`, then appends each token of the text, in order, that lies between any of the
// delimiter characters; runs of delimiters and delimiters at either end give no empty tokens.
void SplitToArray(const std::string& text, const std::string& delimiters, std::vector<std::string>& out);
