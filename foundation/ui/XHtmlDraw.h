#pragma once
#include <cstddef>
#include <optional>
#include <string>

#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"

namespace plat::gfx {
class DC;
}

// The drawing record of CXHtmlDraw: the caller fills the inputs and reads back the outputs.
struct SHtmlDrawParams {
    plat::gfx::Color crText = 0;
    plat::gfx::Color crAnchorText = plat::gfx::rgb(0, 0, 255);
    plat::gfx::Color crBackground = plat::gfx::rgb(255, 255, 255);
    // The target's own background under the rectangle, captured on the first transparent draw
    // and reused by later ones.
    std::optional<plat::gfx::Image> cachedBackground;
    bool bTransparent = false;
    int nBold = 0;  // style counts: above 0 switches the style on
    int nItalic = 0;
    int nUnderline = 0;
    int nStrikeOut = 0;
    bool bEndEllipsis = false;
    bool bUseLogFont = false;               // draw with lf instead of the context's font
    bool bAnchor = false;                   // out: a link was drawn
    bool bAnchorIsUnderlined = false;       // out: the link was underlined
    unsigned uFormat = 0x20 | 0x4 | 0x800;  // single line, centred vertically, no prefix
    std::string strUrl;                     // out: the link target
    int nRightX = 0;                        // out: where the text ended (target coordinates)
    plat::gfx::FontSpec lf;
    plat::gfx::Rect rect;        // where to draw (target coordinates)
    plat::gfx::Rect rectAnchor;  // out: the link (target coordinates)
    const plat::gfx::ImageList* pImageList = nullptr;
};

// Draws one line of text with a small HTML-like markup (bold, italic, underline, strike-out,
// big and small, sub- and superscript, font colour, background, face and size, one link,
// pictures and named entities) through an off-screen picture copied to the target at once.
class CXHtmlDraw {
public:
    explicit CXHtmlDraw(std::size_t maxLength = 1000);
    virtual ~CXHtmlDraw();

    // With bMeasureOnly nothing reaches the target; only the out fields are filled.
    void Draw(plat::gfx::DC* pDC, const char* text, SHtmlDrawParams* pParams, bool bUnderlineUrl,
              bool bMeasureOnly = false);

    // "r,g,b" in decimal, "#RRGGBB", or a colour name (HTML names and system colour names);
    // anything else is black.
    static plat::gfx::Color ParseColor(const std::string& text);

    // The first position of pattern in text without regard to case, or npos.
    static std::size_t FindNoCase(const std::string& text, const std::string& pattern);
    // Replaces every occurrence (without regard to case) into out; the new length, 0 when none.
    static std::size_t ReplaceAllNoCase(const std::string& text, const std::string& pattern,
                                        const std::string& replacement, std::string& out);

private:
    std::size_t m_nMaxLength;
};
