#include "platform/text/RtfCharacters.h"

#include <utility>

namespace plat::text {

std::optional<char16_t> rtfCharacter(std::string_view word) {
    static constexpr std::pair<std::string_view, char16_t> kCharacters[] = {
        {"emdash", 0x2014},
        {"endash", 0x2013},
        {"emspace", 0x2003},
        {"enspace", 0x2002},
        {"qmspace", 0x2005},
        {"bullet", 0x2022},
        {"lquote", 0x2018},
        {"rquote", 0x2019},
        {"ldblquote", 0x201C},
        {"rdblquote", 0x201D},
        {"~", 0x00A0},
        {"_", 0x2011},
        {"zwbo", 0x200B},
        {"zwnbo", 0x2060},
        {"zwj", 0x200D},
        {"zwnj", 0x200C},
        {"ltrmark", 0x200E},
        {"rtlmark", 0x200F},
        {"-", 0},
        {"|", 0},
        {":", 0},
    };
    for (const auto& [name, character] : kCharacters)
        if (word == name) return character;
    return std::nullopt;
}

}  // namespace plat::text
