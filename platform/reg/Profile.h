#pragma once
#include <string>
#include <vector>

// Private-profile (INI) files: "[section]" lines and "key=value" lines, names matched
// without regard to letter case. A file name without a folder lives in $XDG_CONFIG_HOME/tessaly.
namespace plat::reg {

// The value with surrounding blanks and one pair of enclosing quotes removed; the default
// when the file, the section or the key is missing.
std::string readProfileString(const std::string& file, const std::string& section, const std::string& key,
                              const std::string& defaultValue);
// The leading decimal number of the value (a '-' sign allowed); the default when there is none.
int readProfileInt(const std::string& file, const std::string& section, const std::string& key,
                   int defaultValue);
// Sets a key (adding the section and the file when missing). A null value deletes the key,
// a null key the whole section. The file is replaced in one step; false when it cannot be written.
bool writeProfileString(const std::string& file, const std::string& section, const char* key,
                        const char* value);
std::vector<std::string> readProfileSectionNames(const std::string& file);
std::vector<std::string> readProfileKeys(const std::string& file, const std::string& section);

}  // namespace plat::reg
