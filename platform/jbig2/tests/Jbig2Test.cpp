#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/jbig2/Jbig2.h"
#include "platform/jbig2/tests/Jbig2Files.h"

using namespace plat::jbig2;
using namespace jbig2files;

namespace {

// A 1-bit page, lines from the top, 1 black.
struct Page {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> bits;

    Page(std::uint32_t w, std::uint32_t h) : width(w), height(h), bits(stride() * h, 0) {}
    std::size_t stride() const { return (std::size_t(width) + 7) / 8; }
    void set(std::uint32_t x, std::uint32_t y) {
        bits[y * stride() + x / 8] |= std::uint8_t(0x80 >> (x % 8));
    }
    bool get(std::uint32_t x, std::uint32_t y) const {
        return bits[y * stride() + x / 8] & (0x80 >> (x % 8));
    }
};

// Capital letters of a 5 x 7 font, one row of five bits per byte.
void drawText(Page& page, const std::string& text, std::uint32_t left, std::uint32_t top, int scale) {
    static const std::uint8_t glyphs[][7] = {
        {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11},  // A
        {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E},  // B
        {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E},  // D
        {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F},  // E
        {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E},  // I
        {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E},  // U
    };
    const std::string letters = "ABDEIU";
    std::uint32_t x0 = left;
    for (char c : text) {
        const std::size_t g = letters.find(c);
        if (g != std::string::npos)
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (glyphs[g][row] & (0x10 >> col))
                        for (int dy = 0; dy < scale; ++dy)
                            for (int dx = 0; dx < scale; ++dx) {
                                const std::uint32_t x = x0 + std::uint32_t(col * scale + dx);
                                const std::uint32_t y = top + std::uint32_t(row * scale + dy);
                                if (x < page.width && y < page.height) page.set(x, y);
                            }
        x0 += std::uint32_t(6 * scale);
    }
}

std::string encode(const std::vector<Page>& pages, std::uint32_t resolution = 0) {
    Encoder encoder;
    for (const Page& page : pages) {
        EXPECT_EQ(encoder.StartPage(page.width, page.height, resolution, resolution), kOk);
        for (std::uint32_t y = 0; y < page.height; ++y)
            EXPECT_EQ(encoder.AddLine(&page.bits[y * page.stride()]), kOk);
        EXPECT_EQ(encoder.EndPage(), kOk);
    }
    std::string file;
    EXPECT_EQ(encoder.Finish(file), kOk);
    return file;
}

ReadAt readerOf(const std::string& file) {
    return [&file](void* buffer, long offset, std::size_t size) -> std::size_t {
        if (offset < 0 || std::size_t(offset) >= file.size()) return 0;
        const std::size_t n = std::min(size, file.size() - std::size_t(offset));
        std::memcpy(buffer, file.data() + offset, n);
        return n;
    };
}

Code decode(const std::string& file, int pageNumber, Page& out, const Limits& limits = {}) {
    std::unique_ptr<Document> document;
    if (Code code = Document::Start(readerOf(file), nullptr, limits, document)) return code;
    if (Code code = document->SetPage(pageNumber)) return code;
    long width = 0, height = 0;
    if (Code code = document->GetProperty(kPageWidth, width)) return code;
    if (Code code = document->GetProperty(kPageHeight, height)) return code;
    // A hostile size is the decoder's to refuse, not this helper's to allocate.
    if (double(width) * double(height) > 1e8) return document->DecompressPage(nullptr);
    out = Page(std::uint32_t(width), std::uint32_t(height));
    return document->DecompressPage([&](const std::uint8_t* data, int line, unsigned w) {
        ASSERT_EQ(w, out.width);
        std::memcpy(&out.bits[std::size_t(line) * out.stride()], data, out.stride());
    });
}

// Starts a document whose error messages go to `errors`; null when it does not start.
std::unique_ptr<Document> startCollectingErrors(const std::string& file, const Limits& limits,
                                                std::vector<std::string>& errors) {
    std::unique_ptr<Document> document;
    Document::Start(
        readerOf(file),
        [&errors](const std::string& text, int level) {
            if (level == kError) errors.push_back(text);
        },
        limits, document);
    return document;
}

}  // namespace

TEST(Jbig2, EncodedPagesDecodeToTheSamePixels) {
    std::mt19937 random(7);
    struct Case {
        const char* name;
        Page page;
    };
    std::vector<Case> cases;
    cases.push_back({"white", Page(64, 40)});
    Page black(33, 17);
    std::fill(black.bits.begin(), black.bits.end(), 0xFF);
    cases.push_back({"black", black});
    Page dot(1, 1);
    dot.set(0, 0);
    cases.push_back({"1 x 1", dot});
    for (std::uint32_t width : {7u, 8u, 9u, 2550u}) {
        Page lines(width, 12);
        for (std::uint32_t y = 0; y < 12; ++y)
            for (std::uint32_t x = y % 3; x < width; x += 3) lines.set(x, y);
        lines.set(width - 1, 11);
        cases.push_back({"stripes", lines});
    }
    Page noise(301, 97);
    for (auto& byte : noise.bits) byte = std::uint8_t(random());
    cases.push_back({"noise", noise});
    Page text(620, 200);
    drawText(text, "JBIG2 AUDIBE DUE", 10, 10, 2);
    drawText(text, "BEAD BIDE", 30, 60, 5);
    cases.push_back({"text", text});

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.page.width));
        const std::string file = encode({c.page});
        Page decoded(1, 1);
        ASSERT_EQ(decode(file, 0, decoded), kOk);
        EXPECT_EQ(decoded.width, c.page.width);
        EXPECT_EQ(decoded.height, c.page.height);
        // The padding bits of a line are not compared.
        for (std::uint32_t y = 0; y < c.page.height; ++y)
            for (std::uint32_t x = 0; x < c.page.width; ++x)
                ASSERT_EQ(decoded.get(x, y), c.page.get(x, y)) << x << "," << y;
    }
}

TEST(Jbig2, PagesAndResolutionsComeBackFromTheFile) {
    Page first(40, 30), second(50, 20);
    first.set(3, 4);
    second.set(49, 19);
    const std::string file = encode({first, second}, 11811);  // 300 dpi
    ASSERT_EQ(0, std::memcmp(file.data(), kFileId, 8));
    std::unique_ptr<Document> document;
    ASSERT_EQ(Document::Start(readerOf(file), nullptr, {}, document), kOk);
    long value = 0;
    ASSERT_EQ(document->GetProperty(kNumberOfPages, value), kOk);
    EXPECT_EQ(value, 2);
    ASSERT_EQ(document->SetPage(1), kOk);
    document->GetProperty(kPageWidth, value);
    EXPECT_EQ(value, 50);
    document->GetProperty(kPageXResolution, value);
    EXPECT_EQ(value, 11811);
    document->GetProperty(kPageYResolution, value);
    EXPECT_EQ(value, 11811);
    EXPECT_EQ(document->SetPage(2), kNoSuchPage);
    EXPECT_EQ(document->GetProperty(99, value), kUnknownProperty);

    Page decoded(1, 1);
    ASSERT_EQ(decode(file, 1, decoded), kOk);
    EXPECT_TRUE(decoded.get(49, 19));
    EXPECT_FALSE(decoded.get(3, 4));
    ASSERT_EQ(decode(file, 0, decoded), kOk);
    EXPECT_TRUE(decoded.get(3, 4));

    // The second page is decoded without the first: a first page too large to decode does not
    // stand in its way.
    std::string firstHuge = file;
    firstHuge.replace(24, 4, std::string("\x00\x01\x86\xA0", 4));
    firstHuge.replace(28, 4, std::string("\x00\x01\x86\xA0", 4));
    EXPECT_EQ(decode(firstHuge, 0, decoded), kPageTooLarge);
    ASSERT_EQ(decode(firstHuge, 1, decoded), kOk);
    EXPECT_EQ(decoded.width, 50u);
    EXPECT_TRUE(decoded.get(49, 19));
}

TEST(Jbig2, HostileAndDamagedFilesAreRefused) {
    Page page(2550, 3300);
    drawText(page, "ABDEIU", 100, 100, 20);
    const std::string file = encode({page});
    Page decoded(1, 1);

    // The page information's width and height, right after the 13-byte file header and the
    // 11-byte segment header, raised to 100,000 x 100,000.
    std::string huge = file;
    for (int at : {24, 28}) {
        huge[std::size_t(at)] = 0;
        huge[std::size_t(at) + 1] = 0x01;
        huge[std::size_t(at) + 2] = char(0x86);
        huge[std::size_t(at) + 3] = char(0xA0);
    }
    EXPECT_EQ(decode(huge, 0, decoded), kPageTooLarge);

    Limits tight;
    tight.maxMemoryBytes = 64 * 1024;
    EXPECT_EQ(decode(file, 0, decoded, tight), kOutOfMemory);

    EXPECT_EQ(decode(file.substr(0, 7), 0, decoded), kNotJbig2);
    EXPECT_EQ(decode("not a jbig2 file at all", 0, decoded), kNotJbig2);
    // Cut in the middle of the coded region: an error or a page, never a crash.
    const Code cut = decode(file.substr(0, file.size() / 2), 0, decoded);
    EXPECT_TRUE(cut == kOk || cut == kDecodeFailed) << cut;
}

TEST(Jbig2, EncoderRefusesMisuse) {
    Encoder encoder;
    const std::uint8_t line[2] = {0xFF, 0xFF};
    EXPECT_EQ(encoder.AddLine(line), kBadState);
    EXPECT_EQ(encoder.StartPage(0, 5, 0, 0), kBadArgument);
    ASSERT_EQ(encoder.StartPage(9, 1, 0, 0), kOk);
    EXPECT_EQ(encoder.StartPage(9, 1, 0, 0), kBadState);
    EXPECT_EQ(encoder.AddLine(nullptr), kBadArgument);
    EXPECT_EQ(encoder.AddLine(line), kOk);
    EXPECT_EQ(encoder.AddLine(line), kBadState);
    std::string file;
    EXPECT_EQ(encoder.Finish(file), kBadState);
    EXPECT_EQ(encoder.EndPage(), kOk);
    EXPECT_EQ(encoder.Finish(file), kOk);
    Page decoded(1, 1);
    ASSERT_EQ(decode(file, 0, decoded), kOk);
    // The bits past the width of 9 were dropped, not coded.
    EXPECT_EQ(decoded.bits, (std::vector<std::uint8_t>{0xFF, 0x80}));
}

namespace {

// A symbol dictionary segment (arithmetic coding, template 0) declaring the symbols given,
// associated with a page (0: global), its coded data a few bytes of noise.
std::string symbolDictionary(std::uint32_t number, std::uint8_t page, std::uint32_t exported,
                             std::uint32_t fresh) {
    std::string data(2, '\0');                                   // flags
    data += std::string("\x03\xFF\xFD\xFF\x02\xFE\xFE\xFE", 8);  // the nominal adaptive pixels
    putBigEndian(data, exported);
    putBigEndian(data, fresh);
    data += std::string("\xA5\x5A\xC3\x3C\x0F\xF0", 6);
    std::string segment;
    putBigEndian(segment, number);
    segment.push_back(0);  // type 0, page association in one byte
    segment.push_back(0);  // no referred-to segments
    segment.push_back(char(page));
    putBigEndian(segment, std::uint32_t(data.size()));
    return segment + data;
}

}  // namespace

TEST(Jbig2, PageCountsAndSymbolDictionariesBeyondTheFileOrTheCeilingAreRefused) {
    Page page(64, 48);
    drawText(page, "AB", 2, 2, 2);
    Page second(33, 9);
    const std::string file = encode({page, second});
    Page decoded(1, 1);

    // The page count after the 8-byte id and the flags byte: 3,801,089 pages in a few hundred bytes.
    std::string many = file;
    many.replace(9, 4, std::string("\x00\x3A\x00\x01", 4));
    std::unique_ptr<Document> document;
    EXPECT_EQ(Document::Start(readerOf(many), nullptr, Limits{}, document), kBadFile);
    EXPECT_FALSE(document);
    // As many pages as the bytes could hold are taken (and the pages past the real ones fail).
    std::string some = file;
    const std::uint32_t most = std::uint32_t(file.size() / 30);
    some.replace(9, 4, std::string{char(most >> 24), char(most >> 16), char(most >> 8), char(most)});
    ASSERT_EQ(Document::Start(readerOf(some), nullptr, Limits{}, document), kOk);
    EXPECT_EQ(document->PageCount(), int(most));

    // Dictionaries go after the first page's information (13-byte file header, 30-byte segment).
    const auto withDictionaries = [&](const std::vector<std::string>& dictionaries) {
        std::string out = file;
        std::string inserted;
        for (const std::string& d : dictionaries) inserted += d;
        out.insert(43, inserted);
        return out;
    };
    Limits ceiling;
    ceiling.maxSymbolsPerPage = 100;
    struct Case {
        const char* name;
        std::vector<std::string> dictionaries;
        Code first, second;  // kTooManySymbols or not
    };
    const Case cases[] = {
        {"millions of symbols", {symbolDictionary(90, 1, 1000000, 3000000)}, kTooManySymbols, kOk},
        {"the greatest counts", {symbolDictionary(90, 1, 0xFFFFFFFFu, 0xFFFFFFFFu)}, kTooManySymbols, kOk},
        {"at the ceiling", {symbolDictionary(90, 1, 50, 50)}, kOk, kOk},
        {"two dictionaries over it together",
         {symbolDictionary(90, 1, 30, 30), symbolDictionary(91, 1, 30, 30)},
         kTooManySymbols,
         kOk},
        // A global dictionary counts for every page.
        {"a global dictionary", {symbolDictionary(90, 0, 80, 80)}, kTooManySymbols, kTooManySymbols},
        {"the second page's dictionary", {symbolDictionary(90, 2, 80, 80)}, kOk, kTooManySymbols},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string hostile = withDictionaries(c.dictionaries);
        const Code first = decode(hostile, 0, decoded, ceiling);
        const Code second = decode(hostile, 1, decoded, ceiling);
        EXPECT_EQ(first == kTooManySymbols, c.first == kTooManySymbols) << first;
        EXPECT_EQ(second == kTooManySymbols, c.second == kTooManySymbols) << second;
    }
    // The default ceiling lets a real page's symbols through and refuses millions.
    EXPECT_NE(decode(withDictionaries({symbolDictionary(90, 1, 500, 500)}), 0, decoded), kTooManySymbols);
    EXPECT_EQ(decode(withDictionaries({symbolDictionary(90, 1, 1000000, 3000000)}), 0, decoded),
              kTooManySymbols);
}

namespace {

// A one-page file (48 high, 64 wide or as wide as the region) whose page holds one immediate
// text region of the given width (48 high) that refers to no symbol dictionary and declares `instances` symbol instances.
// Its coded data are 0xFF bytes, which the decoder reads as instance after instance, each
// with a symbol out of range. `regionFlags` and the bytes that follow them as the flags ask.
std::string withTextRegion(std::uint32_t width, std::uint32_t instances, unsigned regionFlags = 0,
                           const std::string& afterFlags = {}) {
    std::string file(reinterpret_cast<const char*>(kFileId), 8);
    file.push_back(0x01);  // sequential, page count known
    putBigEndian(file, 1);
    std::string info;
    for (std::uint32_t v : {std::max(64u, width), 48u, 0u, 0u}) putBigEndian(info, v);
    info += std::string(3, '\0');
    file += segment(0, 48, 1, info);
    std::string region;
    for (std::uint32_t v : {width, 48u, 0u, 0u}) putBigEndian(region, v);
    region.push_back(0);
    region.push_back(char(regionFlags >> 8));
    region.push_back(char(regionFlags));
    region += afterFlags;
    putBigEndian(region, instances);
    region += std::string(10, '\xFF');
    file += segment(1, 6, 1, region);
    file += segment(2, 49, 1, "");
    file += segment(3, 51, 0, "");
    return file;
}

// The file with its second segment (after the page's information) made global: page association 0.
std::string globalSegment(std::string file) {
    file[13 + 30 + 6] = 0;
    return file;
}

}  // namespace

// A text region may not declare more symbol instances than its pixels, nor more than the file's
// size can code (16 per byte and an allowance of 65,536): the decoder would otherwise spend its
// time on each of them (a 109-byte file declaring 67 million). The decoder's messages of a page
// reach the sink a few hundred at most. The work is counted in messages.
TEST(Jbig2, TextRegionsDeclaringMoreInstancesThanTheirAreaOrTheFileAreRefused) {
    const std::size_t size = withTextRegion(64, 0).size();
    const std::uint32_t mostForFile = std::uint32_t(16 * size + 65536);
    struct Case {
        const char* name;
        std::string file;
        bool refused;
    };
    const Case cases[] = {
        {"67 million in a 64 x 48 region", withTextRegion(64, 1u << 26), true},
        {"as many as the region's pixels", withTextRegion(64, 64 * 48), false},
        {"one more than its pixels", withTextRegion(64, 64 * 48 + 1), true},
        {"as many as the file can code", withTextRegion(20000, mostForFile), false},
        {"one more than the file can code", withTextRegion(20000, mostForFile + 1), true},
        // The count stands after the Huffman table choice, or the refinement's adaptive pixels.
        {"Huffman coded", withTextRegion(64, 1u << 26, 0x0001, std::string(2, '\0')), true},
        {"refined with template 0", withTextRegion(64, 1u << 26, 0x0002, std::string(4, '\0')), true},
        {"refined with template 1", withTextRegion(64, 1u << 26, 0x8002), true},
        // A global region (page association 0) is decoded with every page.
        {"67 million in a global region", globalSegment(withTextRegion(64, 1u << 26)), true},
        {"as many as a global region's pixels", globalSegment(withTextRegion(64, 64 * 48)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Document> document;
        std::vector<std::string> messages;
        ASSERT_EQ(Document::Start(
                      readerOf(c.file), [&](const std::string& text, int) { messages.push_back(text); },
                      Limits{}, document),
                  kOk);
        const Code code = document->DecompressPage(nullptr);
        if (c.refused) {
            EXPECT_EQ(code, kTooManySymbols);
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].find("symbol instances"), std::string::npos) << messages[0];
        } else {
            EXPECT_NE(code, kTooManySymbols);
            // Every instance makes a message; the sink gets 300 and one that counts the rest.
            ASSERT_EQ(messages.size(), 301u);
            EXPECT_NE(messages.back().find("further messages"), std::string::npos) << messages.back();
        }
    }
}

// Every region is bounded by the page the decoder puts it on (by area), or by the page-pixel
// ceiling where that page's height is unknown, before the decoder starts: a 104-byte file
// would otherwise have it decode a region of 400 million pixels on a page of 3,072. The regions
// of a page together are bounded by four times its area.
TEST(Jbig2, RegionsLargerThanTheirPageAreRefusedBeforeTheDecoderStarts) {
    Limits ceiling;
    ceiling.maxPagePixels = 10000;
    const std::uint32_t striped = 0xFFFFFFFFu;
    // `count` generic regions of the page's width and `rows` rows each, then one of `lastRows`.
    const auto regionsOf = [](int count, std::uint32_t rows, std::uint32_t lastRows) {
        std::vector<std::pair<std::uint8_t, std::string>> segments(std::size_t(count),
                                                                   {38, regionData(38, 64, rows)});
        segments.push_back({38, regionData(38, 64, lastRows)});
        return segments;
    };
    std::string unknownLength = pagesFile({{64, 48, {{38, regionData(38, 8388672, 48)}}}});
    unknownLength.replace(13 + 30 + 7, 4, "\xFF\xFF\xFF\xFF");
    // A region of unknown length ends with its marker and row count: the region after it is seen.
    std::string markedLength = pagesFile({{64, 48,
                                           {{38, regionData(38, 8, 8) + std::string("\xFF\xAC\0\0\0\x08", 6)},
                                            {38, regionData(38, 64, 49)}}}});
    markedLength.replace(13 + 30 + 7, 4, "\xFF\xFF\xFF\xFF");
    struct Case {
        const char* name;
        std::string file;
        int page;
        Limits limits;
        const char* refusal;  // the message, or null when the region is decoded
    };
    const Case cases[] = {
        {"8,388,672 x 48 on 64 x 48",
         pagesFile({{64, 48, {{38, regionData(38, 8388672, 48)}}}}),
         0,
         {},
         "A generic region of 8388672 x 48 pixels is larger than its page of 64 x 48 pixels."},
        {"generic, the page's size", pagesFile({{64, 48, {{38, regionData(38, 64, 48)}}}}), 0, {}, nullptr},
        {"generic, the page's area in one line",
         pagesFile({{64, 48, {{38, regionData(38, 3072, 1)}}}}),
         0,
         {},
         nullptr},
        {"generic, one pixel over",
         pagesFile({{64, 48, {{38, regionData(38, 3073, 1)}}}}),
         0,
         {},
         "A generic region of 3073 x 1 pixels is larger than its page of 64 x 48 pixels."},
        {"generic, one line over",
         pagesFile({{64, 48, {{38, regionData(38, 64, 49)}}}}),
         0,
         {},
         "A generic region of 64 x 49 pixels is larger than its page of 64 x 48 pixels."},
        {"refinement, the page's area",
         pagesFile({{64, 48, {{42, regionData(42, 1, 3072)}}}}),
         0,
         {},
         nullptr},
        {"refinement, one pixel over",
         pagesFile({{64, 48, {{42, regionData(42, 1, 3073)}}}}),
         0,
         {},
         "A refinement region of 1 x 3073 pixels is larger than its page of 64 x 48 pixels."},
        {"halftone, the page's area",
         pagesFile({{64, 48, {{22, regionData(22, 3072, 1, 3072)}}}}),
         0,
         {},
         nullptr},
        {"halftone, one pixel over",
         pagesFile({{64, 48, {{22, regionData(22, 3073, 1)}}}}),
         0,
         {},
         "A halftone region of 3073 x 1 pixels is larger than its page of 64 x 48 pixels."},
        {"halftone, a grid one cell over",
         pagesFile({{64, 48, {{22, regionData(22, 64, 48, 3073)}}}}),
         0,
         {},
         "A halftone region's grid of 3073 x 1 cells is larger than its page of 64 x 48 pixels."},
        {"text, the page's area", pagesFile({{64, 48, {{6, regionData(6, 64, 48)}}}}), 0, {}, nullptr},
        {"text, one pixel over",
         pagesFile({{64, 48, {{6, regionData(6, 3073, 1)}}}}),
         0,
         {},
         "A text region of 3073 x 1 pixels is larger than its page of 64 x 48 pixels."},
        {"the second region over",
         pagesFile({{64, 48, {{38, regionData(38, 8, 8)}, {38, regionData(38, 64, 49)}}}}),
         0,
         {},
         "A generic region of 64 x 49 pixels is larger than its page of 64 x 48 pixels."},
        {"a region of unknown length",
         unknownLength,
         0,
         {},
         "A generic region of 8388672 x 48 pixels is larger than its page of 64 x 48 pixels."},
        {"the region after a region of unknown length",
         markedLength,
         0,
         {},
         "A generic region of 64 x 49 pixels is larger than its page of 64 x 48 pixels."},
        {"a striped page, its first stripe", pagesFile({{64, striped, {{38, regionData(38, 1024, 1)}}}}), 0,
         ceiling, nullptr},
        {"a striped page, one pixel over its first stripe",
         pagesFile({{64, striped, {{38, regionData(38, 1025, 1)}}}}), 0, ceiling,
         "A generic region of 1025 x 1 pixels is larger than its page of unknown height, 64 x 16 pixels in "
         "the "
         "stripes it has begun."},
        // The second page's region is bounded by the second page, alone or going through the file.
        {"the second page's region, its page's area",
         pagesFile({{64, 48, {}}, {128, 96, {{38, regionData(38, 128, 96)}}}}),
         1,
         {},
         nullptr},
        {"the first page's region, the second page's area",
         pagesFile({{64, 48, {{38, regionData(38, 128, 96)}}}, {128, 96, {}}}),
         0,
         {},
         "A generic region of 128 x 96 pixels is larger than its page of 64 x 48 pixels."},
        {"random access, the second page's area",
         pagesFile({{64, 48, {}}, {128, 96, {{38, regionData(38, 128, 96)}}}}, true),
         0,
         {},
         nullptr},
        {"random access, one pixel over the second page",
         pagesFile({{64, 48, {}}, {128, 96, {{38, regionData(38, 128 * 96 + 1, 1)}}}}, true),
         0,
         {},
         "A generic region of 12289 x 1 pixels is larger than its page of 128 x 96 pixels."},
        {"four regions of the page", pagesFile({{64, 48, regionsOf(3, 48, 48)}}), 0, {}, nullptr},
        {"a fifth region",
         pagesFile({{64, 48, regionsOf(4, 48, 1)}}),
         0,
         {},
         "The regions of a page decode 12352 pixels together, more than 4 times its page of 64 x 48 pixels."},
        {"ten regions, four times the page", pagesFile({{64, 48, regionsOf(9, 20, 12)}}), 0, {}, nullptr},
        {"ten regions, the tenth one row over",
         pagesFile({{64, 48, regionsOf(9, 20, 13)}}),
         0,
         {},
         "The regions of a page decode 12352 pixels together, more than 4 times its page of 64 x 48 pixels."},
        // A refinement region counts three times its pixels: a page and its refinement are four
        // times the page; a second refinement is over.
        {"a page refined once",
         pagesFile({{64, 48, {{38, regionData(38, 64, 48)}, {42, regionData(42, 64, 48)}}}}),
         0,
         {},
         nullptr},
        {"a page refined twice",
         pagesFile({{64, 48, {{42, regionData(42, 64, 48)}, {42, regionData(42, 64, 48)}}}}),
         0,
         {},
         "The regions of a page decode 18432 pixels together (each pixel refined counted 3 times), more than "
         "4 "
         "times its page of 64 x 48 pixels."},
        {"four times each of two pages, random access",
         pagesFile({{64, 48, regionsOf(3, 48, 48)}, {64, 48, regionsOf(3, 48, 48)}}, true),
         0,
         {},
         nullptr},
    };
    EXPECT_EQ(cases[0].file.size(), 104u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> errors;
        const std::unique_ptr<Document> document = startCollectingErrors(c.file, c.limits, errors);
        ASSERT_TRUE(document);
        ASSERT_EQ(document->SetPage(c.page), kOk);
        const std::uint64_t runs = DecoderRuns();
        const Code code = document->DecompressPage(nullptr);
        if (c.refusal) {
            EXPECT_EQ(code, kRegionTooLarge);
            EXPECT_EQ(DecoderRuns(), runs);
            EXPECT_EQ(errors, std::vector<std::string>{c.refusal});
        } else {
            EXPECT_NE(code, kRegionTooLarge);
            EXPECT_EQ(DecoderRuns(), runs + 1);
        }
    }
}

namespace {

// Whether a page holds the symbols placed at its top left corner, all black, and nothing else.
int pixelsOffTheCorner(const Page& page, const std::vector<SymbolSize>& symbols,
                       const std::vector<std::uint32_t>& placed) {
    int differing = 0;
    for (std::uint32_t y = 0; y < page.height; ++y)
        for (std::uint32_t x = 0; x < page.width; ++x) {
            bool black = false;
            for (const std::uint32_t id : placed) black |= x < symbols[id].width && y < symbols[id].height;
            differing += page.get(x, y) != black;
        }
    return differing;
}

}  // namespace

// A text region counts what its instances paint, each the area of the symbol it places (a
// refined instance's three times), against its page (four times its area with the other
// regions), whether its coding is arithmetic or Huffman: 65,000 instances of one 2,000 x 2,000
// symbol cost 17 s in 195 bytes arithmetic coded, and as long in 16 KB Huffman coded (a custom
// table coding the instances' separations in one bit). Pages of small symbols, and of one large
// symbol placed once, are decoded; the symbols are read as the decoder reads them (the files
// decode to them).
TEST(Jbig2, TextRegionsCountWhatTheirInstancesPaint) {
    const std::vector<SymbolSize> twoSymbols = {{8, 8}, {16, 4}};
    Page page(0, 0);
    ASSERT_EQ(decode(pageOfText(64, 48, twoSymbols, {1, 0}), 0, page), kOk);
    EXPECT_EQ(pixelsOffTheCorner(page, twoSymbols, {1, 0}), 0);
    // Symbols coded with other adaptive pixels: diagonal stripes; the same refined.
    const AdaptivePixels other = {4, -1, -4, -1, 3, -2, -3, -2};
    for (const bool refined : {false, true}) {
        SCOPED_TRACE(refined ? "refined" : "not refined");
        ASSERT_EQ(decode(pageOfText(64, 48, {{20, 12}}, {0}, other,
                                    refined ? std::vector<bool>{true} : std::vector<bool>{}),
                         0, page),
                  kOk);
        int differing = 0;
        for (std::uint32_t y = 0; y < 48; ++y)
            for (std::uint32_t x = 0; x < 64; ++x)
                differing += page.get(x, y) != (x < 20 && y < 12 && symbolPixel(x, y, other));
        EXPECT_EQ(differing, 0);
    }
    // Huffman coded: ten symbols in eight height classes, the decoder drawing what was written.
    const std::vector<SymbolSize> tenSymbols = {{1, 1}, {2, 1}, {3, 2}, {1, 3}, {2, 3},
                                                {5, 4}, {6, 5}, {2, 6}, {7, 7}, {8, 8}};
    for (const auto& placed : std::vector<std::vector<std::uint32_t>>{{9, 3}, {2, 6, 4}, {0}}) {
        ASSERT_EQ(decode(pageOfHuffmanText(64, 48, tenSymbols, placed), 0, page), kOk);
        EXPECT_EQ(pixelsOffTheCorner(page, tenSymbols, placed), 0);
    }
    // Symbols refined and aggregated by a dictionary, and of generic templates 1 to 3. (A
    // dictionary taking over the coding contexts of the one before is read as the standard has
    // it, below; the decoder library does not implement it and stops there.)
    ASSERT_EQ(decode(pageOfAggregates(64, 48, {2, 1}), 0, page), kOk);
    EXPECT_EQ(pixelsOffTheCorner(page, {{8, 8}, {8, 8}, {16, 8}}, {2, 1}), 0);
    const AdaptivePixels oneOther = {2, -1, 0, 0, 0, 0, 0, 0};
    for (unsigned genericTemplate = 1; genericTemplate <= 3; ++genericTemplate) {
        SCOPED_TRACE(genericTemplate);
        ASSERT_EQ(decode(pageOfText(64, 48, {{20, 12}}, {0}, oneOther, {}, genericTemplate), 0, page), kOk);
        int differing = 0;
        for (std::uint32_t y = 0; y < 48; ++y)
            for (std::uint32_t x = 0; x < 64; ++x)
                differing += page.get(x, y) != (x < 20 && y < 12 && symbolPixel(x, y, oneOther));
        EXPECT_EQ(differing, 0);
    }

    // `small` instances of a symbol of one pixel, then `large` of one of 32 x 32.
    const auto smallAndLarge = [](std::size_t small, std::size_t large) {
        std::vector<std::uint32_t> placed(small, 0);
        placed.insert(placed.end(), large, 1);
        return pageOfText(64, 48, {{1, 1}, {32, 32}}, placed);
    };
    const auto over = [](std::uint64_t painted, std::uint64_t refined = 0, const char* page = "64 x 48") {
        return "A text region's symbol instances paint at least " + std::to_string(painted) +
               " pixels together" +
               (refined ? " (" + std::to_string(refined) + " of them refined, counted 3 times)"
                        : std::string()) +
               ", more than 4 times its page of " + page + " pixels.";
    };
    const auto times = [](std::size_t count, std::uint32_t id) {
        return std::vector<std::uint32_t>(count, id);
    };
    // The tenth instance refined.
    std::vector<bool> tenthRefined(192, false);
    tenthRefined[9] = true;
    struct Case {
        const char* name;
        std::string file;
        std::string refusal;  // empty when the page is decoded
    };
    std::vector<Case> cases = {
        {"an 8 x 8 symbol 192 times, four times the page", pageOfText(64, 48, {{8, 8}}, times(192, 0)), ""},
        {"the same 193 times", pageOfText(64, 48, {{8, 8}}, times(193, 0)), over(12352)},
        {"1,000 of one pixel and 11 of 32 x 32", smallAndLarge(1000, 11), ""},
        {"1,000 of one pixel and 12 of 32 x 32", smallAndLarge(1000, 12), over(13288)},
        {"the second symbol of two", pageOfText(64, 48, twoSymbols, times(193, 1)), over(193 * 64)},
        {"symbols of other adaptive pixels, four times the page",
         pageOfText(64, 48, {{20, 12}, {8, 8}}, times(192, 1), other), ""},
        {"symbols of other adaptive pixels, 193 times",
         pageOfText(64, 48, {{20, 12}, {8, 8}}, times(193, 1), other), over(12352)},
        {"an 8 x 8 symbol refined 64 times, four times the page",
         pageOfText(64, 48, {{8, 8}}, times(64, 0), kNominalPixels, std::vector<bool>(64, true)), ""},
        {"the same refined 65 times",
         pageOfText(64, 48, {{8, 8}}, times(65, 0), kNominalPixels, std::vector<bool>(65, true)),
         over(4160, 4160)},
        {"192 times, the tenth refined",
         pageOfText(64, 48, {{8, 8}}, times(192, 0), kNominalPixels, tenthRefined), over(12224, 64)},
        {"Huffman coded: the tenth symbol of ten 192 times",
         pageOfHuffmanText(64, 48, tenSymbols, times(192, 9)), ""},
        {"Huffman coded: the same 193 times", pageOfHuffmanText(64, 48, tenSymbols, times(193, 9)),
         over(12352)},
        {"Huffman coded: the first symbol of ten 3,072 times",
         pageOfHuffmanText(64, 48, tenSymbols, times(3072, 0)), ""},
        {"Huffman coded: a custom table of separations, 192 times",
         pageOfHuffmanText(64, 48, {{8, 8}}, times(192, 0), separationsOfOneBit(8)), ""},
        {"Huffman coded: a custom table of separations, 193 times",
         pageOfHuffmanText(64, 48, {{8, 8}}, times(193, 0), separationsOfOneBit(8)), over(12352)},
        {"Huffman coded: refined 64 times",
         pageOfHuffmanText(64, 48, {{8, 8}}, times(64, 0), std::nullopt, false, std::vector<bool>(64, true)),
         ""},
        {"Huffman coded: refined 65 times",
         pageOfHuffmanText(64, 48, {{8, 8}}, times(65, 0), std::nullopt, false, std::vector<bool>(65, true)),
         over(4160, 4160)},
        {"Huffman coded: a 2,000 x 2,000 symbol 65,000 times", pageOfOneSymbolManyTimesByHuffman(),
         over(20000000, 0, "2000 x 2000")},
        {"an aggregate symbol of 16 x 8 96 times", pageOfAggregates(64, 48, times(96, 2)), ""},
        {"the same 97 times", pageOfAggregates(64, 48, times(97, 2)), over(97 * 128)},
        {"the refined symbol 193 times", pageOfAggregates(64, 48, times(193, 1)), over(12352)},
        {"a symbol of a dictionary taking over coding contexts 51 times",
         pageOfContextsHandedOn(64, 48, {{20, 12}}, times(51, 0)), ""},
        {"the same 52 times", pageOfContextsHandedOn(64, 48, {{20, 12}}, times(52, 0)), over(52 * 240)},
    };
    static const char* const kTemplateCases[][2] = {
        {"symbols of generic template 1, 192 times", "symbols of generic template 1, 193 times"},
        {"symbols of generic template 2, 192 times", "symbols of generic template 2, 193 times"},
        {"symbols of generic template 3, 192 times", "symbols of generic template 3, 193 times"}};
    for (unsigned genericTemplate = 1; genericTemplate <= 3; ++genericTemplate) {
        const std::vector<SymbolSize> symbols = {{20, 12}, {8, 8}};
        const auto& names = kTemplateCases[genericTemplate - 1];
        cases.push_back(
            {names[0], pageOfText(64, 48, symbols, times(192, 1), oneOther, {}, genericTemplate), ""});
        cases.push_back({names[1], pageOfText(64, 48, symbols, times(193, 1), oneOther, {}, genericTemplate),
                         over(12352)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> errors;
        const std::unique_ptr<Document> document = startCollectingErrors(c.file, Limits{}, errors);
        ASSERT_TRUE(document);
        const std::uint64_t runs = DecoderRuns();
        const Code code = document->DecompressPage(nullptr);
        if (c.refusal.empty()) {
            EXPECT_EQ(code, kOk);
            EXPECT_EQ(DecoderRuns(), runs + 1);
        } else {
            EXPECT_EQ(code, kRegionTooLarge);
            EXPECT_EQ(DecoderRuns(), runs);
            EXPECT_EQ(errors, std::vector<std::string>{c.refusal});
        }
    }
    EXPECT_LT(pageOfOneSymbolManyTimesByHuffman().size(), 20000u);
}

// The symbol dictionaries decoded for a page count their symbols' pixels against it, four times
// its area and an allowance for the letters of a whole document: a dictionary just under the
// page-pixel ceiling costs about twice its decoding, referred to or not.
TEST(Jbig2, SymbolDictionariesCountTheirPixelsAgainstTheirPage) {
    const auto dictionaries = [](const std::vector<SymbolSize>& sizes) {
        std::vector<Segment> segments = {{48, 1, pageInformationData(64, 48)}};
        for (const SymbolSize& size : sizes)
            segments.push_back({0, 1, huffmanSymbolDictionaryData({size}, true)});
        segments.push_back({49, 1, ""});
        segments.push_back({51, 0, ""});
        return segmentsFile(segments, 1);
    };
    const std::string over =
        "The symbol dictionaries of a page decode more than 4206592 pixels together (symbols refined counted "
        "3 "
        "times), 4 times its page of 64 x 48 pixels and 4194304 more.";
    struct Case {
        const char* name;
        std::string file;
        bool refused;
    };
    const Case cases[] = {
        {"one symbol of 2,048 x 2,048", dictionaries({{2048, 2048}}), false},
        {"one symbol of 2,056 x 2,048", dictionaries({{2056, 2048}}), true},
        {"two of 1,024 x 2,048 and one of 4 x 4", dictionaries({{1024, 2048}, {1024, 2048}, {4, 4}}), false},
        {"three of 1,024 x 2,048", dictionaries({{1024, 2048}, {1024, 2048}, {1024, 2048}}), true},
        {"one symbol of 2,056 x 2,048 arithmetic coded",
         segmentsFile({{48, 1, pageInformationData(64, 48)},
                       {0, 1, symbolDictionaryData({{2056, 2048}}, kNominalPixels, false)},
                       {49, 1, ""},
                       {51, 0, ""}},
                      1),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> errors;
        const std::unique_ptr<Document> document = startCollectingErrors(c.file, Limits{}, errors);
        ASSERT_TRUE(document);
        const std::uint64_t runs = DecoderRuns();
        const Code code = document->DecompressPage(nullptr);
        if (c.refused) {
            EXPECT_EQ(code, kRegionTooLarge);
            EXPECT_EQ(DecoderRuns(), runs);
            EXPECT_EQ(errors, std::vector<std::string>{over});
        } else {
            EXPECT_EQ(code, kOk);
            EXPECT_EQ(DecoderRuns(), runs + 1);
        }
    }
}

// What the reader cannot measure without decoding it as the decoder does is refused, naming why,
// before the decoder starts: an arithmetic-coded refinement of a symbol whose bitmap is Huffman
// coded, and a dictionary taking over coding contexts that were not retained.
TEST(Jbig2, SymbolsThatCannotBeMeasuredBeforeDecodingAreRefusedNamingWhy) {
    struct Case {
        const char* name;
        std::string file;
        std::string refusal;
    };
    const Case cases[] = {
        {"a Huffman-coded symbol refined by arithmetic coding", pageRefiningHuffmanSymbols(),
         "A text region cannot be measured before it is decoded: it refines a symbol of a Huffman-coded "
         "dictionary, whose bitmaps are not read before decoding."},
        {"coding contexts taken over but not retained",
         pageOfContextsHandedOn(64, 48, {{20, 12}}, {0}, false),
         "A symbol dictionary cannot be measured before it is decoded: it takes over the coding contexts of "
         "a "
         "dictionary that did not retain them."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> errors;
        const std::unique_ptr<Document> document = startCollectingErrors(c.file, Limits{}, errors);
        ASSERT_TRUE(document);
        const std::uint64_t runs = DecoderRuns();
        EXPECT_EQ(document->DecompressPage(nullptr), kBadFile);
        EXPECT_EQ(DecoderRuns(), runs);
        EXPECT_EQ(errors, std::vector<std::string>{c.refusal});
    }
}

// A segment header the walk cannot read as the decoder library reads it (a short-form count of 5
// or 6 referred-to segments, or a long form whose retention flags the two count differently)
// ends what the decoder is given: the huge region after it, which the region bound never saw,
// is not decoded (unbounded it cost 25 s for 480 rows). A long form both read alike is walked
// through, and the region after it refused.
TEST(Jbig2, TheDecoderIsGivenNoSegmentPastAHeaderTheWalkCouldNotRead) {
    struct Case {
        const char* name;
        std::string referredTo;
        bool walked;
    };
    const Case cases[] = {
        {"short form, 5 referred to", "\xA0" + std::string(5, '\0'), false},
        {"short form, 6 referred to", "\xC0" + std::string(6, '\0'), false},
        {"long form, none referred to, no retention byte", std::string("\xE0\0\0\0", 4), false},
        {"long form, 8 referred to, one retention byte", std::string("\xE0\0\0\x08\0", 5) + std::string(8, '\0'),
         false},
        {"long form, 7 referred to, one retention byte", std::string("\xE0\0\0\x07\0", 5) + std::string(7, '\0'),
         true},
        {"short form, 4 referred to", "\x80" + std::string(4, '\0'), true},
    };
    EXPECT_EQ(regionAfterReferringSegment(cases[0].referredTo, 48).size(), 128u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> errors;
        const std::unique_ptr<Document> document =
            startCollectingErrors(regionAfterReferringSegment(c.referredTo, 480), Limits{}, errors);
        ASSERT_TRUE(document);
        const std::clock_t started = std::clock();
        bool black = false;
        const Code code = document->DecompressPage([&](const std::uint8_t* data, int, unsigned width) {
            for (unsigned i = 0; i < (width + 7) / 8; ++i) black = black || data[i];
        });
        EXPECT_LT(double(std::clock() - started) / CLOCKS_PER_SEC, 1.0);
        if (c.walked) {
            EXPECT_EQ(code, kRegionTooLarge);
            EXPECT_EQ(errors, std::vector<std::string>{
                                  "A generic region of 8388672 x 480 pixels is larger than its page of 64 x 48 pixels."});
        } else {
            // The page's information alone: a white page.
            EXPECT_EQ(code, kOk);
            EXPECT_FALSE(black);
        }
    }
}

// A pattern dictionary's patterns are decoded side by side as one bitmap: patterns x width x
// height is bounded as a region is, by its page or the page-pixel ceiling, and the patterns by
// the symbol ceiling, before the decoder starts (200,000 patterns of 32 x 255 in 99 bytes cost
// 35 s and 423 MB). The dictionaries decoded for a page are bounded by it together, one before
// any page information by the page that follows, and a halftone region's grid by the page once
// per bit plane.
TEST(Jbig2, PatternDictionariesBeyondTheirPageOrTheCeilingAreRefused) {
    Limits ceiling;
    ceiling.maxPagePixels = 10000;
    const std::uint32_t striped = 0xFFFFFFFFu;
    const auto dictionary = [](std::uint32_t patterns, std::uint8_t width, std::uint8_t height) {
        return std::pair<std::uint8_t, std::string>(16, patternDictionaryData(patterns, width, height));
    };
    // Nine dictionaries of 320 pixels and a tenth of `last`.
    const auto tenDictionaries = [&](std::uint32_t last) {
        std::vector<std::pair<std::uint8_t, std::string>> segments(9, dictionary(20, 4, 4));
        segments.push_back(dictionary(last, 1, 1));
        return segments;
    };
    struct Case {
        const char* name;
        std::string file;
        Limits limits;
        Code code;
        const char* refusal;
    };
    const Case cases[] = {
        {"200,000 of 32 x 255",
         pagesFile({{64, 48, {dictionary(200000, 32, 255)}}}),
         {},
         kTooManySymbols,
         "A pattern dictionary of 200000 patterns declares more than the ceiling of 65536."},
        {"4,096 of 128 x 255",
         pagesFile({{64, 48, {dictionary(4096, 128, 255)}}}),
         {},
         kRegionTooLarge,
         "A pattern dictionary of 4096 patterns of 128 x 255 pixels (133693440 pixels together) is larger "
         "than "
         "its page of 64 x 48 pixels."},
        {"the page's area", pagesFile({{64, 48, {dictionary(12, 16, 16)}}}), {}, kOk, nullptr},
        {"one pixel over",
         pagesFile({{64, 48, {dictionary(439, 7, 1)}}}),
         {},
         kRegionTooLarge,
         "A pattern dictionary of 439 patterns of 7 x 1 pixels (3073 pixels together) is larger than its "
         "page "
         "of 64 x 48 pixels."},
        {"as many patterns as the ceiling",
         pagesFile({{512, 512, {dictionary(65536, 1, 1)}}}),
         {},
         kOk,
         nullptr},
        {"one pattern over the ceiling",
         pagesFile({{512, 512, {dictionary(65537, 1, 1)}}}),
         {},
         kTooManySymbols,
         "A pattern dictionary of 65537 patterns declares more than the ceiling of 65536."},
        {"a striped page, its first stripe", pagesFile({{64, striped, {dictionary(1024, 1, 1)}}}), ceiling,
         kOk, nullptr},
        {"a striped page, one pixel over its first stripe",
         pagesFile({{64, striped, {dictionary(1025, 1, 1)}}}), ceiling, kRegionTooLarge,
         "A pattern dictionary of 1025 patterns of 1 x 1 pixels (1025 pixels together) is larger than its "
         "page "
         "of unknown height, 64 x 16 pixels in the stripes it has begun."},
        // A halftone region draws one of the patterns at each cell: 4 times the page at most.
        {"a halftone grid drawing 4 times the page",
         pagesFile({{64, 48, {dictionary(1, 16, 16), {22, regionData(22, 64, 48, 48)}}}}),
         {},
         kOk,
         nullptr},
        {"a halftone grid drawing more",
         pagesFile({{64, 48, {dictionary(1, 16, 16), {22, regionData(22, 64, 48, 49)}}}}),
         {},
         kRegionTooLarge,
         "A halftone region's grid of 49 x 1 cells, each drawing a pattern of up to 256 pixels, covers more "
         "than 4 "
         "times its page of 64 x 48 pixels."},
        {"random access, one pixel over",
         pagesFile({{64, 48, {dictionary(439, 7, 1)}}}, true),
         {},
         kRegionTooLarge,
         "A pattern dictionary of 439 patterns of 7 x 1 pixels (3073 pixels together) is larger than its "
         "page "
         "of 64 x 48 pixels."},
        // The dictionaries decoded for a page count together: the second, or the tenth, over it.
        {"two together, one pixel over",
         pagesFile({{64, 48, {dictionary(12, 16, 16), dictionary(1, 1, 1)}}}),
         {},
         kRegionTooLarge,
         "The pattern dictionaries of a page hold 3073 pixels together, more than its page of 64 x 48 "
         "pixels."},
        {"ten together, the page's area", pagesFile({{64, 48, tenDictionaries(192)}}), {}, kOk, nullptr},
        {"ten together, one pixel over",
         pagesFile({{64, 48, tenDictionaries(193)}}),
         {},
         kRegionTooLarge,
         "The pattern dictionaries of a page hold 3073 pixels together, more than its page of 64 x 48 "
         "pixels."},
        // Going through the file, each page's dictionaries count for that page only.
        {"the page's area on each of two pages, random access",
         pagesFile({{64, 48, {dictionary(12, 16, 16)}}, {64, 48, {dictionary(12, 16, 16)}}}, true),
         {},
         kOk,
         nullptr},
        // Before any page information, a dictionary is decoded for the page that follows.
        {"before the page, random access, the page's area",
         dictionaryBeforeThePage(12, 16, 16),
         {},
         kOk,
         nullptr},
        {"before the page, random access, one pixel over",
         dictionaryBeforeThePage(439, 7, 1),
         {},
         kRegionTooLarge,
         "A pattern dictionary of 439 patterns of 7 x 1 pixels (3073 pixels together) is larger than its "
         "page of 64 x 48 pixels."},
        // The region's data cut short, the end of the page and of the file left out.
        {"before the page, the last segment's length past the file",
         [&] {
             const std::string file = dictionaryBeforeThePage(439, 7, 1, false);
             return file.substr(0, file.size() - 2 * 11 - 1);
         }(),
         {},
         kRegionTooLarge,
         "A pattern dictionary of 439 patterns of 7 x 1 pixels (3073 pixels together) is larger than its "
         "page of 64 x 48 pixels."},
        {"no page information after it",
         segmentsFile({{16, 1, patternDictionaryData(2, 1, 1)}}, 1, true),
         {},
         kRegionTooLarge,
         "A pattern dictionary of 2 patterns of 1 x 1 pixels (2 pixels together) is larger than any page, "
         "the file holding no page information after it."},
        // A halftone region decodes its grid once per bit plane of its pattern numbers: 4 patterns
        // take 2, 5 take 3.
        {"a halftone grid of the page's area in 2 bit planes",
         pagesFile({{64, 48, {dictionary(4, 1, 1), {22, regionData(22, 64, 48, 1536)}}}}),
         {},
         kOk,
         nullptr},
        {"a halftone grid one cell over in 2 bit planes",
         pagesFile({{64, 48, {dictionary(4, 1, 1), {22, regionData(22, 64, 48, 1537)}}}}),
         {},
         kRegionTooLarge,
         "A halftone region's grid of 1537 x 1 cells, each decoded in 2 bit planes, is larger than its page "
         "of 64 x 48 pixels."},
        {"a halftone grid of the page's area in 3 bit planes",
         pagesFile({{64, 48, {dictionary(5, 1, 1), {22, regionData(22, 64, 48, 1024)}}}}),
         {},
         kOk,
         nullptr},
        {"a halftone grid one cell over in 3 bit planes",
         pagesFile({{64, 48, {dictionary(5, 1, 1), {22, regionData(22, 64, 48, 1025)}}}}),
         {},
         kRegionTooLarge,
         "A halftone region's grid of 1025 x 1 cells, each decoded in 3 bit planes, is larger than its page "
         "of 64 x 48 pixels."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> errors;
        const std::unique_ptr<Document> document = startCollectingErrors(c.file, c.limits, errors);
        ASSERT_TRUE(document);
        const std::uint64_t runs = DecoderRuns();
        const std::clock_t started = std::clock();
        const Code code = document->DecompressPage(nullptr);
        EXPECT_LT(double(std::clock() - started) / CLOCKS_PER_SEC, 1.0);
        if (c.refusal) {
            EXPECT_EQ(code, c.code);
            EXPECT_EQ(DecoderRuns(), runs);
            EXPECT_EQ(errors, std::vector<std::string>{c.refusal});
        } else {
            EXPECT_NE(code, kRegionTooLarge);
            EXPECT_NE(code, kTooManySymbols);
            EXPECT_EQ(DecoderRuns(), runs + 1);
        }
    }
}

// Every page information the decoder will read is bounded before it starts, not only the first
// of the page asked for: a second one of the same page, or a later page's information that the
// decoder reaches going through a file it cannot decode page by page. Each row counts as 64
// pixels at least, so that a page of one pixel's width is bounded in rows too.
TEST(Jbig2, EveryPageInformationTheDecoderReadsIsBounded) {
    Limits ceiling;
    ceiling.maxPagePixels = 10000;
    const auto information = [](std::uint32_t width, std::uint32_t height) {
        std::string info;
        for (std::uint32_t v : {width, height, 0u, 0u}) putBigEndian(info, v);
        return std::pair<std::uint8_t, std::string>(48, info + std::string(3, '\0'));
    };
    // The end-of-file segment replaced by three bytes that are no segment header.
    const auto unreadableEnd = [](std::string file) { return file.substr(0, file.size() - 11) + std::string(3, '\0'); };
    const char* const over =
        "A page of 100 x 101 pixels is larger than the page-pixel ceiling of 10000 pixels.";
    struct Case {
        const char* name;
        std::string file;
        const char* refusal;  // null when the page is decoded
    };
    const Case cases[] = {
        {"a second page information of the page, at the ceiling", pagesFile({{64, 48, {information(100, 100)}}}),
         nullptr},
        {"a second page information of the page, one line over",
         pagesFile({{64, 48, {information(100, 101)}}}), over},
        {"the next page over, going through the file",
         unreadableEnd(pagesFile({{64, 48, {}}, {100, 101, {}}})), over},
        {"the next page over, page by page", pagesFile({{64, 48, {}}, {100, 101, {}}}), nullptr},
        // A row counts as 64 pixels at least: 156 rows of one pixel are 9,984.
        {"one pixel wide, 156 rows", pagesFile({{1, 156, {}}}), nullptr},
        {"one pixel wide, 157 rows", pagesFile({{1, 157, {}}}),
         "A page of 1 x 157 pixels, each row counted as 64 pixels, is larger than the page-pixel ceiling of "
         "10000 pixels."},
        {"63 pixels wide, 157 rows", pagesFile({{63, 157, {}}}),
         "A page of 63 x 157 pixels, each row counted as 64 pixels, is larger than the page-pixel ceiling of "
         "10000 pixels."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> errors;
        const std::unique_ptr<Document> document = startCollectingErrors(c.file, ceiling, errors);
        ASSERT_TRUE(document);
        const std::uint64_t runs = DecoderRuns();
        const Code code = document->DecompressPage(nullptr);
        EXPECT_EQ(code == kPageTooLarge, c.refusal != nullptr) << code;
        EXPECT_EQ(DecoderRuns(), c.refusal ? runs : runs + 1);
        if (c.refusal) {
            EXPECT_EQ(errors, std::vector<std::string>{c.refusal});
        }
    }
}

// Under the product's ceilings, files of a few hundred bytes to a few kilobytes that had the
// decoder work for seconds to minutes (a Letter page filled by one generic region takes a tenth
// of a second) are refused before it starts.
TEST(Jbig2, FilesCostingManyPagesOfTheirSizeAreRefusedAtOnce) {
    struct Case {
        const char* name;
        std::string file;
        Code code;
    };
    const Case cases[] = {
        // 6.6 s: the dictionary bounded by the ceiling for want of a page.
        {"a pattern dictionary before the page, random access", dictionaryBeforeThePage(), kRegionTooLarge},
        // 75 s: each dictionary within the page, a thousand of them.
        {"1,000 pattern dictionaries of a Letter page each", letterPageOfDictionaries(), kRegionTooLarge},
        // 65 s: each region within the page, a thousand of them.
        {"1,000 generic regions of a Letter page each", letterPageOfRegions(), kRegionTooLarge},
        // 66 s: a grid of the page's area decoded in 16 bit planes, for a region of one pixel.
        {"a halftone grid of 10,000 x 10,000 cells of 65,536 patterns", halftoneGridInBitPlanes(),
         kRegionTooLarge},
        // 1.4 s and 364 MB: 184 million rows of one pixel.
        {"a page one pixel wide and 184,549,377 rows tall", onePixelWidePage(), kPageTooLarge},
        // 5.9 s and 104 MiB: the dictionary bounded by the ceiling, its page's height unknown.
        {"a pattern dictionary on a page of 64 x 16-row stripes", stripedPageOfPatterns(), kRegionTooLarge},
        // 7.9 s: a grid in 16 bit planes on that page.
        {"a halftone grid in 16 bit planes on a page of 64 x 16-row stripes", stripedPageOfHalftone(),
         kRegionTooLarge},
        // 7.9 s: three refinements of a 100-million-pixel page, each counted as a generic region.
        {"three refinements of a 100-million-pixel page", pageOfRefinements(), kRegionTooLarge},
        // 17 s: 65,000 instances of one 2,000 x 2,000 symbol, counted as instances.
        {"a text region placing one 2,000 x 2,000 symbol 65,000 times", pageOfOneSymbolManyTimes(),
         kRegionTooLarge},
    };
    EXPECT_EQ(cases[4].file.size(), 104u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> errors;
        const std::unique_ptr<Document> document = startCollectingErrors(c.file, Limits{}, errors);
        ASSERT_TRUE(document);
        const std::uint64_t runs = DecoderRuns();
        const std::clock_t started = std::clock();
        EXPECT_EQ(document->DecompressPage([](const std::uint8_t*, int, unsigned) {}), c.code);
        EXPECT_LT(double(std::clock() - started) / CLOCKS_PER_SEC, 0.5);
        EXPECT_EQ(DecoderRuns(), runs);
        EXPECT_EQ(errors.size(), 1u);
    }
}

// A page of unknown height starts as one stripe and grows to the last row its ends of stripe
// name: the page-pixel ceiling bounds that height before the decoder starts.
TEST(Jbig2, AStripedPageIsBoundedByItsLastStripe) {
    Limits ceiling;
    ceiling.maxPagePixels = 10000;
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint8_t, std::string>> segments;
        bool refused;
        std::string striping = {};  // the page's striping field, when not the helper's (16 rows)
    };
    const Case cases[] = {
        {"156 rows of 64 pixels", {endOfStripe(15), endOfStripe(155)}, false},
        {"157 rows of 64 pixels", {endOfStripe(15), endOfStripe(156)}, true},
        {"the last of its stripes far down", {endOfStripe(15), endOfStripe(31), endOfStripe(0x7FFFFFFF)}, true},
        // The page starts as one stripe: 156 rows, and 157.
        {"a first stripe of 156 rows", {}, false, std::string("\x80\x9C", 2)},
        {"a first stripe of 157 rows", {}, true, std::string("\x80\x9D", 2)},
        // Not marked striped, the decoder takes the largest stripe, 32,767 rows.
        {"a page not marked striped", {endOfStripe(15)}, true, std::string(2, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> errors;
        std::string file = pagesFile({{64, 0xFFFFFFFFu, c.segments}});
        // The striping field ends the page's information, after the file header and its segment header.
        if (!c.striping.empty()) file.replace(13 + 11 + 17, 2, c.striping);
        const std::unique_ptr<Document> document = startCollectingErrors(file, ceiling, errors);
        ASSERT_TRUE(document);
        const std::uint64_t runs = DecoderRuns();
        const Code code = document->DecompressPage(nullptr);
        EXPECT_EQ(code == kPageTooLarge, c.refused) << code;
        EXPECT_EQ(DecoderRuns(), c.refused ? runs : runs + 1);
        if (c.refused) {
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_NE(errors[0].find("is larger than the page-pixel ceiling of 10000 pixels."), std::string::npos)
                << errors[0];
        }
    }
}

// A region or pattern dictionary of a page of unknown height is bounded by the rows the page has
// declared when it comes: the stripes ended before it and the stripe under way, within the
// page-pixel ceiling (a 64 x 16 stripe no longer takes a dictionary of 400 million pixels). A
// region reaching down into the stripe under way grows the page, which the ceiling bounds.
TEST(Jbig2, AStripedPageBoundsItsRegionsByTheStripesItHasBegun) {
    Limits ceiling;
    ceiling.maxPagePixels = 10000;
    using Segments = std::vector<std::pair<std::uint8_t, std::string>>;
    // Ends of stripe after 16, 32 ... rows, `count` of them, then the segments given.
    const auto afterStripes = [](int count, Segments then) {
        Segments segments;
        for (int i = 1; i <= count; ++i) segments.push_back(endOfStripe(std::uint32_t(16 * i - 1)));
        segments.insert(segments.end(), then.begin(), then.end());
        return segments;
    };
    const auto generic = [](std::uint32_t width, std::uint32_t height) {
        return std::pair<std::uint8_t, std::string>(38, regionData(38, width, height));
    };
    const auto over = [](std::uint32_t width, std::uint32_t height, std::uint32_t rows) {
        return "A generic region of " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels is larger than its page of unknown height, 64 x " + std::to_string(rows) +
               " pixels in the stripes it has begun.";
    };
    struct Case {
        const char* name;
        Segments segments;
        Code code;
        std::string refusal = {};
        bool randomAccess = false;
    };
    const Case cases[] = {
        {"its first stripe", {generic(64, 16)}, kOk},
        {"one row over its first stripe", {generic(64, 17)}, kRegionTooLarge, over(64, 17, 16)},
        {"its second stripe", afterStripes(1, {generic(64, 32)}), kOk},
        {"one row over its second stripe", afterStripes(1, {generic(64, 33)}), kRegionTooLarge,
         over(64, 33, 32)},
        {"random access, one row over its second stripe", afterStripes(1, {generic(64, 33)}), kRegionTooLarge,
         over(64, 33, 32), true},
        {"its ninth stripe", afterStripes(8, {generic(64, 144)}), kOk},
        {"one row over its ninth stripe", afterStripes(8, {generic(64, 145)}), kRegionTooLarge,
         over(64, 145, 144)},
        {"a stripe ended after the region",
         {generic(64, 32), endOfStripe(31)},
         kRegionTooLarge,
         over(64, 32, 16)},
        // Past the ceiling the ceiling bounds: 9 stripes ended and one under way are 10,240 pixels.
        {"its tenth stripe, at the ceiling", afterStripes(9, {generic(10000, 1)}), kOk},
        {"its tenth stripe, one pixel over the ceiling", afterStripes(9, {generic(10001, 1)}),
         kRegionTooLarge,
         "A generic region of 10001 x 1 pixels is larger than the page-pixel ceiling of 10000 pixels."},
        // The regions together: four times its first stripe, and one row more.
        {"four times its first stripe", Segments(4, generic(64, 16)), kOk},
        {"the fifth region over four times its first stripe",
         {generic(64, 16), generic(64, 16), generic(64, 16), generic(64, 16), generic(64, 1)},
         kRegionTooLarge,
         "The regions of a page decode 4160 pixels together, more than 4 times its page of unknown height, "
         "64 x 16 "
         "pixels in the stripes it has begun."},
        // The decoder grows the page down to a region's bottom within the stripe under way: in its
        // tenth stripe, 156 rows of 64 pixels, and 157; a region beyond its stripe is left out.
        {"a region in its tenth stripe ending on row 156",
         afterStripes(9, {{38, regionDataAt(38, 1, 6, 150)}}), kOk},
        {"a region in its tenth stripe ending on row 157",
         afterStripes(9, {{38, regionDataAt(38, 1, 7, 150)}}), kPageTooLarge,
         "A page of 64 x 157 pixels is larger than the page-pixel ceiling of 10000 pixels."},
        {"a region beyond its first stripe", {{38, regionDataAt(38, 1, 1, 1000)}}, kOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> errors;
        const std::string file = pagesFile({{64, 0xFFFFFFFFu, c.segments}}, c.randomAccess);
        const std::unique_ptr<Document> document = startCollectingErrors(file, ceiling, errors);
        ASSERT_TRUE(document);
        const std::uint64_t runs = DecoderRuns();
        const Code code = document->DecompressPage(nullptr);
        if (c.code == kOk) {
            EXPECT_NE(code, kRegionTooLarge);
            EXPECT_NE(code, kPageTooLarge);
            EXPECT_EQ(DecoderRuns(), runs + 1);
        } else {
            EXPECT_EQ(code, c.code);
            EXPECT_EQ(DecoderRuns(), runs);
            EXPECT_EQ(errors, std::vector<std::string>{c.refusal});
        }
    }
}

// A page comes out of the decoder once: kept, it is not decoded again; a page the file holds
// no page information for is not decoded at all; and where a page needs the whole file (its
// segments could not all be found), one pass decodes every page of it.
TEST(Jbig2, EachPageIsDecodedOnce) {
    // A page of noise, so that the file is large enough to hold the ten pages it declares.
    Page first(160, 60), second(40, 20);
    std::mt19937 random(99);
    for (auto& byte : first.bits) byte = std::uint8_t(random());
    second.set(39, 19);
    // Ten pages declared after the file id and its flags.
    const auto declaringTen = [](std::string file) { return file.replace(9, 4, std::string("\0\0\0\x0A", 4)); };
    // The end-of-file segment replaced by three bytes that are no segment header.
    const auto unreadableEnd = [](std::string file) {
        return file.substr(0, file.size() - 11) + std::string(3, '\0');
    };
    struct Case {
        const char* name;
        std::string file;
        std::size_t pages;
        Code absent;
        std::uint64_t runs;
    };
    const Case cases[] = {
        {"one page, every segment found", declaringTen(encode({first})), 1, kNoSuchPage, 1},
        {"one page, the end unreadable", unreadableEnd(declaringTen(encode({first}))), 1, kDecodeFailed, 1},
        {"two pages, every segment found", declaringTen(encode({first, second})), 2, kNoSuchPage, 2},
        {"two pages, the end unreadable", unreadableEnd(declaringTen(encode({first, second}))), 2, kDecodeFailed,
         1},
    };
    const std::vector<const Page*> pages = {&first, &second};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> errors;
        const std::unique_ptr<Document> document = startCollectingErrors(c.file, Limits{}, errors);
        ASSERT_TRUE(document);
        EXPECT_EQ(document->PageCount(), 10);
        const std::uint64_t runs = DecoderRuns();
        for (int round = 0; round < 2; ++round)
            for (int page : {3, 1, 0, 9, 2, 1, 0}) {
                SCOPED_TRACE(page);
                ASSERT_EQ(document->SetPage(page), kOk);
                if (std::size_t(page) >= c.pages) {
                    EXPECT_EQ(document->DecompressPage(nullptr), c.absent);
                    continue;
                }
                const Page& expected = *pages[std::size_t(page)];
                long height = 0;
                ASSERT_EQ(document->GetProperty(kPageHeight, height), kOk);
                EXPECT_EQ(height, long(expected.height));
                Page decoded(expected.width, expected.height);
                ASSERT_EQ(document->DecompressPage([&](const std::uint8_t* data, int line, unsigned) {
                    std::memcpy(&decoded.bits[std::size_t(line) * decoded.stride()], data, decoded.stride());
                }),
                          kOk);
                EXPECT_EQ(decoded.bits, expected.bits);
            }
        EXPECT_EQ(DecoderRuns() - runs, c.runs);
        if (c.absent == kNoSuchPage) {
            EXPECT_EQ(errors.at(0), "The file declares 10 pages but holds page information for " +
                                        std::to_string(c.pages) + ".");
        }
    }

    // A page the decoder cannot give (its page information three bytes short of what the
    // decoder reads) fails again without being decoded again.
    std::string info;
    for (std::uint32_t v : {8u, 8u, 0u, 0u}) putBigEndian(info, v);
    std::string shortInfo(reinterpret_cast<const char*>(kFileId), 8);
    shortInfo += std::string("\x01\0\0\0\x01", 5);
    shortInfo += segment(0, 48, 1, info) + segment(1, 49, 1, "") + segment(2, 51, 0, "");
    std::unique_ptr<Document> document;
    ASSERT_EQ(Document::Start(readerOf(shortInfo), nullptr, Limits{}, document), kOk);
    const std::uint64_t runs = DecoderRuns();
    const Code failed = document->DecompressPage(nullptr);
    EXPECT_NE(failed, kOk);
    EXPECT_EQ(document->DecompressPage(nullptr), failed);
    EXPECT_EQ(DecoderRuns(), runs + 1);
}
