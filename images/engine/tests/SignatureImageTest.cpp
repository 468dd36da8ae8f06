/*
 * Checks how a signature bitmap becomes an ARGB picture in which dark ink is opaque and bright
 * paper transparent. makeDib builds a device-independent bitmap in memory, CSignatureImage takes
 * it over together with a low and a high brightness fraction, and GetTransparentImage does the
 * conversion on request. A block that cannot be read yields null and no exception. The last test
 * runs failures through the shared logger, which it has to set up and tear down around them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "devkit/VXException.h"
#include "devkit/tests/LoggerTestSupport.h"
#include "images/engine/SignatureImage.h"
#include "images/engine/filters/ArgbBitmap.h"
#include "images/engine/filters/ImgFilter.h"
#include "images/engine/filters/ImgFilterEngine.h"
#include "images/engine/jbig2/Jbig2Codec.h"
#include "images/engine/jbig2/Jbig2FreeImage.h"
#include "platform/jbig2/Jbig2.h"

using TzImage::CSignatureImage;

namespace {

// A DIB block: header, colour table (0xRRGGBB each), then the rows as stored (bottom row first),
// filled by `row`(bytes, stored row number).
HDIB makeDib(int width, int height, int bits, const std::vector<std::uint32_t>& palette,
             const std::function<void(std::uint8_t*, int)>& row) {
    // A positive height means bottom-up storage, which is why the conversion has to flip the rows.
    DibInfoHeader header;
    header.width = width;
    header.height = height;
    header.bitCount = std::uint16_t(bits);
    header.colorsUsed = std::uint32_t(palette.size());
    // Rows are padded to a multiple of four bytes, so the stride can exceed the bytes the pixels
    // need.
    const std::size_t stride = std::size_t(DibRowBytes(width, bits));
    // The block starts out filled with zeros. Padding, the reserved byte of a colour entry and
    // whatever the callback leaves alone therefore have a known value.
    auto dib = std::make_unique<DibBlock>(
        DibInfoHeader::kBytes + 4 * palette.size() + stride * std::size_t(height), 0);
    header.ToBytes(dib->data());
    std::uint8_t* table = dib->data() + DibInfoHeader::kBytes;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        // Colour entries are stored blue, green, red, so the low byte of 0xRRGGBB goes first.
        table[4 * i] = std::uint8_t(palette[i]);
        table[4 * i + 1] = std::uint8_t(palette[i] >> 8);
        table[4 * i + 2] = std::uint8_t(palette[i] >> 16);
    }
    std::uint8_t* rows = table + 4 * palette.size();
    for (int y = 0; y < height; ++y) row(rows + stride * std::size_t(y), y);
    return dib;
}

int alphaAt(const TzImage::ArgbBitmap& image, int x, int y) {
    return int(image.Pixel(x, y) >> 24);
}

}  // namespace

TEST(SignatureImage, KnockoutThresholdsFollowTheFractions) {
    // Black, white and grey levels 150, 252 and 253 in a 24-bit DIB.
    const std::uint8_t greys[] = {0, 255, 150, 252, 253};
    // A builder and not one bitmap, because each CSignatureImage takes ownership of the block it
    // is given.
    auto build = [&] {
        return makeDib(5, 1, 24, {}, [&](std::uint8_t* row, int) {
            for (int x = 0; x < 5; ++x) row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = greys[x];
        });
    };
    struct Case {
        float low, high;
        std::vector<int> alphas;
    };
    // Up to the low fraction a pixel is opaque, from the high one on it is transparent, with a
    // linear ramp between. Level 150 is 0.588 of white, so (0.9 - 0.588) / 0.6 x 255 gives 132.
    // With low above high there is no ramp, only a cut at 0.99 x 255 = 252.45, which leaves 252
    // opaque and 253 clear.
    for (const Case& c : {Case{0.3f, 0.9f, {255, 0, 132, 0, 0}}, Case{0.99f, 0.01f, {255, 0, 255, 255, 0}}}) {
        CSignatureImage signature(build(), c.low, c.high);
        auto image = signature.GetTransparentImage();
        ASSERT_TRUE(image);
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(alphaAt(*image, x, 0), c.alphas[std::size_t(x)]) << c.low << " " << x;
        EXPECT_EQ(image->Pixel(2, 0) & 0xFFFFFF, 0x969696u);  // the colour stays
    }
}

TEST(SignatureImage, DibRowsAreReadAtTheirStrideAndComeOutUpright) {
    // Width 101 at 24 bits: rows of 304 bytes. The bottom row (stored first) ends in a black
    // pixel, everything else is white.
    auto dib = makeDib(101, 3, 24, {}, [](std::uint8_t* row, int y) {
        // Only the 303 pixel bytes are set; the padding byte stays 0. A reader that ignored the
        // stride would take it for pixel data and shift the rows that follow.
        std::fill(row, row + 303, 0xFF);
        if (y == 0) row[300] = row[301] = row[302] = 0;
    });
    ASSERT_EQ(dib->size(), 40u + 3 * 304);
    CSignatureImage signature(std::move(dib), 0.3f, 0.9f);
    auto first = signature.GetTransparentImage();
    ASSERT_TRUE(first);
    // The row stored first is the bottom one, so the black pixel has to appear at y = 2, and the
    // top right corner must be clear.
    EXPECT_EQ(first->Pixel(100, 2), 0xFF000000u);
    EXPECT_EQ(alphaAt(*first, 100, 0), 0);
    EXPECT_EQ(alphaAt(*first, 0, 2), 0);
    // Made once: the second call hands out the same picture.
    EXPECT_EQ(signature.GetTransparentImage(), first);

    // A device bitmap is already top row first.
    DibCanvas canvas(4, 3, 0x00FFFFFF);
    // Black in the top right corner. If this source were flipped like a DIB, the pixel would turn
    // up in row 2, which the last check excludes.
    canvas.pixel(3, 0) = 0;
    CSignatureImage fromDevice(canvas, 0.3f, 0.9f);
    auto upright = fromDevice.GetTransparentImage();
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->Pixel(3, 0), 0xFF000000u);
    EXPECT_EQ(alphaAt(*upright, 3, 2), 0);
}

TEST(SignatureImage, EveryDepthIsReadThroughItsOwnLayout) {
    // Two pixels, black then white (or the colour table's red), one row.
    struct Case {
        int bits;
        std::vector<std::uint32_t> palette;
        // Packed by hand: 0x40 is the bits 0, 1 and 0x10 the nibbles 1, 0, where index 1 is black.
        // At 16 bits white is 0x7FFF, five bits per channel, low byte first. At 32 bits the fourth
        // byte is 0 throughout, yet black comes out opaque, so it is not read as alpha.
        std::vector<std::uint8_t> row;
        std::uint32_t second;
    };
    const Case cases[] = {
        {1, {0x000000, 0xFFFFFF}, {0x40}, 0x00FFFFFF},
        {4, {0xFFFFFF, 0x000000}, {0x10}, 0x00FFFFFF},
        {8, {0x000000, 0xFFFFFF, 0xFF0000}, {0, 2}, 0xFFFF0000},
        {16, {}, {0x00, 0x00, 0xFF, 0x7F}, 0x00FFFFFF},
        {32, {}, {0, 0, 0, 0x00, 0xFF, 0xFF, 0xFF, 0x00}, 0x00FFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        CSignatureImage signature(
            makeDib(2, 1, c.bits, c.palette,
                    [&](std::uint8_t* row, int) { std::copy(c.row.begin(), c.row.end(), row); }),
            0.3f, 0.9f);
        auto image = signature.GetTransparentImage();
        ASSERT_TRUE(image);
        EXPECT_EQ(image->Pixel(0, 0), 0xFF000000u);
        // Red has to be fully opaque at a low fraction of 0.3. A plain average of its channels
        // would be 0.33 and fall on the ramp, so the channels cannot simply be averaged.
        EXPECT_EQ(image->Pixel(1, 0), c.second);
    }
}

TEST(SignatureImage, UnreadableDibsGiveNoPicture) {
    auto truncated = makeDib(101, 3, 24, {}, [](std::uint8_t*, int) {});
    // One byte short of header plus rows is enough for the block to be refused.
    truncated->pop_back();
    auto compressed = makeDib(4, 4, 8, {0, 0xFFFFFF}, [](std::uint8_t*, int) {});
    (*compressed)[16] = 1;  // RLE8
    // Two bits per pixel is not among the depths that are read.
    auto twoBits = makeDib(4, 4, 2, {0, 0xFFFFFF}, [](std::uint8_t*, int) {});
    for (HDIB* dib : {&truncated, &compressed, &twoBits}) {
        // Moving out of the locals is fine here, as the loop uses each block once.
        CSignatureImage signature(std::move(*dib), 0.3f, 0.9f);
        EXPECT_EQ(signature.GetTransparentImage(), nullptr);
        // Tried again, and still nothing.
        EXPECT_EQ(signature.GetTransparentImage(), nullptr);
    }
    CSignatureImage none(HDIB(), 0.3f, 0.9f);
    EXPECT_EQ(none.GetTransparentImage(), nullptr);
}

TEST(SignatureImage, FailuresAndCodecMessagesAreLogged) {
    CVXLogger::Reset();  // a fresh logger, whatever earlier tests of this process did with it
    const auto logPath = testsupport::testRoot() / "images.log";
    CVXLogger::InitLoggerWithLogFileName(logPath.c_str(), CVXLogger::k_nMaxFileSize, 1, false);
    // The lowest level lets debug traces through, which the codec messages below are written as.
    CVXLogger::GetLogger()->SetLogLevel(0);

    auto truncated = makeDib(8, 8, 24, {}, [](std::uint8_t*, int) {});
    truncated->pop_back();
    CSignatureImage broken(std::move(truncated), 0.3f, 0.9f);
    EXPECT_EQ(broken.GetTransparentImage(), nullptr);
    // An intact bottom-up bitmap, needed for the trace that the flip writes.
    CSignatureImage upright(makeDib(2, 2, 24, {}, [](std::uint8_t*, int) {}), 0.3f, 0.9f);
    EXPECT_TRUE(upright.GetTransparentImage());
    EXPECT_EQ(CImgFilterEngine::Filter(nullptr, std::make_shared<CCopyImgFilter>(), nullptr), nullptr);
    // A file that jbig2dec reports on: its messages become debug traces, not failures.
    plat::jbig2::Encoder encoder;
    encoder.StartPage(8, 8, 0, 0);
    encoder.EndPage();
    std::string file;
    encoder.Finish(file);
    // Cutting off the tail gives the decoder a stream that ends too early, so that it has
    // something to report.
    file.resize(file.size() - 20);
    struct Source : JBIG2::CDecompressorSource {
        std::string bytes;
        std::size_t Read(void* buffer, long offset, std::size_t size) override {
            // At or past the end the answer is 0 bytes, and near the end a short count, so a read
            // never runs over the string.
            if (std::size_t(offset) >= bytes.size()) return 0;
            const std::size_t n = std::min(size, bytes.size() - std::size_t(offset));
            std::memcpy(buffer, bytes.data() + offset, n);
            return n;
        }
    } source;
    source.bytes = file;
    CFIBitmapJB2DecompressorDestination destination;
    // Whether the damaged stream makes Decompress throw is not the point, only that its messages
    // are logged. The exception is thrown as a pointer, so the handler has to free it with Delete.
    try {
        JBIG2::CDecompressor().Decompress(source, 0, destination);
    } catch (CVXException* e) {
        e->Delete();
    }
    // The logger is shut down before its file is read, so that nothing is still held back, and
    // later tests do not inherit it.
    CVXLogger::Destroy();

    const std::string log = testsupport::readFile(logPath);
    EXPECT_NE(log.find("Failed to create signature bitmap"), std::string::npos);
    EXPECT_NE(log.find("Flipping signature image vertically"), std::string::npos);
    EXPECT_NE(log.find("No source provided."), std::string::npos);
    // Which severity the decoder picks is its own affair, so one of the four prefixes is enough.
    const bool traced =
        log.find("Error   : ") != std::string::npos || log.find("Warning : ") != std::string::npos ||
        log.find("Message : ") != std::string::npos || log.find("Info    : ") != std::string::npos;
    EXPECT_TRUE(traced);
}
