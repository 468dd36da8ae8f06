/*
 * Filters pictures one row at a time: tints, underlines, frames, plain copies and transparency
 * taken from brightness, plus two ways of combining filters. Prepare has to run before the rows,
 * since underlines and frames turn their thickness into pixels there. Rectangles and columns are
 * in source coordinates while the row pointers start at the context's X, hence the subtraction of
 * ctx.X before indexing. A serial group hands the output row from child to child; a layer group
 * draws children into a scratch row and merges them from the top down. Spans, scratch rows and
 * pixel thickness live in the filter objects, so two runs at once over the same object would
 * overwrite each other's state.
 */
#include "images/engine/filters/ImgFilter.h"

#include <algorithm>
#include <map>

#include "platform/text/CharClass.h"

using TzImage::Rect;

namespace {

// No side that ArgbBitmap::Create accepts is longer than this, and twice the value still fits an
// int.
constexpr int kHuge = 1000000000;

int alphaOf(ARGB pixel) {
    return int(pixel >> 24);
}

ARGB withAlpha(ARGB pixel, int alpha) {
    return (pixel & 0x00FFFFFFu) | (ARGB(alpha & 0xFF) << 24);
}

// The columns [first, last) of the context's row that [left, right) covers.
std::pair<int, int> clipColumns(int left, int right, const SImgFilterContext& ctx) {
    // Without an overlap the first column is not below the last, so callers must treat first >=
    // last as empty.
    return {std::max(ctx.X, left), std::min(right, ctx.X + ctx.Width)};
}

// Pixel thickness from points at the context's vertical resolution, at least 1.
int pixelThickness(float points, int previous, const SImgFilterContext& ctx) {
    // Points of 0 or less keep the previous value, and the members' initial -1 then becomes 1. For
    // example, 1.5 points at 96 dpi give int(2.0 + 0.5) = 2 pixels.
    int pixels = previous;
    if (points > 0) pixels = int(ctx.DpiY * points / 72.0f + 0.5f);
    return std::max(pixels, 1);
}

void tintColumns(ARGB* dst, const ARGB* cur, int first, int last, ARGB color, int weight,
                 const SImgFilterContext& ctx) {
    for (int x = first; x < last; ++x) {
        const int i = x - ctx.X;
        // Alpha only rises: a clear pixel tinted at weight 178 gets alpha 178, an opaque one stays
        // at 255.
        dst[i] = BlendArgb(cur[i], color, weight, std::max(weight, alphaOf(cur[i])));
    }
}

}  // namespace

ARGB BlendArgb(ARGB a, ARGB b, int w, int alpha) {
    ARGB result;
    if (w >= 255 || w <= 0) {
        result = w >= 255 ? b : a;
        return alpha >= 0 ? withAlpha(result, alpha) : result;
    }
    // Unsigned on purpose: a negative difference wraps, as the pictures drawn so far expect.
    const std::uint32_t weight = std::uint32_t(w);
    auto channel = [&](int shift) {
        const std::uint32_t from = (a >> shift) & 0xFFu;
        const std::uint32_t to = (b >> shift) & 0xFFu;
        // Going from 200 to 100 at weight 128, the difference wraps to 4294967196, the product to
        // 4294954496, and the quotient is 16842958; added to 200, its low byte is 150.
        return ((from + ((to - from) * weight) / 255u) & 0xFFu) << shift;
    };
    result = channel(16) | channel(8) | channel(0);
    // With a negative alpha argument the alpha byte is blended like a colour channel.
    return alpha >= 0 ? withAlpha(result, alpha) : (result | channel(24));
}

int GreyLevel(ARGB pixel) {
    const int red = int((pixel >> 16) & 0xFF);
    const int green = int((pixel >> 8) & 0xFF);
    const int blue = int(pixel & 0xFF);
    // The weights add up to 256, so white gives exactly 255 and a neutral grey keeps its value.
    return (77 * red + 151 * green + 28 * blue) / 256;
}

bool CImgFilterBase::Prepare(const SImgFilterContext& ctx) {
    Rect bounds;
    GetBounds(bounds);
    // The comparisons are strict because the right and bottom edges are exclusive: bounds that end
    // at column 100 miss a context that starts there.
    return bounds.X < ctx.X + ctx.Width && bounds.Y < ctx.Y + ctx.Height && ctx.X < bounds.X + bounds.Width &&
           ctx.Y < bounds.Y + bounds.Height;
}

void CMultiBoundsImgFilter::ClearBounds() {
    m_rects.clear();
    m_union = Rect{};
}

void CMultiBoundsImgFilter::AddBounds(const Rect& rect) {
    // The first rectangle becomes the union outright, so the default one left by ClearBounds takes
    // no part in it.
    m_union = m_rects.empty() ? rect : TzImage::UnionRect(m_union, rect);
    m_rects.push_back(rect);
}

bool CMultiBoundsImgFilter::GetRowSpans(int y, std::vector<std::pair<int, int>>& spans,
                                        const SImgFilterContext& ctx) const {
    spans.clear();
    // Column -> +1 opening, -1 closing; equal columns keep their insertion order, so a
    // rectangle closing where the next opens ends one span before the other begins.
    std::multimap<int, int> events;
    for (const Rect& rect : m_rects) {
        if (y < rect.Y || y >= rect.Y + rect.Height) continue;
        const auto [start, end] = clipColumns(rect.X, rect.X + rect.Width, ctx);
        // An inverted pair would put the closing event before the opening one and drive the depth
        // below 0.
        if (start >= end) continue;
        events.emplace(start, 1);
        events.emplace(end, -1);
    }
    int depth = 0;
    int spanStart = 0;
    // Columns [2, 6) and [4, 9) take the depth through 1, 2, 1, 0 at 2, 4, 6 and 9, giving the
    // single span [2, 9).
    for (const auto& event : events) {
        if (depth == 0) spanStart = event.first;
        depth += event.second;
        if (depth == 0) spans.emplace_back(spanStart, event.first);
    }
    return !spans.empty();
}

void CColorizeImgFilter::Apply(ARGB* dst, const ARGB* cur, const ARGB*, int y, const SImgFilterContext& ctx) {
    if (!GetRowSpans(y, m_spans, ctx)) return;
    for (const auto& span : m_spans) {
        for (int x = span.first; x < span.second; ++x) {
            const int i = x - ctx.X;
            const ARGB pixel = cur[i];
            // Black gets weight 255 and so the full colour; white gets weight 0 and stays white.
            // The alpha that the blend leaves is replaced by the pixel's own.
            dst[i] = withAlpha(BlendArgb(0xFFFFFFFFu, m_color, 255 - GreyLevel(pixel), -1), alphaOf(pixel));
        }
    }
}

void CColorFillImgFilter::Apply(ARGB* dst, const ARGB* cur, const ARGB*, int y,
                                const SImgFilterContext& ctx) {
    if (!GetRowSpans(y, m_spans, ctx)) return;
    // Spans never overlap, so a pixel under two rectangles is tinted once, not twice.
    for (const auto& span : m_spans) tintColumns(dst, cur, span.first, span.second, m_color, m_weight, ctx);
}

// The weight of 204 out of 255 is a tint of 80 percent.
CAnnotBackgrndImgFilter::CAnnotBackgrndImgFilter(const Rect& rect, ARGB color)
    : CColorFillImgFilter(color, 204) {
    AddBounds(rect);
}

// Colour 0 is replaced only here; the inherited SetColor stores a 0 as it is. The weight of 178 is
// about 70 percent.
CSelectionImgFilter::CSelectionImgFilter(ARGB color, const char* name)
    : CColorFillImgFilter(color ? color : 0xFFA9A9A9u, 178) {
    SetName(name);
}

CUnderlineImgFilter::CUnderlineImgFilter(const Rect& rect, ARGB color, int style, float thicknessPoints)
    : CBoundImgFilter(rect), m_color(color), m_style(style), m_thicknessPoints(thicknessPoints) {}

bool CUnderlineImgFilter::Prepare(const SImgFilterContext& ctx) {
    // Set before the overlap test, whatever its result. Until then the thickness is -1 and Apply
    // finds no row to draw.
    m_thicknessPixels = pixelThickness(m_thicknessPoints, m_thicknessPixels, ctx);
    return CImgFilterBase::Prepare(ctx);
}

void CUnderlineImgFilter::Apply(ARGB* dst, const ARGB*, const ARGB*, int y, const SImgFilterContext& ctx) {
    if (y < m_rect.Y || y >= m_rect.Y + m_rect.Height) return;
    const int t = m_thicknessPixels;
    const int bottom = m_rect.Y + m_rect.Height;
    const bool lowLine = y >= bottom - t;
    bool drawn = false;
    bool dashed = false;
    switch (m_style) {
        case 0:
            drawn = lowLine;
            break;
        case 1:
            // With a bottom of 100 and a thickness of 2, the lines fill rows 98-99 and 94-95,
            // leaving a gap of one thickness.
            drawn = lowLine || (y >= bottom - 3 * t && y < bottom - 2 * t);
            break;
        case 2:
            drawn = lowLine;
            dashed = true;
            break;
        default:
            return;
    }
    if (!drawn) return;
    const auto [first, last] = clipColumns(m_rect.X, m_rect.X + m_rect.Width, ctx);
    for (int x = first; x < last; ++x) {
        // Dashes sit on a grid from column 0, so neighbouring underlines line up.
        if (dashed && (x / t) % 2 != 0) continue;
        // The colour replaces the pixel, alpha included, with no blending. At thickness 3, dashes
        // cover columns 0-2, 6-8 and so on.
        dst[x - ctx.X] = m_color;
    }
}

CBorderImgFilter::CBorderImgFilter(const Rect& rect, ARGB color, float thicknessPoints, float opacity)
    : CBoundImgFilter(rect),
      m_color(color),
      m_weight(int(opacity * 255.5f)),
      m_thicknessPoints(thicknessPoints) {}

bool CBorderImgFilter::Prepare(const SImgFilterContext& ctx) {
    m_thicknessPixels = pixelThickness(m_thicknessPoints, m_thicknessPixels, ctx);
    return CImgFilterBase::Prepare(ctx);
}

void CBorderImgFilter::Apply(ARGB* dst, const ARGB* cur, const ARGB*, int y, const SImgFilterContext& ctx) {
    const Rect& r = m_rect;
    if (y < r.Y || y >= r.Y + r.Height) return;
    const int t = m_thicknessPixels;
    // Top and bottom rows are tinted across the full width and return at once, so the corners are
    // not tinted again as sides.
    if (y < r.Y + t || y >= r.Y + r.Height - t) {
        const auto [first, last] = clipColumns(r.X, r.X + r.Width, ctx);
        tintColumns(dst, cur, first, last, m_color, m_weight, ctx);
        return;
    }
    // With a width of 5 and a thickness of 3 from column 0, the left side takes [0, 3) and the
    // right one only [3, 5).
    const auto [leftFirst, leftLast] = clipColumns(r.X, std::min(r.X + t, r.X + r.Width), ctx);
    tintColumns(dst, cur, leftFirst, leftLast, m_color, m_weight, ctx);
    // A frame narrower than two thicknesses would tint its middle twice.
    const auto [rightFirst, rightLast] =
        clipColumns(std::max(r.X + r.Width - t, r.X + t), r.X + r.Width, ctx);
    tintColumns(dst, cur, rightFirst, rightLast, m_color, m_weight, ctx);
}

void CCopyImgFilter::GetBounds(Rect& out) const {
    out = Rect{0, 0, kHuge, kHuge};
}

void CCopyImgFilter::Apply(ARGB* dst, const ARGB*, const ARGB* src, int, const SImgFilterContext& ctx) {
    // Taken from the unfiltered source, so in a serial group this discards whatever earlier
    // children wrote.
    std::copy(src, src + ctx.Width, dst);
}

CKnockoutImgFilter::CKnockoutImgFilter(float low, float high)
    : m_low(int(low * 255.5f)), m_high(int(high * 255.5f)) {}

void CKnockoutImgFilter::GetBounds(Rect& out) const {
    out = Rect{0, 0, kHuge, kHuge};
}

void CKnockoutImgFilter::Apply(ARGB* dst, const ARGB*, const ARGB* src, int, const SImgFilterContext& ctx) {
    for (int i = 0; i < ctx.Width; ++i) {
        const int grey = GreyLevel(src[i]);
        int alpha;
        // Testing the low level first also guards the division: when both levels are equal, one of
        // the first two branches applies. With levels 100 and 200, grey 150 gives 255 - 12750 /
        // 100 = 128.
        if (grey <= m_low)
            alpha = 255;
        else if (grey >= m_high)
            alpha = 0;
        else
            alpha = 255 - ((grey - m_low) * 255 / (m_high - m_low));
        dst[i] = withAlpha(src[i], alpha);
    }
}

int CCompositeImgFilter::AddFilter(std::shared_ptr<IImgFilter> filter) {
    m_children.push_back(std::move(filter));
    return int(m_children.size());
}

std::shared_ptr<IImgFilter> CCompositeImgFilter::FindFilter(const char* name) const {
    if (!name || !*name) return nullptr;
    // A child's own name is tested before its descendants; the group on which the search starts is
    // not itself a candidate.
    for (const auto& child : m_children) {
        if (plat::text::equalNoCase(child->GetName(), name)) return child;
        if (auto composite = std::dynamic_pointer_cast<ICompositeImgFilter>(child)) {
            if (auto found = composite->FindFilter(name)) return found;
        }
    }
    return nullptr;
}

void CCompositeImgFilter::GetBounds(Rect& out) const {
    out = Rect{kHuge, kHuge, -kHuge, -kHuge};
    for (const auto& child : m_children) {
        Rect bounds;
        child->GetBounds(bounds);
        out = TzImage::UnionRect(out, bounds);
    }
}

bool CCompositeImgFilter::Prepare(const SImgFilterContext& ctx) {
    bool any = false;
    // The call stands left of the || so that it runs for each child; the other way round, a first
    // true would leave later children without their pixel thickness.
    for (const auto& child : m_children) any = child->Prepare(ctx) || any;
    return any;
}

void CSerialImgFilter::Apply(ARGB* dst, const ARGB*, const ARGB* src, int y, const SImgFilterContext& ctx) {
    // The output row doubles as the current input and the caller's own is ignored, so the chain
    // starts from what dst already holds.
    for (const auto& child : m_children) child->Apply(dst, dst, src, y, ctx);
}

void CLayerImgFilter::Apply(ARGB* dst, const ARGB* cur, const ARGB* src, int y,
                            const SImgFilterContext& ctx) {
    // Filled once per row: a child that claims nothing leaves the layers above it showing.
    m_scratch.assign(std::size_t(ctx.Width), 0x00FFFFFFu);
    ARGB* scratch = m_scratch.data();
    for (const auto& child : m_children) {
        child->Apply(scratch, cur, src, y, ctx);
        for (int i = 0; i < ctx.Width; ++i) {
            const int a = alphaOf(dst[i]);
            // Pixels already opaque on entry hide all the layers, so the row has to start out
            // transparent where layers should show.
            if (a >= 255) continue;
            const int scratchAlpha = alphaOf(scratch[i]);
            if (scratchAlpha == 0) continue;
            // Nothing above yet: the blend at full weight with alpha 0 + f is the scratch pixel.
            if (a == 0) {
                dst[i] = scratch[i];
                continue;
            }
            // The share of this layer that shows through what is above. With a = 100 and a scratch
            // alpha of 102, f = 102 * 155 / 255 = 62, the blend weight is 62 * 255 / 162 = 97 and
            // the new alpha 162. As f is at most 255 - a, the sum cannot pass 255.
            const int f = scratchAlpha * (255 - a) / 255;
            if (f <= 0) continue;
            dst[i] = withAlpha(BlendArgb(dst[i], scratch[i], f * 255 / (a + f), -1), a + f);
        }
    }
}
