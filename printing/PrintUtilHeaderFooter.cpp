// The header and footer block, page numbers and stationery of the drawing toolbox.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "printing/PrintUtil.h"
#include "printing/RtfPrintHandler.h"
#include "printstyles/HdrFtr.h"
#include "printstyles/Stationery.h"
#include "printstyles/TxPS.h"

namespace gfx = plat::gfx;

namespace {

// Positions 0 to 2 are left, centre and right at the top, 3 to 5 the same at the bottom; -1 is in
// neither band.
bool isTop(int position) {
    return position >= 0 && position <= 2;
}

bool isBottom(int position) {
    return position >= 3 && position <= 5;
}

// A face at a size on both contexts, selected while it lives.
class FontPairScope {
public:
    FontPairScope(gfx::DC& out, gfx::DC& ref, const std::string& face, float points, float zoom, bool bold)
        : m_out(out), m_ref(ref) {
        gfx::FontSpec refFont, outFont;
        CPrintUtil::CreateFontPair(out, ref, points, zoom, bold, 0, face.c_str(), refFont, outFont);
        m_earlierRef = ref.selectFont(refFont);
        // With one context the first call has already selected the font; a second would return the
        // new font as the earlier one.
        m_earlierOut = &out == &ref ? m_earlierRef : out.selectFont(outFont);
        m_height = ref.textMetrics().height;
    }
    ~FontPairScope() {
        if (&m_out != &m_ref) m_out.selectFont(m_earlierOut);
        m_ref.selectFont(m_earlierRef);
    }
    int height() const { return m_height; }
    // Measures with whatever font the reference context holds at the moment of the call, so it is
    // right only while this is the innermost scope.
    int width(const std::string& text) const { return m_ref.textExtent(text).cx; }

private:
    gfx::DC& m_out;
    gfx::DC& m_ref;
    gfx::FontSpec m_earlierRef;
    gfx::FontSpec m_earlierOut;
    int m_height = 0;
};

// Draws text whose top left is (x, y) in reference units, transparent.
void textAt(gfx::DC& out, const gfx::DC& ref, int x, int y, const std::string& text, float zoom) {
    if (text.empty()) return;
    const gfx::BkMode mode = out.setBkMode(gfx::BkMode::Transparent);
    out.textOut(CPrintUtil::ToOutputX(out, ref, x, zoom), CPrintUtil::ToOutputY(out, ref, y, zoom), text);
    out.setBkMode(mode);
}

struct SLine {
    std::string left, center, right;
    bool empty() const { return left.empty() && center.empty() && right.empty(); }
};

// Whether the left text ends before the centred one starts and that ends before the right one.
bool fits(const FontPairScope& font, const SLine& line, int width) {
    const int l = font.width(line.left);
    const int c = font.width(line.center);
    const int r = font.width(line.right);
    // At a width of 1000 a centre of 200 runs from 400 to 600, so the left and the right text may
    // each be up to 400 wide. Without a centre the two share the whole width.
    const int centerStart = (width - c) / 2;
    const int rightStart = width - r;
    if (c == 0) return l + r <= width;
    return (l == 0 || l <= centerStart) && (r == 0 || centerStart + c <= rightStart);
}

// Preview only: texts that reach the centre are cut to a third of the width with "...   ".
void cutForPreview(const FontPairScope& font, gfx::DC& ref, SLine& line, int width) {
    const auto cut = [&](std::string& text) {
        if (font.width(text) <= width / 3) return;
        std::string shown;
        // CutToWidth measures through ref, so the scope's font must still be selected there.
        CPrintUtil::CutToWidth(ref, text, shown, width / 3 - font.width("... "));
        text = shown + "...   ";
    };
    // The centre's uncut width serves both tests. At a width of 900, a left text of 400 and a
    // centre of 200 give 400 + 100 >= 450: the left is cut to about 300, while the centre, being
    // under a third, stays whole.
    const int c = font.width(line.center);
    if (font.width(line.left) + c / 2 >= width / 2) {
        cut(line.left);
        cut(line.center);
    }
    if (c / 2 + font.width(line.right) >= width / 2) {
        cut(line.center);
        cut(line.right);
    }
}

}  // namespace

void CPrintUtil::DrawPageNumberText(gfx::DC& out, gfx::DC& ref, float zoom, const CBasePS&, gfx::Rect* rc,
                                    bool draw, int position, const char* face, float points, bool bold,
                                    bool pageWord, int number, const char* suffix, bool brackets,
                                    bool keepSpace) {
    if (position < 0 || position > 5) return;
    std::string text;
    // Number 0 stands for no number and leaves the suffix alone, which is how DrawSheetPageNumbers
    // places the range text by itself.
    if (number != 0) {
        const std::string n = std::to_string(number);
        text = pageWord ? (brackets ? "[Page " + n + "]" : "Page " + n) : (brackets ? "[" + n + "]" : n);
    }
    const bool hasSuffix = suffix && *suffix;
    if (hasSuffix) text += suffix;
    const gfx::Rect kept = *rc;
    FontPairScope font(out, ref, face ? face : "", points, zoom, bold);
    const int h = font.height();
    // For a height of 100, g is 110: a top text moves the edge down by 110, a bottom one moves it
    // up by 137. This happens for an empty text and without drawing too, so a layout pass ends
    // with the same rectangle as a drawing pass.
    const int g = static_cast<int>(std::floor(h * 1.1));
    if (isTop(position))
        rc->top += g;
    else
        rc->bottom -= static_cast<int>(std::floor(1.25 * g));
    if (draw) {
        // Counted from the edge already moved. For the height of 100, a top text without a suffix
        // starts 55 above the old edge and one with a suffix exactly at it; at the bottom the
        // starts are 17 and 99 above the old edge.
        const int y = isTop(position)
                          ? rc->top - static_cast<int>(std::floor(1.5 * g)) + (hasSuffix ? g / 2 : 0)
                          : rc->bottom + 2 * g - (hasSuffix ? static_cast<int>(std::floor(0.75 * g)) : 0) - h;
        const int w = font.width(text);
        const int column = position % 3;
        const int x = column == 0   ? rc->left + 14
                      : column == 1 ? (rc->left + rc->right - w) / 2
                                    : rc->right - 14 - w;
        textAt(out, ref, x, y, text, zoom);
    }
    // Gives the band back, so that the next text can be set in the same one.
    if (!keepSpace) *rc = kept;
}

void CPrintUtil::DrawSheetPageNumbers(gfx::DC& out, gfx::DC& ref, float zoom, const CBasePS& setup,
                                      gfx::Rect* rc, bool draw, bool fullSize, int number,
                                      const std::string& rangeText) {
    const auto* tx = dynamic_cast<const CTxPS*>(&setup);
    // Condensed sheets scale the type by their rows: 4 rows give 2 / 4, so a pitch of 8 is drawn
    // at 4 points. The lower limit of 2 keeps the factor from passing 1 and the divisor from being
    // 0.
    const float f = fullSize || !tx ? 1.0f : 2.0f / std::max(tx->m_nTranscriptRows, 2);
    const float size = static_cast<float>(setup.m_nPageNumberPitch ? setup.m_nPageNumberPitch : 8) * f;
    const auto place = [&](int position, int n, const std::string& suffix, bool keepSpace) {
        DrawPageNumberText(out, ref, zoom, setup, rc, draw, position, setup.m_strPageNumberFont.c_str(), size,
                           setup.m_nPageNumberBold != 0, setup.m_nPageNumPage != 0, n, suffix.c_str(),
                           setup.m_bPageNumberBrackets, keepSpace);
    };
    if (fullSize) {
        place(setup.m_nPageNumPos, number, rangeText, true);
        return;
    }
    const int o = setup.m_nPageOrderPos;
    const int r = setup.m_nPageRangePos;
    // One position for both makes number and range a single text. Without a range the number goes
    // to the condensed page position instead.
    if (o == r && r >= 0) {
        place(rangeText.empty() ? setup.m_nCondensedPagePos : r, number, rangeText, true);
    } else if (o != r && ((isTop(o) && isTop(r)) || (isBottom(o) && isBottom(r)))) {
        // Both lie in one band: the number gives its space back and the range text takes it, so
        // the rectangle shrinks only once.
        place(o, number, "", false);
        place(r, 0, rangeText, true);
    } else {
        // Either position may be -1 here; texts in different bands each take their own space.
        if (o >= 0) place(o, number, "", true);
        if (r >= 0) place(r, 0, rangeText, true);
    }
}

void CPrintUtil::DrawHeaderFooterBlock(gfx::DC& out, gfx::DC& ref, gfx::Rect* rc, float zoom,
                                       const CBasePS& setup, const CHdrFtr& hdrFtr,
                                       const SHeaderFooterBlock& block) {
    const int number = block.numberShown ? block.number : 0;
    // A sheet whose number is drawn elsewhere (in its cell) keeps no band for it here, so that
    // its frame stands where that of a sheet without a number stands.
    const bool numbers = block.numberShown || !block.rangeText.empty();
    // Placed before the lines, the numbers lie outside them; with pageNumInside they come last,
    // between the lines and the body.
    if (numbers && !block.pageNumInside)
        DrawSheetPageNumbers(out, ref, zoom, setup, rc, block.draw, block.fullSize, number, block.rangeText);

    std::array<SLine, 4> lines;
    for (int i = 0; i < 4; ++i) lines[i] = {hdrFtr.GetLeft(i), hdrFtr.GetCenter(i), hdrFtr.GetRight(i)};
    const std::string& face = setup.m_strHdrFtrFont;
    const bool bold = setup.m_nHdrFtrBold != 0;
    const int width = rc->width();
    // The largest size, from the pitch down to 4 points, at which a line's texts fit.
    const auto fitted = [&](const SLine& line, int from) {
        // Size 4 is returned without a test, so a line may still not fit at it.
        int size = from;
        for (; size > 4; --size) {
            FontPairScope font(out, ref, face, static_cast<float>(size), zoom, bold);
            if (fits(font, line, width)) break;
        }
        return size;
    };
    std::array<int, 4> sizes{};
    int common = std::max(setup.m_nHdrFtrPitch, 4);
    for (int i = 0; i < 4; ++i) {
        if (lines[i].empty()) continue;
        // Printing uses one size for all lines: each search starts at the size the last line
        // needed, so common ends as the smallest. With a pitch of 12 and a second line that needs
        // 9, later searches start at 9 and nothing is drawn larger. In preview each line finds its
        // own size.
        sizes[i] = fitted(lines[i], block.preview ? std::max(setup.m_nHdrFtrPitch, 4) : common);
        if (!block.preview) common = sizes[i];
    }

    bool topDrawn = false;
    bool bottomDrawn = false;
    for (int i : {0, 1, 3, 2}) {
        SLine line = lines[i];
        if (line.empty()) continue;
        FontPairScope font(out, ref, face, static_cast<float>(block.preview ? sizes[i] : common), zoom, bold);
        if (block.preview) cutForPreview(font, ref, line, width);
        const int h = font.height();
        int y = 0;
        if (i < 2) {
            y = rc->top;
            rc->top += h;
            topDrawn = true;
        } else {
            y = rc->bottom - h;
            rc->bottom -= h;
            bottomDrawn = true;
        }
        if (!block.draw) continue;
        textAt(out, ref, rc->left, y, line.left, zoom);
        textAt(out, ref, rc->left + (width - font.width(line.center)) / 2, y, line.center, zoom);
        textAt(out, ref, rc->right - font.width(line.right), y, line.right, zoom);
    }
    const int padding = UnitsToDeviceY(ref, block.padding);
    // Added once for a side that has lines, not for each line.
    if (topDrawn) rc->top += padding;
    if (bottomDrawn) rc->bottom -= padding;

    if (numbers && block.pageNumInside)
        DrawSheetPageNumbers(out, ref, zoom, setup, rc, block.draw, block.fullSize, number, block.rangeText);
}

void CPrintUtil::DrawStationery(gfx::DC& out, gfx::DC& ref, gfx::Rect* rc, float zoom, bool draw,
                                const SStationeryRecord& stationery, const gfx::Rect& pageRect, int padding) {
    // An RTF stationery covers the printable area and takes nothing from the rectangle.
    if (stationery.type == CStationery::kRawData) {
        if (draw) CRTFPrintHandler::DrawStationery(out, ref, zoom, stationery);
        return;
    }
    if (stationery.type != CStationery::kDib || stationery.data.empty()) return;
    const gfx::Image picture =
        gfx::Image::fromPackedDib(std::string(stationery.data.begin(), stationery.data.end()));
    if (picture.isNull()) return;
    // A recorded size goes before the picture's own; the two values serve only as the ratio of
    // height to width.
    const int pw = stationery.width > 0 ? stationery.width : picture.width();
    const int ph = stationery.height > 0 ? stationery.height : picture.height();
    const int position = stationery.position;
    gfx::Rect place = pageRect;
    // Positions 1 to 3 are thirds of the page along the top, 4 to 6 along the bottom; other values
    // fill the page rectangle and take no space. On a page 4800 wide a 400 by 100 picture becomes
    // 1600 by 400, and position 5 starts 1600 from the left.
    if (position >= 1 && position <= 6) {
        const int w = pageRect.width() / 3;
        const int h = pw > 0 ? static_cast<int>(static_cast<long long>(w) * ph / pw) : 0;
        const int column = (position - 1) % 3;
        const int left = pageRect.left + column * w;
        if (position <= 3) {
            // Across, the place follows the page; down, it follows the rectangle, so the picture
            // lies inside whatever has already been taken off.
            place = gfx::Rect{left, rc->top, left + w, rc->top + h};
            rc->top += h + UnitsToDeviceY(ref, padding);
        } else {
            place = gfx::Rect{left, rc->bottom - h, left + w, rc->bottom};
            rc->bottom -= h + UnitsToDeviceY(ref, padding);
        }
    }
    // Returns only now, so that a layout pass takes the same space.
    if (!draw) return;
    ToOutputRect(out, ref, place, zoom);
    // The source is the whole picture in its own pixels, not in the recorded size.
    out.stretchImage(place, picture, gfx::Rect{0, 0, picture.width(), picture.height()});
}
