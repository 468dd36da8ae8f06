/*
 * Checks the defaults of the transcript and word-index options, their way through the settings
 * store and back, and the names they are stored under. Each test sets the settings key and loads a
 * fresh object first, which shows the defaults only while the store is still empty. It then saves
 * changed values and loads them into another object. RawSection reads and writes the same sections
 * by name, without going through the option classes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "display/TXOptions.h"

namespace {

// Reads the raw values of a section, to see the names the options store under.
class RawSection : public CKvoSettings {
public:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    explicit RawSection(const char* section) : m_section(section) {}
    const char* GetSectionKey() override { return m_section; }
    std::uint32_t Number(const char* name) {
        std::uint32_t value = 0;
        // The fallback is a value no test expects, so a name that was never stored cannot pass for
        // a stored 0.
        ReadDWord(name, value, 0xDEAD);
        return value;
    }

private:
    const char* m_section;
};

}  // namespace

TEST(TXOptions, DefaultsFromAnEmptyStoreAndRoundTrip) {
    SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
    CTXOptions fresh;
    fresh.Load();
    EXPECT_TRUE(fresh.m_bUseThemeIfPresent);
    EXPECT_EQ(fresh.m_nDrawRules, 0);
    EXPECT_EQ(fresh.m_nCopyNums, 1);
    EXPECT_EQ(fresh.m_nCopyCite, 0);
    EXPECT_EQ(fresh.m_nBolding, 0);
    EXPECT_EQ(fresh.m_nShowTimestamps, 1);
    EXPECT_EQ(fresh.m_nPrintSigImage, 1);
    EXPECT_EQ(fresh.m_nPrintSeal, 1);
    EXPECT_EQ(fresh.m_bSpeakerBolding, 0);
    EXPECT_EQ(fresh.m_bSpeakerOnly, 1);

    CTXOptions changed;
    // Each field set here differs from its default, so a value lost on the way would come back as
    // the default and be noticed below.
    changed.m_bUseThemeIfPresent = false;
    changed.m_nDrawRules = 1;
    changed.m_nCopyNums = 0;
    changed.m_nCopyCite = 1;
    changed.m_nBolding = 4;
    changed.m_nShowTimestamps = 0;
    changed.m_nPrintSigImage = 0;              // never stored
    ASSERT_TRUE(changed.Save("options.ini"));  // a file name is ignored: the registry is used

    CTXOptions back;
    back.Load("other.ini");
    EXPECT_FALSE(back.m_bUseThemeIfPresent);
    EXPECT_EQ(back.m_nDrawRules, 1);
    EXPECT_EQ(back.m_nCopyNums, 0);
    EXPECT_EQ(back.m_nCopyCite, 1);
    EXPECT_EQ(back.m_nBolding, 4);
    EXPECT_EQ(back.m_nShowTimestamps, 0);
    // It was 0 in the saved object, yet it is 1 here: the field does not travel through the store,
    // and the new object keeps its default.
    EXPECT_EQ(back.m_nPrintSigImage, 1);

    RawSection raw("TranscriptOpt");
    const struct {
        const char* name;
        std::uint32_t value;
    } stored[] = {{"UseThemeIfPresent", 0}, {"DrawRules", 1}, {"Bolding", 4},
                  {"CopyNums", 0},          {"CopyCite", 1},  {"ShowTimestamps", 0}};
    for (const auto& s : stored) EXPECT_EQ(raw.Number(s.name), s.value) << s.name;
}

TEST(WIOptions, DefaultsRoundTripAndThePathBuffer) {
    SetKvoSettingsKey(kOrvikZevudezirSettingsKey);
    CWIOptions fresh;
    fresh.Load();
    EXPECT_EQ(fresh.m_nAutoExclude, 0);
    EXPECT_EQ(fresh.m_nDisplayExcludeMsg, 1);
    EXPECT_EQ(fresh.m_nDisplayLeft, 0);
    EXPECT_EQ(fresh.m_nExcludeCommon, 1);
    EXPECT_STREQ(fresh.m_szCommonPath, "");

    const std::string longest(259, 'p');  // fills the 260-byte buffer with its zero
    CWIOptions changed;
    changed.m_nAutoExclude = 1;
    changed.m_nDisplayExcludeMsg = 0;
    changed.m_nDisplayLeft = 1;
    changed.m_nExcludeCommon = 0;
    // copy() adds no terminating zero, so it is written by hand at index 259, the last place in
    // the buffer.
    longest.copy(changed.m_szCommonPath, longest.size());
    changed.m_szCommonPath[longest.size()] = '\0';
    ASSERT_TRUE(changed.Save());

    CWIOptions back;
    back.Load();
    EXPECT_EQ(back.m_nAutoExclude, 1);
    EXPECT_EQ(back.m_nDisplayExcludeMsg, 0);
    EXPECT_EQ(back.m_nDisplayLeft, 1);
    EXPECT_EQ(back.m_nExcludeCommon, 0);
    EXPECT_EQ(std::string(back.m_szCommonPath), longest);
    EXPECT_EQ(RawSection("WordIndexOpt").Number("ExcludeCommon"), 0u);

    // A stored path one longer does not fit: the current one stays.
    RawSection raw("WordIndexOpt");
    // Written directly, since the option's own buffer could not hold it: 260 characters need 261
    // bytes with the zero.
    ASSERT_TRUE(raw.WriteString("CommonPath", std::string(260, 'q').c_str()));
    CWIOptions tooLong;
    // The text has 7 characters, so its zero goes to index 7. Load must keep it whole instead of
    // storing a shortened form of the long path.
    std::string("C:\\kept").copy(tooLong.m_szCommonPath, 7);
    tooLong.m_szCommonPath[7] = '\0';
    tooLong.Load();
    EXPECT_STREQ(tooLong.m_szCommonPath, "C:\\kept");
}
