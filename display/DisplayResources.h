#pragma once

// The notary seal drawn on a transcript's signature page, 125 x 125 on white.
constexpr int IDB_NOTARY_SEAL = 744;
constexpr int kNotarySealSize = 125;

// Registers the display's cursors, bitmaps, dialog templates and strings with the window layer
// (the seal only when none is registered yet); safe to call more than once.
void RegisterDisplayResources();
