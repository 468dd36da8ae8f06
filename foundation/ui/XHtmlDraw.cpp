/*
 * Draws a single run of text with a small set of HTML-like tags into a rectangle. Draw first turns
 * entities into two-byte codes, then walks the text from tag to tag, with a Walker holding the
 * pen, font, colours and style counts. All painting goes to an off-screen picture that is copied
 * to the target at the end, or left out when only measuring. The position of a link, its address
 * and the right edge of the text are handed back through the parameter structure, in the target's
 * coordinates, while the Walker's pen counts from the rectangle's left edge.
 */
#include "foundation/ui/XHtmlDraw.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <string_view>

#include "platform/gfx/DC.h"

namespace gfx = plat::gfx;

namespace {

// Marks an entity inside the working text: this byte, then the entity's code.
constexpr char kEntityMark = '\x01';

// One entity as it is written in the text and the character it is shown as. Draw refers to a row
// by its position, so rows and codes move together when the table changes.
struct Entity {
    std::string_view text;
    // A Windows-1252 code, such as 128 for the euro sign; the non-breaking space is drawn as an
    // ordinary one, 32.
    unsigned char character;
};

// The entity rows in order; a row's code is its position plus 2.
constexpr std::array<Entity, 54> kEntities = {{
    {"&amp;", 38},     {"&bull;", 149},   {"&cent;", 162},   {"&copy;", 169},   {"&deg;", 176},
    {"&euro;", 128},   {"&frac12;", 189}, {"&frac14;", 188}, {"&gt;", 62},      {"&iquest;", 191},
    {"&lt;", 60},      {"&micro;", 181},  {"&middot;", 183}, {"&nbsp;", 32},    {"&para;", 182},
    {"&plusmn;", 177}, {"&pound;", 163},  {"&quot;", 34},    {"&reg;", 174},    {"&sect;", 167},
    {"&sup1;", 185},   {"&sup2;", 178},   {"&times;", 215},  {"&trade;", 153},  {"&apos;", 39},
    {"&#xA0;", 32},    {"&#xA7;", 167},   {"&#x20AC;", 128}, {"&#x201A;", 130}, {"&#x192;", 131},
    {"&#x201E;", 132}, {"&#x2026;", 133}, {"&#x2020;", 134}, {"&#x2021;", 135}, {"&#x2C6;", 136},
    {"&#x2030;", 137}, {"&#x160;", 138},  {"&#x2039;", 139}, {"&#x152;", 140},  {"&#x17D;", 142},
    {"&#x2018;", 145}, {"&#x2019;", 146}, {"&#x201C;", 147}, {"&#x201D;", 148}, {"&#x2022;", 149},
    {"&#x2013;", 150}, {"&#x2014;", 151}, {"&#x2DC;", 152},  {"&#x2122;", 153}, {"&#x161;", 154},
    {"&#x203A;", 155}, {"&#x153;", 156},  {"&#x17E;", 158},  {"&#x178;", 159},
}};

// A colour name with its value; ParseColor compares names without regard to case and takes the
// first row that matches.
struct NamedColor {
    std::string_view name;
    unsigned value;  // 0xRRGGBB, or a system colour index when isSystem
    // A system colour is looked up when the name is parsed, so no fixed value is stored for it.
    bool isSystem;
};

// The HTML colour names, three of them with their own values, and the system colour names.
constexpr NamedColor kColors[] = {
    {"AliceBlue", 0xF0F8FF, false},
    {"AntiqueWhite", 0xFAEBD7, false},
    {"Aqua", 0x00FFFF, false},
    {"Aquamarine", 0x7FFFD4, false},
    {"Azure", 0xF0FFFF, false},
    {"Beige", 0xF5F5DC, false},
    {"Bisque", 0xFFE4C4, false},
    {"Black", 0x000000, false},
    {"BlanchedAlmond", 0xFFFFCD, false},
    {"Blue", 0x0000FF, false},
    {"BlueViolet", 0x8A2BE2, false},
    {"Brown", 0xA52A2A, false},
    {"BurlyWood", 0xDEB887, false},
    {"CadetBlue", 0x5F9EA0, false},
    {"Chartreuse", 0x7FFF00, false},
    {"Chocolate", 0xD2691E, false},
    {"Coral", 0xFF7F50, false},
    {"CornflowerBlue", 0x6495ED, false},
    {"Cornsilk", 0xFFF8DC, false},
    {"Crimson", 0xDC143C, false},
    {"Cyan", 0x00FFFF, false},
    {"DarkBlue", 0x00008B, false},
    {"DarkCyan", 0x008B8B, false},
    {"DarkGoldenRod", 0xB8860B, false},
    {"DarkGray", 0xA9A9A9, false},
    {"DarkGreen", 0x006400, false},
    {"DarkKhaki", 0xBDB76B, false},
    {"DarkMagenta", 0x8B008B, false},
    {"DarkOliveGreen", 0x556B2F, false},
    {"DarkOrange", 0xFF8C00, false},
    {"DarkOrchid", 0x9932CC, false},
    {"DarkRed", 0x8B0000, false},
    {"DarkSalmon", 0xE9967A, false},
    {"DarkSeaGreen", 0x8FBC8F, false},
    {"DarkSlateBlue", 0x483D8B, false},
    {"DarkSlateGray", 0x2F4F4F, false},
    {"DarkTurquoise", 0x00CED1, false},
    {"DarkViolet", 0x9400D3, false},
    {"DeepPink", 0xFF1493, false},
    {"DeepSkyBlue", 0x00BFFF, false},
    {"DimGray", 0x696969, false},
    {"DodgerBlue", 0x1E90FF, false},
    {"FireBrick", 0xB22222, false},
    {"FloralWhite", 0xFFFAF0, false},
    {"ForestGreen", 0x228B22, false},
    {"Fuchsia", 0xFF00FF, false},
    {"Gainsboro", 0xDCDCDC, false},
    {"GhostWhite", 0xF8F8FF, false},
    {"Gold", 0xFFD700, false},
    {"GoldenRod", 0xDAA520, false},
    {"Gray", 0x7F7F7F, false},
    {"Green", 0x008000, false},
    {"GreenYellow", 0xADFF2F, false},
    {"HoneyDew", 0xF0FFF0, false},
    {"HotPink", 0xFF69B4, false},
    {"IndianRed", 0xCD5C5C, false},
    {"Indigo", 0x4B0082, false},
    {"Ivory", 0xFFFFF0, false},
    {"Khaki", 0xF0E68C, false},
    {"Lavender", 0xE6E6FA, false},
    {"LavenderBlush", 0xFFF0F5, false},
    {"Lawngreen", 0x7CFC00, false},
    {"LemonChiffon", 0xFFFACD, false},
    {"LightBlue", 0xADD8E6, false},
    {"LightCoral", 0xF08080, false},
    {"LightCyan", 0xE0FFFF, false},
    {"LightGoldenRodYellow", 0xFAFAD2, false},
    {"LightGrey", 0xD3D3D3, false},
    {"LightGreen", 0x90EE90, false},
    {"LightPink", 0xFFB6C1, false},
    {"LightSalmon", 0xFFA07A, false},
    {"LightSeaGreen", 0x20B2AA, false},
    {"LightSkyBlue", 0x87CEFA, false},
    {"LightSlateGray", 0x778899, false},
    {"LightSteelBlue", 0xB0C4DE, false},
    {"LightYellow", 0xFFFFE0, false},
    {"Lime", 0x00FF00, false},
    {"LimeGreen", 0x32CD32, false},
    {"Linen", 0xFAF0E6, false},
    {"Magenta", 0xFF00FF, false},
    {"Maroon", 0x800000, false},
    {"MediumAquaMarine", 0x66CDAA, false},
    {"MediumBlue", 0x0000CD, false},
    {"MediumOrchid", 0xBA55D3, false},
    {"MediumPurple", 0x9370DB, false},
    {"MediumSeaGreen", 0x3CB371, false},
    {"MediumSlateBlue", 0x7B68EE, false},
    {"MediumSpringGreen", 0x00FA9A, false},
    {"MediumTurquoise", 0x48D1CC, false},
    {"MediumVioletRed", 0xC71585, false},
    {"MidnightBlue", 0x191970, false},
    {"MintCream", 0xF5FFFA, false},
    {"MistyRose", 0xFFE4E1, false},
    {"Moccasin", 0xFFE4B5, false},
    {"NavajoWhite", 0xFFDEAD, false},
    {"Navy", 0x000080, false},
    {"OldLace", 0xFDF5E6, false},
    {"Olive", 0x808000, false},
    {"OliveDrab", 0x6B8E23, false},
    {"Orange", 0xFFA500, false},
    {"OrangeRed", 0xFF4500, false},
    {"Orchid", 0xDA70D6, false},
    {"PaleGoldenRod", 0xEEE8AA, false},
    {"PaleGreen", 0x98FB98, false},
    {"PaleTurquoise", 0xAFEEEE, false},
    {"PaleVioletRed", 0xDB7093, false},
    {"PapayaWhip", 0xFFEFD5, false},
    {"PeachPuff", 0xFFDAB9, false},
    {"Peru", 0xCD853F, false},
    {"Pink", 0xFFC0CB, false},
    {"Plum", 0xDDA0DD, false},
    {"PowderBlue", 0xB0E0E6, false},
    {"Purple", 0x800080, false},
    {"Red", 0xFF0000, false},
    {"RosyBrown", 0xBC8F8F, false},
    {"RoyalBlue", 0x4169E1, false},
    {"SaddleBrown", 0x8B4513, false},
    {"Salmon", 0xFA8072, false},
    {"SandyBrown", 0xF4A460, false},
    {"SeaGreen", 0x2E8B57, false},
    {"SeaShell", 0xFFF5EE, false},
    {"Sienna", 0xA0522D, false},
    {"Silver", 0xC0C0C0, false},
    {"SkyBlue", 0x87CEEB, false},
    {"SlateBlue", 0x6A5ACD, false},
    {"SlateGray", 0x708090, false},
    {"Snow", 0xFFFAFA, false},
    {"SpringGreen", 0x00FF7F, false},
    {"SteelBlue", 0x4682B4, false},
    {"Tan", 0xD2B48C, false},
    {"Teal", 0x008080, false},
    {"Thistle", 0xD8BFD8, false},
    {"Tomato", 0xFF6347, false},
    {"Turquoise", 0x40E0D0, false},
    {"Violet", 0xEE82EE, false},
    {"Wheat", 0xF5DEB3, false},
    {"White", 0xFFFFFF, false},
    {"WhiteSmoke", 0xF5F5F5, false},
    {"Yellow", 0xFFFF00, false},
    {"YellowGreen", 0x8BCD32, false},
    {"ActiveBorder", 10, true},
    {"ActiveCaption", 2, true},
    {"ActiveCaptionText", 9, true},
    {"AppWorkspace", 12, true},
    {"Background", 1, true},
    {"BtnFace", 15, true},
    {"BtnHighlight", 20, true},
    {"BtnHilight", 20, true},
    {"BtnShadow", 16, true},
    {"BtnText", 18, true},
    {"CaptionText", 9, true},
    {"Control", 15, true},
    {"ControlDark", 16, true},
    {"ControlDarkDark", 21, true},
    {"ControlLight", 20, true},
    {"ControlLightLight", 20, true},
    {"ControlText", 18, true},
    {"Desktop", 1, true},
    {"GradientActiveCaption", 27, true},
    {"GradientInactiveCaption", 28, true},
    {"GrayText", 17, true},
    {"Highlight", 13, true},
    {"HighlightText", 14, true},
    {"HotLight", 26, true},
    {"HotTrack", 26, true},
    {"InactiveBorder", 11, true},
    {"InactiveCaption", 3, true},
    {"InactiveCaptionText", 19, true},
    {"Info", 24, true},
    {"InfoBk", 24, true},
    {"InfoText", 23, true},
    {"Menu", 4, true},
    {"MenuText", 7, true},
    {"ScrollBar", 0, true},
    {"Window", 5, true},
    {"WindowFrame", 6, true},
    {"WindowText", 8, true},
};

// Tells whether the prefix stands at pos. pos may equal the text's size, which gives false for a
// non-empty prefix, but must not exceed it, or the unsigned subtraction would wrap round.
bool startsWithNoCase(const std::string& text, std::size_t pos, std::string_view prefix) {
    if (text.size() - pos < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // The casts are needed because std::toupper is undefined for negative values, which
        // characters above 127 have where char is signed.
        if (std::toupper(static_cast<unsigned char>(text[pos + i])) !=
            std::toupper(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// A height grows or shrinks in magnitude, whatever its sign.
void growFont(gfx::FontSpec& font, int by) {
    // A height of -12 grown by 2 becomes -14 and one of 12 becomes 14; a negative step shrinks
    // both.
    font.height += font.height < 0 ? -by : by;
}

// Turns the two-byte codes back into single characters. This happens only after the tags have been
// told apart, so a '<' written as an entity is drawn and never read as a tag.
std::string restoreEntities(const std::string& run) {
    std::string out;
    for (std::size_t i = 0; i < run.size(); ++i) {
        if (run[i] == kEntityMark && i + 1 < run.size()) {
            const auto code = static_cast<unsigned char>(run[++i]);
            // Codes run from 2 to 55 for the 54 rows; code 12, for example, is row 10, "&lt;", and
            // gives character 60. For another byte the mark is dropped and the byte itself is
            // kept.
            if (code >= 2 && code < 2 + kEntities.size()) {
                out += static_cast<char>(kEntities[code - 2].character);
                continue;
            }
        }
        out += run[i];
    }
    return out;
}

// The state of one Draw call while it walks the text.
struct Walker {
    // Bound to a picture that starts at 0,0, so coordinates used with it are relative to the
    // rectangle.
    gfx::DC& dc;  // the off-screen picture
    SHtmlDrawParams& params;
    bool underlineUrl;
    // The font Draw started with, which reset() returns to; font is the one that tags change.
    gfx::FontSpec keptFont;
    gfx::FontSpec font;
    gfx::Color text;
    gfx::Color background;
    // Nesting depths rather than flags: a style is on while its count is above 0, so an inner
    // closing tag does not end an outer one.
    int bold, italic, underline, strikeOut;
    int sub = 0;
    int sup = 0;
    bool inLink = false;
    int x = 0;  // the pen, relative to the rectangle
    // -1 until the first picture is drawn, then the width shared by the pictures of the list.
    int imageWidth = -1;

    // Goes back to the starting font and colours, not to those of an enclosing tag, as no stack is
    // kept. Steps made by BIG and SMALL are lost too, while the style counts stay as they are.
    void reset() {
        font = keptFont;
        text = params.crText;
        background = params.crBackground;
    }
    void drawRun(const std::string& raw);
    void applyFontTag(const std::string& attributes);
    bool applyImageTag(const std::string& s, std::size_t& pos);
};

// Draws one piece of text in the current style at the pen and moves the pen by its width. The pen
// advances by the full width even where the rectangle cuts the text off, so it can end up beyond
// the right edge.
void Walker::drawRun(const std::string& raw) {
    const std::string run = restoreEntities(raw);
    if (run.empty()) return;
    // The styles go onto a copy, so font keeps only what the font and size tags have set.
    gfx::FontSpec f = font;
    f.weight = bold > 0 ? 700 : 400;
    f.italic = italic > 0;
    f.underline = underline > 0;
    f.strikeOut = strikeOut > 0;
    dc.selectFont(f);
    dc.setTextColor(text);
    dc.setBkMode(gfx::BkMode::Transparent);
    // Measured after the font is selected, since the extent and the metrics depend on it.
    const gfx::Size size = dc.textExtent(run);
    const gfx::TextMetrics tm = dc.textMetrics();
    const int width = params.rect.width();
    const int height = params.rect.height();
    int y = 0;
    // Half the ascent down for subscript and up for superscript: an ascent of 13 shifts the text
    // by 6. Inside both at once the shifts cancel out.
    if (sub > 0) y += tm.ascent / 2;
    if (sup > 0) y -= tm.ascent / 2;
    // The picture already has the normal background, which may be captured pixels, so only a
    // differing colour is painted.
    if (background != params.crBackground) {
        // Slanted letters lean out past their measured width, so the fill is widened by 1 pixel
        // for a TrueType font and by 3 for others.
        const int extra = f.italic ? (tm.trueType ? 1 : 3) : 0;
        dc.fillRect(gfx::Rect{x, y, std::min(width, x + size.cx + extra), std::min(height, y + size.cy)},
                    background);
    }
    if (params.bAnchor) params.rectAnchor.bottom = params.rectAnchor.top + size.cy;
    gfx::Rect box{x, y, width, y + height};
    const unsigned format = params.uFormat | (params.bEndEllipsis ? gfx::dt::kEndEllipsis : 0u);
    dc.drawText(run, box, format);
    x += size.cx;
}

// Reads the attributes of a FONT tag from left to right and applies each as it is found. The four
// known ones need a value in double quotes directly after '='; where that is missing, reading
// stops, and what was applied before it stays.
void Walker::applyFontTag(const std::string& attributes) {
    std::size_t pos = 0;
    while (pos < attributes.size()) {
        while (pos < attributes.size() && std::isspace(static_cast<unsigned char>(attributes[pos]))) ++pos;
        std::size_t end = pos;
        while (end < attributes.size() && attributes[end] != '=' &&
               !std::isspace(static_cast<unsigned char>(attributes[end])))
            ++end;
        const std::string word = attributes.substr(pos, end - pos);
        pos = end;
        // Empty at the end of the text or at a stray '='; going on would not advance pos and the
        // loop would never end.
        if (word.empty()) break;
        const bool known = equalsNoCase(word, "COLOR") || equalsNoCase(word, "BGCOLOR") ||
                           equalsNoCase(word, "FACE") || equalsNoCase(word, "SIZE");
        if (!known) {
            // An unknown word (and a value it may carry) is skipped.
            if (pos < attributes.size() && attributes[pos] == '=') {
                // The value is stepped over as a whole, so that a word inside it, as in TITLE="big
                // color", is not taken for an attribute.
                ++pos;
                if (pos < attributes.size() && attributes[pos] == '"') {
                    const std::size_t close = attributes.find('"', pos + 1);
                    if (close == std::string::npos) break;
                    pos = close + 1;
                } else {
                    while (pos < attributes.size() &&
                           !std::isspace(static_cast<unsigned char>(attributes[pos])))
                        ++pos;
                }
            }
            continue;
        }
        if (pos >= attributes.size() || attributes[pos] != '=') break;
        ++pos;
        if (pos >= attributes.size() || attributes[pos] != '"') break;  // a missing quote ends them
        const std::size_t close = attributes.find('"', pos + 1);
        if (close == std::string::npos) break;
        const std::string value = attributes.substr(pos + 1, close - pos - 1);
        pos = close + 1;
        if (equalsNoCase(word, "COLOR")) {
            text = CXHtmlDraw::ParseColor(value);
        } else if (equalsNoCase(word, "BGCOLOR")) {
            background = CXHtmlDraw::ParseColor(value);
        } else if (equalsNoCase(word, "FACE")) {
            // A Windows LOGFONT holds a face name of at most 31 characters and its terminator.
            font.face = value.substr(0, 31);
        } else {
            // The value is a step from the current height, not a size of its own: with a height of
            // -12, SIZE="3" gives -15.
            font.height -= std::atoi(value.c_str());
        }
    }
}

// "<IMG INDEX=n/>" and "<IMGA INDEX=n/>": draws picture n; false when the tag is incomplete.
bool Walker::applyImageTag(const std::string& s, std::size_t& pos) {
    const bool isLink = startsWithNoCase(s, pos, "<IMGA");
    const std::size_t close = s.find("/>", pos);
    const std::size_t indexAt = CXHtmlDraw::FindNoCase(s.substr(pos), "INDEX=");
    // indexAt counts from pos, and an "INDEX=" found behind the end of this tag belongs to later
    // text.
    if (close == std::string::npos || indexAt == std::string::npos || pos + indexAt > close) return false;
    // 6 is the length of "INDEX=". Reading stops at the first character that is not a digit, so
    // "INDEX=2/>" gives 2.
    const int index = std::atoi(s.c_str() + pos + indexAt + 6);
    // An index outside the list, or no list at all, draws nothing, but the tag is still consumed.
    if (index >= 0 && params.pImageList != nullptr && index < params.pImageList->count()) {
        if (imageWidth < 0) imageWidth = params.pImageList->imageWidth();
        const gfx::Image& image = params.pImageList->image(index);
        // The picture stands 5 pixels right of the pen: with the pen at 10 and a width of 16 it is
        // drawn at 15, and the pen moves on to 31.
        dc.drawImage(x + 5, 0, image);
        if (isLink) {
            // The link area is reported in the target's coordinates, hence the rectangle's own
            // corner is added.
            params.rectAnchor =
                gfx::Rect{params.rect.left + x + 5, params.rect.top, params.rect.left + x + 5 + imageWidth,
                          params.rect.top + image.height()};
            params.bAnchor = true;
        }
        x += 5 + imageWidth;
    }
    // Whatever follows the tag up to the next tag is dropped.
    const std::size_t next = s.find('<', close + 2);
    pos = next == std::string::npos ? s.size() : next;
    return true;
}

}  // namespace

CXHtmlDraw::CXHtmlDraw(std::size_t maxLength) : m_nMaxLength(maxLength) {}

CXHtmlDraw::~CXHtmlDraw() = default;

// Returns the first position of the pattern without regard to case, or npos; an empty pattern is
// never found.
std::size_t CXHtmlDraw::FindNoCase(const std::string& text, const std::string& pattern) {
    if (pattern.empty() || pattern.size() > text.size()) return std::string::npos;
    for (std::size_t pos = 0; pos + pattern.size() <= text.size(); ++pos) {
        if (startsWithNoCase(text, pos, pattern)) return pos;
    }
    return std::string::npos;
}

// Returns 0 and leaves out untouched when the pattern does not occur, otherwise the length of the
// new text. The replacement is not searched again, so it may contain the pattern without causing a
// loop.
std::size_t CXHtmlDraw::ReplaceAllNoCase(const std::string& text, const std::string& pattern,
                                         const std::string& replacement, std::string& out) {
    if (FindNoCase(text, pattern) == std::string::npos) return 0;
    out.clear();
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (startsWithNoCase(text, pos, pattern)) {
            out += replacement;
            pos += pattern.size();
        } else {
            out += text[pos++];
        }
    }
    return out.size();
}

// Accepts "r,g,b" in decimal, "#RRGGBB" or a name from the table, tried in that order. Text that
// fits none of them gives 0. Blanks are not trimmed, so a name with a leading blank is not found.
gfx::Color CXHtmlDraw::ParseColor(const std::string& text) {
    if (text.find(',') != std::string::npos) {
        int parts[3] = {0, 0, 0};
        std::size_t start = 0;
        // Parts that are missing stay 0, so "255,128" gives 255, 128, 0. After a trailing comma
        // start equals the text's size, which substr still accepts.
        for (int i = 0; i < 3 && start <= text.size(); ++i) {
            const std::size_t comma = text.find(',', start);
            // Only the low byte counts: 300 becomes 44.
            parts[i] = std::atoi(text.substr(start, comma - start).c_str()) & 0xFF;
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        return gfx::rgb(parts[0], parts[1], parts[2]);
    }
    if (text.find('#') != std::string::npos) {
        if (text.size() != 7 || text[0] != '#') return 0;
        for (std::size_t i = 1; i < 7; ++i) {
            // Every digit is checked because strtoul would accept a sign or quietly stop at the
            // first wrong character.
            if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return 0;
        }
        const unsigned long value = std::strtoul(text.c_str() + 1, nullptr, 16);
        // "#FF8000" is split into 255, 128 and 0.
        return gfx::rgb((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
    }
    for (const NamedColor& row : kColors) {
        if (!equalsNoCase(row.name, text)) continue;
        if (row.isSystem) return gfx::sysColor(static_cast<int>(row.value));
        return gfx::rgb((row.value >> 16) & 0xFF, (row.value >> 8) & 0xFF, row.value & 0xFF);
    }
    return 0;
}

// Walks the text once and fills the output fields of the parameters, also when only measuring.
// Empty input, an empty rectangle or an empty clip box returns early and leaves the results of an
// earlier call in place.
void CXHtmlDraw::Draw(gfx::DC* pDC, const char* text, SHtmlDrawParams* pParams, bool bUnderlineUrl,
                      bool bMeasureOnly) {
    if (pDC == nullptr || pParams == nullptr || text == nullptr || *text == '\0') return;
    if (pDC->clipBox().isEmpty() || pParams->rect.isEmpty()) return;
    SHtmlDrawParams& params = *pParams;
    const gfx::Rect rect = params.rect;

    // Composing off-screen shows the finished text at once, without a visible moment of bare
    // background.
    gfx::Image picture(rect.width(), rect.height());
    if (params.bTransparent) {
        // Captured at the first draw and kept in the caller's parameters. A redraw thus starts
        // from the pixels that lay there before the text, not from the text drawn last time.
        if (!params.cachedBackground) {
            gfx::Image captured = pDC->readPixels(rect);
            // Without readable pixels the plain background colour stands in.
            if (captured.isNull()) {
                captured = gfx::Image(rect.width(), rect.height());
                captured.fill(params.crBackground);
            }
            params.cachedBackground = captured;
        }
        picture = params.cachedBackground->copy(0, 0, rect.width(), rect.height());
    } else {
        picture.fill(params.crBackground);
    }
    // The results are cleared first, because the same structure may be passed in again and still
    // carry an earlier link.
    params.bAnchor = false;
    params.rectAnchor = rect;
    params.strUrl.clear();
    params.nRightX = 0;

    // The limit counts characters as written, before entities are shortened to two bytes.
    std::string s(text, std::min(std::char_traits<char>::length(text), m_nMaxLength));
    for (std::size_t row = 0; row < kEntities.size(); ++row) {
        // The braces build a string of these two characters; parentheses would take the mark as a
        // repeat count. The highest code is 55, below '<' at 60, so no code can look like the
        // start of a tag.
        const std::string code{kEntityMark, static_cast<char>(row + 2)};
        std::string replaced;
        // "&amp;" goes first and leaves no '&' behind, so "&amp;lt;" is drawn as "&lt;" and not
        // decoded twice.
        if (ReplaceAllNoCase(s, std::string(kEntities[row].text), code, replaced) != 0) s = replaced;
    }

    {
        // The inner scope ends this device context before the picture is copied to the target.
        gfx::DC dc(picture);
        const gfx::FontSpec font = params.bUseLogFont ? params.lf : pDC->font();
        Walker w{dc,
                 params,
                 bUnderlineUrl,
                 font,
                 font,
                 params.crText,
                 params.crBackground,
                 params.nBold,
                 params.nItalic,
                 params.nUnderline,
                 params.nStrikeOut};
        // Ties a style tag to the count it changes and the direction, so the twelve tags share one
        // piece of code.
        struct Counter {
            std::string_view tag;
            int* count;
            int delta;
        };
        // Each tag is listed with its closing bracket, which keeps "<B>" apart from "<BIG>" and
        // "<S>" from "<SUB>", whatever the order of the rows.
        const Counter counters[] = {
            {"<B>", &w.bold, 1},      {"</B>", &w.bold, -1},      {"<I>", &w.italic, 1},
            {"</I>", &w.italic, -1},  {"<U>", &w.underline, 1},   {"</U>", &w.underline, -1},
            {"<S>", &w.strikeOut, 1}, {"</S>", &w.strikeOut, -1}, {"<SUB>", &w.sub, 1},
            {"</SUB>", &w.sub, -1},   {"<SUP>", &w.sup, 1},       {"</SUP>", &w.sup, -1},
        };
        std::size_t pos = 0;
        while (pos < s.size()) {
            // Plain text up to the next '<' is drawn as one run.
            if (s[pos] != '<') {
                const std::size_t next = s.find('<', pos);
                const std::size_t end = next == std::string::npos ? s.size() : next;
                w.drawRun(s.substr(pos, end - pos));
                pos = end;
                continue;
            }
            // Moves behind the next '>'; a tag that is never closed swallows the rest of the text.
            const auto skipTag = [&] {
                const std::size_t close = s.find('>', pos);
                pos = close == std::string::npos ? s.size() : close + 1;
            };
            bool handled = false;
            for (const Counter& c : counters) {
                if (startsWithNoCase(s, pos, c.tag)) {
                    *c.count = std::max(0, *c.count + c.delta);
                    skipTag();
                    handled = true;
                    break;
                }
            }
            if (handled) continue;
            // Closing one of the two size tags makes the same step as opening the other.
            if (startsWithNoCase(s, pos, "<BIG>") || startsWithNoCase(s, pos, "</SMALL>")) {
                growFont(w.font, 2);
                skipTag();
            } else if (startsWithNoCase(s, pos, "</BIG>") || startsWithNoCase(s, pos, "<SMALL>")) {
                growFont(w.font, -2);
                skipTag();
            } else if (startsWithNoCase(s, pos, "<FONT")) {
                const std::size_t close = s.find('>', pos);
                const std::size_t end = close == std::string::npos ? s.size() : close;
                // 5 is the length of "<FONT"; at most 999 characters of attributes are looked at.
                w.applyFontTag(s.substr(pos + 5, std::min<std::size_t>(end - pos - 5, 999)));
                skipTag();
            } else if (startsWithNoCase(s, pos, "</FONT>")) {
                w.reset();
                skipTag();
            } else if (startsWithNoCase(s, pos, "<A") &&
                       startsWithNoCase(s,
                                        s.find_first_not_of(' ', pos + 2) == std::string::npos
                                            ? s.size()
                                            : s.find_first_not_of(' ', pos + 2),
                                        "HREF=")) {
                // The condition has just matched "HREF=", so the search cannot fail. For "<A
                // HREF=x>" the value starts 8 characters after pos.
                const std::size_t valueAt = FindNoCase(s.substr(pos), "HREF=") + pos + 5;
                const std::size_t close = s.find('>', valueAt);
                std::string url =
                    s.substr(valueAt, (close == std::string::npos ? s.size() : close) - valueAt);
                // Quotes are optional around the address and are removed wherever they stand.
                url.erase(std::remove(url.begin(), url.end(), '"'), url.end());
                params.strUrl = restoreEntities(url);
                // A link starts from the basic font and colours, so an enclosing FONT tag does not
                // show inside it.
                w.reset();
                w.text = params.crAnchorText;
                // With the rectangle at 100 and the pen at 40 the link begins at 140. A later link
                // overwrites these fields, so the parameters describe the last one.
                params.rectAnchor.left = rect.left + w.x;
                params.bAnchorIsUnderlined = bUnderlineUrl;
                // Counted like a U tag, so closing the link takes back only its own underline and
                // leaves an outer one on.
                if (bUnderlineUrl) ++w.underline;
                w.inLink = true;
                pos = close == std::string::npos ? s.size() : close + 1;
            } else if (w.inLink && startsWithNoCase(s, pos, "</A>")) {
                params.rectAnchor.right = rect.left + w.x;
                params.bAnchor = true;
                if (bUnderlineUrl) w.underline = std::max(0, w.underline - 1);
                w.inLink = false;
                w.reset();
                skipTag();
            } else if (startsWithNoCase(s, pos, "<IMG") && w.applyImageTag(s, pos)) {
                // drawn by applyImageTag
            } else {
                // Not a tag of ours: the rest is text as it stands.
                w.drawRun(s.substr(pos));
                pos = s.size();
            }
        }
        // The pen's end position in the target's coordinates, which can lie outside the rectangle
        // when the text is too long.
        params.nRightX = rect.left + w.x;
    }
    // When only measuring, the target is left unpainted but the fields set above are valid.
    if (!bMeasureOnly) pDC->drawImage(rect.left, rect.top, picture);
}
