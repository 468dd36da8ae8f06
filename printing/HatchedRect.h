#pragma once
#include "platform/gfx/DC.h"

// Drawing of swatches that needs nothing beyond the device context, so that a library without
// the print engine (the import library's type lists) can take this file alone.

// Fills the rectangle with the hatch pattern of the style in the colour and frames it in the
// colour. Styles 0-5 are horizontal, vertical, forward diagonal (top left to bottom right),
// backward diagonal, cross and diagonal cross, the lines 8 pixels apart; any other style fills
// solid. Between the lines the rectangle keeps what it held when the context's background mode
// is transparent, else takes its background colour. In printer units the pattern is scaled
// from screen pixels (96 per inch) to the context's resolution, so that it keeps its size on
// paper.
void FillHatchedRect(plat::gfx::DC& dc, const plat::gfx::Rect& rect, plat::gfx::Color color, int hatchStyle,
                     bool printerUnits);
