/*
 * Converts the seal's stated offsets to inches once, at construction, so the getters return them
 * without further scaling; the unit code is kept beside them.
 */
#include "printstyles/DocItemAdjustment.h"

CNotarySealAdjustment::CNotarySealAdjustment(float horizontal, float vertical, std::uint32_t units,
                                             bool textAdjust, bool forceRight)
    : m_nUnits(units),
      m_fVertical(vertical * UnitScale(units)),
      m_fHorizontal(horizontal * UnitScale(units)),
      m_bForceRight(forceRight),
      m_bTextAdjust(textAdjust) {}

float CNotarySealAdjustment::UnitScale(std::uint32_t units) {
    switch (units) {
        case 0:
            return 1.0f;
        case 1:
            return 0.1f;
        case 2:
            return 0.01f;
        case 3:
            return 0.001f;
        // 12.7 millimetres divided by 25.4 give 0.5 inches.
        case 4:
            return 1.0f / 25.4f;
        case 5:
            return 0.39370078f;
        case 6:
            return 1.0f / 72.0f;
        // 720 twips times 1/1440 give 0.5 inches.
        case 7:
            return 1.0f / 1440.0f;
        default:
            return 1.0f;
    }
}
