/*
 * Holds one shared set of print setups in a function-local static, which SetPrintTheme refills in
 * place from a theme.
 */
#include "printing/PrintSetups.h"

#include "printstyles/ThemeVX.h"
#include "printstyles/TxPS.h"
#include "printstyles/WordIndexPS.h"

SPrintSetups& CurrentPrintSetups() {
    static SPrintSetups setups;
    return setups;
}

void SetPrintTheme(CThemeVX* theme) {
    SPrintSetups& s = CurrentPrintSetups();
    s = SPrintSetups{};
    if (!theme) return;
    s.theme = theme;
    // The cast gives null if the setup is of another type.
    s.fullSize = dynamic_cast<CTxPS*>(theme->GetPS(1));
    s.condensed = dynamic_cast<CTxPS*>(theme->GetPS(2));
    s.wordIndex = dynamic_cast<CWordIndexPS*>(theme->GetPS(3));
    s.dictionary = theme->GetPS(5);
    s.errata = theme->GetPS(6);
    s.cover = theme->GetPS(7);
    s.witness = theme->GetPS(25);
}
