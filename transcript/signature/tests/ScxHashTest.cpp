/*
 * Checks the page-range hash of a transcript against RIPEMD-160 digests worked out separately from
 * a plain string. Each test writes a container file from page records, opens it and hashes a
 * zero-based, inclusive page range; the expected string spells out the byte stream those lines
 * should turn into. A refused hash comes back as no value and so does not equal an expected
 * digest.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/crypto/Ripemd160.h"
#include "tools/testsupport/TestEnvironment.h"
#include "transcript/signature/ScxHash.h"
#include "transcript/container/TXFile.h"
#include "transcript/tests/support/ContainerBuilder.h"

namespace {

using Digest = std::array<std::uint8_t, 20>;
using txtest::PageRecord;

// The standard RIPEMD-160 digest bytes of a whole byte string.
Digest ripemd160Of(const std::string& bytes) {
    // Whole 64-byte blocks are compressed here; the rest, 0 to 63 bytes, goes to the finish step
    // with the total length. For 70 bytes that is one block, then a 6-byte tail and the length 70.
    std::uint32_t state[5];
    Ripemd160Init(state);
    std::size_t at = 0;
    for (; at + 64 <= bytes.size(); at += 64)
        Ripemd160Compress(state, reinterpret_cast<const std::uint8_t*>(bytes.data() + at));
    Ripemd160Finish(state, reinterpret_cast<const std::uint8_t*>(bytes.data() + at),
                    static_cast<std::uint32_t>(bytes.size()), 0);
    Digest digest;
    // RIPEMD-160 writes each state word low byte first, so 0x01020304 gives 04 03 02 01.
    for (int word = 0; word < 5; ++word)
        for (int byte = 0; byte < 4; ++byte)
            digest[word * 4 + byte] = static_cast<std::uint8_t>(state[word] >> (8 * byte));
    return digest;
}

// Takes the words as they lie in memory, which on a little-endian machine is the order ripemd160Of
// produces.
Digest bytesOf(const std::uint32_t words[5]) {
    Digest digest;
    std::memcpy(digest.data(), words, digest.size());
    return digest;
}

PageRecord pageOf(std::vector<std::string> texts, std::vector<std::string> labels = {}, int firstNumber = 1) {
    PageRecord page;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        page.lines.push_back(
            {firstNumber + static_cast<int>(i), texts[i], i < labels.size() ? labels[i] : ""});
    }
    return page;
}

class ScxHashTest : public ::testing::Test {
protected:
    CTXFile& open(const std::vector<PageRecord>& pages, std::uint32_t firstPageNumber = 1) {
        const auto path = testsupport::makeTempDir("hash") / ("t" + std::to_string(m_files.size()) + ".ptx");
        testsupport::writeFile(path, txtest::buildTranscript(pages, firstPageNumber));
        // Held by pointer, so references returned earlier stay valid when the vector grows; tests
        // keep several files open at once.
        m_files.push_back(std::make_unique<CTXFile>(16));
        EXPECT_TRUE(m_files.back()->Open(path.string().c_str(), nullptr));
        return *m_files.back();
    }

    // The digest of the range, or nullopt when the hash refused.
    std::optional<Digest> hash(CTXFile& tx, int first, int last) {
        std::uint32_t words[5] = {};
        if (CScxHash().GetHashOnRange(&tx, first, last, words) != 1) return std::nullopt;
        return bytesOf(words);
    }

    std::vector<std::unique_ptr<CTXFile>> m_files;
};

TEST_F(ScxHashTest, EmptyRangeGivesTheDigestOfNothing) {
    CTXFile& tx = open({pageOf({"Q. Hello."})});
    // Page 1 does not exist here, but with last below first the range is empty and accepted, not
    // refused.
    const auto digest = hash(tx, 1, 0);
    ASSERT_TRUE(digest);
    // The well-known RIPEMD-160 of the empty string.
    const Digest empty = {0x9c, 0x11, 0x85, 0xa5, 0xc5, 0xe9, 0xfc, 0x54, 0x61, 0x28,
                          0x08, 0x97, 0x7e, 0xe8, 0xf5, 0x48, 0xb2, 0x25, 0x8d, 0x31};
    EXPECT_EQ(*digest, empty);
}

TEST_F(ScxHashTest, NormalisesEachLineIntoItsStreamPieces) {
    // 260 characters, so the 255-byte limit falls after the E.
    const std::string longLine = std::string(250, 'x') + "ABCDEFGHIJ";
    // A line is split at line feeds, and each piece loses its outer blanks and gains one closing
    // blank. "A\n" has the pieces A and nothing, which gives A and two blanks.
    const struct {
        const char* name;
        std::string text;
        std::string stream;
    } cases[] = {
        {"outer blanks go, an inner double blank stays", "  Q.  What  happened? ", "Q.  What  happened? "},
        {"a line feed splits into pieces", "A\nB", "A B "},
        {"a final line feed yields an empty piece", "A\n", "A  "},
        {"an empty line is one blank", "", " "},
        {"an all-blank line is one blank", "     ", " "},
        {"tabs are not blanks", "\tTab\t ", "\tTab\t "},
        {"blanks around a line feed", " A \n  B ", "A B "},
        {"only the first 255 bytes count", longLine, std::string(250, 'x') + "ABCDE "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTXFile& tx = open({pageOf({c.text})});
        EXPECT_EQ(hash(tx, 0, 0), ripemd160Of(c.stream));
    }
}

TEST_F(ScxHashTest, CoversEveryLineOfEveryPageInRange) {
    CTXFile& tx = open({pageOf({"one", "two"}), pageOf({"three"}), pageOf({"four"})});
    EXPECT_EQ(hash(tx, 0, 1), ripemd160Of("one two three "));
    EXPECT_EQ(hash(tx, 2, 2), ripemd160Of("four "));
    // Streams longer than one block go through the buffered update.
    std::vector<std::string> many;
    std::string stream;
    // The stream comes to 1230 bytes, 19 blocks and 14 bytes over, so lines straddle block
    // boundaries.
    for (int i = 0; i < 40; ++i) {
        many.push_back("Line number " + std::to_string(i) + " of a long page.");
        stream += many.back() + " ";
    }
    CTXFile& big = open({pageOf(many)});
    EXPECT_EQ(hash(big, 0, 0), ripemd160Of(stream));
}

TEST_F(ScxHashTest, IgnoresBlanksLineNumbersLabelsAndPageNumbers) {
    CTXFile& a = open({pageOf({"Q. Where were you?", "A. At home."}, {}, 1)}, 1);
    CTXFile& b =
        open({pageOf({"   Q. Where were you?  ", "A. At home. "}, {"MR. SMITH:", "BY MS. JONES:"}, 7)}, 42);
    EXPECT_EQ(hash(a, 0, 0), hash(b, 0, 0));
    // Same layout with one word changed, to show that the texts do count.
    CTXFile& changed = open({pageOf({"Q. Where were you?", "A. At work."})});
    EXPECT_NE(hash(a, 0, 0), hash(changed, 0, 0));
}

TEST_F(ScxHashTest, RefusesRangeOutsideTheTranscriptAndLeavesTheDigest) {
    CTXFile& tx = open({pageOf({"one"}), pageOf({"two"})});
    // One page past the end, a negative start, and a start far past the end.
    for (const auto& [first, last] : std::vector<std::pair<int, int>>{{0, 2}, {-1, 0}, {0xFFFF, 0xFFFF}}) {
        std::uint32_t words[5] = {1, 2, 3, 4, 5};
        EXPECT_EQ(CScxHash().GetHashOnRange(&tx, first, last, words), 0) << first << "-" << last;
        EXPECT_EQ(words[0], 1u);
        EXPECT_EQ(words[4], 5u);
    }
    EXPECT_EQ(hash(tx, 1, 1), ripemd160Of("two "));
}

}  // namespace
