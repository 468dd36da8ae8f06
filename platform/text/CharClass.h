#pragma once
#include <string>
#include <string_view>

namespace plat::text {

// Character classes and letter case of Windows-1252, independent of the host's locales.
bool isAlpha(char c);
bool isUpper(char c);
bool isLower(char c);
bool isAlphaNumeric(char c);
// A printable character that is neither a blank (space, no-break space), a letter nor a
// digit 0-9 (ispunct).
bool isPunct(char c);
// The Unicode class of the character's UTF-16 unit (iswalpha, iswalnum): letters of every
// kind and the decimal digits, so superscript digits and symbols such as the euro sign are
// neither.
bool isWideAlpha(char c);
bool isWideAlphaNumeric(char c);
char toUpper(char c);
char toLower(char c);
std::string toUpper(std::string_view text);
std::string toLower(std::string_view text);

// Byte-wise comparison after folding letter case: <0, 0 or >0 (the order of _stricmp).
int compareNoCase(std::string_view a, std::string_view b);
bool equalNoCase(std::string_view a, std::string_view b);
bool startsWithNoCase(std::string_view text, std::string_view prefix);
bool endsWithNoCase(std::string_view text, std::string_view suffix);

enum class Collation {
    Standard,  // accented letters sort with their base letter
    Spanish,   // as Standard, but Ñ is a letter of its own after N
};

// Dictionary order of two Windows-1252 texts: letters compare by their base letter
// first, accents break ties after that, and letter case (lower before upper) last.
// collate() is the case-sensitive order (strcoll), collateNoCase() stops before the
// case step (_stricoll).
int collate(std::string_view a, std::string_view b, Collation collation = Collation::Standard);
int collateNoCase(std::string_view a, std::string_view b, Collation collation = Collation::Standard);

// Sort keys: byte strings whose order (std::string's, by unsigned bytes) is the order of
// collate() and collateNoCase(), for maps and sorts that compare one text many times. Keys of
// two texts are equal exactly when the comparison gives 0.
std::string sortKey(std::string_view text, Collation collation = Collation::Standard);
std::string sortKeyNoCase(std::string_view text, Collation collation = Collation::Standard);

}  // namespace plat::text
