#pragma once
#include <string>
#include <vector>

// Small readers of the values in Tvx and .trn XML. Every one reads only inside the text given.
namespace tvxtext {

// The leading decimal number of a text (blanks, then an optional sign, then digits); 0 when
// there are no digits; values beyond 32 (Decimal64: 64) bits are clamped.
int Decimal(const std::string& text);
long long Decimal64(const std::string& text);

// Reads numbers as scanf would with a format of "%d" conversions, blanks (any run of white space,
// also none) and literal characters. Returns how many numbers were read before the text stopped
// matching; the later values are left as they are.
int ScanNumbers(const std::string& text, const char* format, int* values, int count);

// The parts of a text between runs of blanks.
std::vector<std::string> SplitAtBlanks(const std::string& text);

}  // namespace tvxtext
