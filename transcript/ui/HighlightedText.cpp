/*
 * Draws or measures one line of text in which a single word has its own font. Both functions cut
 * the text with the same Split and add up widths measured in the font each part uses, so the
 * measured width matches what is drawn.
 */
#include "transcript/ui/HighlightedText.h"

#include <algorithm>
#include <string_view>

#include "foundation/text/TextHelpers.h"
#include "platform/gfx/DC.h"

namespace {

// These are views into the caller's string, which must outlive them.
struct Parts {
    std::string_view before;
    std::string_view highlighted;
    std::string_view after;
};

// For "He said O'Brien, twice." and 8 the parts are "He said ", "O'Brien" and ", twice.". A start
// past the end is clamped to the length and leaves all the text in before; a negative one becomes
// 0.
Parts Split(const std::string& text, int highlightStart) {
    const int length = static_cast<int>(text.size());
    const int start = std::clamp(highlightStart, 0, length);
    const int wordLength = start < length ? GetWordLength(text.c_str(), length, start) : 0;
    const int end = std::min(start + std::max(wordLength, 0), length);
    const std::string_view all(text);
    return {all.substr(0, static_cast<std::size_t>(start)),
            all.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)),
            all.substr(static_cast<std::size_t>(end))};
}

// The width of a part drawn in the highlight font, leaving the context's font as it was.
int HighlightedWidth(plat::gfx::DC& dc, const plat::gfx::FontSpec& highlightFont, std::string_view part) {
    const plat::gfx::FontSpec previous = dc.selectFont(highlightFont);
    const int width = dc.textExtent(part).cx;
    dc.selectFont(previous);
    return width;
}

}  // namespace

void DrawHighlightedText(plat::gfx::DC& dc, const plat::gfx::FontSpec& highlightFont, const std::string& text,
                         int highlightStart, int x, int y) {
    const Parts parts = Split(text, highlightStart);
    dc.textOut(x, y, parts.before);
    x += dc.textExtent(parts.before).cx;
    const plat::gfx::FontSpec previous = dc.selectFont(highlightFont);
    dc.textOut(x, y, parts.highlighted);
    // Measured before the old font returns, because the extent depends on the selected font.
    x += dc.textExtent(parts.highlighted).cx;
    dc.selectFont(previous);
    dc.textOut(x, y, parts.after);
}

int MeasureHighlightedText(plat::gfx::DC& dc, const plat::gfx::FontSpec& highlightFont,
                           const std::string& text, int highlightStart) {
    const Parts parts = Split(text, highlightStart);
    // The operands may be evaluated in either order, which works because HighlightedWidth restores
    // the font before it returns.
    return dc.textExtent(parts.before).cx + HighlightedWidth(dc, highlightFont, parts.highlighted) +
           dc.textExtent(parts.after).cx;
}
