#pragma once
#include <cstddef>

#include "platform/gfx/Color.h"

// A tool bar's pictures drawn here: one filled square per command in the command's colour,
// registered as the tool-bar resource and loaded as the commands' icons.
struct ToolBarGlyph {
    int id;
    plat::gfx::Color color;
};

void RegisterToolBarGlyphs(int resource, const ToolBarGlyph* glyphs, std::size_t count);
