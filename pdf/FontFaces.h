#pragma once
#include <string>
#include <vector>

#include "platform/gfx/Font.h"

// The process-wide table of installed font faces from which every print font is made: filled
// once, on first need, from the font families of the default printer's information context,
// else from a screen context (the main window's, which offers the same families here).

// The face names in the order the context listed them.
const std::vector<std::string>& GetPrinterFontNames();
// The font the table holds for the face (its face set, all else default); an empty font, which
// the layer resolves to the default face, for a face the table does not hold.
const plat::gfx::FontSpec& FindFontFace(const char* face);
