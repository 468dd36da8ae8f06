#pragma once
#include <string>
#include <vector>

// Readers of values in Tvx and .trn XML that the transcript XML readers' helpers do not cover.
// Every one reads only inside the text given.
namespace tvxtext {

// The leading decimal number of a text (blanks, then an optional sign, then digits); 0 when
// there are no digits; values beyond 64 bits are clamped. (32-bit values: xmlimport::Decimal.)
long long Decimal64(const std::string& text);

// The parts of a text between runs of blanks.
std::vector<std::string> SplitAtBlanks(const std::string& text);

}  // namespace tvxtext
