#pragma once
#include <string>

namespace plat::gfx {

// A font as the system describes it. Height follows the system's rule: negative is the
// character height in device pixels, positive the cell height (character plus internal
// leading), 0 a default size. Weight 400 is normal and 700 bold; 0 means normal. The
// escapement turns text output counter-clockwise in tenths of a degree (900: written upwards).
struct FontSpec {
    std::string face;
    int height = 0;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int escapement = 0;

    bool operator==(const FontSpec&) const = default;
};

// The stock fonts the system asks for by name.
enum class StockFont {
    System,      // the bold system font of captions and old dialogs
    AnsiVar,     // the ANSI variable-pitch font that dialogs put on their controls
    AnsiFixed,   // the ANSI fixed-pitch font
    DefaultGui,  // the default font of dialogs and controls
};
FontSpec stockFont(StockFont which);

// The installed face that stands in for a face the system asks for: Liberation Sans for Arial
// and the dialog faces, Liberation Serif for Times New Roman, Liberation Mono for Courier New.
// Other faces are returned unchanged and fontconfig picks the closest match.
std::string hostFace(const std::string& face);

// The height for a font of the given point size at the given resolution (always negative).
int heightForPoints(int points, int dpi);

}  // namespace plat::gfx
