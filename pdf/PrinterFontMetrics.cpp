#include "pdf/PrinterFontMetrics.h"

#include <string>

#include "devkit/VXException.h"

namespace {

// The five Windows-1252 bytes that stand for no character; they measure as the default
// character, the '?' that the codec puts for any character it cannot hold.
bool isUnmapped(int byte) {
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

}  // namespace

CFontSpec::CFontSpec() = default;

CFontSpec::CFontSpec(plat::gfx::DC& dc, FontHandle font, FontHandle secondFont, bool ownsFonts)
    : m_hFont(font), m_hSecondFont(secondFont), m_bOwnsFonts(ownsFonts) {
    const plat::gfx::FontSpec earlier = dc.selectFont(*font);
    // A face that resolves to no usable glyph source on this device is one the printer does
    // not support; the layer answers that from the device's own font list.
    if (!dc.rendersFace(font->face)) {
        dc.selectFont(earlier);
        m_bOwnsFonts = false;  // the caller keeps its fonts: this record is never made
        std::string text;
        FormatVXError(text, "The selected printer does not support the following font:  %s.",
                      font->face.c_str());
        ThrowVXExceptionFn(1, text.c_str(), nullptr, "FontSpec", 49, true);
    }
    m_tm = dc.textMetrics();
    const std::vector<int> widths = dc.charWidths(0, 255);
    const int defaultWidth = widths['?'];
    for (int c = 0; c < 256; ++c) m_widths[c] = isUnmapped(c) ? defaultWidth : widths[c];
}

CFontSpec::CFontSpec(const CFontSpec& other)
    : m_hFont(other.m_hFont),
      m_hSecondFont(other.m_hSecondFont),
      m_tm(other.m_tm),
      m_widths(other.m_widths) {}

CFontSpec& CFontSpec::operator=(const CFontSpec& other) {
    if (this == &other) return *this;
    if (m_bOwnsFonts) {
        delete m_hSecondFont;
        delete m_hFont;
    }
    m_hFont = other.m_hFont;
    m_hSecondFont = other.m_hSecondFont;
    m_tm = other.m_tm;
    m_widths = other.m_widths;
    m_bOwnsFonts = false;
    return *this;
}

CFontSpec::~CFontSpec() {
    if (!m_bOwnsFonts) return;
    delete m_hSecondFont;
    delete m_hFont;
}
