#pragma once
#include <vector>

#include "foundation/tzfc/TzfcString.h"

// Byte-string helpers of the name parsing.
namespace wizard {

// Empties `tokens`, then appends every maximal run of characters that are not in `separators`
// (no empty tokens); returns the number of tokens.
int Split(const TZFC::LString& text, const char* separators, std::vector<TZFC::LString>& tokens);
// Remove white space (isspace; a byte of 128 or more is never white space) at the start / end.
void TrimLeft(TZFC::LString& text);
void TrimRight(TZFC::LString& text);

}  // namespace wizard
