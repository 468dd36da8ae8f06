#pragma once
#include <cstdint>

// The kind of a printed document item whose position can be adjusted.
class CDocItemType {
public:
    virtual ~CDocItemType() = default;
};

// The unit in which an adjustment was stated.
class CDocAdjustmentUnits {
public:
    virtual ~CDocAdjustmentUnits() = default;
};

// How a printed document item is moved from its computed place. Offsets are in inches.
class CDocItemAdjustment : public CDocItemType, public CDocAdjustmentUnits {
public:
    static constexpr int kNotarySeal = 6;  // the item type of the notary seal

    virtual float GetVerticalOffset() const = 0;
    virtual float GetHorizontalOffset() const = 0;
    virtual bool ForceSealRight() const = 0;
    virtual bool AdjustNotaryText() const = 0;
    // The factor that turns one unit of the stated offsets into inches.
    virtual float GetUnitScale() const = 0;
};

// The notary seal's adjustment as the print setup states it.
class CNotarySealAdjustment : public CDocItemAdjustment {
public:
    // Units: 0 inches, 1 tenths, 2 hundredths, 3 thousandths of an inch, 4 millimetres,
    // 5 centimetres, 6 points, 7 twips; any other code counts as inches.
    CNotarySealAdjustment(float horizontal, float vertical, std::uint32_t units, bool textAdjust,
                          bool forceRight);

    float GetVerticalOffset() const override { return m_fVertical; }
    float GetHorizontalOffset() const override { return m_fHorizontal; }
    bool ForceSealRight() const override { return m_bForceRight; }
    bool AdjustNotaryText() const override { return m_bTextAdjust; }
    float GetUnitScale() const override { return UnitScale(m_nUnits); }
    std::uint32_t GetUnits() const { return m_nUnits; }

    static float UnitScale(std::uint32_t units);

private:
    std::uint32_t m_nUnits;
    float m_fVertical;
    float m_fHorizontal;
    bool m_bForceRight;
    bool m_bTextAdjust;
};
