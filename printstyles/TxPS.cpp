/*
 * Holds the settings of transcript-like print setups and answers questions about them. One table
 * ties stored names to members and defaults, and the constructor, assignment, Load and Save all
 * run over it, so a plain setting needs just a member and a table entry. The selection lists stay
 * outside the table and are read and written under a section override that has to be cleared
 * afterwards. Load also corrects the page grid and derives the time stamp switch. The query
 * methods at the end mostly branch on m_nCondensed, since condensed and full-size output have
 * separate designation settings.
 */
#include "printstyles/TxPS.h"

#include <algorithm>

#include "printstyles/PrintSetupValues.h"

namespace {

using printsetup::Number;
using printsetup::Text;
using printsetup::YesNo;
using Value = printsetup::SValue<CTxPS>;

// Length limit given to the font name entries of the table.
constexpr int kFontChars = 31;
// Length limit given to the column heading texts.
constexpr int kHeadingChars = 59;
// The annotation selection is left out of copies.
constexpr bool kNotCopied = false;

// The selection lists (SelectedIssues, SelectAllIssues and the three designation type lists)
// are not here: they are read and written in the list section.
constexpr Value kTxValues[] = {
    Number("TranscriptColumns", &CTxPS::m_nTranscriptColumns, 1),
    Number("TranscriptRows", &CTxPS::m_nTranscriptRows, 1),
    Number("RetroSel", &CTxPS::m_nRetroSel, -1),
    Number("PageLayoutOrder", &CTxPS::m_nPageLayoutOrder, 1),
    Number("TimeStampMode", &CTxPS::m_nTimeStampMode, 0),
    Number("MarginTimeStamps", &CTxPS::m_nMarginTimeStamps, 0),
    Number("AppendWordIndex", &CTxPS::m_nAppendWordIndex, 0),
    Number("StartFullSized", &CTxPS::m_nStartFullSized, 1),
    Number("EndFullSized", &CTxPS::m_nEndFullSized, 0),
    Number("NotesMode", &CTxPS::m_nNotesMode, 0),
    Number("CentreNotesColumn", &CTxPS::m_nCentreNotesColumn, 0),
    Number("ExpandBy", &CTxPS::m_nExpandBy, 0),
    YesNo("UseSpacing", &CTxPS::m_bUseSpacing, true),
    Number("DoubleSpacing", &CTxPS::m_nDoubleSpacing, 1),
    Number("FullPageHeight", &CTxPS::m_nFullPageHeight, 0),
    Number("NoHdrFirstPage", &CTxPS::m_nNoHdrFirstPage, 0),
    Number("MarginLineNums", &CTxPS::m_nMarginLineNums, 0),
    Number("LineToTextSpaces", &CTxPS::m_nLineToTextSpaces, 3),
    Number("PrintPitch", &CTxPS::m_nPrintPitch, 0),
    Text("CondensedFont", &CTxPS::m_strCondensedFont, kFontChars, "Times New Roman"),
    Number("CondensedPageNum", &CTxPS::m_nCondensedPageNum, 1),
    Number("CondensedPageRange", &CTxPS::m_nCondensedPageRange, 1),
    Number("TextBold", &CTxPS::m_nTextBold, 3),
    Number("PrintUniqueID", &CTxPS::m_nPrintUniqueID, 0),
    Number("PrintSigDetails", &CTxPS::m_nPrintSigDetails, 1),
    Number("AnnotColorPrint", &CTxPS::m_nAnnotColorPrint, 0),
    Number("ActiveIssuesOnly", &CTxPS::m_nActiveIssuesOnly, 0),
    Number("PrintQuickmarks", &CTxPS::m_nPrintQuickmarks, 0, kNotCopied),
    Number("IncludeNoIssues", &CTxPS::m_nIncludeNoIssues, 0, kNotCopied),
    Number("AnnotPrintMode", &CTxPS::m_nAnnotPrintMode, 0, kNotCopied),
    Number("DisplayAnnotationsInFooter", &CTxPS::m_nDisplayAnnotationsInFooter, 0, kNotCopied),
    Number("FirstHidePageNumber", &CTxPS::m_nFirstHidePageNumber, 0),
    Number("FirstPageLineNumber", &CTxPS::m_nFirstPageLineNumber, 1),
    Number("LastPagesLineNumber", &CTxPS::m_nLastPagesLineNumber, 0),
    YesNo("LineNumberParens", &CTxPS::m_bLineNumberParens, false),
    YesNo("SpeakerBolding", &CTxPS::m_bSpeakerBolding, false),
    Text("TimeStampFont", &CTxPS::m_strTimeStampFont, kFontChars, "Courier New"),
    Number("TimeStampPitch", &CTxPS::m_nTimeStampPitch, 13),
    Number("TimeStampBold", &CTxPS::m_nTimeStampBold, 0),
    Text("AlternateFont", &CTxPS::m_strAlternateFont, kFontChars, "Courier New"),
    Number("AlternatePitch", &CTxPS::m_nAlternatePitch, 13),
    Number("AlternateBold", &CTxPS::m_nAlternateBold, 0),
    Text("LineNumberFont", &CTxPS::m_strLineNumberFont, kFontChars, "Courier New"),
    Number("LineNumberPitch", &CTxPS::m_nLineNumberPitch, 13),
    Number("LineNumberBold", &CTxPS::m_nLineNumberBold, 0),
    Number("WhichCondensed", &CTxPS::m_nWhichCondensed, 1),
    YesNo("PrintSigImage", &CTxPS::m_bPrintSigImage, true),
    YesNo("PrintSeal", &CTxPS::m_bPrintSeal, true),
    Number("StartAlternate", &CTxPS::m_nStartAlternate, 0),
    Number("EndAlternate", &CTxPS::m_nEndAlternate, 0),
    Number("CreateNavObj", &CTxPS::m_nCreateNavObj, 1),
    YesNo("SpeakerOnly", &CTxPS::m_bSpeakerOnly, true),
    Number("DesignsLeftMargin", &CTxPS::m_nDesignsLeftMargin, 0),
    Number("DesignsRightMargin", &CTxPS::m_nDesignsRightMargin, 0),
    Number("DisplayDesignsInFooter", &CTxPS::m_nDisplayDesignsInFooter, 0),
    Number("DesignsMultipages", &CTxPS::m_nDesignsMultipages, 0),
    Number("DsgWithNotesOnlyCondensed", &CTxPS::m_nDsgWithNotesOnlyCondensed, 0),
    Number("DsgWithNotesOnly", &CTxPS::m_nDsgWithNotesOnly, 0),
    Number("DisplayDesignsColHeadings", &CTxPS::m_nDisplayDesignsColHeadings, 0),
    Number("PrintDesignsLegend", &CTxPS::m_nPrintDesignsLegend, 0),
    Text("DesignsColHeadFont", &CTxPS::m_strDesignsColHeadFont, kFontChars, "Courier New"),
    Number("DesignsColHdrPitch", &CTxPS::m_nDesignsColHdrPitch, 13),
    Number("DesignsColHdrBold", &CTxPS::m_nDesignsColHdrBold, 0),
    Number("DesignsColHdrItalic", &CTxPS::m_nDesignsColHdrItalic, 0),
    Number("DesignsColHdrColHdrUnderline", &CTxPS::m_nDesignsColHdrColHdrUnderline, 0),
    Number("DesignsColHdrLeft", &CTxPS::m_nDesignsColHdrLeft, 0),
    Number("DesignsColHdrRight", &CTxPS::m_nDesignsColHdrRight, 0),
    Text("DesignsColHdrLeftText", &CTxPS::m_strDesignsColHdrLeftText, kHeadingChars, ""),
    Text("DesignsColHdrRightText", &CTxPS::m_strDesignsColHdrRightText, kHeadingChars, ""),
    Number("PrintDesignationsCondensed", &CTxPS::m_nPrintDesignationsCondensed, 0),
    Number("DisplayDesignsInFooterCondensed", &CTxPS::m_nDisplayDesignsInFooterCondensed, 0),
    Number("DisplayDesignsColHeadingsCondensed", &CTxPS::m_nDisplayDesignsColHeadingsCondensed, 0),
    Number("PrintDesignsLegendCondensed", &CTxPS::m_nPrintDesignsLegendCondensed, 0),
    Text("ColHdrFontCondensed", &CTxPS::m_strColHdrFontCondensed, kFontChars, "Courier New"),
    Text("ColHdrCondensedText", &CTxPS::m_strColHdrCondensedText, kHeadingChars, ""),
    Number("ColHdrPitchCondensed", &CTxPS::m_nColHdrPitchCondensed, 13),
    Number("ColHdrBoldCondensed", &CTxPS::m_nColHdrBoldCondensed, 0),
    Number("ColHdrItalicCondensed", &CTxPS::m_nColHdrItalicCondensed, 0),
    Number("ColHdrUnderlineCondensed", &CTxPS::m_nColHdrUnderlineCondensed, 0),
    Number("DesignsBarWidthCondensed", &CTxPS::m_nDesignsBarWidthCondensed, 0),
    Number("DesignsBarWidth", &CTxPS::m_nDesignsBarWidth, 0),
    Number("DesignsLegendSpace", &CTxPS::m_nDesignsLegendSpace, 130),
    Number("DesignsLegendIconSz", &CTxPS::m_nDesignsLegendIconSz, 100),
    Number("DesignsBarWidthStandard", &CTxPS::m_nDesignsBarWidthStandard, 60),
    Number("DesignsBarWidthCondensedStandard", &CTxPS::m_nDesignsBarWidthCondensedStandard, 40),
    Number("DesignsBarWidthNarrow", &CTxPS::m_nDesignsBarWidthNarrow, 30),
    Number("DesignsBarWidthCondensedNarrow", &CTxPS::m_nDesignsBarWidthCondensedNarrow, 20),
    Number("DesignsBarWidthWide", &CTxPS::m_nDesignsBarWidthWide, 90),
    Number("DesignsBarWidthCondensedWide", &CTxPS::m_nDesignsBarWidthCondensedWide, 60),
    Number("DesignsBarSpace", &CTxPS::m_nDesignsBarSpace, 4),
    Number("DesignsBarSpaceCondensed", &CTxPS::m_nDesignsBarSpaceCondensed, 4),
    Number("BarsMarginSpace", &CTxPS::m_nBarsMarginSpace, 65),
    Number("BarsMarginSpaceCondensed", &CTxPS::m_nBarsMarginSpaceCondensed, 43),
    Number("BarsLeftMarginPadding", &CTxPS::m_nBarsLeftMarginPadding, 220),
    Number("BarsLeftMarginPaddingCondensed", &CTxPS::m_nBarsLeftMarginPaddingCondensed, 255),
    Number("BarsRightMarginPadding", &CTxPS::m_nBarsRightMarginPadding, 250),
    Number("BarsRightMarginPaddingCondensed", &CTxPS::m_nBarsRightMarginPaddingCondensed, 30),
    YesNo("PrintDesignationPagesOnly", &CTxPS::m_bPrintDesignationPagesOnly, false),
};

}  // namespace

CTxPS::CTxPS(const CHdrFtr& themeHdrFtr, const char* root, const char* name, const char* subKey,
             bool condensed)
    : CBasePS(themeHdrFtr, root, name, subKey) {
    // Must run first: the numeric members of the table have no initialisers, and the table's
    // defaults of 1 column and 1 row would overwrite the condensed values set below.
    printsetup::ApplyDefaults<CTxPS>(*this, kTxValues);
    m_nPageNumInMargin = 0;
    m_nCondensed = condensed ? 1 : 0;
    // A condensed setup starts as a grid of 2 by 2, four transcript pages on a sheet; a full-size
    // one as 1 by 1.
    m_nTranscriptColumns = condensed ? 2 : 1;
    m_nTranscriptRows = condensed ? 2 : 1;
}

// Four table entries are marked as not copied: PrintQuickmarks, IncludeNoIssues, AnnotPrintMode
// and DisplayAnnotationsInFooter. The selection lists and m_bSelectAllIssues are not in the table,
// so the target keeps its own.
CTxPS& CTxPS::operator=(const CTxPS& source) {
    if (this == &source) return *this;
    CBasePS::operator=(source);
    printsetup::CopyValues<CTxPS>(*this, source, kTxValues);
    // Copied by hand because this derived value has no table entry.
    m_nTimeStampsOn = source.m_nTimeStampsOn;
    return *this;
}

// If the base load fails, the transcript values and lists are left untouched. The steps after it
// depend on their order: old name, table, corrections, lists.
bool CTxPS::Load(const char* iniFileName) {
    if (!CBasePS::Load(iniFileName)) return false;
    // Older setups stored StartFullSized as "FirstPageFullSize".
    long firstPageFullSize = 0;
    // The present value is the default, so a setup without the old name keeps it. This has to
    // precede the table load, which handles StartFullSized itself; run afterwards, the old name
    // would override the current one.
    ReadLong("FirstPageFullSize", firstPageFullSize, m_nStartFullSized);
    m_nStartFullSized = static_cast<int>(firstPageFullSize);

    printsetup::LoadValues<CTxPS>(*this, *this, kTxValues);
    // A full-size page shows one transcript page; a condensed one at least two columns.
    m_nTranscriptColumns = m_nCondensed ? std::max(m_nTranscriptColumns, 2) : 1;
    // Rows have no lower limit in a condensed setup. A stored grid of 1 column by 3 rows becomes 2
    // by 3 when condensed and 1 by 1 when full size.
    if (!m_nCondensed) m_nTranscriptRows = 1;
    // Needs the mode just loaded from the table. The default mode 0 counts as on; -1 alone turns
    // time stamps off.
    m_nTimeStampsOn = m_nTimeStampMode != -1 ? 1 : 0;

    LoadSelectionLists();
    return true;
}

// m_nTimeStampsOn is not written, because Load derives it again from TimeStampMode. If the base
// save fails, neither the table values nor the lists are written.
bool CTxPS::Save(const char* iniFileName) {
    if (!CBasePS::Save(iniFileName)) return false;
    // Uses the same table as Load, so a value is written and read under one name. Renaming an
    // entry would cut it off from values already stored.
    printsetup::SaveValues<CTxPS>(*this, *this, kTxValues);
    SaveSelectionLists();
    return true;
}

// The override is emptied first so that GetSectionKey runs with none in force and a leftover one
// cannot end up in the new key. Prefix and section key are joined with nothing between them, so
// any separator must already be part of them. Callers clear the override when done.
void CTxPS::BeginListSection() {
    m_strSectionOverride.clear();
    m_strSectionOverride = m_strListKeyPrefix + GetSectionKey();
}

// Names and section must stay in step with SaveSelectionLists.
void CTxPS::LoadSelectionLists() {
    BeginListSection();
    ReadIntList("SelectedIssues", m_vSelectedIssues);
    ReadBool("SelectAllIssues", m_bSelectAllIssues, m_bSelectAllIssues);
    // Without this, later reads of ordinary values would still go to the list section.
    m_strSectionOverride.clear();

    // Sets the same section again, because the override has just been cleared.
    BeginListSection();
    ReadIntList("SelectedTypesRight", m_vSelectedTypesRight);
    ReadIntList("SelectedTypesLeft", m_vSelectedTypesLeft);
    ReadIntList("SelectedTypeCondensed", m_vSelectedTypeCondensed);
    m_strSectionOverride.clear();
}

void CTxPS::SaveSelectionLists() {
    BeginListSection();
    WriteIntList("SelectedIssues", m_vSelectedIssues);
    // Written as 1 or 0 and read back with ReadBool.
    WriteInt("SelectAllIssues", m_bSelectAllIssues ? 1 : 0);
    m_strSectionOverride.clear();

    BeginListSection();
    WriteIntList("SelectedTypesRight", m_vSelectedTypesRight);
    WriteIntList("SelectedTypesLeft", m_vSelectedTypesLeft);
    WriteIntList("SelectedTypeCondensed", m_vSelectedTypeCondensed);
    m_strSectionOverride.clear();
}

// Merges the lists of the margins in use. Left {2, 5} and right {5, 7} give {2, 5, 7} and false.
// On true the content of types has no meaning: with right {-1} it would still be {2, 5}. Pass an
// empty vector, because with the left margin off the list is not replaced and right-hand types are
// added to what it holds.
bool CTxPS::GetDesignationTypes(std::vector<int>& types) const {
    bool all = false;
    const bool condensed = m_nCondensed != 0;
    // Condensed setups have a single list, used when either the left margin or the condensed
    // switch is on.
    if (m_nDesignsLeftMargin != 0 || (condensed && m_nPrintDesignationsCondensed != 0)) {
        types = condensed ? m_vSelectedTypeCondensed : m_vSelectedTypesLeft;
        // A leading -1 stands for all types. An empty list here selects none.
        all = !types.empty() && types.front() == -1;
    }
    // Stops when the right margin has nothing to add: it is off, the setup is condensed and has no
    // separate right list, or all types are already chosen.
    if (m_nDesignsRightMargin == 0 || condensed || all) return all;
    // On the right an empty list means all types, unlike on the left.
    if (m_vSelectedTypesRight.empty() || m_vSelectedTypesRight.front() == -1) return true;
    // The search covers types added by earlier passes too, so a type repeated in the right list
    // goes in once.
    for (int type : m_vSelectedTypesRight)
        if (std::find(types.begin(), types.end(), type) == types.end()) types.push_back(type);
    return false;
}

// The setting is a choice, not a width: 1 is narrow, 2 is wide and any other value is standard.
// The width comes from the matching member. With the table defaults, full size gives 30, 90 and
// 60, and condensed gives 20, 60 and 40.
int CTxPS::GetDesignsBarWidth() const {
    if (m_nCondensed) {
        switch (m_nDesignsBarWidthCondensed) {
            case 1:
                return m_nDesignsBarWidthCondensedNarrow;
            case 2:
                return m_nDesignsBarWidthCondensedWide;
            default:
                return m_nDesignsBarWidthCondensedStandard;
        }
    }
    switch (m_nDesignsBarWidth) {
        case 1:
            return m_nDesignsBarWidthNarrow;
        case 2:
            return m_nDesignsBarWidthWide;
        default:
            return m_nDesignsBarWidthStandard;
    }
}

// A condensed setup has one switch for designations and ignores the margin settings; a full-size
// one counts either margin.
int CTxPS::HasDesignations() const {
    if (m_nCondensed) return m_nPrintDesignationsCondensed != 0 ? 1 : 0;
    return (m_nDesignsLeftMargin != 0 || m_nDesignsRightMargin != 0) ? 1 : 0;
}

// Applies to both kinds of setup. The footer setting has no effect while m_nAnnotColorPrint is 0.
int CTxPS::AnnotationsInFooter() const {
    return (m_nAnnotColorPrint != 0 && m_nDisplayAnnotationsInFooter != 0) ? 1 : 0;
}

// The footer setting counts only if designations are printed at all, by the same conditions as in
// HasDesignations.
int CTxPS::DesignationsInFooter() const {
    if (m_nCondensed)
        return (m_nPrintDesignationsCondensed != 0 && m_nDisplayDesignsInFooterCondensed != 0) ? 1 : 0;
    return (m_nDisplayDesignsInFooter != 0 && (m_nDesignsLeftMargin != 0 || m_nDesignsRightMargin != 0)) ? 1
                                                                                                         : 0;
}

// Condensed needs both the designation switch and its own legend flag. Full size goes by the
// legend flag alone and does not look at the margins.
int CTxPS::PrintDesignationsLegend() const {
    if (m_nCondensed)
        return (m_nPrintDesignationsCondensed != 0 && m_nPrintDesignsLegendCondensed != 0) ? 1 : 0;
    return m_nPrintDesignsLegend != 0 ? 1 : 0;
}

// The stored orientation stays in m_nIsPortrait but is ignored for condensed output. Full size
// returns it unchanged, not reduced to 1 or 0.
int CTxPS::IsPortraitLayout() const {
    return m_nCondensed ? 1 : m_nIsPortrait;
}
