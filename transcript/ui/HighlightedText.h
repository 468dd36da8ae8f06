#pragma once
#include <string>

namespace plat::gfx {
class DC;
struct FontSpec;
}  // namespace plat::gfx

// One line of text with the word at `highlightStart` drawn in `highlightFont` and the rest in
// the context's current font, as the hit lists show a search hit. The highlighted part is the
// word there, cut at the end of the text.
void DrawHighlightedText(plat::gfx::DC& dc, const plat::gfx::FontSpec& highlightFont, const std::string& text,
                         int highlightStart, int x, int y);
// The width DrawHighlightedText takes for the same text, in device pixels.
int MeasureHighlightedText(plat::gfx::DC& dc, const plat::gfx::FontSpec& highlightFont,
                           const std::string& text, int highlightStart);
