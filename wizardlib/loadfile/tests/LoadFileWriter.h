#pragma once
#include <string>
#include <vector>

// Writes load-file rows for the tests and the fuzz seeds: fields joined by the field delimiter,
// each enclosed in the qualifier (a qualifier inside doubled) when there is one, and every row
// ended by the row delimiter. Delimiters are characters, as the parser takes them.
namespace loadfile_test {

inline std::string writeLoadFile(const std::vector<std::vector<std::string>>& rows,
                                 const std::string& fieldDelim, const std::string& textQual,
                                 const std::string& rowDelim) {
    std::string out;
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i) out += fieldDelim;
            if (textQual.empty()) {
                out += row[i];
                continue;
            }
            out += textQual;
            for (char c : row[i]) {
                out += c;
                if (c == textQual[0]) out += c;
            }
            out += textQual;
        }
        out += rowDelim;
    }
    return out;
}

}  // namespace loadfile_test
