#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "printstyles/DocItemAdjustment.h"
#include "printstyles/HdrFtr.h"
#include "printstyles/RgsObject.h"

// A print setup: the layout values of one kind of printed output, stored as named values of
// its section. Margins are in thousandths of an inch; fonts are a face name, a pitch in points
// and a bold flag; positions are -1 none, 0-2 top left/center/right, 3-5 bottom left/center/right.
class CBasePS : public CRgsObject {
public:
    // Keeps its own copy of the theme's header and footer.
    CBasePS(const CHdrFtr& themeHdrFtr, const char* root, const char* name, const char* subKey);
    CBasePS(const CBasePS&) = delete;
    ~CBasePS() override;

    // Copies the values, the header and footer, the condensed and word-index flags and the list
    // key prefix; the key, the adjustments and the section override stay the target's.
    CBasePS& operator=(const CBasePS& source);

    bool Save(const char* iniFileName = nullptr) override;
    bool Load(const char* iniFileName = nullptr) override;
    // The section override when set, else the kind's own key.
    const char* GetSectionKey() override;

    // Reads the notary seal adjustment afresh (every load does).
    virtual void LoadAdjustments();
    // The adjustment of a document item type; empty when there is none.
    std::shared_ptr<CDocItemAdjustment> GetAdjustment(int itemType) const;
    void SetAdjustment(int itemType, std::shared_ptr<CDocItemAdjustment> adjustment);

    // Integer lists are stored as comma-separated decimal text, "0" for an empty list. A
    // missing or empty value reads as {-1}, which means "all".
    void ReadIntList(const char* name, std::vector<int>& list);
    void WriteIntList(const char* name, const std::vector<int>& list);

    CHdrFtr& GetHdrFtr() { return *m_pHdrFtr; }
    const CHdrFtr& GetHdrFtr() const { return *m_pHdrFtr; }

    // Stored values.
    int m_nExternalBorder;
    int m_nInternalBorder;
    int m_nExternalShadow;
    int m_nBorderLeft;
    int m_nBorderRight;
    int m_nBorderTop;
    int m_nBorderBottom;
    int m_nBorderCover;
    int m_nBorderBody;
    int m_nLeftMargin;
    int m_nRightMargin;
    int m_nTopMargin;
    int m_nBottomMargin;
    std::string m_strFullSizedFont;
    int m_nFullSizedPitch;
    int m_nFullSizedBold;
    std::string m_strWordIndexFont;
    int m_nWordIndexPitch;
    int m_nWordIndexBold;
    int m_nNoCoverPagePrint;
    int m_nBlankDuplexAfterCover;
    std::string m_strHdrFtrFont;
    int m_nHdrFtrPitch;
    int m_nHdrFtrBold;
    int m_nHdrFtrPadding;
    int m_nPageNumSwapDuplex;
    int m_nPageNumPage;
    int m_nPageNumPos;
    int m_nPageNumInsideHdrFtr;
    int m_nPageNumInMargin;
    int m_nHdrOnCondensedPgs;
    int m_nCondensedPagePos;
    int m_nPageRangePos;
    int m_nPageOrderPos;
    bool m_bPageNumberBrackets;
    std::string m_strPageNumberFont;
    int m_nPageNumberPitch;
    int m_nPageNumberBold;
    int m_nZoomPercent;
    int m_nZoomScale;
    bool m_bIsBestFit;
    int m_nPrintHeaderFooter;
    int m_nPrintCustomWatermark;
    std::string m_strCustomWatermarkText;
    int m_nIsPortrait;

    // Non-zero for the condensed transcript-like kinds; set only by the constructors.
    std::int32_t m_nCondensed = 0;
    // True for the word-index and dictionary kinds.
    bool m_bWordIndex = false;
    // Put before the section key of the selection lists (empty in this program).
    std::string m_strListKeyPrefix;
    // The five values of a transcript's embedded print-setup block that have no stored value,
    // in block order; kept so that a block read in is written out unchanged.
    std::array<std::uint32_t, 5> m_aBlockExtras{};

protected:
    // The section of the kind when no override is set.
    virtual const char* GetDefaultKeyName() const { return "DefaultPrintSetup"; }

    std::string m_strSectionOverride;

private:
    std::map<int, std::shared_ptr<CDocItemAdjustment>> m_adjustments;
    std::unique_ptr<CHdrFtr> m_pHdrFtr;
};

class CCoverPagePS : public CBasePS {
public:
    using CBasePS::CBasePS;

protected:
    const char* GetDefaultKeyName() const override { return "FSCoverPrintSetup"; }
};

class CErrataSheetPS : public CBasePS {
public:
    using CBasePS::CBasePS;

protected:
    const char* GetDefaultKeyName() const override { return "ErrataPrintSetup"; }
};

class CWitnessCertificatePS : public CBasePS {
public:
    using CBasePS::CBasePS;

protected:
    const char* GetDefaultKeyName() const override { return "WitnessPrintSetup"; }
};
