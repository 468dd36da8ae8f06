#pragma once
#include <string>

#include "printstyles/ui/PageSetupSheet.h"
#include "printstyles/ui/SetupControls.h"

class CTxPS;
class CWordIndexPS;

// Margins, header/footer and cover-page options.
class CPageSetupPage : public CTxSetupPage {
public:
    CPageSetupPage(CBasePS* setup, CTxPageSetupSheet* sheet, int dataType);
    bool SaveToSetup() override;
    void ShowHelp() override;
    // The four fields from the print setup's margins.
    void ReloadMargins();

    int m_nLeft, m_nRight, m_nTop, m_nBottom;
    int m_nPrintHeaderFooter, m_nHdrFtrBold, m_nHdrOnCondensedPgs, m_nBlankDuplexAfterCover, m_nPrintCover;
    int m_nPrintCustomWatermark;
    std::string m_strCustomWatermarkText;

    static int TemplateFor(int dataType);

protected:
    bool onInitDialog() override;
    void doDataExchange(plat::ui::DataExchange& dx) override;

private:
    // Parses the fields and selects the matching preset; with mark, outside an apply cycle, the
    // page is marked modified.
    void MatchPreset(bool mark = true);
    void ApplyPreset();
    void EnableHdrFtr();
    void EnableCover();
    CFontCombo m_font;
    CPitchCombo m_pitch;
    CFloatEdit m_margins[4];
    bool m_bLoading = false;
};

// The external frame and the internal border.
class CBorderPage : public CTxSetupPage {
public:
    CBorderPage(CBasePS* setup, CTxPageSetupSheet* sheet, int dataType);
    bool SaveToSetup() override;
    void ShowHelp() override;

    int m_nLeft, m_nRight, m_nTop, m_nBottom, m_nShadow, m_nCover, m_nBody;

protected:
    bool onInitDialog() override;
    void doDataExchange(plat::ui::DataExchange& dx) override;

private:
    void EnableEdges();
    int m_nDataType;
};

// Fonts, spacing and bolding of transcript text.
class CFontPage : public CTxSetupPage {
public:
    CFontPage(CBasePS* setup, CTxPageSetupSheet* sheet, bool speakerChoice);
    bool SaveToSetup() override;
    void ShowHelp() override;

    int m_nFullSizedBold, m_nAlternateBold, m_nNoHdrFirstPage, m_nMarginLineNums, m_nUseSpacing;
    int m_nSpacing, m_nSpeakerBolding, m_nSpeaker, m_nStartAlternate, m_nEndAlternate;
    bool m_bSpeakerOnlyRead;

protected:
    bool onInitDialog() override;
    void doDataExchange(plat::ui::DataExchange& dx) override;

private:
    void ApplyExpandState();
    void EnableSpacing();
    void EnableSpeaker();
    CTxPS& Setup() const;
    bool m_bSpeakerChoice;
    CFontCombo m_fullFont, m_altFont;
    CPitchCombo m_fullPitch, m_altPitch;
};

// Page numbers, line numbers and timestamps of transcript, image and document sheets.
class CNumberingPage : public CTxSetupPage {
public:
    CNumberingPage(CBasePS* setup, CTxPageSetupSheet* sheet, int dataType);
    bool SaveToSetup() override;
    void ShowHelp() override;

    int m_nPageNumberBold, m_nLineNumberBold, m_nFirstPageLineNumber, m_nLastPagesLineNumber;
    int m_nPageNumPage, m_nPageNumSwapDuplex, m_nLineNumberParens, m_nTimeStampBold, m_nPageNumInsideHdrFtr;
    int m_nPageNumberBrackets;

protected:
    bool onInitDialog() override;
    void doDataExchange(plat::ui::DataExchange& dx) override;

private:
    void EnableKinds();
    CTxPS& Setup() const;
    int m_nDataType;
    CFontCombo m_tsFont, m_lnFont, m_pnFont;
    CPitchCombo m_lnPitch, m_tsPitch, m_pnPitch;
};

// How condensed sheets lay out their pages.
class CCondensedPage : public CTxSetupPage {
public:
    CCondensedPage(CBasePS* setup, CTxPageSetupSheet* sheet);
    bool SaveToSetup() override;
    void ShowHelp() override;

    int m_nCentreNotesColumn, m_nStartFullSized, m_nEndFullSized, m_nWhichCondensed;
    bool m_bCondensedPageNum, m_bCondensedPageRange;

    // The layouts' entries with their columns and rows.
    struct Layout {
        const char* text;
        int columns;
        int rows;
    };
    static const Layout kLayouts[8];
    static int LayoutIndex(int columns, int rows);

protected:
    bool onInitDialog() override;
    void doDataExchange(plat::ui::DataExchange& dx) override;

private:
    void EnableFullSized();
    CTxPS& Setup() const;
    CFontCombo m_font;
};

// Word index, spacing and signature options of transcripts.
class CAdvancedPage : public CTxSetupPage {
public:
    CAdvancedPage(CBasePS* setup, CTxPageSetupSheet* sheet);
    bool SaveToSetup() override;
    void ShowHelp() override;

    int m_nPrintSigDetails, m_nPrintUniqueID, m_nAppendWordIndex, m_nHdrFtrPadding, m_nLineToTextSpaces;
    int m_nPrintSigImage, m_nPrintSeal;

protected:
    bool onInitDialog() override;
    void doDataExchange(plat::ui::DataExchange& dx) override;

private:
    CTxPS& Setup() const;
    // The signature values as copied at construction.
    int m_nSigDetailsRead, m_nSigImageRead, m_nSealRead;
};

// Columns, font and numbering of the printed word index.
class CWordIndexPage : public CTxSetupPage {
public:
    CWordIndexPage(CBasePS* setup, CTxPageSetupSheet* sheet, int dataType);
    bool SaveToSetup() override;
    void ShowHelp() override;

    // The largest font size for a column count.
    static int MaxPitch(int columns);

    int m_nIncludeHits, m_nWordsSeparate, m_nStartNumber, m_nNumbering;

protected:
    bool onInitDialog() override;
    void doDataExchange(plat::ui::DataExchange& dx) override;

private:
    CWordIndexPS& Setup() const;
    CFontCombo m_font;
    CWiPitchCombo m_pitch;
};

// Page numbers of the word index.
class CWINumberingPage : public CTxSetupPage {
public:
    CWINumberingPage(CBasePS* setup, CTxPageSetupSheet* sheet);
    bool SaveToSetup() override;
    void ShowHelp() override;

    int m_nPageNumberBrackets, m_nPageNumberBold, m_nPageNumPage, m_nPageNumSwapDuplex,
        m_nPageNumInsideHdrFtr;

protected:
    bool onInitDialog() override;
    void doDataExchange(plat::ui::DataExchange& dx) override;

private:
    CFontCombo m_font;
    CPitchCombo m_pitch;
    CStdAlignCombo m_align;
};

// Registers the pages' dialog templates and strings (once per process).
void RegisterPageSetupResources();
