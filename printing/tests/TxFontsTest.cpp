/*
 * Checks which faces, heights and weights CTxFonts picks from the current print setups. Each test
 * adjusts a setup, builds a set of fonts against a 300-dpi reference context and reads the specs
 * back. A spec can hold two forms of a font: one measured at the reference's height, and one drawn
 * at the output's. Since the setups are reached through the current print theme, the fixture
 * installs its theme before anything is built and removes it afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "devkit/VXException.h"
#include "platform/gfx/DC.h"
#include "platform/ui/Application.h"
#include "printing/PrintSetups.h"
#include "printing/TxFonts.h"
#include "printstyles/ThemeVX.h"
#include "printstyles/TxPS.h"
#include "printstyles/WordIndexPS.h"

namespace gfx = plat::gfx;

namespace {

gfx::DeviceSpec printer(int dpi) {
    gfx::DeviceSpec d;
    // Letter-size paper without margins; at 300 dpi it is 2550 x 3300. Multiplying by 85 before
    // dividing by 10 keeps the half inch in whole numbers.
    d.dpiX = d.dpiY = dpi;
    d.paper = d.printable = gfx::Size{85 * dpi / 10, 11 * dpi};
    return d;
}

// Fonts whose pages all lie outside the alternate range from page 3 on.
class HandlerFonts : public CTxFonts {
public:
    // Stands in for a handler's choice by page index: the tests use page 0 for the full-size font
    // and page 4 for the alternate one.
    int GetFontType(int pageIndex, int) override { return pageIndex >= 3 ? kAlternate : kFullSized; }
};

class TxFontsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetPrintTheme(&theme);
        // Read after SetPrintTheme, since the current setups depend on the theme in force.
        full = CurrentPrintSetups().fullSize;
        condensed = CurrentPrintSetups().condensed;
        ASSERT_TRUE(full && condensed && CurrentPrintSetups().wordIndex);
        full->m_strFullSizedFont = "Courier New";
        full->m_strAlternateFont = "Times New Roman";
    }
    // The theme is a member and dies with the fixture, so the global pointer to it is cleared
    // first.
    void TearDown() override { SetPrintTheme(nullptr); }

    // Members are built in the order they are declared, so this one has to stay first.
    bool m_app = (plat::ui::ensureApplication(), true);  // before the contexts below
    CThemeVX theme{"", "00000000-0000-0000-0000-000000000000", "Test"};
    CTxPS* full = nullptr;
    CTxPS* condensed = nullptr;
    gfx::DC ref = gfx::DC::information(printer(300));
};

TEST_F(TxFontsTest, FullSizedBoldMakesRegularAndBoldTextOneFont) {
    for (const int bold : {0, 1}) {
        SCOPED_TRACE(bold);
        full->m_nFullSizedBold = bold;
        CTxFonts fonts;
        // With an output height of 0 there is no separate drawing font, and GetFont gives the one
        // at -50.
        ASSERT_TRUE(fonts.BuildPageFonts(ref, -50, 0, false, 0, true, false));
        const CFontSpec& regular = fonts.GetFontSpec(CTxFonts::kText);
        const CFontSpec& heavy = fonts.GetFontSpec(CTxFonts::kTextBold);
        // This compares the font objects themselves: with the bold setting on, both kinds of text
        // share one object, not just the same weight.
        EXPECT_EQ(regular.GetFont() == heavy.GetFont(), bold == 1);
        EXPECT_EQ(regular.GetFont()->weight, bold ? 700 : 400);
        EXPECT_EQ(regular.GetFont()->face, "Courier New");
        EXPECT_EQ(regular.GetFont()->height, -50);
        EXPECT_EQ(fonts.GetFontSpec(CTxFonts::kFullSized).GetFont(), regular.GetFont());
    }
}

TEST_F(TxFontsTest, APageOutsideTheAlternateRangeTakesTheAlternateFontAndOutputFormsDraw) {
    HandlerFonts fonts;
    fonts.BuildPageFonts(ref, -50, -20, false, 0, true, false);
    EXPECT_EQ(fonts.GetFontSpec(CTxFonts::kText).GetMeasuredFont()->face, "Courier New");
    // The same object is built again, so the fonts of page 0 must give way to those of page 4.
    fonts.BuildPageFonts(ref, -50, -20, false, 4, true, false);
    const CFontSpec& text = fonts.GetFontSpec(CTxFonts::kText);
    EXPECT_EQ(text.GetMeasuredFont()->face, "Times New Roman");
    EXPECT_EQ(text.GetMeasuredFont()->height, -50);  // measured at the printer's height
    EXPECT_EQ(text.GetFont()->height, -20);          // drawn at the output's
    fonts.BuildPageFonts(ref, -50, -50, false, 4, true, false);
    EXPECT_EQ(fonts.GetFontSpec(CTxFonts::kText).GetFont()->height, -50);  // one font when they agree
}

TEST_F(TxFontsTest, TextPitchZeroCountsAsThirteenSoTimestampsOfThirteenAreAsHighAsTheText) {
    condensed->m_nPrintPitch = 0;
    condensed->m_nFullSizedPitch = 0;
    condensed->m_nTimeStampPitch = 13;
    condensed->m_nLineNumberPitch = 26;
    CTxFonts fonts;
    // A text pitch of 0 counts as 13, and other pitches scale from it: timestamps 13 / 13 * -40 =
    // -40 and line numbers 26 / 13 * -40 = -80. Drawn timestamps follow the output height in the
    // same way, to -10.
    fonts.BuildPageFonts(ref, -40, -10, false, 0, false, true);
    EXPECT_EQ(fonts.GetFontSpec(CTxFonts::kTimestamps).GetMeasuredFont()->height, -40);
    EXPECT_EQ(fonts.GetFontSpec(CTxFonts::kTimestamps).GetFont()->height, -10);
    EXPECT_EQ(fonts.GetFontSpec(CTxFonts::kLineNumbers).GetMeasuredFont()->height, -80);
    EXPECT_EQ(fonts.GetFontSpec(CTxFonts::kText).GetMeasuredFont()->face, condensed->m_strCondensedFont);
    EXPECT_EQ(fonts.GetFontSpec(CTxFonts::kText).GetTextMetric().height,
              fonts.GetFontSpec(CTxFonts::kCondensed).GetTextMetric().height);
}

TEST_F(TxFontsTest, UnknownFaceGivesTheDefaultFaceWithoutAWord) {
    full->m_strFullSizedFont = "Nonesuch Grotesk";
    CTxFonts fonts;
    EXPECT_NO_THROW(fonts.BuildPageFonts(ref, -50, 0, false, 0, true, false));
    EXPECT_EQ(fonts.GetFontSpec(CTxFonts::kText).GetFont()->face, "");
    // The replacement font has to come with usable character widths, since layout measures text
    // with them.
    EXPECT_GT(fonts.GetFontSpec(CTxFonts::kText).GetCharWidths()[int('M')], 0);
}

TEST_F(TxFontsTest, ScreenFontsFailOnAHeaderFontThePrinterLacks) {
    gfx::DeviceSpec spec = printer(300);
    // Courier New is not listed either but is accepted on this printer, while Times New Roman is
    // refused.
    spec.faces = {"Liberation Mono"};
    gfx::DC mono = gfx::DC::information(spec);
    full->m_strTimeStampFont = full->m_strLineNumberFont = "Courier New";
    full->m_nTimeStampPitch = 12;
    full->m_strHdrFtrFont = "Courier New";
    CTxFonts fonts;
    ASSERT_TRUE(fonts.BuildScreenFonts(mono, false));
    // 12 points at 300 dpi are 12 * 300 / 72 = 50.
    EXPECT_EQ(fonts.GetFontSpec(CTxFonts::kTimestamps).GetFont()->height, -50);
    full->m_strHdrFtrFont = "Times New Roman";
    try {
        fonts.BuildScreenFonts(mono, false);
        FAIL() << "no exception";
    } catch (CVXException* e) {
        EXPECT_EQ(e->GetError(),
                  "The selected printer does not support the following font:  Times New Roman.");
        delete e;
    }
}

TEST_F(TxFontsTest, WordIndexFontsPairOutputAndReference) {
    CurrentPrintSetups().wordIndex->m_strWordIndexFont = "Arial";
    CurrentPrintSetups().wordIndex->m_nWordIndexPitch = 12;
    gfx::DC screen = gfx::DC::measuring(96, 96);
    CTxFonts fonts;
    fonts.BuildWordIndexFonts(screen, ref, 2.0f);
    EXPECT_EQ(fonts.GetWordIndexFont(true, false)->height, -50);
    EXPECT_EQ(fonts.GetWordIndexFont(true, false)->weight, 700);
    EXPECT_EQ(fonts.GetWordIndexFont(false, false)->weight, 400);
    // On the 96-dpi screen 12 points are 12 * 96 / 72 = 16; one unit of rounding is allowed.
    EXPECT_NEAR(fonts.GetWordIndexFont(false, true)->height, -16, 1);
}

TEST_F(TxFontsTest, TypeNames) {
    const char* names[] = {"None", "Condensed",    "None",         "Fullsized",  "None", "Alternate",
                           "None", "Line Numbers", "Page Numbers", "Timestamps", "None", "None"};
    // The loop ties each name to its type's number, so renumbering the font types breaks this
    // test.
    for (int type = 0; type < 12; ++type) EXPECT_STREQ(CTxFonts::GetFontTypeName(type), names[type]) << type;
}

}  // namespace
