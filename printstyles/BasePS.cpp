/*
 * Holds the settings that the print setups have in common and moves them between memory and the
 * settings store. A single table ties each stored name to a field and its default, and
 * construction, assignment, loading and saving all walk that table. Header and footer, seal
 * adjustments and integer lists do not fit it and are handled by separate code.
 */
#include "printstyles/BasePS.h"

#include <cstdlib>

#include "printstyles/PrintSetupValues.h"

namespace {

using printsetup::Number;
using printsetup::Text;
using printsetup::YesNo;
using Value = printsetup::SValue<CBasePS>;

// Longest stored text of a font name and of a general text.
constexpr int kFontChars = 31;
constexpr int kTextChars = 254;
// Room of a stored integer list, terminating zero included.
constexpr int kListRoom = 4096;

// A field with a row here gets its default, is copied, loaded and saved without further code; a
// field without one has to be handled by hand in each of those places. The names are the stored
// keys, so renaming one cuts it off from values already saved.
constexpr Value kBaseValues[] = {
    Number("ExternalBorder", &CBasePS::m_nExternalBorder, 2),
    Number("InternalBorder", &CBasePS::m_nInternalBorder, 2),
    Number("ExternalShadow", &CBasePS::m_nExternalShadow, 1),
    Number("BorderLeft", &CBasePS::m_nBorderLeft, 1),
    Number("BorderRight", &CBasePS::m_nBorderRight, 1),
    Number("BorderTop", &CBasePS::m_nBorderTop, 1),
    Number("BorderBottom", &CBasePS::m_nBorderBottom, 1),
    Number("BorderCover", &CBasePS::m_nBorderCover, 1),
    Number("BorderBody", &CBasePS::m_nBorderBody, 1),
    Number("LeftMargin", &CBasePS::m_nLeftMargin, 1250),
    Number("RightMargin", &CBasePS::m_nRightMargin, 750),
    Number("TopMargin", &CBasePS::m_nTopMargin, 500),
    Number("BottomMargin", &CBasePS::m_nBottomMargin, 500),
    Text("FullSizedFont", &CBasePS::m_strFullSizedFont, kFontChars, "Courier New"),
    Number("FullSizedPitch", &CBasePS::m_nFullSizedPitch, 13),
    Number("FullSizedBold", &CBasePS::m_nFullSizedBold, 0),
    Text("WordIndexFont", &CBasePS::m_strWordIndexFont, kFontChars, "Times New Roman"),
    Number("WordIndexPitch", &CBasePS::m_nWordIndexPitch, 12),
    Number("WordIndexBold", &CBasePS::m_nWordIndexBold, 1),
    Number("NoCoverPagePrint", &CBasePS::m_nNoCoverPagePrint, 0),
    Number("BlankDuplexAfterCover", &CBasePS::m_nBlankDuplexAfterCover, 1),
    Text("HdrFtrFont", &CBasePS::m_strHdrFtrFont, kFontChars, "Courier New"),
    Number("HdrFtrPitch", &CBasePS::m_nHdrFtrPitch, 13),
    Number("HdrFtrBold", &CBasePS::m_nHdrFtrBold, 0),
    Number("HdrFtrPadding", &CBasePS::m_nHdrFtrPadding, 15),
    Number("PageNumSwapDuplex", &CBasePS::m_nPageNumSwapDuplex, 1),
    Number("PageNumPage", &CBasePS::m_nPageNumPage, 1),
    Number("PageNumPos", &CBasePS::m_nPageNumPos, 2),
    Number("PageNumInsideHdrFtr", &CBasePS::m_nPageNumInsideHdrFtr, 1),
    Number("PageNumInMargin", &CBasePS::m_nPageNumInMargin, 1),
    Number("HdrOnCondensedPgs", &CBasePS::m_nHdrOnCondensedPgs, 0),
    Number("CondensedPagePos", &CBasePS::m_nCondensedPagePos, 2),
    Number("PageRangePos", &CBasePS::m_nPageRangePos, 5),
    Number("PageOrderPos", &CBasePS::m_nPageOrderPos, 5),
    YesNo("PageNumberBrackets", &CBasePS::m_bPageNumberBrackets, false),
    Text("PageNumberFont", &CBasePS::m_strPageNumberFont, kFontChars, "Courier New"),
    Number("PageNumberPitch", &CBasePS::m_nPageNumberPitch, 13),
    Number("PageNumberBold", &CBasePS::m_nPageNumberBold, 0),
    Number("ZoomPercent", &CBasePS::m_nZoomPercent, 100),
    Number("ZoomScale", &CBasePS::m_nZoomScale, 0),
    YesNo("IsBestFit", &CBasePS::m_bIsBestFit, true),
    Number("PrintHeaderFooter", &CBasePS::m_nPrintHeaderFooter, 0),
    Number("PrintCustomWatermark", &CBasePS::m_nPrintCustomWatermark, 0),
    Text("CustomWatermarkText", &CBasePS::m_strCustomWatermarkText, kTextChars, ""),
    Number("IsPortrait", &CBasePS::m_nIsPortrait, 1),
};

}  // namespace

// The header and footer are copied, so each setup owns its own and later changes do not reach the
// theme's object.
CBasePS::CBasePS(const CHdrFtr& themeHdrFtr, const char* root, const char* name, const char* subKey)
    : CRgsObject(root, name, subKey), m_pHdrFtr(std::make_unique<CHdrFtr>(themeHdrFtr)) {
    printsetup::ApplyDefaults<CBasePS>(*this, kBaseValues);
}

CBasePS::~CBasePS() = default;

// Copies the table's fields, then the members outside it. The header and footer are duplicated
// rather than shared, while section override and adjustments stay those of the target.
CBasePS& CBasePS::operator=(const CBasePS& source) {
    if (this == &source) return *this;
    printsetup::CopyValues<CBasePS>(*this, source, kBaseValues);
    m_pHdrFtr = std::make_unique<CHdrFtr>(*source.m_pHdrFtr);
    m_nCondensed = source.m_nCondensed;
    m_bWordIndex = source.m_bWordIndex;
    m_strListKeyPrefix = source.m_strListKeyPrefix;
    return *this;
}

bool CBasePS::Load(const char* iniFileName) {
    CKvoSettings::Load(iniFileName);
    LoadAdjustments();
    printsetup::LoadValues<CBasePS>(*this, *this, kBaseValues);
    return true;
}

bool CBasePS::Save(const char* iniFileName) {
    CKvoSettings::Save(iniFileName);
    printsetup::SaveValues<CBasePS>(*this, *this, kBaseValues);
    return true;
}

// The pointer may refer to the override string inside this object, so it must not be kept across a
// change of the override.
const char* CBasePS::GetSectionKey() {
    return m_strSectionOverride.empty() ? GetDefaultKeyName() : m_strSectionOverride.c_str();
}

void CBasePS::LoadAdjustments() {
    std::string vertical, horizontal;
    ReadString("VerticalNotarySealAdjustment", vertical, "0", kTextChars + 1);
    ReadString("HorizontalNotarySealAdjustment", horizontal, "0", kTextChars + 1);
    bool textAdjust = true, forceRight = true;
    ReadBool("NotarySealTextAdjust", textAdjust, true);
    ReadBool("ForceSealRight", forceRight, true);
    std::uint32_t units = 2;
    ReadDWord("AdjustmentUnits", units, 2);

    // Offsets are stored as text and parsed here: "0.25" gives 0.25, and text that is no number
    // gives 0.
    const auto horizontalOffset = static_cast<float>(std::strtod(horizontal.c_str(), nullptr));
    const auto verticalOffset = static_cast<float>(std::strtod(vertical.c_str(), nullptr));
    SetAdjustment(CDocItemAdjustment::kNotarySeal,
                  std::make_shared<CNotarySealAdjustment>(horizontalOffset, verticalOffset, units, textAdjust,
                                                          forceRight));
}

// Looks up with find, so asking for an unknown type returns null and does not add an empty entry
// to the map.
std::shared_ptr<CDocItemAdjustment> CBasePS::GetAdjustment(int itemType) const {
    const auto found = m_adjustments.find(itemType);
    return found == m_adjustments.end() ? nullptr : found->second;
}

void CBasePS::SetAdjustment(int itemType, std::shared_ptr<CDocItemAdjustment> adjustment) {
    m_adjustments[itemType] = std::move(adjustment);
}

// Reads numbers separated by commas and skips empty pieces: "3,,7" gives {3, 7}. An absent or
// empty text gives {-1}, while "0" gives an empty list.
void CBasePS::ReadIntList(const char* name, std::vector<int>& list) {
    std::string text;
    ReadString(name, text, "", kListRoom);
    list.clear();
    bool sawZero = false;
    std::size_t start = 0;
    // The comparison includes the text's size, so empty text still gets one pass; start then moves
    // past the end and the loop stops.
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) {
            const int number = std::atoi(text.substr(start, end - start).c_str());
            // Zero is not an element but the mark of a list stored as empty. Text that atoi cannot
            // read also counts as zero.
            if (number != 0)
                list.push_back(number);
            else
                sawZero = true;
        }
        start = end + 1;
    }
    if (list.empty() && !sawZero) list.push_back(-1);
}

void CBasePS::WriteIntList(const char* name, const std::vector<int>& list) {
    std::string text;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string piece = (i == 0 ? "" : ",") + std::to_string(list[i]);
        // Stops before a number that would not fit whole, leaving room for the terminating zero;
        // the rest of the list is dropped rather than a number cut in two.
        if (text.size() + piece.size() >= static_cast<std::size_t>(kListRoom)) break;
        text += piece;
    }
    // An empty list is written as "0", since empty text would come back from ReadIntList as {-1}.
    WriteString(name, text.empty() ? "0" : text.c_str());
}
