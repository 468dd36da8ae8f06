#pragma once
#include <optional>
#include <string_view>

namespace plat::text {

// The character an RTF control word or control symbol stands for, by its name without the
// backslash ("emdash", "bullet", "~"): the characters RTF writes as words of their own, which a
// word processor writes for its dashes, quotes and fixed spaces. U+0000 for one that shows
// nothing (the optional hyphen "-", the zero-width joiners and direction marks); none for any
// other word. Shared by the RTF readers so that they read the same text.
std::optional<char16_t> rtfCharacter(std::string_view word);

}  // namespace plat::text
