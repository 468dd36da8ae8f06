#include <gtest/gtest.h>

#include <vector>

#include "display/TxSigPicture.h"

TEST(TxSigPicture, SizeComesFromTheBitmapAndTheBoxSplitsAtTheBaseline) {
    const std::vector<std::uint8_t> pixels(150 * 50 * 4, 0);
    const HDIB dib = CreateDIB(150, 50, pixels.data(), pixels.size());
    ASSERT_TRUE(dib);
    CTxSigPicture picture(dib.get(), CTxSigPicture::contentSignature);
    EXPECT_EQ(picture.GetWidth(), 150);
    EXPECT_EQ(picture.GetHeight(), 50);
    EXPECT_EQ(picture.GetFormat(), CTxSigPicture::formatDib);
    ASSERT_TRUE(picture.GetDIB());
    EXPECT_NE(picture.GetDIB().get(), dib.get());  // its own copy

    CTxSigPicture none(nullptr, CTxSigPicture::contentSeal);
    EXPECT_EQ(none.GetWidth(), 0);
    EXPECT_FALSE(none.GetDIB());

    EXPECT_EQ(CTxSigPicture::TopFromBaseline(200, 125), 125);
    EXPECT_EQ(CTxSigPicture::BottomFromBaseline(200, 125), 250);
    EXPECT_EQ(CTxSigPicture::TopFromBaseline(200, 7), 196);  // 4.2 rounds down
    EXPECT_EQ(CTxSigPicture::SealRise(125), 75 - 106);
    EXPECT_EQ(CTxSigPicture::SealRise(0), 0);
}
