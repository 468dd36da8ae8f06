/*
 * Pairs the ids of eight transcript commands with their tool-bar glyphs and hands the whole table
 * to SetToolIcons in a single call.
 */
#include "display/transcript/TxToolIcons.h"

#include <utility>

#include "shell/kit/controls/ToolIcons.h"

void RegisterTxToolIcons() {
    const std::pair<int, ToolGlyph> icons[] = {
        {32929, ToolGlyph::Save},     {32845, ToolGlyph::Properties}, {32938, ToolGlyph::Preview},
        {33072, ToolGlyph::Print},    {32946, ToolGlyph::Find},       {32930, ToolGlyph::FindPrevious},
        {32931, ToolGlyph::FindNext}, {32921, ToolGlyph::Play},
    };
    SetToolIcons(icons);
}
