#pragma once
#include <string>
#include <vector>

// Private-profile (INI) files: "[section]" lines and "key=value" lines, names matched
// without regard to letter case; LF, CRLF and CR end a line. A file name without a folder lives
// in $XDG_CONFIG_HOME/tessaly. A file over 16 MiB is no profile: it reads as missing and is not
// rewritten.
namespace plat::reg {

// The value with surrounding blanks and one pair of enclosing quotes removed; the default
// when the file, the section or the key is missing.
std::string readProfileString(const std::string& file, const std::string& section, const std::string& key,
                              const std::string& defaultValue);
// The leading decimal number of the value (a '-' sign allowed), the nearest int beyond an int's
// range; the default when there is none.
int readProfileInt(const std::string& file, const std::string& section, const std::string& key,
                   int defaultValue);
// Sets a key (adding the section and the file when missing). A null value deletes the key,
// a null key the whole section. The file is replaced in one step; false when it cannot be written,
// or when a line could not hold the names or the value so that they read back: a line end or NUL
// in any, a ']' in the section or blanks around it, a key that is empty, holds '=', has blanks
// around it or starts with ';' or '['.
bool writeProfileString(const std::string& file, const std::string& section, const char* key,
                        const char* value);
std::vector<std::string> readProfileSectionNames(const std::string& file);
std::vector<std::string> readProfileKeys(const std::string& file, const std::string& section);

}  // namespace plat::reg
