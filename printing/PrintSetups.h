#pragma once

class CBasePS;
class CThemeVX;
class CTxPS;
class CWordIndexPS;

// The print setups every print handler reads, taken by print kind from the print theme that
// the print controller makes current before it creates a handler. Not owned: the theme keeps
// them.
struct SPrintSetups {
    CThemeVX* theme = nullptr;
    CTxPS* fullSize = nullptr;          // kind 1
    CTxPS* condensed = nullptr;         // kind 2
    CWordIndexPS* wordIndex = nullptr;  // kind 3
    CBasePS* dictionary = nullptr;      // kind 5
    CBasePS* errata = nullptr;          // kind 6
    CBasePS* cover = nullptr;           // kind 7
    CBasePS* witness = nullptr;         // kind 25
};

// Makes the theme the print theme; null clears the setups.
void SetPrintTheme(CThemeVX* theme);
SPrintSetups& CurrentPrintSetups();
