/*
 * Checks how the directories of a TIFF file are counted, mostly on files built byte by byte.
 * TiffBytes lays out a header and linked directories, chain links a given number of them, and
 * count writes the bytes to a temporary file and reads back the page count and the format flag. A
 * file written by libtiff and the rules for paths follow.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "images/engine/tests/support/ImageFixtures.h"
#include "ocr/TiffHeaderInfo.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

// TIFF bytes in either byte order: the header, then directories placed where asked.
class TiffBytes {
public:
    // The header takes 8 bytes: order mark, 42 and a first offset that stays 0 until setFirst, so
    // the first directory lands at offset 8.
    explicit TiffBytes(bool big) : m_big(big) {
        m_bytes = big ? "MM" : "II";
        put16(42);
        put32(0);
    }
    void setFirst(std::uint32_t offset) { set32(4, offset); }
    // A directory at the end with `entries` entries, pointing at next; returns its offset.
    std::uint32_t directory(std::uint16_t entries, std::uint32_t next) {
        // Two bytes of count, 12 for each entry and 4 for the next offset: one entry makes 18
        // bytes, so a directory after it begins at 26.
        const auto at = static_cast<std::uint32_t>(m_bytes.size());
        put16(entries);
        m_bytes.append(std::size_t{entries} * 12, '\0');
        put32(next);
        return at;
    }
    void setNext(std::uint32_t directory, std::uint32_t next) {
        set32(directory + 2 + get16(directory) * 12u, next);
    }
    std::string& bytes() { return m_bytes; }

private:
    void put16(std::uint16_t v) {
        m_bytes.append(2, '\0');
        set16(m_bytes.size() - 2, v);
    }
    void put32(std::uint32_t v) {
        m_bytes.append(4, '\0');
        set32(m_bytes.size() - 4, v);
    }
    void set16(std::size_t at, std::uint16_t v) {
        // Byte i of the value goes to position i, or to the mirrored position in big-endian order:
        // 0x012C is stored as 2C 01 or as 01 2C.
        for (int i = 0; i < 2; ++i) m_bytes[at + (m_big ? 1 - i : i)] = static_cast<char>(v >> (8 * i));
    }
    void set32(std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) m_bytes[at + (m_big ? 3 - i : i)] = static_cast<char>(v >> (8 * i));
    }
    std::uint16_t get16(std::size_t at) const {
        const auto b0 = static_cast<unsigned char>(m_bytes[at]),
                   b1 = static_cast<unsigned char>(m_bytes[at + 1]);
        return static_cast<std::uint16_t>(m_big ? (b0 << 8) | b1 : (b1 << 8) | b0);
    }
    bool m_big;
    std::string m_bytes;
};

std::string chain(bool big, int count) {
    TiffBytes tiff(big);
    std::uint32_t previous = 0;
    for (int i = 0; i < count; ++i) {
        // Each directory has one entry more than the one before, so a reader that assumes a fixed
        // directory size misses the next offset.
        const std::uint32_t at = tiff.directory(static_cast<std::uint16_t>(i + 1), 0);
        if (i == 0)
            tiff.setFirst(at);
        else
            tiff.setNext(previous, at);
        previous = at;
    }
    return tiff.bytes();
}

struct Result {
    int pages;
    bool notTiff;
};

Result count(const std::string& bytes) {
    static int n = 0;
    const auto path = testsupport::makeTempDir("tiff") / ("f" + std::to_string(++n) + ".tif");
    testsupport::writeFile(path, bytes);
    const CTiffHeaderInfo info(path.string());
    return {info.GetPageCount(), info.IsNotTiff()};
}

TEST(TiffHeaderInfoTest, CountsDirectoriesOfHandMadeFiles) {
    TiffBytes firstZero(false);
    firstZero.directory(1, 0);

    TiffBytes pastEnd(false);
    const std::uint32_t one = pastEnd.directory(2, 0);
    pastEnd.setFirst(one);
    // The file is only 38 bytes long. Two pages are still expected: the nonzero offset counts as a
    // page even though nothing can be read there.
    pastEnd.setNext(one, 100000);

    TiffBytes cycle(true);
    const std::uint32_t a = cycle.directory(1, 0);
    const std::uint32_t b = cycle.directory(3, a);
    cycle.setFirst(a);
    // b was built pointing back to a, and a can be linked only now that b's offset is known.
    cycle.setNext(a, b);

    TiffBytes self(false);
    const std::uint32_t s = self.directory(1, 0);
    self.setFirst(s);
    self.setNext(s, s);

    // An entry count of 65535 in a 100-byte file: the entries are not all there, so the chain ends.
    TiffBytes huge(false);
    huge.setFirst(8);
    huge.bytes() += std::string("\xFF\xFF", 2);
    // The filler is not zero, so bytes mistaken for a next offset would not look like the end of a
    // chain.
    huge.bytes().resize(100, '\x01');

    // A truncated entry block: the next offset cannot be read.
    std::string truncated = chain(false, 2);
    // Takes off the 4-byte next offset and the last 2 bytes of the entries.
    truncated.resize(truncated.size() - 6);

    // Only the JPEG is flagged as not a TIFF; a file that is empty or too short for the header has
    // 0 pages without the flag. Literals with zero bytes inside need their length given, or they
    // would end at the first one.
    const struct {
        const char* name;
        std::string bytes;
        int pages;
        bool notTiff;
    } cases[] = {
        {"three little-endian", chain(false, 3), 3, false},
        {"two big-endian", chain(true, 2), 2, false},
        {"ten little-endian", chain(false, 10), 10, false},
        {"JPEG", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11), 0, true},
        {"5 bytes", std::string("II*\0\x08", 5), 0, false},
        {"first offset 0", firstZero.bytes(), 0, false},
        {"second directory past the end", pastEnd.bytes(), 2, false},
        {"two-directory cycle", cycle.bytes(), 2, false},
        {"directory pointing at itself", self.bytes(), 1, false},
        {"65535 entries in 100 bytes", huge.bytes(), 1, false},
        {"truncated second directory", truncated, 2, false},
        {"empty", "", 0, false},
    };
    for (const auto& c : cases) {
        const Result r = count(c.bytes);
        EXPECT_EQ(r.pages, c.pages) << c.name;
        EXPECT_EQ(r.notTiff, c.notTiff) << c.name;
    }
}

TEST(TiffHeaderInfoTest, CountsPagesOfALibtiffFile) {
    const auto path = testsupport::makeTempDir("libtiff") / "three.tif";
    ASSERT_TRUE(imgtest::writeGreyTiff(path.string(), 3));
    EXPECT_EQ(CTiffHeaderInfo(path.string()).GetPageCount(), 3);
    ASSERT_TRUE(imgtest::writeGreyTiff(path.string(), 1));
    EXPECT_EQ(CTiffHeaderInfo(path.string()).GetPageCount(), 1);
}

TEST(TiffHeaderInfoTest, PathRules) {
    // A doubled backslash after a drive letter is reduced to one. A digit is no drive letter, and
    // a leading pair names a server, so those stay as they are.
    EXPECT_EQ(CTiffHeaderInfo::NormalisePath("C:\\\\data\\a.tif"), "C:\\data\\a.tif");
    EXPECT_EQ(CTiffHeaderInfo::NormalisePath("C:\\data\\a.tif"), "C:\\data\\a.tif");
    EXPECT_EQ(CTiffHeaderInfo::NormalisePath("\\\\server\\a.tif"), "\\\\server\\a.tif");
    EXPECT_EQ(CTiffHeaderInfo::NormalisePath("1:\\\\a"), "1:\\\\a");

    EXPECT_EQ(CTiffHeaderInfo("/nonexistent/a.tif").GetPageCount(), 0);
    EXPECT_FALSE(CTiffHeaderInfo("/nonexistent/a.tif").IsNotTiff());

    // 259 characters fit the 260-character buffer with its zero; 260 do not.
    const auto root = testsupport::makeTempDir("long");
    std::string fits = root.string() + "/";
    fits += std::string(259 - fits.size() - 4, 'x') + ".tif";
    ASSERT_EQ(fits.size(), 259u);
    testsupport::writeFile(fits, chain(false, 2));
    EXPECT_EQ(CTiffHeaderInfo(fits).GetPageCount(), 2);
    const std::string tooLong = fits.substr(0, fits.size() - 4) + "y.tif";
    // The file does exist, so a count of 0 comes from the length of its path and not from a
    // missing file.
    testsupport::writeFile(tooLong, chain(false, 2));
    EXPECT_EQ(CTiffHeaderInfo(tooLong).GetPageCount(), 0);
}

}  // namespace
