/*
 * Stores cover page texts through one settings object and reads them back through another, so the
 * values checked have passed through the settings store. The fixture sets the settings key before
 * each test and clears it afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "bundle/model/CoverPageSettings.h"

namespace {

class CoverPageSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { SetKvoSettingsKey(kOrvikZevudezirSettingsKey); }
    void TearDown() override { SetKvoSettingsKey(""); }
};

}  // namespace

TEST_F(CoverPageSettingsTest, MissingSectionGivesEmptyTexts) {
    CCoverPageSettings settings;
    // Load succeeds even when nothing has been stored yet; the fields are then empty.
    EXPECT_TRUE(settings.Load());
    EXPECT_EQ(settings.CompanyName, "");
    EXPECT_EQ(settings.LogoPath, "");
    EXPECT_STREQ(settings.GetSectionKey(), "LastCompanyInfo");
}

TEST_F(CoverPageSettingsTest, ReadsStoredValuesAndDropsTooLongOnes) {
    {
        CCoverPageSettings writer;
        writer.CompanyName = "Acme Reporting";
        writer.PhoneNumber = "555 0100";
        writer.State = "NY";
        writer.Logo = std::string(255, 'x');
        writer.Save();
    }
    CCoverPageSettings settings;
    settings.Load();
    EXPECT_EQ(settings.CompanyName, "Acme Reporting");
    EXPECT_EQ(settings.PhoneNumber, "555 0100");
    EXPECT_EQ(settings.State, "NY");
    // An overlong value is dropped whole, not cut to the size that fits.
    EXPECT_EQ(settings.Logo, "");  // 255 characters and the terminating zero do not fit
}
