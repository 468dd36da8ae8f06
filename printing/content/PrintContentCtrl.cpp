/*
 * Compares setups by address, so a copy with equal values does not count as current, and a null
 * setup is refused first.
 */
#include "printing/content/PrintContentCtrl.h"

#include "printing/PrintSetups.h"
#include "printstyles/ThemeVX.h"
#include "printstyles/TxPS.h"

namespace {
constexpr int kDocumentFullSize = 10;
}

bool IsCurrentFullSizeSetup(const CTxPS* setup) {
    const SPrintSetups& setups = CurrentPrintSetups();
    if (!setup) return false;
    if (setup == setups.fullSize) return true;
    return setups.theme && setup == setups.theme->GetPS(kDocumentFullSize);
}
