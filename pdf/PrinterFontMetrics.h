#pragma once
#include <array>

#include "platform/gfx/DC.h"
#include "platform/gfx/Font.h"

// A font measured on a printer's context: its text metrics and the advance widths of the 256
// Windows-1252 byte values in the context's device units, so that layout never asks the device
// again. Font handles are heap font descriptions; a record deletes them only when it owns them.
class CFontSpec {
public:
    using FontHandle = plat::gfx::FontSpec*;

    CFontSpec();
    // Selects the font into the context and measures it; the font stays selected. A font the
    // context cannot render throws the printer-font CVXException (type 1) with the earlier font
    // selected again.
    CFontSpec(plat::gfx::DC& dc, FontHandle font, FontHandle secondFont, bool ownsFonts);
    // A copy shares the handles but never owns them: only one record may delete a font.
    CFontSpec(const CFontSpec& other);
    CFontSpec& operator=(const CFontSpec& other);
    virtual ~CFontSpec();

    // The font to select for drawing: the second font when there is one.
    FontHandle GetFont() const { return m_hSecondFont ? m_hSecondFont : m_hFont; }
    FontHandle GetMeasuredFont() const { return m_hFont; }
    const plat::gfx::TextMetrics& GetTextMetric() const { return m_tm; }
    const int* GetCharWidths() const { return m_widths.data(); }
    bool OwnsFonts() const { return m_bOwnsFonts; }

private:
    FontHandle m_hFont = nullptr;
    FontHandle m_hSecondFont = nullptr;
    plat::gfx::TextMetrics m_tm{};
    std::array<int, 256> m_widths{};
    bool m_bOwnsFonts = false;
};
