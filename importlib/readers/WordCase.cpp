/*
 * Applies the case rules to one word in a fixed order, where the first rule that fits decides.
 */
#include "importlib/readers/WordCase.h"

#include <algorithm>
#include <cctype>

std::string ProperCaseWord(const std::string& word) {
    if (word.empty()) return {};
    std::string low = word;
    std::transform(low.begin(), low.end(), low.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* a : kCaseAcronyms)
        if (low == a) return word;
    if (low.find_first_not_of("ivx") == std::string::npos) return word;
    if (low == "to" || low == "of") return low;
    int notCapital = 0;
    for (char c : word)
        if (!(c >= 'A' && c <= 'Z')) ++notCapital;
    // One character other than a capital is tolerated: "McDONALD" becomes "McDonald" and "O'BRIEN"
    // becomes "O'brien", while "Smith" has four and stays as written.
    if (notCapital > 1) return word;
    std::string out = low;
    out[0] = word[0];
    if (out.size() >= 3 && low.compare(0, 2, "mc") == 0) out[2] = word[2];
    return out;
}
