#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pdf/PrinterFontMetrics.h"
#include "platform/gfx/Font.h"

class CBasePS;
namespace plat::gfx {
class DC;
}

// The fonts with which a transcript page is measured on the printer and drawn on the output,
// keyed by font type; the first base of every print handler. A font exists twice when the
// output height differs from the printer's: once to measure and once to draw.
class CTxFonts {
public:
    // Font types, as the handlers name them in their logs.
    enum EFontType {
        kCondensed = 1,
        kCondensedBold = 2,
        kFullSized = 3,
        kFullSizedBold = 4,
        kAlternate = 5,
        kAlternateBold = 6,
        kLineNumbers = 7,
        kPageNumbers = 8,
        kTimestamps = 9,
        kText = 10,
        kTextBold = 11,
    };

    CTxFonts();
    virtual ~CTxFonts();

    // The current full-size setup.
    virtual CBasePS* GetPrintSettings();
    // The font type of a page for a request; 0 here, the handlers decide.
    virtual int GetFontType(int pageIndex, int request);
    // The height of a font of that many points on the context: -MulDiv(points, dpi, 72).
    virtual int PointsToHeight(int points, const plat::gfx::DC& dc);

    // The fonts of one page from the current setups at the fitted height (output height 0: the
    // output is the printer). Throws the printer-font exception for a face the printer lacks.
    bool BuildPageFonts(plat::gfx::DC& ref, int printHeight, int outputHeight, bool pageBold, int page,
                        bool fullSize, bool condensedSetup);
    // The timestamp and line-number fonts at their point sizes; the header/footer font is
    // measured once so that a face the printer lacks fails here.
    bool BuildScreenFonts(plat::gfx::DC& ref, bool condensedSetup);
    // The bold and regular word-index fonts for the output and the reference at the zoom.
    bool BuildWordIndexFonts(plat::gfx::DC& out, plat::gfx::DC& ref, float zoom);
    // The word-index font to measure with (reference) or to draw with (output).
    const plat::gfx::FontSpec* GetWordIndexFont(bool bold, bool output) const;

    CFontSpec& GetFontSpec(int type);
    static const std::vector<std::string>& GetFontFaceList();
    // The face table's font for the face; an empty font (the default face) when it has none.
    static const plat::gfx::FontSpec& FindFontFace(const char* face);
    static const char* GetFontTypeName(int type);

private:
    struct SFontPair {
        std::unique_ptr<plat::gfx::FontSpec> print;
        std::unique_ptr<plat::gfx::FontSpec> output;
    };
    // Makes the pair of a type; the output form only when its height is given and differs.
    void MakeFont(int type, const std::string& face, int height, int outputHeight, bool bold);
    void Measure(plat::gfx::DC& ref, int type);
    void DeleteFonts(int type);

    std::map<int, CFontSpec> m_fonts;
    std::map<int, SFontPair> m_handles;
    SFontPair m_wordIndexBold;
    SFontPair m_wordIndexRegular;
};
