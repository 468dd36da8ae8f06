#pragma once
#include <string>
#include <string_view>

#include "platform/text/CharClass.h"

namespace plat::text {

// The collation of this process (the strcoll order of the system's word lists), chosen from the
// locale that the environment names for collation: the first of LC_ALL, LC_COLLATE and LANG that
// is set and not empty. A Spanish locale ("es_ES.UTF-8", "es", "Spanish_Spain.1252") gives
// Collation::Spanish, any other Collation::Standard; no installed locale is consulted.
// Read from the environment on first use; safe from any thread.
Collation processCollation();

// The language of that locale as the collation names it: "Spanish" for a Spanish locale,
// otherwise the locale name up to its first '_', '.' or '@' ("fr", "C"); "C" when nothing is set.
std::string processCollationLanguage();

// Chooses the process's collation from a locale name written as the environment writes it;
// an empty name reads the environment again.
void setProcessCollationLocale(std::string_view localeName);

}  // namespace plat::text
