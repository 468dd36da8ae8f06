#pragma once
#include <string>
#include <string_view>

namespace plat::text {

// The one codec between the system's Windows-1252 strings and the host's UTF-8.
// Windows-1252 bytes without a character (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the
// control characters of the same value, so that every byte survives a round trip.
std::string cp1252ToUtf8(std::string_view cp1252);

// UTF-8 to Windows-1252. Characters that Windows-1252 cannot hold, and bytes that are
// not valid UTF-8, become `replacement`.
std::string utf8ToCp1252(std::string_view utf8, char replacement = '?');

// The UTF-16 unit of one Windows-1252 byte: its Unicode character, which for every byte lies in
// the Basic Multilingual Plane. The five bytes without a character give the control character of
// the same value, as the codec does.
char16_t utf16Unit(unsigned char byte);

// UTF-16 units (as XML parsers deliver text) to Windows-1252: a character the code page lacks,
// and an unpaired surrogate, becomes '?'.
std::string utf16ToCp1252(std::u16string_view units);

// The Windows-1252 byte of a character, or -1 when the code page lacks it.
int cp1252Byte(char32_t codePoint);

// Whether every character of the UTF-8 text has a Windows-1252 form.
bool fitsCp1252(std::string_view utf8);

// A character by its code ("U+03A9"), and with `withName` its Unicode name after it
// ("U+03A9 GREEK CAPITAL LETTER OMEGA") when it has one.
std::string characterName(char32_t codePoint, bool withName = true);

// The characters of the UTF-8 text that have no Windows-1252 form, each named once by its code
// ("U+03A9, U+4E2D"), in the order they first appear; empty when the text fits. A byte that is
// no UTF-8 is named "invalid byte 0xNN". For messages that refuse a text rather than change it.
// With `withNames` each code is followed by the character's Unicode name
// ("U+03A9 GREEK CAPITAL LETTER OMEGA"), so that a reader who cannot see it knows which it is.
std::string charactersOutsideCp1252(std::string_view utf8, bool withNames = false);

}  // namespace plat::text
