#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "images/engine/Geometry.h"

namespace TzImage {
class ArgbBitmap;
}

// Row filters over 32-bit ARGB pictures (0xAARRGGBB, not premultiplied). The engine
// (ImgFilterEngine.h) runs a tree of them row by row; each filter writes only the columns it
// claims and leaves the rest of the output row as it was.

using ARGB = std::uint32_t;

// What one run of the engine passes to every filter.
struct SImgFilterContext {
    const TzImage::ArgbBitmap* Source = nullptr;  // read only
    TzImage::ArgbBitmap* Destination = nullptr;   // the whole output
    // The source rectangle being filtered, in source pixels.
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    float DpiX = 96.0f;
    float DpiY = 96.0f;
};

// Blends a towards b by w of 255 in 32-bit unsigned arithmetic (a difference below 0 wraps
// before the multiply and divide, and only each byte's low 8 bits remain). alpha >= 0
// replaces the alpha byte of the result.
ARGB BlendArgb(ARGB a, ARGB b, int w, int alpha);
// (77 red + 151 green + 28 blue) / 256.
int GreyLevel(ARGB pixel);

class IImgFilter {
public:
    virtual ~IImgFilter() = default;
    // Filters one row: dst, cur and src point at column X of the context in the output row,
    // the current input and the unfiltered source; y is the row in source coordinates.
    virtual void Apply(ARGB* dst, const ARGB* cur, const ARGB* src, int y, const SImgFilterContext& ctx) = 0;
    virtual void GetBounds(TzImage::Rect& out) const = 0;
    // Once per run before any row; false when the filter has nothing to do in the rectangle.
    virtual bool Prepare(const SImgFilterContext& ctx) = 0;
    virtual void SetName(const char* name) = 0;
    virtual std::string GetName() const = 0;
};

class CImgFilterBase : public IImgFilter {
public:
    void SetName(const char* name) override { m_name = name ? name : ""; }
    std::string GetName() const override { return m_name; }
    // True when the bounds overlap the context's rectangle.
    bool Prepare(const SImgFilterContext& ctx) override;

private:
    std::string m_name;
};

class CBoundImgFilter : public CImgFilterBase {
public:
    explicit CBoundImgFilter(const TzImage::Rect& rect) : m_rect(rect) {}
    void GetBounds(TzImage::Rect& out) const override { out = m_rect; }

protected:
    TzImage::Rect m_rect;
};

// Filters over a list of rectangles, working on the spans of a row that the rectangles cover.
class CMultiBoundsImgFilter : public CImgFilterBase {
public:
    void GetBounds(TzImage::Rect& out) const override { out = m_union; }
    virtual void ClearBounds();
    virtual void AddBounds(const TzImage::Rect& rect);
    // The row's covered column spans [start, end), clipped to the context's columns:
    // overlapping rectangles make one span, rectangles that only touch make two. False when
    // there is none.
    bool GetRowSpans(int y, std::vector<std::pair<int, int>>& spans, const SImgFilterContext& ctx) const;

protected:
    TzImage::Rect m_union;
    std::vector<TzImage::Rect> m_rects;
    std::vector<std::pair<int, int>> m_spans;  // kept between rows to avoid reallocating
};

// Dark pixels take the colour, light ones stay white; the pixel keeps its alpha.
class CColorizeImgFilter : public CMultiBoundsImgFilter {
public:
    explicit CColorizeImgFilter(ARGB color) : m_color(color) {}
    void Apply(ARGB* dst, const ARGB* cur, const ARGB* src, int y, const SImgFilterContext& ctx) override;

private:
    ARGB m_color;
};

// Tints the covered pixels towards a colour by a weight of 255.
class CColorFillImgFilter : public CMultiBoundsImgFilter {
public:
    CColorFillImgFilter(ARGB color, int weight) : m_color(color), m_weight(weight) {}
    virtual void SetColor(ARGB color) { m_color = color; }
    void Apply(ARGB* dst, const ARGB* cur, const ARGB* src, int y, const SImgFilterContext& ctx) override;

protected:
    ARGB m_color;
    int m_weight;
};

class CAnnotBackgrndImgFilter : public CColorFillImgFilter {
public:
    CAnnotBackgrndImgFilter(const TzImage::Rect& rect, ARGB color);
};

class CSelectionImgFilter : public CColorFillImgFilter {
public:
    // A colour of 0 stands for dark grey.
    CSelectionImgFilter(ARGB color, const char* name);
};

// Single (0), double (1) or dashed (2) underline at the bottom of its rectangle.
class CUnderlineImgFilter : public CBoundImgFilter {
public:
    CUnderlineImgFilter(const TzImage::Rect& rect, ARGB color, int style, float thicknessPoints);
    bool Prepare(const SImgFilterContext& ctx) override;
    void Apply(ARGB* dst, const ARGB* cur, const ARGB* src, int y, const SImgFilterContext& ctx) override;

private:
    ARGB m_color;
    int m_style;
    int m_thicknessPixels = -1;
    float m_thicknessPoints;
};

// A frame inside its rectangle, tinted by an opacity.
class CBorderImgFilter : public CBoundImgFilter {
public:
    CBorderImgFilter(const TzImage::Rect& rect, ARGB color, float thicknessPoints, float opacity);
    bool Prepare(const SImgFilterContext& ctx) override;
    void Apply(ARGB* dst, const ARGB* cur, const ARGB* src, int y, const SImgFilterContext& ctx) override;

private:
    ARGB m_color;
    int m_weight;
    float m_thicknessPoints;
    int m_thicknessPixels = -1;
};

// Copies the source everywhere.
class CCopyImgFilter : public CImgFilterBase {
public:
    void GetBounds(TzImage::Rect& out) const override;
    void Apply(ARGB* dst, const ARGB* cur, const ARGB* src, int y, const SImgFilterContext& ctx) override;
};

// Keeps the source's colours and makes light pixels transparent: opaque at or below the low
// grey level, clear at or above the high one, graded between.
class CKnockoutImgFilter : public CImgFilterBase {
public:
    // Fractions of white.
    CKnockoutImgFilter(float low, float high);
    void GetBounds(TzImage::Rect& out) const override;
    void Apply(ARGB* dst, const ARGB* cur, const ARGB* src, int y, const SImgFilterContext& ctx) override;
    int Low() const { return m_low; }
    int High() const { return m_high; }

private:
    int m_low;
    int m_high;
};

class ICompositeImgFilter : public IImgFilter {
public:
    // The new number of children.
    virtual int AddFilter(std::shared_ptr<IImgFilter> filter) = 0;
    virtual bool IsEmpty() const = 0;
    // The first filter of that name (ignoring case), depth first; empty for a null or "" name.
    virtual std::shared_ptr<IImgFilter> FindFilter(const char* name) const = 0;
};

class CCompositeImgFilter : public ICompositeImgFilter {
public:
    int AddFilter(std::shared_ptr<IImgFilter> filter) override;
    bool IsEmpty() const override { return m_children.empty(); }
    std::shared_ptr<IImgFilter> FindFilter(const char* name) const override;
    // The union of the children's bounds; an inverted huge rectangle when there are none.
    void GetBounds(TzImage::Rect& out) const override;
    // Prepares every child; true when any has work.
    bool Prepare(const SImgFilterContext& ctx) override;
    void SetName(const char* name) override { m_name = name ? name : ""; }
    std::string GetName() const override { return m_name; }

protected:
    std::vector<std::shared_ptr<IImgFilter>> m_children;

private:
    std::string m_name;
};

// Children one after another on the same output row, each reading what those before it wrote.
class CSerialImgFilter : public CCompositeImgFilter {
public:
    CSerialImgFilter() = default;
    explicit CSerialImgFilter(const char* name) { SetName(name); }
    void Apply(ARGB* dst, const ARGB* cur, const ARGB* src, int y, const SImgFilterContext& ctx) override;
};

// Children as layers, the first on top: each later child shows only where the layers above it
// are not opaque.
class CLayerImgFilter : public CCompositeImgFilter {
public:
    void Apply(ARGB* dst, const ARGB* cur, const ARGB* src, int y, const SImgFilterContext& ctx) override;

private:
    std::vector<ARGB> m_scratch;  // one row, kept between rows
};
