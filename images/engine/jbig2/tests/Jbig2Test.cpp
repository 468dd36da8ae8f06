/*
 * Tests the JBIG2 wrapper, its FreeImage adapters and the registered plug-in, from the inside out.
 * The wrapper tests use FakeCodec to fail at a chosen step and compare the exception text; the
 * adapter tests use LineCodec or a real bitmap to probe lines and sizes outside the page. The
 * plug-in tests run real files through FreeImage or CTzImageFIImpl and read errors from
 * g_strLastImageError, which they clear before the step under test where an older message could
 * mislead. Several compare DecoderRuns before and after, to show that a refusal came before
 * decoding.
 */
#include <FreeImage.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "devkit/VXException.h"
#include "images/engine/jbig2/Jbig2Codec.h"
#include "images/engine/jbig2/Jbig2FreeImage.h"
#include "images/engine/tests/EngineTestSupport.h"
#include "platform/jbig2/Jbig2.h"
#include "platform/jbig2/tests/Jbig2Files.h"

using imgtest::file;

namespace {

// A codec that fails at one named step with a code, and records what the wrapper gave it.
struct FakeCodec : JBIG2::ICodec {
    // Left empty, it matches no step and the codec succeeds throughout.
    std::string failAt;  // "start", "nullstart", "page", "property", "decompress", "cstart", "set50", "line",
                         // "end", "export"
    int code = 3;
    // Set on entry to either start call, before a failure is simulated, so false means the wrapper
    // never reached the codec.
    bool started = false;
    std::vector<int> propertyOrder;
    std::vector<std::vector<std::uint8_t>> lines;
    // CompressLine receives a bare pointer, so the test must set this to the source's line size.
    // At 0 every recorded line would be empty.
    int lineBytes = 0;

    struct Document : JBIG2::ICodecDocument {
        FakeCodec& codec;
        explicit Document(FakeCodec& c) : codec(c) {}
        int SetPage(int) override { return codec.failAt == "page" ? codec.code : 0; }
        int GetProperty(int property, long& value) override {
            // Only the height fails. StartPage asks for it first, so the expected text names 'Page
            // Height'.
            if (codec.failAt == "property" && property == plat::jbig2::kPageHeight) return codec.code;
            // The page is 16 x 16, and every other property reads 0.
            value = property == plat::jbig2::kPageWidth || property == plat::jbig2::kPageHeight ? 16 : 0;
            return 0;
        }
        int DecompressPage(const JBIG2::LineCallback& lines) override {
            if (codec.failAt == "decompress") {
                const std::uint8_t half[2] = {0xFF, 0x00};
                // One line is delivered before the failure, so the error arrives with the page
                // partly written.
                lines(half, 0, 16, 0);
                return codec.code;
            }
            return 0;
        }
        int Export(const JBIG2::ExportCallback&, int) override {
            return codec.failAt == "export" ? codec.code : 0;
        }
    };
    struct Compression : JBIG2::ICodecCompression {
        FakeCodec& codec;
        explicit Compression(FakeCodec& c) : codec(c) {}
        int SetProperty(int property, long) override {
            // Recorded before the failure check, so a refused property still shows in the order.
            codec.propertyOrder.push_back(property);
            return codec.failAt == "set50" && property == 50 ? codec.code : 0;
        }
        int CompressLine(const std::uint8_t* line) override {
            // Copies the bytes, so the record stays right if the caller reuses its buffer for the
            // next line.
            codec.lines.emplace_back(line, line + codec.lineBytes);
            return codec.failAt == "line" ? codec.code : 0;
        }
        int End(std::unique_ptr<JBIG2::ICodecDocument>& document) override {
            if (codec.failAt == "end") return codec.code;
            // The finished compression yields a document, and it is that document's Export which
            // the "export" case makes fail.
            document = std::make_unique<Document>(codec);
            return 0;
        }
    };

    int DocumentStart(const JBIG2::ReadCallback&, const JBIG2::MessageCallback&,
                      std::unique_ptr<JBIG2::ICodecDocument>& out) override {
        started = true;
        if (failAt == "start") return code;
        // In the "nullstart" case the call reports success but leaves the document null, which the
        // wrapper must also treat as a failure.
        if (failAt != "nullstart") out = std::make_unique<Document>(*this);
        return 0;
    }
    int CompressStart(const JBIG2::MessageCallback&,
                      std::unique_ptr<JBIG2::ICodecCompression>& out) override {
        started = true;
        if (failAt == "cstart") return code;
        out = std::make_unique<Compression>(*this);
        return 0;
    }
};

// A 16 x 2 source of fixed bytes.
struct FakeSource : JBIG2::CCompressorSource {
    // The defaults describe a source the wrapper accepts: one bit, two colours, and colour type 0,
    // which is FIC_MINISWHITE in FreeImage. A dpm of 0 stands for no resolution.
    int bpp = 1, colors = 2, colorType = 0, dpm = 0;
    int GetWidth() override { return 16; }
    int GetHeight() override { return 2; }
    int GetLineBytes() override { return 2; }
    int GetDotsPerMeterX() override { return dpm; }
    int GetDotsPerMeterY() override { return dpm; }
    int GetBPP() override { return bpp; }
    int GetColorsUsed() override { return colors; }
    int GetColorType() override { return colorType; }
    void ReadLine(void* buffer, int, int line) override {
        // The first byte differs by line, F0 then F1, so a test can tell which line reached the
        // codec.
        const std::uint8_t bytes[2] = {std::uint8_t(0xF0 + line), 0x0F};
        std::memcpy(buffer, bytes, 2);
    }
};

struct NullDestination : JBIG2::CCompressorDestination {
    // Claims that everything was written, so no failure can come from the output side.
    std::size_t Write(const void*, long, std::size_t size) override { return size; }
};
struct NullSource : JBIG2::CDecompressorSource {
    // Supplies no data; the fake codecs never call the read callback they are given.
    std::size_t Read(void*, long, std::size_t) override { return 0; }
};

// The text of the exception the call raises, "" when none.
template <typename Call>
std::string raised(Call call) {
    try {
        call();
    } catch (CVXException* e) {
        // Copied out before Delete, since the text belongs to the exception.
        std::string text = e->GetError();
        e->Delete();
        return text;
    }
    return "";
}

// A 1-bit FreeImage bitmap with a black square at the top left, in the palette sense given.
FIBITMAP* bilevel(int width, int height, bool minIsBlack, unsigned dpm) {
    FIBITMAP* dib = FreeImage_Allocate(width, height, 1);
    RGBQUAD* palette = FreeImage_GetPalette(dib);
    // With minIsBlack, index 0 is black and 1 white; otherwise the other way round. Both bitmaps
    // look the same, but their stored bits are opposite.
    const BYTE first = minIsBlack ? 0 : 255;
    palette[0] = RGBQUAD{first, first, first, 0};
    palette[1] = RGBQUAD{BYTE(255 - first), BYTE(255 - first), BYTE(255 - first), 0};
    const BYTE white = minIsBlack ? 1 : 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The square takes whichever index is not white, over columns and rows 0 to 7.
            BYTE index = (x < 8 && y < 8) ? BYTE(1 - white) : white;
            // FreeImage counts rows from the bottom, so in a page 21 high the top row, y = 0, is
            // written to row 20.
            FreeImage_SetPixelIndex(dib, unsigned(x), unsigned(height - 1 - y), &index);
        }
    FreeImage_SetDotsPerMeterX(dib, dpm);
    FreeImage_SetDotsPerMeterY(dib, dpm);
    return dib;
}

// Takes y from the top and judges the palette colour rather than the index, so it works in either
// palette sense.
bool blackAt(FIBITMAP* dib, int x, int y) {
    BYTE index = 0;
    FreeImage_GetPixelIndex(dib, unsigned(x), FreeImage_GetHeight(dib) - 1 - unsigned(y), &index);
    const RGBQUAD& c = FreeImage_GetPalette(dib)[index];
    return c.rgbRed == 0 && c.rgbGreen == 0 && c.rgbBlue == 0;
}

// A codec whose one page is 128 x 4 (or the size given) at 11811 dots per metre and whose
// decoder hands out the given lines as they are, in or out of the page and of any length.
struct LineCodec : JBIG2::ICodec {
    struct Line {
        int number;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Line> lines;
    long width = 128;
    long height = 4;

    struct Document : JBIG2::ICodecDocument {
        LineCodec& codec;
        explicit Document(LineCodec& c) : codec(c) {}
        int SetPage(int) override { return 0; }
        int GetProperty(int property, long& value) override {
            // Everything but width and height answers 11811, which covers both resolutions, about
            // 300 dots per inch.
            value = property == plat::jbig2::kPageWidth    ? codec.width
                    : property == plat::jbig2::kPageHeight ? codec.height
                                                           : 11811;
            return 0;
        }
        int DecompressPage(const JBIG2::LineCallback& write) override {
            // The length is passed in bits, as the callback expects: 16 bytes are announced as
            // 128.
            for (const Line& line : codec.lines)
                write(line.bytes.data(), line.number, unsigned(line.bytes.size() * 8), 0);
            return 0;
        }
        int Export(const JBIG2::ExportCallback&, int) override { return 0; }
    };
    int DocumentStart(const JBIG2::ReadCallback&, const JBIG2::MessageCallback&,
                      std::unique_ptr<JBIG2::ICodecDocument>& out) override {
        out = std::make_unique<Document>(*this);
        return 0;
    }
    int CompressStart(const JBIG2::MessageCallback&, std::unique_ptr<JBIG2::ICodecCompression>&) override {
        // This codec only decodes, so an attempt to compress fails at once.
        return 1;
    }
};

class Jbig2PluginTest : public imgtest::EngineTest {
protected:
    // The format is copied after start(), so the tests use the id that g_fifJBIG2 holds once the
    // engine is up.
    void SetUp() override {
        EngineTest::SetUp();
        start();
        format = FREE_IMAGE_FORMAT(g_fifJBIG2);
    }
    FREE_IMAGE_FORMAT format = FIF_UNKNOWN;
};

}  // namespace

// Each case makes one step fail and checks the whole message: operation, code and step.
TEST(Jbig2Wrapper, CodecFailuresRaiseTheirTexts) {
    struct Case {
        const char* failAt;
        int code;
        bool compress;
        const char* text;
    };
    // A code of 0 leaves the number out, as in the "nullstart" text. The steps are in the order
    // the wrapper reaches them, decompression first.
    const Case cases[] = {
        {"start", 3, false, "JBIG2 Decompress error 3 starting document."},
        {"nullstart", 0, false, "JBIG2 Decompress error starting document."},
        {"page", 5, false, "JBIG2 Decompress error 5 setting document page."},
        {"property", 3, false, "JBIG2 Decompress error 3 retrieving property 'Page Height'."},
        {"decompress", 2, false, "JBIG2 Decompress error 2 decompressing page."},
        {"cstart", 4, true, "JBIG2 Compress error 4 starting compression."},
        {"set50", 7, true, "JBIG2 Compress error 7 setting property 'Symbol Matching'."},
        {"line", 8, true, "JBIG2 Compress error 8 compressing line with API."},
        {"end", 9, true, "JBIG2 Compress error 9 ending compression."},
        {"export", 1, true, "JBIG2 Compress error 1 exporting document."},
    };
    for (const Case& c : cases) {
        FakeCodec codec;
        codec.failAt = c.failAt;
        codec.code = c.code;
        // Matches the 2 bytes per line that FakeSource reports.
        codec.lineBytes = 2;
        if (c.compress) {
            FakeSource source;
            NullDestination destination;
            JBIG2::CCompressor compressor(codec);
            EXPECT_EQ(raised([&] { compressor.Compress(source, destination); }), c.text);
        } else {
            NullSource source;
            CFIBitmapJB2DecompressorDestination destination;
            // A page failing half-way leaves its bitmap to the destination, which frees it.
            EXPECT_EQ(raised([&] { JBIG2::CDecompressor(codec).Decompress(source, 0, destination); }),
                      c.text);
        }
    }
}

// The wrapper must check depth, colour count and colour type before it touches the codec, which
// the untouched started flag proves.
TEST(Jbig2Wrapper, UnsupportedSourcesAreRefusedBeforeTheCodecStarts) {
    struct Case {
        int bpp, colors, colorType;
        const char* text;
    };
    // Each case spoils the source in its own way: 8 bits per pixel, then three colours at 1 bit,
    // then colour type 3, FreeImage's FIC_PALETTE, with an otherwise valid depth and count.
    for (const Case& c : {Case{8, 256, 1, "JBIG2 Compress error. Only bitonal images are supported."},
                          Case{1, 3, 0, "JBIG2 Compress error unsupported colourspace."},
                          Case{1, 2, 3, "JBIG2 Compress error unsupported colourspace."}}) {
        FakeCodec codec;
        FakeSource source;
        source.bpp = c.bpp;
        source.colors = c.colors;
        source.colorType = c.colorType;
        NullDestination destination;
        JBIG2::CCompressor compressor(codec);
        EXPECT_EQ(raised([&] { compressor.Compress(source, destination); }), c.text);
        EXPECT_FALSE(codec.started);
    }
}

// Checks what a successful compression hands the codec: properties in an exact order, both lines,
// and pixels turned so that black is 1.
TEST(Jbig2Wrapper, PropertiesLinesAndInversionFollowTheSource) {
    struct Case {
        int colorType, dpm;
        std::vector<int> properties;
        std::uint8_t firstByteOfLine1;
    };
    const Case cases[] = {
        {0, 0, {11, 12, 30, 60, 50, 40, 41, 51}, 0xF1},
        {1, 11811, {11, 12, 30, 60, 50, 13, 14, 40, 41, 51}, 0x0E},
    };
    for (const Case& c : cases) {
        FakeCodec codec;
        codec.lineBytes = 2;
        FakeSource source;
        source.colorType = c.colorType;
        source.dpm = c.dpm;
        NullDestination destination;
        JBIG2::CCompressor compressor(codec);
        EXPECT_EQ(raised([&] { compressor.Compress(source, destination); }), "");
        EXPECT_EQ(codec.propertyOrder, c.properties);
        ASSERT_EQ(codec.lines.size(), 2u);
        EXPECT_EQ(codec.lines[1][0], c.firstByteOfLine1);
        // A completed Compress has already ended the compression, so the caller has nothing left
        // to close.
        EXPECT_FALSE(compressor.IsCompressing());
    }
    // The same text gets a different prefix by level: 11 is a warning, 5 a plain message.
    EXPECT_EQ(JBIG2::FormatMessage("x", 11), "Warning : x\n");
    EXPECT_EQ(JBIG2::FormatMessage("x", 5), "Message : x\n");
}

TEST(Jbig2Adapters, DecodedLinesOutsideThePageAreDroppedAndNoneSpillsPastItsScanLine) {
    // 128 pixels make a pitch of 16 bytes. FreeImage keeps the palette just before the first
    // stored row (line 3 from the top) and line 0 is stored last, so an unchecked line 4
    // overwrites the palette and an unchecked long line 2 runs on into line 1.
    LineCodec codec;
    std::vector<std::uint8_t> marker(16, 0);
    marker[0] = 0x80;
    codec.lines = {{1, std::vector<std::uint8_t>(16, 0)},    {2, std::vector<std::uint8_t>(32, 0xFF)},
                   {0, marker},                               {3, std::vector<std::uint8_t>(16, 0)},
                   {4, std::vector<std::uint8_t>(16, 0xFF)},  {-1, std::vector<std::uint8_t>(16, 0xFF)}};
    NullSource source;
    CFIBitmapJB2DecompressorDestination destination;
    JBIG2::CDecompressor(codec).Decompress(source, 0, destination);
    FIBITMAP* page = destination.TakeBitmap();
    ASSERT_TRUE(page);
    ASSERT_EQ(FreeImage_GetWidth(page), 128u);
    ASSERT_EQ(FreeImage_GetHeight(page), 4u);
    ASSERT_EQ(FreeImage_GetPitch(page), 16u);
    const RGBQUAD* palette = FreeImage_GetPalette(page);
    EXPECT_EQ(palette[0].rgbRed + palette[0].rgbGreen + palette[0].rgbBlue, 3 * 255);
    EXPECT_EQ(palette[1].rgbRed + palette[1].rgbGreen + palette[1].rgbBlue, 0);
    EXPECT_EQ(FreeImage_GetDotsPerMeterX(page), 11811u);
    int blackInRow[4] = {0, 0, 0, 0};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 128; ++x) blackInRow[y] += blackAt(page, x, y) ? 1 : 0;
    EXPECT_TRUE(blackAt(page, 0, 0));
    EXPECT_EQ(blackInRow[0], 1);
    EXPECT_EQ(blackInRow[1], 0);
    EXPECT_EQ(blackInRow[2], 128);
    EXPECT_EQ(blackInRow[3], 0);
    FreeImage_Unload(page);
}

// The bitmap's size comes from the file: a page over the pixel ceiling, its rows counted as the
// decoder counts them (64 pixels at least), is refused before its bitmap is allocated (184
// million rows of one pixel would take 738 MB of scan lines of 4 bytes).
TEST(Jbig2Adapters, APageOverTheCeilingGetsNoBitmap) {
    struct Case {
        long width, height;
        bool refused;
    };
    // The limits are derived from the ceiling in force, so the cases hold whatever it is. With q =
    // ceiling / 64 rounded down, q + 1 rows of one pixel count as (q + 1) x 64, just over it. A
    // width of 0 is refused by the lower bound with the same error, and 1 x 4 counts as only 256
    // pixels and passes.
    const std::uint64_t ceiling = JBIG2::PagePixelCeiling();
    for (const Case& c :
         {Case{1, 184549377, true}, Case{1, long(ceiling / 64) + 1, true},
          Case{20000, long(ceiling / 20000) + 1, true}, Case{0, 4, true}, Case{1, 4, false}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        LineCodec codec;
        codec.width = c.width;
        codec.height = c.height;
        NullSource source;
        CFIBitmapJB2DecompressorDestination destination;
        const std::string text =
            raised([&] { JBIG2::CDecompressor(codec).Decompress(source, 0, destination); });
        // Taken even after a failure, to show that no bitmap was left behind.
        FIBITMAP* page = destination.TakeBitmap();
        EXPECT_EQ(text, c.refused ? "JBIG2 Decompress error 4 decompressing page." : "");
        EXPECT_EQ(page != nullptr, !c.refused);
        if (page) FreeImage_Unload(page);
    }
}

TEST(Jbig2Adapters, SourceLinesOutsideTheBitmapReadWhiteAndReadsStopAtThePitch) {
    // 128 x 4 with line 1 from the top black: line 2 is stored just before it, and the
    // palette (white first) just before line 3.
    FIBITMAP* dib = FreeImage_Allocate(128, 4, 1);
    ASSERT_TRUE(dib);
    RGBQUAD* palette = FreeImage_GetPalette(dib);
    palette[0] = RGBQUAD{255, 255, 255, 0};
    palette[1] = RGBQUAD{0, 0, 0, 0};
    std::memset(FreeImage_GetScanLine(dib, 2), 0xFF, FreeImage_GetPitch(dib));
    CFIBitmapJB2CompressorSource source(dib);

    struct Case {
        int line, size;
        std::uint8_t expected;
    };
    for (const Case& c : {Case{1, 16, 0xFF}, Case{2, 24, 0x00}, Case{4, 16, 0x00}, Case{-1, 16, 0x00}}) {
        SCOPED_TRACE(c.line);
        // The filler is neither expected value, so a byte that ReadLine left unwritten fails the
        // comparison.
        std::vector<std::uint8_t> buffer(std::size_t(c.size), 0xAA);
        source.ReadLine(buffer.data(), c.size, c.line);
        EXPECT_EQ(buffer, std::vector<std::uint8_t>(std::size_t(c.size), c.expected));
    }
    FreeImage_Unload(dib);
}

TEST_F(Jbig2PluginTest, RegistrationAndIdentification) {
    ASSERT_NE(g_fifJBIG2, -1);
    EXPECT_STREQ(FreeImage_GetFIFDescription(format), "Joint Bi-level Image Group 2");
    EXPECT_STREQ(FreeImage_GetFIFExtensionList(format), "jb2,jbig2,jbg2");
    // The names work against the contents: eight signature bytes under a foreign extension are
    // recognised, while seven under .jb2 are not, so identification goes by content alone.
    const std::string id(reinterpret_cast<const char*>(plat::jbig2::kFileId), 8);
    testsupport::writeFile(file("eight.dat"), id);
    testsupport::writeFile(file("seven.jb2"), id.substr(0, 7));
    EXPECT_EQ(FreeImage_GetFileType(file("eight.dat").c_str()), format);
    EXPECT_EQ(FreeImage_GetFileType(file("seven.jb2").c_str()), FIF_UNKNOWN);
}

// Saves the same picture in both palette senses and expects the same result from each.
TEST_F(Jbig2PluginTest, SavedBilevelPagesLoadBackWithTheirPixelsAndResolution) {
    for (bool minIsBlack : {false, true}) {
        SCOPED_TRACE(minIsBlack);
        // A width of 37 is no multiple of 8, so the last byte of each line is only partly used and
        // the final columns get tested too.
        FIBITMAP* page = bilevel(37, 21, minIsBlack, 11811);
        ASSERT_TRUE(FreeImage_Save(format, page, file("page.jb2").c_str(), 0));
        FreeImage_Unload(page);
        // FreeImage_Load asks for page -1.
        FIBITMAP* loaded = FreeImage_Load(format, file("page.jb2").c_str(), 0);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(FreeImage_GetBPP(loaded), 1u);
        // The loader builds its own palette with white first, whichever sense was saved.
        EXPECT_EQ(FreeImage_GetColorType(loaded), FIC_MINISWHITE);
        EXPECT_EQ(FreeImage_GetWidth(loaded), 37u);
        EXPECT_EQ(FreeImage_GetDotsPerMeterX(loaded), 11811u);
        EXPECT_EQ(FreeImage_GetDotsPerMeterY(loaded), 11811u);
        // The first two probes are opposite corners of the square, the third is the pixel just
        // right of it, and the last is the page's bottom right corner.
        EXPECT_TRUE(blackAt(loaded, 0, 0));
        EXPECT_TRUE(blackAt(loaded, 7, 7));
        EXPECT_FALSE(blackAt(loaded, 8, 7));
        EXPECT_FALSE(blackAt(loaded, 36, 20));
        FreeImage_Unload(loaded);
    }
}

TEST_F(Jbig2PluginTest, NonBilevelSavesAndHostilePagesFail) {
    FIBITMAP* grey = FreeImage_Allocate(8, 8, 8);
    // Cleared so that the text checked below can only come from this save.
    g_strLastImageError.clear();
    EXPECT_FALSE(FreeImage_Save(format, grey, file("grey.jb2").c_str(), 0));
    EXPECT_EQ(g_strLastImageError, "JBIG2 Compress error. Only bitonal images are supported.");
    FreeImage_Unload(grey);

    // A page whose page information claims 100,000 x 100,000 pixels.
    plat::jbig2::Encoder encoder;
    // The encoder makes a small valid file first, so that only the two size fields are wrong after
    // the edit.
    ASSERT_EQ(encoder.StartPage(8, 8, 0, 0), plat::jbig2::kOk);
    ASSERT_EQ(encoder.EndPage(), plat::jbig2::kOk);
    std::string bytes;
    ASSERT_EQ(encoder.Finish(bytes), plat::jbig2::kOk);
    // The page information follows a 13-byte file header and an 11-byte segment header, so its
    // width is at 24 and its height at 28. Both become big-endian 000186A0, which is 100,000. The
    // explicit length of 4 keeps the leading zero byte in the string.
    for (std::size_t at : {24u, 28u}) bytes.replace(at, 4, std::string("\x00\x01\x86\xA0", 4));
    testsupport::writeFile(file("huge.jb2"), bytes);
    EXPECT_EQ(FreeImage_Load(format, file("huge.jb2").c_str(), 0), nullptr);
    EXPECT_EQ(g_strLastImageError, "JBIG2 Decompress error 4 decompressing page.");

    // The refused save must not have left a file that loads.
    EXPECT_EQ(FreeImage_Load(format, file("grey.jb2").c_str(), 0), nullptr);
}

// Two pages of different widths show which one the image has selected.
TEST_F(Jbig2PluginTest, TheImageOpensJbig2FilesAsMultiPage) {
    plat::jbig2::Encoder encoder;
    for (std::uint32_t width : {20u, 30u}) {
        ASSERT_EQ(encoder.StartPage(width, 10, 3780, 3780), plat::jbig2::kOk);
        // Four bytes hold 32 pixels, enough for a line of either width, so one buffer serves both
        // pages.
        const std::uint8_t black[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        // Only the first of the ten lines is supplied; the rest are expected to come out white.
        ASSERT_EQ(encoder.AddLine(black), plat::jbig2::kOk);
        ASSERT_EQ(encoder.EndPage(), plat::jbig2::kOk);
    }
    std::string bytes;
    ASSERT_EQ(encoder.Finish(bytes), plat::jbig2::kOk);
    testsupport::writeFile(file("two.jb2"), bytes);
    CTzImageFIImpl image(false);
    ASSERT_EQ(image.Load(file("two.jb2"), 0), 1);
    EXPECT_EQ(image.GetPageCount(), 2);
    // Pages count from 0, so this selects the second, 30 pixels wide.
    image.SetPage(1);
    auto picture = image.GetPagePicture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Width(), 30);
    // The last column shows that the line reaches the full width; the row below it must be white.
    EXPECT_EQ(picture->PixelArgb(29, 0), 0xFF000000u);
    EXPECT_EQ(picture->PixelArgb(29, 1), 0xFFFFFFFFu);
}

// A 104-byte file whose page of 64 x 48 holds an immediate generic region of 8,388,672 x 48
// pixels: the image refuses the page, naming the codec's error, before the decoder starts.
TEST_F(Jbig2PluginTest, ARegionLargerThanItsPageIsRefusedBeforeItIsDecoded) {
    const std::string bytes = jbig2files::pagesFile({{64, 48, {{38, jbig2files::regionData(38, 8388672, 48)}}}});
    // Pins the size of the generated file, so a change in the helper cannot quietly alter what is
    // tested.
    ASSERT_EQ(bytes.size(), 104u);
    testsupport::writeFile(file("region.jb2"), bytes);

    // A running total, so the test compares it with its own starting value.
    const std::uint64_t runs = plat::jbig2::DecoderRuns();
    CTzImageFIImpl image(false);
    g_strLastImageError.clear();
    EXPECT_EQ(image.Load(file("region.jb2"), 0), 0);
    EXPECT_EQ(g_strLastImageError, "JBIG2 Decompress error 11 decompressing page.");
    // An unchanged count shows that the region was refused from its headers, without any decoding.
    EXPECT_EQ(plat::jbig2::DecoderRuns(), runs);
}

// A 104-byte file of a page one pixel wide and 184,549,377 rows tall, within the page-pixel
// ceiling by area: taken row by row into its bitmap it cost 73.6 s and 1,156 MB (under
// AddressSanitizer). Its rows count as 64 pixels each, and it is refused before it is decoded.
TEST_F(Jbig2PluginTest, APageOfMillionsOfRowsIsRefusedBeforeItIsDecoded) {
    testsupport::writeFile(file("tall.jb2"), jbig2files::onePixelWidePage());
    const std::uint64_t runs = plat::jbig2::DecoderRuns();
    g_strLastImageError.clear();
    // clock() measures processor time, so a busy machine that keeps the test waiting does not
    // count against the limit.
    const std::clock_t started = std::clock();
    EXPECT_EQ(FreeImage_Load(format, file("tall.jb2").c_str(), 0), nullptr);
    EXPECT_LT(double(std::clock() - started) / CLOCKS_PER_SEC, 0.5);
    // The same error as for a page too large by area, since the row count is what exceeds the
    // ceiling here.
    EXPECT_EQ(g_strLastImageError, "JBIG2 Decompress error 4 decompressing page.");
    EXPECT_EQ(plat::jbig2::DecoderRuns(), runs);
}

// Files whose regions paint many times their page (a pattern dictionary, or a halftone grid in
// 16 bit planes, on a page of 64 x 16-row stripes; a page refined three times; one symbol placed
// 65,000 times) took 5 to 19 s to open: the image refuses each, naming the codec's error, before
// the decoder starts.
TEST_F(Jbig2PluginTest, RegionsPaintingManyTimesTheirPageAreRefusedBeforeTheyAreDecoded) {
    // A page of unknown height is decoded for its height, before its lines.
    const char* const height = "JBIG2 Decompress error 11 retrieving property 'Page Height'.";
    // The pages in these cases state their height, so the refusal comes only when the page itself
    // is decompressed.
    const char* const page = "JBIG2 Decompress error 11 decompressing page.";
    const struct {
        const char* name;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"patterns on a striped page", jbig2files::stripedPageOfPatterns(), height},
        {"a halftone on a striped page", jbig2files::stripedPageOfHalftone(), height},
        {"three refinements of the page", jbig2files::pageOfRefinements(), page},
        {"one symbol 65,000 times", jbig2files::pageOfOneSymbolManyTimes(), page},
    };
    // Each case gets a fresh image, message and counter value, so one refusal cannot pass for the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::writeFile(file("costly.jb2"), c.bytes);
        const std::uint64_t runs = plat::jbig2::DecoderRuns();
        CTzImageFIImpl image(false);
        g_strLastImageError.clear();
        const std::clock_t started = std::clock();
        EXPECT_EQ(image.Load(file("costly.jb2"), 0), 0);
        // The limit is far below the seconds that decoding such a file took, so a refusal that
        // came too late would show here even if the message were right.
        EXPECT_LT(double(std::clock() - started) / CLOCKS_PER_SEC, 0.5);
        EXPECT_EQ(g_strLastImageError, c.error);
        EXPECT_EQ(plat::jbig2::DecoderRuns(), runs);
    }
}

// A file declaring ten pages that holds page information for the first only: the pages after it
// fail without being decoded.
TEST_F(Jbig2PluginTest, PagesWithoutPageInformationAreNotDecoded) {
    // Lines of noise, so that the file is large enough to hold the ten pages it declares.
    plat::jbig2::Encoder encoder;
    // A width of 160 pixels makes lines of 20 bytes, the size of the buffer below.
    ASSERT_EQ(encoder.StartPage(160, 40, 3780, 3780), plat::jbig2::kOk);
    // A fixed seed gives the same noise, and so the same file, on every run.
    std::uint32_t noise = 12345;
    for (int y = 0; y < 40; ++y) {
        std::uint8_t line[20];
        // Takes bits 16 to 23 of the generator, since the low bits of this kind of sequence repeat
        // quickly and would compress well.
        for (std::uint8_t& byte : line) byte = std::uint8_t((noise = noise * 1103515245u + 12345u) >> 16);
        ASSERT_EQ(encoder.AddLine(line), plat::jbig2::kOk);
    }
    ASSERT_EQ(encoder.EndPage(), plat::jbig2::kOk);
    std::string bytes;
    ASSERT_EQ(encoder.Finish(bytes), plat::jbig2::kOk);
    // Guards the assumption above: if the noise compressed too well, the page count could be
    // refused for the file's size and the test would check something else.
    ASSERT_GE(bytes.size(), 300u);
    // The page count follows the 8 signature bytes and one byte of flags, so it starts at 9. It is
    // big-endian, hence 0000000A for ten, and the length is given because the string starts with
    // zeros.
    bytes.replace(9, 4, std::string("\0\0\0\x0A", 4));
    testsupport::writeFile(file("ten.jb2"), bytes);

    // Opened read-only with its cache in memory, so the test writes nothing back.
    FIMULTIBITMAP* pages = FreeImage_OpenMultiBitmap(format, file("ten.jb2").c_str(), FALSE, TRUE, TRUE, 0);
    ASSERT_TRUE(pages);
    EXPECT_EQ(FreeImage_GetPageCount(pages), 10);
    // Read after the file is open, so only the page locks below are measured.
    const std::uint64_t runs = plat::jbig2::DecoderRuns();
    FIBITMAP* first = FreeImage_LockPage(pages, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(FreeImage_GetWidth(first), 160u);
    // FALSE says that the page was not changed.
    FreeImage_UnlockPage(pages, first, FALSE);
    // The one good page costs exactly one run, which also proves that the counter moves when
    // decoding happens.
    EXPECT_EQ(plat::jbig2::DecoderRuns(), runs + 1);
    for (int page = 1; page < 10; ++page) {
        SCOPED_TRACE(page);
        g_strLastImageError.clear();
        // A failed lock returns null, so there is no page to unlock before the next one.
        EXPECT_EQ(FreeImage_LockPage(pages, page), nullptr);
        EXPECT_EQ(g_strLastImageError, "JBIG2 Decompress error 3 retrieving property 'Page Height'.");
    }
    // Still one run in total: the nine failures added none.
    EXPECT_EQ(plat::jbig2::DecoderRuns(), runs + 1);
    FreeImage_CloseMultiBitmap(pages, 0);
}
