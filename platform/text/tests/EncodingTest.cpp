#include <gtest/gtest.h>

#include <string>

#include "platform/text/Cp1252.h"
#include "platform/text/Encoding.h"
#include "tools/testsupport/TestEnvironment.h"

using plat::text::Cp1252Decoder;
using plat::text::Encoding;
using plat::text::EncodingScan;

namespace {

// The same bytes fed in blocks of `size`, cut wherever the blocks end.
EncodingScan scanInBlocks(const std::string& bytes, std::size_t size) {
    EncodingScan scan;
    for (std::size_t at = 0; at < bytes.size(); at += size)
        scan.feed(std::string_view(bytes).substr(at, size));
    scan.finish();
    return scan;
}

// The text of `bytes` as a reader gets it: the scan decides, the decoder converts in blocks.
std::string decodeInBlocks(const std::string& bytes, std::size_t size) {
    const EncodingScan scan = scanInBlocks(bytes, size);
    Cp1252Decoder decoder(scan.encoding());
    std::string out;
    const std::string text = bytes.substr(scan.markLength());
    for (std::size_t at = 0; at < text.size(); at += size)
        decoder.decode(std::string_view(text).substr(at, size), out);
    decoder.decode({}, out, true);
    return out;
}

// A deposition's lines in Windows-1252: accented letters and curly quotes on every line.
const std::string kDeposition =
    "Q. Caf\xE9 on the corner?\r\n"
    "A. S\xE3o Paulo, it\x92s \x93the one\x94.\r\n"
    "Q. Na\xEFve \x96 or not?\r\n";

}  // namespace

// Each encoding a user's text comes in is told, in blocks cut anywhere, and read into the
// system's Windows-1252 letter for letter.
TEST(EncodingScan, TellsEachEncodingAndReadsItAsWindows1252) {
    const std::string utf8 = plat::text::cp1252ToUtf8(kDeposition);
    const struct {
        const char* name;
        std::string bytes;
        Encoding encoding;
        std::size_t mark;
    } cases[] = {
        {"UTF-16 LE with its mark", testsupport::utf16Text(kDeposition, true), Encoding::Utf16LE, 2},
        {"UTF-16 BE with its mark", testsupport::utf16Text(kDeposition, false), Encoding::Utf16BE, 2},
        {"UTF-8", utf8, Encoding::Utf8, 0},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + utf8, Encoding::Utf8, 3},
        {"Windows-1252", kDeposition, Encoding::Windows1252, 0},
        // A Windows-1252 text in which one pair of letters happens to form UTF-8 ("É" and a
        // closing curly quote) is still Windows-1252: most of its letters are no UTF-8.
        {"Windows-1252 with one UTF-8-looking pair",
         "\x93"
         "CAF\xC9\x94 " +
             kDeposition,
         Encoding::Windows1252, 0},
    };
    for (const auto& c : cases) {
        for (const std::size_t size : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(4096)}) {
            SCOPED_TRACE(std::string(c.name) + ", blocks of " + std::to_string(size));
            const EncodingScan scan = scanInBlocks(c.bytes, size);
            EXPECT_EQ(scan.encoding(), c.encoding);
            EXPECT_EQ(scan.markLength(), c.mark);
            EXPECT_EQ(scan.unreadable(), "");
            EXPECT_TRUE(scan.outsideCp1252().empty());
            EXPECT_EQ(decodeInBlocks(c.bytes, size),
                      c.encoding == Encoding::Windows1252 ? c.bytes.substr(0) : kDeposition);
        }
    }
}

// What cannot be read for sure is refused, naming why and where: UTF-16 without its mark or behind
// the mark of UTF-8, a UTF-8 text but for a stray byte (with or without the mark), half a character
// of UTF-16.
TEST(EncodingScan, RefusesWhatItCannotReadForSureNamingLineAndByte) {
    const std::string utf8 = plat::text::cp1252ToUtf8(kDeposition);
    std::string stray = utf8 + utf8;
    stray.insert(stray.find("Na\xC3\xAF", utf8.size()), "\xFF");  // on line 6
    const std::string lone = testsupport::utf16Text("ab\r\ncd", true) + std::string("\x3D\xD8", 2) +
                             testsupport::utf16Text("e", true, false);
    const struct {
        const char* name;
        std::string bytes;
        std::string why;
    } cases[] = {
        {"UTF-16 LE without its mark", testsupport::utf16Text(kDeposition, true, false),
         "UTF-16 text (NUL bytes in every other place)"},
        {"UTF-16 BE without its mark", testsupport::utf16Text(kDeposition, false, false),
         "without the byte-order mark"},
        // Read as UTF-8, its NUL bytes would end its lines early.
        {"UTF-16 LE behind the UTF-8 mark", "\xEF\xBB\xBF" + testsupport::utf16Text(kDeposition, true, false),
         "it starts with the byte-order mark of UTF-8 but looks like UTF-16 text (NUL bytes in every other "
         "place)"},
        {"UTF-16 BE with its own mark behind the UTF-8 mark",
         "\xEF\xBB\xBF" + testsupport::utf16Text(kDeposition, false, true),
         "it starts with the byte-order mark of UTF-8 but looks like UTF-16 text"},
        {"UTF-8 but for one byte", stray, "it is UTF-8 but for 1 byte that is not: line 6 byte 0xFF"},
        {"the UTF-8 mark over Windows-1252", "\xEF\xBB\xBF" + kDeposition,
         "it is UTF-8 but for 7 bytes that are not: line 1 byte 0xE9, line 2 byte 0xE3, line 2 byte 0x92, "
         "line 2 byte 0x93, line 2 byte 0x94, line 3 byte 0xEF, line 3 byte 0x96"},
        {"CR alone ends a line too",
         "\xEF\xBB\xBF"
         "a\rb\r\rc\xE9",
         "line 4 byte 0xE9"},
        {"half of a UTF-16 character", lone,
         "it is UTF-16 but for 1 half of a character: line 2 unit 0xD83D"},
        {"UTF-16 cut in the middle of a character", testsupport::utf16Text("ab", true) + "c",
         "ends in the middle of a character"},
    };
    for (const auto& c : cases) {
        for (const std::size_t size : {std::size_t(1), std::size_t(3), std::size_t(4096)}) {
            SCOPED_TRACE(std::string(c.name) + ", blocks of " + std::to_string(size));
            const std::string why = scanInBlocks(c.bytes, size).unreadable();
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
        }
    }
    // Past the bound the rest is summed up.
    std::string many = "\xEF\xBB\xBF";
    for (int i = 0; i < 20; ++i) many += "caf\xE9\n";
    const std::string why = scanInBlocks(many, 4096).unreadable();
    EXPECT_NE(why.find("20 bytes that are not"), std::string::npos) << why;
    EXPECT_NE(why.find("line 12 byte 0xE9 and more"), std::string::npos) << why;
    EXPECT_EQ(why.find("line 13"), std::string::npos) << why;
}

// Characters Windows-1252 lacks are named once each with the line they first stand on, in UTF-8
// and UTF-16 alike (a character beyond the Basic Multilingual Plane as one).
TEST(EncodingScan, NamesCharactersWindows1252LacksWithTheirLines) {
    const std::string utf8 = "Zo\xC3\xAB\n\xCE\xA9\xCE\xBC\n\xCE\xA9 \xF0\x9F\x98\x80";
    std::string units = "\xFF\xFE";
    for (const char16_t u : std::u16string(u"Zo\u00EB\n\u03A9\u03BC\n\u03A9 \U0001F600"))
        units += std::string{static_cast<char>(u & 0xFF), static_cast<char>(u >> 8)};
    for (const std::string& bytes : {utf8, units}) {
        for (const std::size_t size : {std::size_t(1), std::size_t(4096)}) {
            const EncodingScan scan = scanInBlocks(bytes, size);
            ASSERT_EQ(scan.outsideCp1252().size(), 3u);
            EXPECT_EQ(scan.outsideCp1252()[0].value, 0x03A9u);
            EXPECT_EQ(scan.outsideCp1252()[0].line, 2u);
            EXPECT_EQ(scan.outsideCp1252()[1].value, 0x03BCu);
            EXPECT_EQ(scan.outsideCp1252()[2].value, 0x1F600u);
            EXPECT_EQ(scan.outsideCp1252()[2].line, 3u);
            EXPECT_EQ(scan.unreadable(), "");
        }
    }
}
