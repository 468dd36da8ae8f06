/*
 * Checks that a CGuid made from text or from a GUID value gives that identifier back as lower-case
 * text and as a value. The text is built by the first ToString call and then kept, so
 * HasCachedText must be asked before it.
 */
#include <gtest/gtest.h>

#include "foundation/text/GuidHolder.h"

TEST(GuidHolder, UpperCaseTextGivesLowerCaseFormMadeOnce) {
    CGuid guid("6B29FC40-CA47-1067-B31D-00DD010662DA");
    EXPECT_FALSE(guid.HasCachedText());
    const std::string first = guid.ToString();
    EXPECT_TRUE(guid.HasCachedText());
    EXPECT_EQ(first, "6b29fc40-ca47-1067-b31d-00dd010662da");
    EXPECT_EQ(guid.ToString(), first);
}

TEST(GuidHolder, FromValueKeepsEveryByte) {
    GUID value;
    value.data1 = 0x0A0B0C0D;
    value.data2 = 0x00EF;
    value.data3 = 0x1234;
    value.data4 = {0xFE, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xFF};
    CGuid guid(value);
    EXPECT_EQ(guid.ToString(), "0a0b0c0d-00ef-1234-fe01-0203040506ff");
    EXPECT_EQ(guid.GetGuid(), value);
}

TEST(GuidHolder, MalformedTextGivesTheNilGuid) {
    // The last text is braced but two digits short, which makes it 36 characters long like a
    // well-formed GUID, so a length check alone would accept it.
    for (const char* text :
         {"", "not a guid", "6B29FC40-CA47-1067-B31D-00DD010662D", "6B29FC40-CA47-1067-B31D-00DD010662DAX",
          "6B29FC40-CA47-1067-B31D-00DD010662DG", "{6B29FC40-CA47-1067-B31D-00DD010662}"}) {
        CGuid guid(text);
        EXPECT_EQ(guid.GetGuid(), GUID{}) << text;
        EXPECT_EQ(guid.ToString(), "00000000-0000-0000-0000-000000000000") << text;
    }
    CGuid none(nullptr);
    EXPECT_EQ(none.GetGuid(), GUID{});
}
