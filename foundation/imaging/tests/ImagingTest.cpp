#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/imaging/DibApi.h"
#include "foundation/imaging/TiffMemory.h"
#include "foundation/imaging/tests/TiffFixtures.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

void PutU16(std::string& out, unsigned v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
}

std::uint32_t U32At(const DibBlock& block, std::size_t offset) {
    std::uint32_t v = 0;
    std::memcpy(&v, block.data() + offset, 4);
    return v;
}

// A 4-bit picture of 3 x 2 pixels in the old core format: 12-byte header, 16 three-byte
// colours (colour i is blue i, green 2i, red 3i), rows of 4 bytes, bottom row first.
std::string CoreHeaderBmp() {
    std::string colours;
    for (int i = 0; i < 16; ++i) {
        colours += char(i);
        colours += char(2 * i);
        colours += char(3 * i);
    }
    const std::string bits = std::string("\x12\x30\x00\x00\x45\x60\x00\x00", 8);
    std::string file = "BM";
    PutU32(file, 14 + 12 + 48 + 8);
    PutU32(file, 0);
    PutU32(file, 14 + 12 + 48);
    PutU32(file, 12);
    PutU16(file, 3);
    PutU16(file, 2);
    PutU16(file, 1);
    PutU16(file, 4);
    return file + colours + bits;
}

TEST(DibFile, CoreHeaderFileIsConvertedToInfoHeaderWithFourByteColours) {
    auto path = testsupport::makeTempDir("dib") / "core.bmp";
    testsupport::writeFile(path, CoreHeaderBmp());

    HDIB dib = ReadDIBFile(path.string());
    ASSERT_TRUE(dib);
    DibInfoHeader header = DibInfoHeader::FromBytes(dib->data());
    EXPECT_EQ(header.size, 40u);
    EXPECT_EQ(header.width, 3);
    EXPECT_EQ(header.height, 2);
    EXPECT_EQ(header.planes, 1);
    EXPECT_EQ(header.bitCount, 4);
    EXPECT_EQ(header.compression, 0u);
    EXPECT_EQ(header.imageSize, 8u);
    EXPECT_EQ(header.colorsUsed, 16u);
    ASSERT_EQ(dib->size(), 40u + 16 * 4 + 8);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(U32At(*dib, 40 + 4 * i), std::uint32_t(i | (2 * i) << 8 | (3 * i) << 16)) << i;
    EXPECT_EQ(GetDIBPixelBits(*dib), dib->data() + 40 + 64);
    EXPECT_EQ(std::memcmp(GetDIBPixelBits(*dib), "\x12\x30\x00\x00\x45\x60\x00\x00", 8), 0);

    // The same block drawn: the top row is the second stored row (colours 4, 5, 6).
    DibCanvas canvas(3, 2);
    ASSERT_TRUE(DrawDIBToRect(canvas, {0, 0, 3, 2}, dib, {0, 0, 3, 2}, kRopSrcCopy));
    EXPECT_EQ(canvas.pixel(0, 0), 0x0C0804u);
    EXPECT_EQ(canvas.pixel(2, 0), 0x120C06u);
    EXPECT_EQ(canvas.pixel(1, 1), 0x060402u);
}

TEST(DibFile, SavedFileIsReadBackUnchangedAndAlsoWithoutFileHeader) {
    const std::uint8_t pixels[] = {1,  2,  3,  0, 4,  5,  6,  0, 7,  8,  9,  0,
                                   10, 11, 12, 0, 13, 14, 15, 0, 16, 17, 18, 0};
    HDIB dib = CreateDIB(3, 2, pixels, sizeof pixels);
    ASSERT_TRUE(dib);
    auto folder = testsupport::makeTempDir("dib");
    ASSERT_TRUE(SaveDIBFile(dib, (folder / "pic.bmp").string()));

    const std::string file = testsupport::readFile(folder / "pic.bmp");
    ASSERT_EQ(file.size(), dib->size() + 14);
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(U32At(DibBlock(file.begin(), file.end()), 2), file.size());
    EXPECT_EQ(U32At(DibBlock(file.begin(), file.end()), 10), 54u);

    // Reading fills in the image size that CreateDIB left at 0; all else is as written.
    DibBlock expected = *dib;
    DibInfoHeader header;
    ASSERT_TRUE(GetDIBHeader(dib, header));
    header.colorsUsed = 0;
    header.ToBytes(expected.data());
    HDIB again = ReadDIBFile((folder / "pic.bmp").string());
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, expected);

    testsupport::writeFile(folder / "bare.dib", file.substr(14));
    HDIB bare = ReadDIBFile((folder / "bare.dib").string());
    ASSERT_TRUE(bare);
    EXPECT_EQ(*bare, expected);

    HDIB copy = CopyHandle(dib);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), dib.get());
    EXPECT_EQ(*copy, *dib);
    EXPECT_FALSE(CopyHandle(nullptr));
    EXPECT_FALSE(SaveDIBFile(nullptr, (folder / "none.bmp").string()));
}

TEST(DibFile, BrokenFilesAreRefused) {
    auto folder = testsupport::makeTempDir("dib");
    const std::string good = CoreHeaderBmp();
    std::string badHeaderSize = good;
    badHeaderSize[14] = 20;
    std::string hugeImage = good;
    hugeImage[14 + 4] = hugeImage[14 + 5] = hugeImage[14 + 6] = hugeImage[14 + 7] = char(0xFF);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"header size other than 12 or 40", badHeaderSize},
        {"bits cut short", good.substr(0, good.size() - 3)},
        {"width and height far beyond the file", hugeImage},
        {"colour table cut short", good.substr(0, 14 + 12 + 20)},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        testsupport::writeFile(folder / "bad.bmp", c.bytes);
        EXPECT_FALSE(ReadDIBFile((folder / "bad.bmp").string())) << c.name;
    }
    EXPECT_FALSE(ReadDIBFile((folder / "missing.bmp").string()));
}

TEST(Dib, CreateDibPadsRowsAndSwapsToBlueGreenRed) {
    // Eight pixels offered for a 3 x 2 picture: the two beyond it are not written anywhere.
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < 8; ++i)
        pixels.insert(pixels.end(),
                      {std::uint8_t(10 * i), std::uint8_t(10 * i + 1), std::uint8_t(10 * i + 2), 0xEE});
    HDIB dib = CreateDIB(3, 2, pixels.data(), pixels.size());
    ASSERT_TRUE(dib);
    DibInfoHeader header = DibInfoHeader::FromBytes(dib->data());
    EXPECT_EQ(header.bitCount, 24);
    EXPECT_EQ(header.imageSize, 0u);
    EXPECT_EQ(CountDIBColors(header), 0u);
    EXPECT_EQ(DibRowBytes(3, 24), 12u);
    ASSERT_EQ(dib->size(), 40u + 2 * 12);
    EXPECT_EQ(GetDIBPixelBits(*dib), dib->data() + 40);

    const std::uint8_t* bits = GetDIBPixelBits(*dib);
    const std::uint8_t firstRow[12] = {2, 1, 0, 12, 11, 10, 22, 21, 20, 0, 0, 0};
    const std::uint8_t secondRow[12] = {32, 31, 30, 42, 41, 40, 52, 51, 50, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bits, firstRow, 12), 0);
    EXPECT_EQ(std::memcmp(bits + 12, secondRow, 12), 0);

    DibInfoHeader filled;
    ASSERT_TRUE(GetDIBHeader(dib, filled));
    EXPECT_EQ(filled.imageSize, 24u);
    EXPECT_FALSE(CreateDIB(0, 2, pixels.data(), pixels.size()));
}

TEST(Dib, BitmapToDibAndBackKeepsColoursAndStretches) {
    DibCanvas bitmap(2, 2);
    bitmap.pixel(0, 0) = 0xFF0000;
    bitmap.pixel(1, 0) = 0x00FF00;
    bitmap.pixel(0, 1) = 0x0000FF;
    bitmap.pixel(1, 1) = 0xFEFEFE;

    for (int bits : {0, 24, 16}) {
        HDIB dib = DibFromBitmap(&bitmap, kDibRgb, bits, nullptr, 3780);
        ASSERT_TRUE(dib) << bits;
        DibCanvas canvas(4, 4, 0x123456);
        ASSERT_TRUE(DrawDIBToRect(canvas, {0, 0, 4, 4}, dib, {0, 0, 2, 2}, kRopSrcCopy));
        const std::uint32_t white = bits == 16 ? 0xFFFFFF : 0xFEFEFE;
        EXPECT_EQ(canvas.pixel(1, 1), 0xFF0000u) << bits;
        EXPECT_EQ(canvas.pixel(3, 0), 0x00FF00u) << bits;
        EXPECT_EQ(canvas.pixel(0, 3), 0x0000FFu) << bits;
        EXPECT_EQ(canvas.pixel(2, 2), white) << bits;
    }

    // Eight bits take the nearest colours of the default palette: near-white becomes white.
    HDIB indexed = DibFromBitmap(&bitmap, kDibRgb, 8, nullptr, 0);
    ASSERT_TRUE(indexed);
    EXPECT_EQ(CountDIBColors(DibInfoHeader::FromBytes(indexed->data())), 256u);
    DibCanvas canvas(2, 2);
    ASSERT_TRUE(DrawDIBToRect(canvas, {0, 0, 2, 2}, indexed, {0, 0, 2, 2}, kRopSrcCopy));
    EXPECT_EQ(canvas.pixel(1, 1), 0xFFFFFFu);
    EXPECT_EQ(canvas.pixel(0, 0), 0xFF0000u);

    // AND keeps only what both have; a part outside the canvas is clipped.
    ASSERT_TRUE(DrawDIBToRect(canvas, {1, 1, 3, 3}, indexed, {0, 0, 2, 2}, kRopSrcAnd));
    EXPECT_EQ(canvas.pixel(1, 1), 0xFF0000u);

    EXPECT_FALSE(DibFromBitmap(nullptr, kDibRgb, 24, nullptr, 0));
    EXPECT_FALSE(DibFromBitmap(&bitmap, kDibRle8, 8, nullptr, 0));
    EXPECT_FALSE(DrawDIBToRect(canvas, {0, 0, 2, 2}, indexed, {0, 0, 2, 2}, 0x00BB0226));

    // A canvas whose size its pixels do not cover is refused, not written past.
    DibCanvas hollow;
    hollow.width = 64;
    hollow.height = 64;
    EXPECT_FALSE(DrawDIBToRect(hollow, {0, 0, 64, 64}, indexed, {0, 0, 2, 2}, kRopSrcCopy));
}

// A 3 x 2 RGB picture whose pixel (x, y) from the top left is (10x, 100y, 7).
std::string MakeTiff() {
    std::vector<std::uint8_t> rgb;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) rgb.insert(rgb.end(), {std::uint8_t(10 * x), std::uint8_t(100 * y), 7});
    return testsupport::rgbTiff(3, 2, rgb);
}

TEST(TiffMemory, ReadsAsRgbaIntoDibTwiceInARow) {
    const std::string tiffBytes = MakeTiff();
    for (int round = 0; round < 2; ++round) {
        TIFF* tiff = OpenTiffFromMemory(tiffBytes.data(), tiffBytes.size());
        ASSERT_TRUE(tiff) << round;
        EXPECT_STREQ(TIFFFileName(tiff), "Dummy.tif");
        std::uint32_t width = 0, height = 0;
        std::vector<std::uint32_t> raster;
        ASSERT_TRUE(ReadTiffRgba(tiff, 6, width, height, raster));
        TIFFClose(tiff);
        ASSERT_EQ(width, 3u);
        ASSERT_EQ(height, 2u);
        ASSERT_EQ(raster.size(), 6u);

        // The raster comes bottom row first, as the DIB wants it.
        HDIB dib = CreateDIB(int(width), int(height), reinterpret_cast<const std::uint8_t*>(raster.data()),
                             raster.size() * 4);
        DibCanvas canvas(3, 2);
        ASSERT_TRUE(DrawDIBToRect(canvas, {0, 0, 3, 2}, dib, {0, 0, 3, 2}, kRopSrcCopy));
        EXPECT_EQ(canvas.pixel(0, 0), 0x000007u);
        EXPECT_EQ(canvas.pixel(2, 0), 0x140007u);
        EXPECT_EQ(canvas.pixel(1, 1), 0x0A6407u);
    }
}

// A picture is read only when libtiff would decode it within what a picture of its size needs:
// at most eight samples a pixel, a strip or tile no larger than the picture's samples or 16 MB,
// no more pixels than the caller reads, and samples that take no more than eight bytes for each
// of those pixels. Each bound is met on one side and crossed on the other, and a refusal names its
// cause through libtiff's error handler.
TEST(TiffMemory, ARasterIsReadOnlyWhenItsDecodingIsBoundedBySize) {
    testsupport::TiffErrorsHeard reported;
    const TIFFErrorHandler quiet = TIFFSetWarningHandler(nullptr);
    const auto grey = [](std::uint32_t x, std::uint32_t, unsigned) { return 40 + x; };
    const auto grey16 = [](std::uint32_t x, std::uint32_t, unsigned) { return (40 + x) * 257; };
    // Grey pixels of `samples` samples, the first the grey, `height` rows of `bits` bits; or RGB in
    // tiles of the side given.
    const auto layout = [](std::uint16_t samples, std::uint32_t tileSide, std::uint32_t height = 16,
                           std::uint16_t bits = 8) {
        testsupport::TiffLayout layout;
        layout.samples = samples;
        layout.tileSide = tileSide;
        layout.height = height;
        layout.bits = bits;
        if (tileSide > 0) return layout;
        layout.photometric = PHOTOMETRIC_MINISBLACK;
        layout.extraSamples.assign(samples - 1u, EXTRASAMPLE_UNSPECIFIED);
        return layout;
    };
    const struct {
        const char* name;
        std::string tiff;
        std::uint64_t maxPixels;
        const char* refusal;  // what the error handler is told, or null when the picture is read
    } cases[] = {
        {"eight samples", testsupport::tiffOf(layout(8, 0), grey), 256, nullptr},
        {"nine samples", testsupport::tiffOf(layout(9, 0), grey), 256,
         "9 samples a pixel: more than the 8 a picture may have"},
        {"58,113 samples", testsupport::manySamplesTiff(), 1 << 20,
         "58113 samples a pixel: more than the 8 a picture may have"},
        // Tiles wider than the picture, as writers tile small pictures: 3 MB a tile; then 48 MB
        // a tile, of which the file holds 16 bytes.
        {"a tile of 1,024 x 1,024 pixels", testsupport::tiffOf(layout(3, 1024), grey), 256, nullptr},
        {"a tile of 4,096 x 4,096 pixels",
         testsupport::tiffWritten(
             layout(3, 4096),
             [](TIFF* tiff) { return TIFFWriteRawTile(tiff, 0, std::string(16, '\0').data(), 16) == 16; }),
         256, "a tile of 50331648 bytes for a picture of 16 x 16 pixels of 3 samples"},
        {"as many pixels as read", testsupport::tiffOf(layout(1, 0), grey), 256, nullptr},
        {"a pixel more than read", testsupport::tiffOf(layout(1, 0), grey), 255,
         "16 x 16 pixels: more than the 255 a picture may have here"},
        // Eight samples of 16 bits: 16 bytes a pixel, as many as eight bytes for each pixel read;
        // then twice that.
        {"eight 16-bit samples, eight bytes for each pixel read",
         testsupport::tiffOf(layout(8, 0, 8, 16), grey16), 256, nullptr},
        {"eight 16-bit samples, sixteen bytes for each pixel read",
         testsupport::tiffOf(layout(8, 0, 16, 16), grey16), 256,
         "16 x 16 pixels of 8 samples of 16 bits: 4096 bytes decoded, more than the 2048 a picture may take "
         "here"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.tiff.empty());
        reported.clear();
        TIFF* tiff = OpenTiffFromMemory(c.tiff.data(), c.tiff.size());
        ASSERT_TRUE(tiff);
        std::uint32_t width = 0, height = 0;
        std::vector<std::uint32_t> raster;
        const bool read = ReadTiffRgba(tiff, c.maxPixels, width, height, raster);
        TIFFClose(tiff);
        if (!c.refusal) {
            EXPECT_TRUE(read) << reported.text();
            ASSERT_EQ(raster.size(), std::size_t{16} * height);
            // The raster comes bottom row first: grey 40 + x at column x, opaque.
            EXPECT_EQ(raster.front(), 0xFF282828u);
            EXPECT_EQ(raster.back(), 0xFF373737u);
        } else {
            EXPECT_FALSE(read);
            EXPECT_TRUE(raster.empty());
            EXPECT_NE(reported.text().find(c.refusal), std::string::npos) << reported.text();
        }
    }
    TIFFSetWarningHandler(quiet);
}

TEST(TiffMemory, ClientProceduresFollowTheSeekAndReadRules) {
    const std::string tiffBytes = MakeTiff();
    const toff_t size = tiffBytes.size();
    TIFF* tiff = OpenTiffFromMemory(tiffBytes.data(), tiffBytes.size());
    ASSERT_TRUE(tiff);
    thandle_t handle = TIFFClientdata(tiff);
    TIFFSeekProc seek = TIFFGetSeekProc(tiff);
    TIFFReadWriteProc read = TIFFGetReadProc(tiff);
    char buffer[16];

    EXPECT_EQ(TIFFGetSizeProc(tiff)(handle), size);
    EXPECT_EQ(seek(handle, 100, SEEK_END), size);
    EXPECT_EQ(read(handle, buffer, 16), 0);
    EXPECT_EQ(seek(handle, toff_t(-8), SEEK_END), size - 8);
    EXPECT_EQ(read(handle, buffer, 16), 8);
    EXPECT_EQ(std::memcmp(buffer, tiffBytes.data() + size - 8, 8), 0);
    EXPECT_EQ(seek(handle, 2, SEEK_SET), 2u);
    EXPECT_EQ(seek(handle, 3, SEEK_CUR), 5u);
    EXPECT_EQ(seek(handle, toff_t(-1), SEEK_SET), toff_t(-1));
    EXPECT_EQ(TIFFGetWriteProc(tiff)(handle, buffer, 4), 0);
    TIFFClose(tiff);

    const char junk[] = "not a tiff at all";
    EXPECT_FALSE(OpenTiffFromMemory(junk, sizeof junk));
}

}  // namespace
