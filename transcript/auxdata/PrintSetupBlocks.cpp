#include "transcript/auxdata/PrintSetupBlocks.h"

#include <cstring>

#include "printstyles/BasePS.h"
#include "printstyles/TxPS.h"
#include "printstyles/WordIndexPS.h"
#include "transcript/auxdata/AuxStreamIO.h"

namespace printblock {

namespace {

constexpr std::size_t kFontKept = 33;

// Reads u32 values into int members in order; stops at the first failure.
bool ReadInts(CAuxReadCursor& in, std::initializer_list<int*> members) {
    for (int* member : members) {
        std::int32_t value = 0;
        if (!in.I32(value)) return false;
        *member = value;
    }
    return true;
}

bool ReadFlag(CAuxReadCursor& in, bool& member) {
    std::uint8_t value = 0;
    if (!in.U8(value)) return false;
    member = value != 0;
    return true;
}

bool ReadFontSet(CAuxReadCursor& in, std::string& font, int& pitch, int& bold) {
    return ReadFont(in, font) && ReadInts(in, {&pitch, &bold});
}

void WriteInts(CAuxWriteBuffer& out, std::initializer_list<int> values) {
    for (int value : values) out.I32(value);
}

void WriteFontSet(CAuxWriteBuffer& out, const std::string& font, int pitch, int bold) {
    out.Text(font, kFontCap);
    WriteInts(out, {pitch, bold});
}

}  // namespace

bool ReadFont(CAuxReadCursor& in, std::string& font) {
    std::uint16_t raw = 0;
    if (!in.U16(raw)) return false;
    if (static_cast<std::int16_t>(raw) < 0) {
        in.Fail();
        return false;
    }
    std::vector<std::uint8_t> bytes;
    if (!in.Bytes(std::min<std::size_t>(raw, kFontKept), bytes)) return false;
    font.assign(bytes.begin(), bytes.end());
    font.resize(std::strlen(font.c_str()));
    return true;
}

bool ReadBase(CAuxReadCursor& in, CBasePS& ps) {
    int pagePos = 0;
    std::int32_t extra[5] = {};
    std::int32_t condensed = 0;
    const bool ok =
        ReadInts(in, {&ps.m_nInternalBorder, &ps.m_nExternalBorder, &ps.m_nExternalShadow, &ps.m_nBorderLeft,
                      &ps.m_nBorderRight, &ps.m_nBorderTop, &ps.m_nBorderBottom, &ps.m_nBorderCover,
                      &ps.m_nBorderBody, &ps.m_nLeftMargin, &ps.m_nTopMargin, &ps.m_nRightMargin,
                      &ps.m_nBottomMargin, &pagePos, &ps.m_nPageRangePos, &ps.m_nPageOrderPos}) &&
        ReadFontSet(in, ps.m_strFullSizedFont, ps.m_nFullSizedPitch, ps.m_nFullSizedBold) &&
        ReadFontSet(in, ps.m_strWordIndexFont, ps.m_nWordIndexPitch, ps.m_nWordIndexBold) &&
        ReadFontSet(in, ps.m_strPageNumberFont, ps.m_nPageNumberPitch, ps.m_nPageNumberBold) &&
        ReadFontSet(in, ps.m_strHdrFtrFont, ps.m_nHdrFtrPitch, ps.m_nHdrFtrBold) &&
        ReadInts(in, {&ps.m_nHdrFtrPadding, &ps.m_nHdrOnCondensedPgs, &ps.m_nNoCoverPagePrint,
                      &ps.m_nBlankDuplexAfterCover, &ps.m_nPageNumSwapDuplex, &ps.m_nPageNumPage,
                      &ps.m_nPageNumInMargin, &extra[0], &ps.m_nPageNumInsideHdrFtr}) &&
        ReadFlag(in, ps.m_bPageNumberBrackets) && ReadInts(in, {&extra[1], &extra[2], &extra[3]}) &&
        in.I32(condensed) && in.I32(extra[4]);
    if (!ok) return false;
    // Both positions take the stored one; the setup's own condensed flag stays (it names the kind
    // of setup and where it is kept).
    ps.m_nPageNumPos = pagePos;
    ps.m_nCondensedPagePos = pagePos;
    for (int i = 0; i < 5; ++i) ps.m_aBlockExtras[i] = static_cast<std::uint32_t>(extra[i]);
    return true;
}

void WriteBase(CAuxWriteBuffer& out, const CBasePS& ps) {
    WriteInts(out, {ps.m_nInternalBorder, ps.m_nExternalBorder, ps.m_nExternalShadow, ps.m_nBorderLeft,
                    ps.m_nBorderRight, ps.m_nBorderTop, ps.m_nBorderBottom, ps.m_nBorderCover,
                    ps.m_nBorderBody, ps.m_nLeftMargin, ps.m_nTopMargin, ps.m_nRightMargin,
                    ps.m_nBottomMargin, ps.m_nCondensed ? ps.m_nCondensedPagePos : ps.m_nPageNumPos,
                    ps.m_nPageRangePos, ps.m_nPageOrderPos});
    WriteFontSet(out, ps.m_strFullSizedFont, ps.m_nFullSizedPitch, ps.m_nFullSizedBold);
    WriteFontSet(out, ps.m_strWordIndexFont, ps.m_nWordIndexPitch, ps.m_nWordIndexBold);
    WriteFontSet(out, ps.m_strPageNumberFont, ps.m_nPageNumberPitch, ps.m_nPageNumberBold);
    WriteFontSet(out, ps.m_strHdrFtrFont, ps.m_nHdrFtrPitch, ps.m_nHdrFtrBold);
    WriteInts(out, {ps.m_nHdrFtrPadding, ps.m_nHdrOnCondensedPgs, ps.m_nNoCoverPagePrint,
                    ps.m_nBlankDuplexAfterCover, ps.m_nPageNumSwapDuplex, ps.m_nPageNumPage,
                    ps.m_nPageNumInMargin});
    out.U32(ps.m_aBlockExtras[0]);
    out.I32(ps.m_nPageNumInsideHdrFtr);
    out.U8(ps.m_bPageNumberBrackets ? 1 : 0);
    out.U32(ps.m_aBlockExtras[1]);
    out.U32(ps.m_aBlockExtras[2]);
    out.U32(ps.m_aBlockExtras[3]);
    out.I32(ps.m_nCondensed);
    out.U32(ps.m_aBlockExtras[4]);
}

bool ReadTranscript(CAuxReadCursor& in, CTxPS& ps) {
    int timeStampsOn = 0;
    int wizardFlag = 0;
    const bool ok =
        ReadBase(in, ps) &&
        ReadInts(in, {&ps.m_nTranscriptColumns, &ps.m_nTranscriptRows, &ps.m_nPageLayoutOrder, &timeStampsOn,
                      &ps.m_nTimeStampMode, &ps.m_nMarginTimeStamps, &ps.m_nAppendWordIndex,
                      &ps.m_nLineToTextSpaces, &ps.m_nWhichCondensed, &ps.m_nStartFullSized,
                      &ps.m_nEndFullSized, &ps.m_nNotesMode, &ps.m_nCentreNotesColumn, &wizardFlag,
                      &ps.m_nExpandBy, &ps.m_nDoubleSpacing, &ps.m_nFullPageHeight}) &&
        ReadFlag(in, ps.m_bUseSpacing) &&
        ReadInts(in, {&ps.m_nNoHdrFirstPage, &ps.m_nMarginLineNums, &ps.m_nFirstPageLineNumber,
                      &ps.m_nLastPagesLineNumber}) &&
        ReadFlag(in, ps.m_bLineNumberParens) && ReadFlag(in, ps.m_bSpeakerBolding) &&
        ReadInts(in, {&ps.m_nPrintPitch}) && ReadFont(in, ps.m_strCondensedFont) &&
        ReadFontSet(in, ps.m_strTimeStampFont, ps.m_nTimeStampPitch, ps.m_nTimeStampBold) &&
        ReadFontSet(in, ps.m_strAlternateFont, ps.m_nAlternatePitch, ps.m_nAlternateBold) &&
        ReadFontSet(in, ps.m_strLineNumberFont, ps.m_nLineNumberPitch, ps.m_nLineNumberBold) &&
        ReadInts(in, {&ps.m_nStartAlternate, &ps.m_nEndAlternate, &ps.m_nCondensedPageNum,
                      &ps.m_nCondensedPageRange, &ps.m_nTextBold, &ps.m_nCondensedPageNum,
                      &ps.m_nCondensedPageRange, &ps.m_nCondensedPageNum, &ps.m_nCondensedPageRange,
                      &ps.m_nCondensedPageNum, &ps.m_nPrintUniqueID, &ps.m_nPrintSigDetails}) &&
        ReadFlag(in, ps.m_bPrintSigImage) && ReadFlag(in, ps.m_bPrintSeal) &&
        ReadInts(in, {&ps.m_nAnnotColorPrint, &ps.m_nActiveIssuesOnly});
    if (!ok) return false;
    ps.m_nImportWizardFlag = static_cast<std::uint32_t>(wizardFlag);
    ps.m_nTimeStampsOn = ps.m_nTimeStampMode != -1 ? 1 : 0;
    return true;
}

void WriteTranscript(CAuxWriteBuffer& out, const CTxPS& ps) {
    WriteBase(out, ps);
    WriteInts(out, {ps.m_nTranscriptColumns, ps.m_nTranscriptRows, ps.m_nPageLayoutOrder,
                    ps.m_nTimeStampMode != -1 ? 1 : 0, ps.m_nTimeStampMode, ps.m_nMarginTimeStamps,
                    ps.m_nAppendWordIndex, ps.m_nLineToTextSpaces, ps.m_nWhichCondensed, ps.m_nStartFullSized,
                    ps.m_nEndFullSized, ps.m_nNotesMode, ps.m_nCentreNotesColumn});
    out.U32(ps.m_nImportWizardFlag);
    WriteInts(out, {ps.m_nExpandBy, ps.m_nDoubleSpacing, ps.m_nFullPageHeight});
    out.U8(ps.m_bUseSpacing ? 1 : 0);
    WriteInts(out, {ps.m_nNoHdrFirstPage, ps.m_nMarginLineNums, ps.m_nFirstPageLineNumber,
                    ps.m_nLastPagesLineNumber});
    out.U8(ps.m_bLineNumberParens ? 1 : 0);
    out.U8(ps.m_bSpeakerBolding ? 1 : 0);
    out.I32(ps.m_nPrintPitch);
    out.Text(ps.m_strCondensedFont, kFontCap);
    WriteFontSet(out, ps.m_strTimeStampFont, ps.m_nTimeStampPitch, ps.m_nTimeStampBold);
    WriteFontSet(out, ps.m_strAlternateFont, ps.m_nAlternatePitch, ps.m_nAlternateBold);
    WriteFontSet(out, ps.m_strLineNumberFont, ps.m_nLineNumberPitch, ps.m_nLineNumberBold);
    WriteInts(out,
              {ps.m_nStartAlternate, ps.m_nEndAlternate, ps.m_nCondensedPageNum, ps.m_nCondensedPageRange,
               ps.m_nTextBold, ps.m_nCondensedPageNum, ps.m_nCondensedPageRange, ps.m_nCondensedPageNum,
               ps.m_nCondensedPageRange, ps.m_nCondensedPageNum, ps.m_nPrintUniqueID, ps.m_nPrintSigDetails});
    out.U8(ps.m_bPrintSigImage ? 1 : 0);
    out.U8(ps.m_bPrintSeal ? 1 : 0);
    WriteInts(out, {ps.m_nAnnotColorPrint, ps.m_nActiveIssuesOnly});
}

bool ReadIndex(CAuxReadCursor& in, CWordIndexPS& ps) {
    return ReadBase(in, ps) && ReadInts(in, {&ps.m_nColumnCount, &ps.m_nPageNumbering}) &&
           ReadFlag(in, ps.m_bWordIndexIncludeHits) && ReadFlag(in, ps.m_bWordIndexWordsSeparate) &&
           ReadFlag(in, ps.m_bIndexBlockFlag);
}

void WriteIndex(CAuxWriteBuffer& out, const CWordIndexPS& ps) {
    WriteBase(out, ps);
    WriteInts(out, {ps.m_nColumnCount, ps.m_nPageNumbering});
    out.U8(ps.m_bWordIndexIncludeHits ? 1 : 0);
    out.U8(ps.m_bWordIndexWordsSeparate ? 1 : 0);
    out.U8(ps.m_bIndexBlockFlag ? 1 : 0);
}

bool ReadSecond(CAuxReadCursor& in, CTxPS& ps) {
    std::uint32_t speaker = 0;
    if (!in.U32(speaker) || !ReadInts(in, {&ps.m_nCreateNavObj, &ps.m_nFirstHidePageNumber})) return false;
    ps.m_bSpeakerOnly = (speaker & 0xFF) != 0;
    return true;
}

void WriteSecond(CAuxWriteBuffer& out, const CTxPS& ps) {
    const std::uint32_t speaker =
        (ps.m_bSpeakerOnly ? 1u : 0u) | ((static_cast<std::uint32_t>(ps.m_nPrintPitch) & 0xFFFF) << 16);
    out.U32(speaker);
    WriteInts(out, {ps.m_nCreateNavObj, ps.m_nFirstHidePageNumber});
}

bool ReadForType(CAuxReadCursor& in, CBasePS& ps, int printType) {
    switch (printType) {
        case 1:
        case 2:
            return ReadTranscript(in, static_cast<CTxPS&>(ps));
        case 3:
        case 5:
            return ReadIndex(in, static_cast<CWordIndexPS&>(ps));
        default:
            return ReadBase(in, ps);
    }
}

void WriteForType(CAuxWriteBuffer& out, const CBasePS& ps, int printType) {
    switch (printType) {
        case 1:
        case 2:
            WriteTranscript(out, static_cast<const CTxPS&>(ps));
            break;
        case 3:
        case 5:
            WriteIndex(out, static_cast<const CWordIndexPS&>(ps));
            break;
        default:
            WriteBase(out, ps);
            break;
    }
}

}  // namespace printblock
