/*
 * Builds the fonts that a transcript page is measured and drawn with, one set per page height, and
 * keeps them by font type. MakeFont stores a measuring font and, where the output height differs,
 * a drawing font; Measure then turns the stored pair into the CFontSpec that GetFontSpec hands
 * out. BuildPageFonts starts from nothing and also drops the word-index fonts, so
 * BuildWordIndexFonts has to run after it when both are needed. BuildScreenFonts replaces two
 * types and leaves the rest. A missing setup counts as success and builds no fonts.
 */
#include "printing/TxFonts.h"

#include <cmath>

#include "pdf/FontFaces.h"
#include "platform/gfx/DC.h"
#include "printing/PrintSetups.h"
#include "printing/PrintUtil.h"
#include "printstyles/TxPS.h"
#include "printstyles/WordIndexPS.h"

namespace gfx = plat::gfx;

namespace {

constexpr int kModernDefaultPitch = 48;

const CTxPS* setupFor(bool condensed) {
    return condensed ? CurrentPrintSetups().condensed : CurrentPrintSetups().fullSize;
}

}  // namespace

CTxFonts::CTxFonts() = default;

CTxFonts::~CTxFonts() = default;

CBasePS* CTxFonts::GetPrintSettings() {
    return CurrentPrintSetups().fullSize;
}

// Zero matches no font type, so without an override the fullSize flag alone picks the text font in
// BuildPageFonts.
int CTxFonts::GetFontType(int, int) {
    return 0;
}

// Adding 36 before dividing by 72 rounds to the nearest unit, and the sign is handled apart
// because integer division truncates toward zero. 10 points at 600 dpi give 6036 / 72 = 83,
// returned as -83.
int CTxFonts::PointsToHeight(int points, const gfx::DC& dc) {
    const long long product = static_cast<long long>(points) * dc.dpiY();
    return -static_cast<int>(product >= 0 ? (product + 36) / 72 : -((-product + 36) / 72));
}

void CTxFonts::MakeFont(int type, const std::string& face, int height, int outputHeight, bool bold) {
    SFontPair pair;
    // A copy, so that setting height and weight leaves the shared face table unchanged.
    gfx::FontSpec font = FindFontFace(face.c_str());
    font.height = height;
    font.weight = bold ? 700 : 400;
    pair.print = std::make_unique<gfx::FontSpec>(font);
    if (outputHeight != 0 && outputHeight != height) {
        font.height = outputHeight;
        pair.output = std::make_unique<gfx::FontSpec>(font);
    }
    m_handles[type] = std::move(pair);
}

void CTxFonts::Measure(gfx::DC& ref, int type) {
    // Throws std::out_of_range unless MakeFont has run for the type.
    const SFontPair& pair = m_handles.at(type);
    m_fonts[type] = CFontSpec(ref, pair.print.get(), pair.output.get(), false);
}

void CTxFonts::DeleteFonts(int type) {
    m_fonts.erase(type);
    m_handles.erase(type);
}

bool CTxFonts::BuildPageFonts(gfx::DC& ref, int printHeight, int outputHeight, bool, int page, bool fullSize,
                              bool condensedSetup) {
    m_fonts.clear();
    m_handles.clear();
    m_wordIndexBold = {};
    m_wordIndexRegular = {};
    GetFontFaceList();
    const CTxPS* setup = setupFor(condensedSetup);
    if (!setup) return true;
    // Zero means no separate output font. Otherwise every type shrinks or grows alike: heights
    // -100 and -50 give 0.5, and a line-number height of -77 becomes -38, truncated.
    const float ratio =
        outputHeight != 0 && printHeight != 0 ? static_cast<float>(outputHeight) / printHeight : 0;
    const auto outputOf = [&](int height) { return ratio != 0 ? static_cast<int>(height * ratio) : 0; };
    const auto make = [&](int type, const std::string& face, int height, bool bold) {
        MakeFont(type, face, height, outputOf(height), bold);
    };

    make(kFullSizedBold, setup->m_strFullSizedFont, printHeight, true);
    if (!setup->m_nFullSizedBold) make(kFullSized, setup->m_strFullSizedFont, printHeight, false);
    make(kCondensed, setup->m_strCondensedFont, printHeight, false);
    make(kCondensedBold, setup->m_strCondensedFont, printHeight, true);
    make(kAlternateBold, setup->m_strAlternateFont, printHeight, true);
    if (!setup->m_nAlternateBold) make(kAlternate, setup->m_strAlternateFont, printHeight, false);

    // A font type chosen by GetFontType wins over fullSize; the condensed face is what remains
    // when neither selects another.
    int regular = kCondensed;
    int pitch = 0;
    const int fontType = GetFontType(page, 1);
    if (fontType == kFullSized) {
        regular = kFullSized;
        pitch = setup->m_nFullSizedPitch;
    } else if (fontType == kAlternate) {
        regular = kAlternate;
        pitch = setup->m_nAlternatePitch;
    } else if (fullSize) {
        regular = kFullSized;
        pitch = setup->m_nFullSizedPitch;
    } else {
        pitch = setup->m_nPrintPitch ? setup->m_nPrintPitch : setup->m_nFullSizedPitch;
    }
    // Keeps the division below from dividing by zero when the setup holds no pitch.
    if (pitch == 0) pitch = 13;
    // Keeps the side fonts in proportion to the fitted text. With height -96 and pitch 12 the
    // scale is -8, so a time-stamp pitch of 7 gives -56.
    const float scale = static_cast<float>(printHeight) / pitch;
    make(kTimestamps, setup->m_strTimeStampFont, static_cast<int>(setup->m_nTimeStampPitch * scale),
         setup->m_nTimeStampBold != 0);
    make(kLineNumbers, setup->m_strLineNumberFont, static_cast<int>(setup->m_nLineNumberPitch * scale),
         setup->m_nLineNumberBold != 0);
    make(kPageNumbers, setup->m_strPageNumberFont, static_cast<int>(setup->m_nPageNumberPitch * scale),
         setup->m_nPageNumberBold != 0);

    for (const auto& [type, pair] : m_handles) Measure(ref, type);
    // A bold setting makes the regular type the bold font itself.
    if (setup->m_nFullSizedBold) m_fonts[kFullSized] = m_fonts[kFullSizedBold];
    if (setup->m_nAlternateBold) m_fonts[kAlternate] = m_fonts[kAlternateBold];
    // Must follow the bold copies above, or a regular type that was not built would be copied as
    // an empty spec. The +1 relies on each bold type directly following its regular one in
    // EFontType.
    m_fonts[kText] = m_fonts[regular];
    m_fonts[kTextBold] = m_fonts[regular + 1];
    return true;
}

bool CTxFonts::BuildScreenFonts(gfx::DC& ref, bool condensedSetup) {
    DeleteFonts(kLineNumbers);
    DeleteFonts(kTimestamps);
    GetFontFaceList();
    const CTxPS* setup = setupFor(condensedSetup);
    if (!setup) return true;
    MakeFont(kTimestamps, setup->m_strTimeStampFont, PointsToHeight(setup->m_nTimeStampPitch, ref), 0,
             setup->m_nTimeStampBold != 0);
    MakeFont(kLineNumbers, setup->m_strLineNumberFont, PointsToHeight(setup->m_nLineNumberPitch, ref), 0,
             setup->m_nLineNumberBold != 0);
    Measure(ref, kTimestamps);
    Measure(ref, kLineNumbers);
    gfx::FontSpec hdrFtr = FindFontFace(setup->m_strHdrFtrFont.c_str());
    hdrFtr.height = PointsToHeight(setup->m_nHdrFtrPitch, ref);
    hdrFtr.weight = setup->m_nHdrFtrBold ? 700 : 400;
    CFontSpec tried(ref, &hdrFtr, nullptr, false);
    return true;
}

bool CTxFonts::BuildWordIndexFonts(gfx::DC& out, gfx::DC& ref, float zoom) {
    const CWordIndexPS* setup = CurrentPrintSetups().wordIndex;
    if (!setup) return true;
    const auto build = [&](SFontPair& pair, bool bold) {
        gfx::FontSpec refFont, outFont;
        CPrintUtil::CreateFontPair(out, ref, static_cast<float>(setup->m_nWordIndexPitch), zoom, bold,
                                   kModernDefaultPitch, setup->m_strWordIndexFont.c_str(), refFont, outFont);
        pair.print = std::make_unique<gfx::FontSpec>(refFont);
        pair.output = std::make_unique<gfx::FontSpec>(outFont);
        // Only the reference font is tried, and the result is discarded.
        CFontSpec tried(ref, pair.print.get(), nullptr, false);
    };
    build(m_wordIndexBold, true);
    build(m_wordIndexRegular, false);
    return true;
}

const gfx::FontSpec* CTxFonts::GetWordIndexFont(bool bold, bool output) const {
    // The pointer is null until BuildWordIndexFonts has run, and goes stale at the next build.
    const SFontPair& pair = bold ? m_wordIndexBold : m_wordIndexRegular;
    return output ? pair.output.get() : pair.print.get();
}

CFontSpec& CTxFonts::GetFontSpec(int type) {
    // An unbuilt type gets a default spec inserted rather than an error. The reference lasts until
    // the type is deleted or BuildPageFonts runs.
    return m_fonts[type];
}

const std::vector<std::string>& CTxFonts::GetFontFaceList() {
    return GetPrinterFontNames();
}

const gfx::FontSpec& CTxFonts::FindFontFace(const char* face) {
    // The leading :: reaches the global function; without it this would call itself forever.
    return ::FindFontFace(face);
}

const char* CTxFonts::GetFontTypeName(int type) {
    switch (type) {
        case kCondensed:
            return "Condensed";
        case kFullSized:
            return "Fullsized";
        case kAlternate:
            return "Alternate";
        case kLineNumbers:
            return "Line Numbers";
        case kPageNumbers:
            return "Page Numbers";
        case kTimestamps:
            return "Timestamps";
        // The bold types and the two text aliases also end here.
        default:
            return "None";
    }
}
