/*
 * Checks the three stages of CWizardOptions: the constructor's defaults, the values after Load,
 * and what its destructor writes back. The fixture sets the settings key for the length of each
 * test. store() writes directly to the registry section and stored() reads through CKvoSettings,
 * so neither relies on the class under test.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "importlib/wizard/WizardOptions.h"
#include "platform/reg/Registry.h"

namespace {

class WizardOptionsTest : public ::testing::Test {
protected:
    void SetUp() override { SetKvoSettingsKey(kOrvikZevudezirSettingsKey); }
    void TearDown() override { SetKvoSettingsKey(""); }

    // The section name must match the one Reader returns below, or store() and stored() would use
    // different places.
    plat::reg::Key section() {
        plat::reg::Key key;
        plat::reg::Key::root(plat::reg::Hive::CurrentUser)
            .create(std::string(kOrvikZevudezirSettingsKey) + "\\ImportWiz", plat::reg::kAllAccess, key);
        return key;
    }
    void store(const char* name, std::uint32_t value) {
        section().setValue(name, plat::reg::kTypeDword, &value, sizeof value);
    }
    // Callers pass 9 as the fallback where 0 or 1 is expected, so a missing value can't pass for a
    // stored one.
    long stored(const char* name, long fallback) {
        struct Reader : CKvoSettings {
            const char* GetSectionKey() override { return "ImportWiz"; }
        } reader;
        long value = 0;
        reader.ReadLong(name, value, fallback);
        return value;
    }
};

}  // namespace

TEST_F(WizardOptionsTest, DefaultsBeforeLoading) {
    CWizardOptions o;
    EXPECT_EQ(o.m_nLinesPerPage, 25u);
    EXPECT_EQ(o.m_nRewrapWidth, 60);
    EXPECT_EQ(o.m_nFirstPageNumber, 1);
    EXPECT_EQ(o.m_bExcludeUnnumberedPages, 1);
    EXPECT_EQ(o.m_nFirstFooterAsText, -1);
    EXPECT_EQ(o.m_bNumberFromFirstNumberedPage, 0);
    EXPECT_EQ(o.m_nLastNumberedPage, 2147483647);
    EXPECT_EQ(o.m_bLoaded, 0);
}

TEST_F(WizardOptionsTest, LoadFromAnEmptyStore) {
    CWizardOptions o;
    o.Load();
    EXPECT_EQ(o.m_bLoaded, 1);
    EXPECT_EQ(o.m_bKeepHeadersFooters, 1);
    // Loading flips this from the constructor's 1, even with nothing stored.
    EXPECT_EQ(o.m_bExcludeUnnumberedPages, 0);
    EXPECT_EQ(o.m_nFirstFooterAsText, -1);
}

TEST_F(WizardOptionsTest, StoredValuesAreReadAndWrittenBackOnlyOnDestruction) {
    // Stored with the opposite sense: 0 here loads as m_bExcludeUnnumberedPages 1, and is written
    // back as 0.
    store("CountNonLineNumPages", 0);
    store("IncludeFooters", 1);
    store("KeepHdrFtr", 0);
    {
        CWizardOptions o;
        o.Load();
        EXPECT_EQ(o.m_bExcludeUnnumberedPages, 1);
        EXPECT_EQ(o.m_nFirstFooterAsText, 1);
        EXPECT_EQ(o.m_bKeepHeadersFooters, 0);
        o.m_nFirstFooterAsText = 0;
        // Nothing is written while the object lives.
        EXPECT_EQ(stored("IncludeFooters", 9), 1);
    }
    // The scope above has ended, so the destructor has saved the changed footer value along with
    // the two untouched ones.
    EXPECT_EQ(stored("CountNonLineNumPages", 9), 0);
    EXPECT_EQ(stored("IncludeFooters", 9), 0);
    EXPECT_EQ(stored("KeepHdrFtr", 9), 0);
}
