/*
 * Maps requested face names to installed ones, converts point sizes to font heights and supplies
 * the stock fonts. The functions share no state and do not call one another. stockFont returns the
 * system's own face names, and hostFace has a row for each of them, so a stock font still needs
 * hostFace before it names a Liberation face.
 */
#include "platform/gfx/Font.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace plat::gfx {

namespace {

// Comparing sizes first keeps std::equal from reading past the end of b. The casts matter because
// std::tolower is undefined for negative char values.
bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::string hostFace(const std::string& face) {
    struct Substitute {
        std::string_view face;
        std::string_view host;
    };
    static constexpr std::array<Substitute, 13> kTable = {{
        {"Arial", "Liberation Sans"},
        {"Helvetica", "Liberation Sans"},
        {"MS Sans Serif", "Liberation Sans"},
        {"Microsoft Sans Serif", "Liberation Sans"},
        {"MS Shell Dlg", "Liberation Sans"},
        {"MS Shell Dlg 2", "Liberation Sans"},
        {"Tahoma", "Liberation Sans"},
        {"System", "Liberation Sans"},
        {"", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Times", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"Courier", "Liberation Mono"},
    }};
    // Only whole names match, so "Arial Black" passes through unchanged although "Arial" has a
    // row.
    for (const auto& row : kTable) {
        if (equalsNoCase(row.face, face)) return std::string(row.host);
    }
    return face;
}

// For 10 points at 96 dpi, (960 + 36) / 72 gives 13 and the result is -13, a character height.
int heightForPoints(int points, int dpi) {
    // Rounded to the nearest pixel, as the system's MulDiv rounds.
    return -((points * dpi + 36) / 72);
}

FontSpec stockFont(StockFont which) {
    switch (which) {
        case StockFont::System:
            return FontSpec{"System", 16, 700};
        case StockFont::AnsiVar:
            return FontSpec{"MS Sans Serif", 13, 400};
        case StockFont::AnsiFixed:
            return FontSpec{"Courier", 13, 400};
        // Leaving the switch here lets the final return also serve any value outside the
        // enumerators.
        case StockFont::DefaultGui:
            break;
    }
    return FontSpec{"MS Shell Dlg", -11, 400};
}

}  // namespace plat::gfx
