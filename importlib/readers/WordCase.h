#pragma once
#include <string>

// Words kept as written by the name and structure case rules.
inline constexpr const char* kCaseAcronyms[] = {"usa", "us", "gmc", "gec", "imf", "who", "nato", "un", "eu"};

// The display case of one word of a name or heading: acronyms, Roman numerals and mixed-case
// words stay as written, "to" and "of" are lower case, capitals become title case (Mc names
// keep the case of their third letter).
std::string ProperCaseWord(const std::string& word);
