/*
 * Pins the fixed data that the load-file settings are built from: the offered target names, the
 * default delimiter lists, the preset records and the image filter string. Expected values are
 * written out in full, so a changed letter, order or count fails here. The store tests also show
 * which operations of the base class keep nothing and how a derived store takes part in them.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "wizardlib/loadfile/LoadFileTypes.h"

namespace {

// A separator at the very end adds no empty piece, because getline stops at the end of the stream:
// "a,b," gives two pieces, while "a,,b" gives three with an empty one in the middle.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string piece; std::getline(in, piece, separator);) out.push_back(piece);
    return out;
}

TEST(LoadFileTypes, OfferedTargetNamesAndDefaultDelimiterLists) {
    const auto names = split(CLoadFileConstants::k_szFieldMappings, ',');
    // An assertion rather than an expectation, since the indexing below would run past the end of
    // a shorter list.
    ASSERT_EQ(names.size(), 26u);
    EXPECT_EQ(names.front(), "[none]");
    EXPECT_EQ(names[6], "Dovemark Document GUID");
    EXPECT_EQ(names[19], "Doc-Level Notes & Authors");
    EXPECT_EQ(names.back(), "Type");
    // These three names have constants of their own but must stay out of the offered list.
    for (const auto& name : names) {
        EXPECT_NE(name, loadfile::kRecipient);
        EXPECT_NE(name, loadfile::kNewDoc);
        EXPECT_NE(name, loadfile::kDocLevelNotesAndAuthorsStored);
    }
    // Each entry is followed by a blank, the last one too, so the trailing space is part of the
    // value.
    EXPECT_EQ(CLoadFileConstants::k_szDefaultFieldDelims, ", ; | {space} {tab} ");
    EXPECT_EQ(CLoadFileConstants::k_szDefaultTextQuals, "\" ' {none} ");
    EXPECT_EQ(CLoadFileConstants::k_szDefaultRowDelims, "{newline} ");
}

TEST(LoadFileTypes, DefaultPresetAndSevenValueConstructor) {
    const CLSPDataStore preset;
    EXPECT_EQ(preset, CLSPDataStore("", ",", "{none}", "{newline}", "All Files (*.*)|*.*", 0, ""));
    const CLSPDataStore other("n", "a", "b", "c", "d|e", 1, "Title");
    // Built empty and then assigned, so that assignment is exercised and not copy construction.
    CLSPDataStore copy;
    copy = other;
    EXPECT_EQ(copy.m_strFilter, "d|e");
    EXPECT_EQ(copy.m_nFirstRowIsFieldNames, 1);
    EXPECT_EQ(copy.m_strFieldMappings, "Title");
}

TEST(LoadFileTypes, GetLSPDataReplacesTheVectorWithTheEightPresetsInOrder) {
    CLoadFileDataStore store;
    // Three old entries go in first: appending would leave 11 records instead of 8.
    std::vector<CLSPDataStore> presets(3, CLSPDataStore("old", "", "", "", "", 1, ""));
    store.GetLSPData(presets);
    ASSERT_EQ(presets.size(), 8u);
    ASSERT_EQ(CLoadFileDataStore::k_arrLSPDataStoreSize, 8);
    const std::vector<CLSPDataStore> expected = {
        {"CaseCentral", "^", "{none}", "{newline}", "CaseCentral ASCII Load File(*.txt)|*.txt", 0, ""},
        {"Concordance", "[20]", "[254]", "{newline}", "Concordance ASCII Load File(*.dat)|*.dat", 0, ""},
        {"Custom", "{space}", "\"", "{newline}", "All Files (*.*)|*.*", 0, ""},
        {"Lextranet", "|", "^", "{newline}", "Lextranet ASCII Load File(*.txt)|*.txt", 0, ""},
        {"Summation ASCII", ",", "\"", "{newline}", "Summation ASCII Load File(*.txt)|*.txt", 0, ""},
        {"Comma Separated Values", ",", "\"", "{newline}", "Comma Separated Values Load File(*.csv)|*.csv", 0,
         ""},
        {"IPRO", ",", "{none}", "{newline}", "IPRO ASCII Load File(*.lfp)|*.lfp", 0,
         "[none],[none],%[none],[none],File Path and Name"},
        {"Opticon", ",", "{none}", "{newline}", "Opticon ASCII Load File(*.opt)|*.opt", 0,
         "[none],[none],File Path and Name,%[none]"},
    };
    EXPECT_EQ(presets, expected);
}

TEST(LoadFileTypes, CustomListsAreNotKept) {
    CLoadFileDataStore store;
    // The base store answers an addition with its custom list, which stays empty whatever was
    // added.
    EXPECT_EQ(store.AddCustomFieldDelim(";"), "");
    EXPECT_EQ(store.GetCustomFieldDelims(), "");
    EXPECT_EQ(store.AddCustomTextQual("~"), "");
    EXPECT_EQ(store.GetCustomTextQuals(), "");
    EXPECT_EQ(store.AddCustomRowDelim("[10]"), "");
    EXPECT_EQ(store.GetCustomRowDelims(), "");
}

// A host's store replaces operations through the virtual table.
TEST(LoadFileTypes, DerivedStoreOverridesThroughTheBase) {
    struct HostStore : CLoadFileDataStore {
        std::string GetCustomFieldDelims() override { return "~"; }
    } host;
    // Only the getter is overridden, yet the addition answers "~": the base's AddCustomFieldDelim
    // gets its result from the virtual GetCustomFieldDelims.
    CLoadFileDataStore& base = host;
    EXPECT_EQ(base.AddCustomFieldDelim("x"), "~");
}

TEST(LoadFileTypes, ImageFilterListsAllImagesThenEachTypeWithoutJbig2) {
    // The text starts with a bar and then alternates description and pattern.
    EXPECT_EQ(loadfile::ImageFileFilter(),
              "|All Image Files(*.tif;*.tiff;*.jfx;*.bmp;*.jpg;*.jpe;*.jpeg;*.gif)"
              "|*.tif;*.tiff;*.jfx;*.bmp;*.jpg;*.jpe;*.jpeg;*.gif"
              "|PDF File(*.pdf)|*.pdf"
              "|TIFF Document(*.tif;*.tiff;*.jfx)|*.tif;*.tiff;*.jfx"
              "|Bitmap Image(*.bmp;*.dib)|*.bmp;*.dib"
              "|JPG File(*.jpg;*.jpe;*.jpeg)|*.jpg;*.jpe;*.jpeg"
              "|GIF File(*.gif)|*.gif"
              "|PNG File(*.png)|*.png");
}

}  // namespace
