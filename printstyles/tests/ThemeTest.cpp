/*
 * Tests a single theme without the manager: its defaults, the page setup it gives for each print
 * type, and the exchange of data with a transcript. InitFromAuxData carries a transcript's
 * company, header lines, texts and stationery into the theme, and ApplyTo carries them the other
 * way. The flags named m_bHas... record which parts the theme really has and steer what ApplyTo
 * hands over. The last test checks that a copied theme outlives its source.
 */
#include <gtest/gtest.h>

#include <memory>

#include "printstyles/ThemeVX.h"
#include "printstyles/tests/FakeAuxData.h"
#include "printstyles/tests/ProgramKeyTest.h"

namespace {

using ThemeTest = testsupport::ProgramKeyTest;

using testsupport::bytes;

}  // namespace

TEST_F(ThemeTest, GetPSChoosesTheSetupOfEachPrintType) {
    CThemeVX theme("", "", "Test");
    struct Case {
        int printType;
        CBasePS* expected;
    };
    // Addresses are compared, because GetPS must give the theme's own setup for callers to change
    // and not a copy. Types 3 and 4 share the word index setup, and numbers without a setup of
    // their own, such as 14, 24 or -3, get the full-size one.
    const Case cases[] = {
        {0, &theme.GetFullSizePS()},          {1, &theme.GetFullSizePS()},
        {2, &theme.GetCondensedPS()},         {3, &theme.GetWordIndexPS()},
        {4, &theme.GetWordIndexPS()},         {5, &theme.GetDictionaryPS()},
        {6, &theme.GetErrataSheetPS()},       {7, &theme.GetCoverPagePS()},
        {8, &theme.GetFullSizePleadingPS()},  {9, &theme.GetCondensedPleadingPS()},
        {10, &theme.GetFullSizeDocumentPS()}, {11, &theme.GetCondensedDocumentPS()},
        {12, &theme.GetFullSizeResearchPS()}, {13, &theme.GetCondensedResearchPS()},
        {14, &theme.GetFullSizePS()},         {17, &theme.GetFullSizePS()},
        {24, &theme.GetFullSizePS()},         {25, &theme.GetWitnessCertificatePS()},
        {-3, &theme.GetFullSizePS()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(theme.GetPS(c.printType), c.expected) << "print type " << c.printType;
}

TEST_F(ThemeTest, AFreshThemeHasItsPartDefaults) {
    CThemeVX theme("", "", "Fresh");
    EXPECT_EQ(theme.GetGUID().size(), 36u);  // an empty GUID was replaced by a new one
    EXPECT_EQ(theme.GetName(), "Fresh");
    EXPECT_STREQ(theme.GetSectionKey(), "");
    EXPECT_STREQ(theme.GetCompanyInfo().GetSectionKey(), "CompanyInfo");
    // The manager's built-in theme keeps its lines in "HeaderFooter" instead, so this default
    // section is not where the program's own header is stored.
    EXPECT_STREQ(theme.GetHdrFtr().GetSectionKey(), "HdrFtr");
    // The e-mail text counts as present from the start, the other optional parts only once they
    // have been filled.
    EXPECT_TRUE(theme.m_bHasEmailText);
    EXPECT_FALSE(theme.m_bHasHdrFtr || theme.m_bHasCoverPage || theme.m_bHasSplashScreen ||
                 theme.m_bHasErrataSheet || theme.m_bHasStationery || theme.m_bHasWitnessCertificate);
    EXPECT_FALSE(theme.IsLoaded());
    // Cover, errata and witness pages start without an internal border, unlike the full-size setup
    // with its 2.
    EXPECT_EQ(theme.GetCoverPagePS().m_nInternalBorder, 0);
    EXPECT_EQ(theme.GetErrataSheetPS().m_nInternalBorder, 0);
    EXPECT_EQ(theme.GetWitnessCertificatePS().m_nInternalBorder, 0);
    EXPECT_EQ(theme.GetFullSizePS().m_nInternalBorder, 2);
    EXPECT_EQ(theme.GetFullSizeResearchPS().m_nPageNumPos, -1);
    EXPECT_EQ(theme.GetCondensedResearchPS().m_nPageNumPos, -1);
    EXPECT_EQ(theme.GetStationery().GetType(), CStationery::kNone);
    // Load succeeds even though nothing is stored: missing values leave the defaults in place.
    EXPECT_TRUE(theme.Load());
    EXPECT_TRUE(theme.IsLoaded());

    // Below a root, the theme's own section and its parts' sections carry the new GUID.
    CThemeVX rooted("Themes", "", "Rooted");
    const std::string section = "Themes\\" + rooted.GetGUID();
    EXPECT_EQ(rooted.GetSectionKey(), section);
    EXPECT_EQ(rooted.GetCompanyInfo().GetSectionKey(), section + "\\CompanyInfo");
}

TEST_F(ThemeTest, InitFromAuxDataTakesTheReportersData) {
    CThemeVX theme("", "", "Test");
    testsupport::FakeAuxData aux;
    // The record's order is name, e-mail, fax, phone, home page, scheduling page; fax comes before
    // phone. The colon and the tab in the name become underscores, while the ampersand stays.
    aux.company = {"Able & Baker: Court\tReporters", "mail@able.example", "555-1", "555-2", "able.example",
                   "http://other.example/"};
    aux.hdrFtr[5] = "center line 1";
    // Each entry pairs a text with a file name, and the flag follows the text. The errata sheet
    // brings only a file name, which is taken over while its flag stays false.
    aux.rtf[EThemeRtf::CoverPage] = {std::string("{\\rtf1 cover}"), std::string("cover.rtf")};
    aux.rtf[EThemeRtf::ErrataSheet] = {std::nullopt, std::string("errata.rtf")};
    aux.stationery = {CStationery::kRawData, bytes("page"), 0, 0, 2};

    EXPECT_TRUE(theme.InitFromAuxData(aux, true));
    const CCompanyInfo& info = theme.GetCompanyInfo();
    EXPECT_EQ(info.m_strCompanyName, "Able & Baker_ Court_Reporters");
    EXPECT_EQ(info.m_strEmail, "mail@able.example");
    EXPECT_EQ(info.m_strFaxNumber, "555-1");
    EXPECT_EQ(info.m_strPhoneNumber, "555-2");
    EXPECT_EQ(info.m_strHomePage, "able.example");
    EXPECT_EQ(info.m_strSchedulingPage, "http://other.example/");
    EXPECT_EQ(theme.GetHdrFtr().GetCenter(1), "center line 1");
    EXPECT_TRUE(theme.m_bHasHdrFtr);
    EXPECT_TRUE(theme.m_bHasCoverPage);
    EXPECT_EQ(theme.GetCoverPage().GetFileName(), "cover.rtf");
    EXPECT_FALSE(theme.m_bHasErrataSheet);
    EXPECT_EQ(theme.GetErrataSheet().GetFileName(), "errata.rtf");
    EXPECT_FALSE(theme.m_bHasSplashScreen);
    EXPECT_TRUE(theme.m_bHasStationery);
    EXPECT_EQ(*theme.GetStationery().GetRawData(), bytes("page"));
    EXPECT_TRUE(theme.IsLoaded());

    // Without the header and footer the flag follows the lines the theme already has.
    aux.hdrFtr = {};
    aux.hasSplash = true;
    aux.splash = "Welcome";
    theme.InitFromAuxData(aux, false);
    EXPECT_TRUE(theme.m_bHasHdrFtr);
    EXPECT_TRUE(theme.m_bHasSplashScreen);
    EXPECT_EQ(theme.GetSplashText().m_strText, "Welcome");
    theme.InitFromAuxData(aux, true);
    EXPECT_FALSE(theme.m_bHasHdrFtr);

    // No splash text in the transcript: the text stays, the flag goes.
    aux.hasSplash = false;
    aux.splash.clear();
    theme.InitFromAuxData(aux, true);
    EXPECT_FALSE(theme.m_bHasSplashScreen);
    EXPECT_EQ(theme.GetSplashText().m_strText, "Welcome");
}

TEST_F(ThemeTest, CleanNameReplacesUnsafeCharactersAndKeepsTheLength) {
    // Every unwanted byte is replaced by one underscore, which keeps the length. The eight
    // characters from the bar to \x01 give eight underscores, \x7f passes unchanged and \xe9 is
    // replaced. The second argument decides only about the ampersand.
    const std::string text = "A&B: \"x\"/y\\z|*?<>#!\x01\x7f\xe9 ok";
    const std::string kept = CThemeVX::CleanName(text.c_str(), true);
    const std::string replaced = CThemeVX::CleanName(text.c_str(), false);
    EXPECT_EQ(kept, "A&B_ _x__y_z________\x7f_ ok");
    EXPECT_EQ(replaced, "A_B_ _x__y_z________\x7f_ ok");
    EXPECT_EQ(kept.size(), text.size());
    EXPECT_EQ(CThemeVX::CleanName(nullptr, true), "");
}

TEST_F(ThemeTest, ApplyToGivesTheTranscriptTheThemesTexts) {
    CThemeVX theme("", "", "Test");
    theme.GetCompanyInfo().m_strCompanyName = "Able";
    theme.GetHdrFtr().SetLine(0, "L", "C", "R");
    theme.m_bHasHdrFtr = true;
    theme.GetCoverPage().m_strRtf = "{\\rtf1 cover}";
    theme.GetCoverPage().SetFileName("cover.rtf");
    theme.m_bHasCoverPage = true;
    const auto dib = bytes("DIB");
    // The theme's m_bHasStationery flag is still unset here, and ApplyTo hands the bitmap over all
    // the same.
    theme.GetStationery().SetDib(dib.data(), dib.size(), 7, 8, 1);

    testsupport::FakeAuxData aux;
    // Leftovers of an earlier theme, which ApplyTo must remove when this theme has no such part:
    // the errata text ends up without a value and the splash text empty.
    aux.rtf[EThemeRtf::ErrataSheet] = {std::string("old errata"), std::string("old.rtf")};
    aux.splash = "old splash";
    theme.ApplyTo(aux, false);
    EXPECT_EQ(aux.theme, &theme);
    EXPECT_EQ(aux.themeName, "Test");
    EXPECT_EQ(aux.themeGUID, theme.GetGUID());
    EXPECT_EQ(aux.company.name, "Able");
    EXPECT_EQ(aux.hdrFtr[0], "L");
    EXPECT_EQ(aux.hdrFtr[4], "C");
    EXPECT_EQ(aux.hdrFtr[8], "R");
    EXPECT_EQ(aux.GetRtf(EThemeRtf::CoverPage), "{\\rtf1 cover}");
    EXPECT_EQ(aux.GetRtfFileName(EThemeRtf::CoverPage), "cover.rtf");
    EXPECT_FALSE(aux.GetRtf(EThemeRtf::ErrataSheet).has_value());
    EXPECT_TRUE(aux.GetRtf(EThemeRtf::EmailText).has_value());
    EXPECT_EQ(aux.splash, "");
    EXPECT_EQ(aux.stationery.type, CStationery::kDib);
    EXPECT_EQ(aux.stationery.data, dib);
    EXPECT_EQ(aux.stationery.width, 7);

    testsupport::FakeAuxData kept;
    kept.themeName = "Stored";
    // The theme still holds "C" as its centre line, but without the flag ApplyTo does not pass it
    // on.
    theme.m_bHasHdrFtr = false;
    // True as second argument lets the transcript keep the theme name it came with. The call above
    // passed false and replaced it.
    theme.ApplyTo(kept, true);
    EXPECT_EQ(kept.themeName, "Stored");
    EXPECT_EQ(kept.hdrFtr[4], "");
}

TEST_F(ThemeTest, ACopyHasItsOwnPartsWithTheSourcesValues) {
    // Held by pointer so that the source can be destroyed while the copy is still in use.
    auto source = std::make_unique<CThemeVX>("", "", "Source");
    source->Load();
    source->GetFullSizePS().m_nLeftMargin = 1500;
    source->GetHdrFtr().SetCenter(0, "hdr");
    source->GetSplashText().m_strText = "splash";
    source->m_bHasSplashScreen = true;
    const auto raw = bytes("in-memory stationery");
    source->GetStationery().SetRawData(raw.data(), raw.size(), 3);
    source->GetStationery().m_strFileName = "/moved/Stationery/page.bmp";

    CThemeVX copy(*source);
    EXPECT_EQ(copy.GetName(), "Source");
    // The copy keeps the GUID, so the GUID alone does not tell a copy from its source.
    EXPECT_EQ(copy.GetGUID(), source->GetGUID());
    EXPECT_TRUE(copy.IsLoaded());
    EXPECT_TRUE(copy.m_bHasSplashScreen);
    EXPECT_EQ(copy.GetFullSizePS().m_nLeftMargin, 1500);
    // Equal values could also come from a shared setup, so the addresses have to differ.
    EXPECT_NE(&copy.GetFullSizePS(), &source->GetFullSizePS());
    EXPECT_EQ(copy.GetHdrFtr().GetCenter(0), "hdr");
    EXPECT_EQ(copy.GetSplashText().m_strText, "splash");
    ASSERT_NE(copy.GetStationery().GetRawData(), nullptr);
    EXPECT_EQ(*copy.GetStationery().GetRawData(), raw);

    source.reset();  // the copy does not share the source's parts
    EXPECT_EQ(copy.GetFullSizePS().m_nLeftMargin, 1500);
    EXPECT_EQ(*copy.GetStationery().GetRawData(), raw);
}
