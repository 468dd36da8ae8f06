#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "printstyles/BasePS.h"

// The print setup of transcript-like output, full size or condensed: page layout, line numbers,
// time stamps, notes, fonts, signatures, annotations and designation bars.
class CTxPS : public CBasePS {
public:
    CTxPS(const CHdrFtr& themeHdrFtr, const char* root, const char* name, const char* subKey, bool condensed);
    // The base copy and the transcript values, except the annotation selection and the
    // designation type lists, which stay the target's.
    CTxPS& operator=(const CTxPS& source);

    bool Save(const char* iniFileName = nullptr) override;
    bool Load(const char* iniFileName = nullptr) override;

    // The designation types shown on a page; true means all types.
    bool GetDesignationTypes(std::vector<int>& types) const;
    // The width of a designation bar for this kind of setup.
    int GetDesignsBarWidth() const;
    int HasDesignations() const;
    int AnnotationsInFooter() const;
    int DesignationsInFooter() const;
    int PrintDesignationsLegend() const;
    // Condensed pages are always portrait.
    int IsPortraitLayout() const;

    // Whether time stamps are printed (TimeStampMode is not -1); derived at load.
    std::int32_t m_nTimeStampsOn = 1;
    // The flag of a transcript's embedded block that has no stored value.
    std::uint32_t m_nImportWizardFlag = 0;

    int m_nTranscriptColumns;
    int m_nTranscriptRows;
    int m_nRetroSel;
    int m_nPageLayoutOrder;
    int m_nTimeStampMode;
    int m_nMarginTimeStamps;
    int m_nAppendWordIndex;
    int m_nStartFullSized;
    int m_nEndFullSized;
    int m_nNotesMode;
    int m_nCentreNotesColumn;
    int m_nExpandBy;
    bool m_bUseSpacing;
    int m_nDoubleSpacing;
    int m_nFullPageHeight;
    int m_nNoHdrFirstPage;
    int m_nMarginLineNums;
    int m_nLineToTextSpaces;
    int m_nPrintPitch;
    std::string m_strCondensedFont;
    int m_nCondensedPageNum;
    int m_nCondensedPageRange;
    int m_nTextBold;
    int m_nPrintUniqueID;
    int m_nPrintSigDetails;
    int m_nAnnotColorPrint;
    int m_nActiveIssuesOnly;
    int m_nPrintQuickmarks;
    int m_nIncludeNoIssues;
    int m_nAnnotPrintMode;
    int m_nDisplayAnnotationsInFooter;
    std::vector<int> m_vSelectedIssues;
    bool m_bSelectAllIssues = true;
    int m_nFirstHidePageNumber;
    int m_nFirstPageLineNumber;
    int m_nLastPagesLineNumber;
    bool m_bLineNumberParens;
    bool m_bSpeakerBolding;
    std::string m_strTimeStampFont;
    int m_nTimeStampPitch;
    int m_nTimeStampBold;
    std::string m_strAlternateFont;
    int m_nAlternatePitch;
    int m_nAlternateBold;
    std::string m_strLineNumberFont;
    int m_nLineNumberPitch;
    int m_nLineNumberBold;
    int m_nWhichCondensed;
    bool m_bPrintSigImage;
    bool m_bPrintSeal;
    int m_nStartAlternate;
    int m_nEndAlternate;
    int m_nCreateNavObj;
    bool m_bSpeakerOnly;
    int m_nDesignsLeftMargin;
    int m_nDesignsRightMargin;
    int m_nDisplayDesignsInFooter;
    int m_nDesignsMultipages;
    int m_nDsgWithNotesOnlyCondensed;
    int m_nDsgWithNotesOnly;
    int m_nDisplayDesignsColHeadings;
    int m_nPrintDesignsLegend;
    std::string m_strDesignsColHeadFont;
    int m_nDesignsColHdrPitch;
    int m_nDesignsColHdrBold;
    int m_nDesignsColHdrItalic;
    int m_nDesignsColHdrColHdrUnderline;
    int m_nDesignsColHdrLeft;
    int m_nDesignsColHdrRight;
    std::string m_strDesignsColHdrLeftText;
    std::string m_strDesignsColHdrRightText;
    int m_nPrintDesignationsCondensed;
    int m_nDisplayDesignsInFooterCondensed;
    int m_nDisplayDesignsColHeadingsCondensed;
    int m_nPrintDesignsLegendCondensed;
    std::string m_strColHdrFontCondensed;
    std::string m_strColHdrCondensedText;
    int m_nColHdrPitchCondensed;
    int m_nColHdrBoldCondensed;
    int m_nColHdrItalicCondensed;
    int m_nColHdrUnderlineCondensed;
    int m_nDesignsBarWidthCondensed;
    int m_nDesignsBarWidth;
    std::vector<int> m_vSelectedTypesRight;
    std::vector<int> m_vSelectedTypesLeft;
    std::vector<int> m_vSelectedTypeCondensed;
    int m_nDesignsLegendSpace;
    int m_nDesignsLegendIconSz;
    int m_nDesignsBarWidthStandard;
    int m_nDesignsBarWidthCondensedStandard;
    int m_nDesignsBarWidthNarrow;
    int m_nDesignsBarWidthCondensedNarrow;
    int m_nDesignsBarWidthWide;
    int m_nDesignsBarWidthCondensedWide;
    int m_nDesignsBarSpace;
    int m_nDesignsBarSpaceCondensed;
    int m_nBarsMarginSpace;
    int m_nBarsMarginSpaceCondensed;
    int m_nBarsLeftMarginPadding;
    int m_nBarsLeftMarginPaddingCondensed;
    int m_nBarsRightMarginPadding;
    int m_nBarsRightMarginPaddingCondensed;
    bool m_bPrintDesignationPagesOnly;

protected:
    const char* GetDefaultKeyName() const override {
        return m_nCondensed ? "CondensedTranscriptPrintSetup" : "TranscriptPrintSetup";
    }

private:
    // The selection lists live in the list key prefix followed by the setup's own section.
    void LoadSelectionLists();
    void SaveSelectionLists();
    void BeginListSection();
};

class CPleadingPS : public CTxPS {
public:
    using CTxPS::CTxPS;

protected:
    const char* GetDefaultKeyName() const override {
        return m_nCondensed ? "CondensedPleadingPrintSetup" : "PleadingPrintSetup";
    }
};

class CDocumentPS : public CTxPS {
public:
    using CTxPS::CTxPS;

protected:
    const char* GetDefaultKeyName() const override {
        return m_nCondensed ? "CondensedDocumentPrintSetup" : "DocumentPrintSetup";
    }
};

class CResearchPS : public CTxPS {
public:
    using CTxPS::CTxPS;

protected:
    const char* GetDefaultKeyName() const override {
        return m_nCondensed ? "CondensedResearchPrintSetup" : "ResearchPrintSetup";
    }
};
