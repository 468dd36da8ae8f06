/*
 * Exercises the format-name table and the clipboard through their public functions. Both outlive a
 * single test, so ids are compared with each other and not with fixed numbers, and the clipboard
 * is emptied before use and again at the end.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/clip/Clipboard.h"
#include "platform/sys/LastError.h"

namespace clip = plat::clip;

TEST(Clipboard, RegisteredFormatsKeepOneIdPerName) {
    const unsigned rtf = clip::registerFormat("Rich Text Format");
    EXPECT_GE(rtf, 0xC000u);
    EXPECT_EQ(clip::registerFormat("rich text format"), rtf);
    const unsigned other = clip::registerFormat("Tessaly Citation");
    EXPECT_NE(other, rtf);
    EXPECT_EQ(clip::registerFormat("Tessaly Citation"), other);
    // The lower-case registration above found the same entry and did not replace its first
    // spelling.
    EXPECT_EQ(clip::formatName(rtf), "Rich Text Format");
    EXPECT_EQ(clip::formatName(clip::kText), "");
    EXPECT_EQ(clip::registerFormat(""), 0u);
}

TEST(Clipboard, StandInKeepsEveryFormatSetBetweenOpenAndClose) {
    clip::Provider& board = clip::provider();
    const unsigned rtf = clip::registerFormat("Rich Text Format");
    // The length counts four header bytes and seven letters; without it the string would stop at
    // the first zero byte.
    const std::string dib("\x28\0\0\0picture", 11);
    ASSERT_TRUE(board.open());
    EXPECT_FALSE(board.open());  // taken
    ASSERT_TRUE(board.empty());
    ASSERT_TRUE(board.setText("(Smith at 3.)\n"));
    ASSERT_TRUE(board.setData(clip::kDib, dib));
    ASSERT_TRUE(board.setData(rtf, "{\\rtf1 (Smith at 3.)\\par }"));
    ASSERT_TRUE(board.close());
    // Read after close(), which ends the change but keeps the contents.
    EXPECT_EQ(board.text(), "(Smith at 3.)\n");
    EXPECT_EQ(board.data(clip::kDib), dib);
    EXPECT_EQ(board.data(clip::kBitmap), dib);  // a picture is offered both ways
    EXPECT_EQ(board.data(rtf), "{\\rtf1 (Smith at 3.)\\par }");
    // Emptying takes every format away; setting needs the clipboard open.
    EXPECT_FALSE(board.setData(rtf, "x"));
    ASSERT_TRUE(board.open());
    ASSERT_TRUE(board.empty());
    ASSERT_TRUE(board.close());
    EXPECT_FALSE(board.isFormatAvailable(clip::kBitmap));
    EXPECT_FALSE(board.text().has_value());
}
