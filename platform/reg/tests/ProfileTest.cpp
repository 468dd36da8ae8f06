#include <gtest/gtest.h>

#include "platform/reg/Profile.h"
#include "tools/testsupport/TestEnvironment.h"

using namespace plat::reg;

TEST(Profile, ReadsWritesAndDeletesKeysAndSections) {
    std::string file = (testsupport::makeTempDir("ini") / "wiz.ini").string();
    testsupport::writeFile(
        file, "; comment\r\n[Print]\r\nMargin = 12 \r\nTitle=\"  quoted \"\r\n\r\n[Other]\r\nA=1\r\n");

    EXPECT_EQ(readProfileString(file, "print", "MARGIN", "x"), "12");
    EXPECT_EQ(readProfileString(file, "Print", "Title", "x"), "  quoted ");
    EXPECT_EQ(readProfileString(file, "Print", "Missing", "dflt"), "dflt");
    EXPECT_EQ(readProfileInt(file, "Print", "Margin", 5), 12);
    EXPECT_EQ(readProfileInt(file, "Print", "Title", 5), 5);

    ASSERT_TRUE(writeProfileString(file, "Print", "Copies", "-3"));
    ASSERT_TRUE(writeProfileString(file, "PRINT", "margin", "20"));
    ASSERT_TRUE(writeProfileString(file, "New", "K", "v"));
    EXPECT_EQ(readProfileInt(file, "Print", "Copies", 0), -3);
    EXPECT_EQ(readProfileString(file, "Print", "Margin", ""), "20");
    EXPECT_EQ(readProfileKeys(file, "print"), (std::vector<std::string>{"Margin", "Title", "Copies"}));
    EXPECT_EQ(readProfileSectionNames(file), (std::vector<std::string>{"Print", "Other", "New"}));

    ASSERT_TRUE(writeProfileString(file, "Print", "Title", nullptr));
    ASSERT_TRUE(writeProfileString(file, "Other", nullptr, nullptr));
    EXPECT_EQ(readProfileString(file, "Print", "Title", "gone"), "gone");
    EXPECT_EQ(readProfileSectionNames(file), (std::vector<std::string>{"Print", "New"}));
    EXPECT_NE(testsupport::readFile(file).find("; comment"), std::string::npos);
}

TEST(Profile, BareFileNameLivesInTheConfigFolder) {
    ASSERT_TRUE(writeProfileString("tximpwiz.ini", "S", "K", "V"));
    EXPECT_EQ(testsupport::readFile(std::string(std::getenv("XDG_CONFIG_HOME")) + "/tessaly/tximpwiz.ini"),
              "[S]\r\nK=V\r\n");
    EXPECT_EQ(readProfileString("tximpwiz.ini", "s", "k", ""), "V");
}
