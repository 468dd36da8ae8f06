#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tools/testsupport/TestEnvironment.h"
#include "transcript/container/CompressionEngine.h"
#include "transcript/container/Crc32.h"
#include "transcript/container/DecompressionEngine.h"
#include "transcript/container/LumpMemoryCoder.h"
#include "transcript/tests/support/LzhStreams.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& c : b) c = static_cast<std::uint8_t>(rng());
    return b;
}

// Text-like input with plenty of repeats, so that matches of every length occur.
Bytes textLike(std::size_t n, unsigned seed) {
    static const char* words[] = {"the ",   "witness ",    "Q. ",      "A. ",   "objection ",
                                  "court ", "MR. SMITH: ", "exhibit ", "\n",    "page ",
                                  "line ",  "was ",        "is ",      "yes. ", "no. "};
    std::mt19937 rng(seed);
    Bytes b;
    while (b.size() < n) {
        const char* w = words[rng() % std::size(words)];
        b.insert(b.end(), w, w + std::strlen(w));
    }
    b.resize(n);
    return b;
}

// Runs of one byte value, from single bytes to runs longer than the longest match.
Bytes runHeavy(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b;
    while (b.size() < n) {
        const std::size_t run = 1 + rng() % (rng() % 4 == 0 ? 700 : 24);
        b.insert(b.end(), run, static_cast<std::uint8_t>("ab \n"[rng() % 4]));
    }
    b.resize(n);
    return b;
}

struct DecodeResult {
    bool ok = false;
    Bytes data;
    std::vector<int> pieces;
};

DecodeResult decode(const Bytes& coded, std::uint32_t size) {
    DecodeResult result;
    std::size_t at = 0;
    CDecompressionEngine engine;
    result.ok = engine.Decode(
        size,
        [&](unsigned char* b, int n) {
            const std::size_t k = std::min(coded.size() - at, static_cast<std::size_t>(n));
            if (k) std::memcpy(b, coded.data() + at, k);  // an empty stream has no data pointer
            at += k;
            return static_cast<int>(k);
        },
        [&](const unsigned char* b, int n) {
            result.data.insert(result.data.end(), b, b + n);
            result.pieces.push_back(n);
            return n;
        });
    return result;
}

TEST(LzhCoder, RoundTripsTypicalAndEdgeInputs) {
    struct Case {
        const char* name;
        Bytes input;
    };
    const Case cases[] = {
        {"empty", {}},
        {"one byte", Bytes{0x41}},
        {"single symbol repeated", Bytes(100000, 'X')},
        {"incompressible", randomBytes(30000, 1)},
        {"exactly one window", textLike(8192, 2)},
        {"exact multiple of the window", textLike(3 * 8192, 3)},
        {"text across many blocks", textLike(400000, 4)},
        {"runs longer than the longest match",
         [] {
             Bytes b;
             for (int i = 0; i < 50; ++i) b.insert(b.end(), 700 + i, static_cast<std::uint8_t>('a' + i % 3));
             return b;
         }()},
        {"two symbols",
         [] {
             Bytes b(20000);
             for (std::size_t i = 0; i < b.size(); ++i) b[i] = (i * 7919 % 13) < 6 ? 'a' : 'b';
             return b;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes coded = txtest::lzhEncode(c.input);
        ASSERT_FALSE(coded.empty());
        const DecodeResult back = decode(coded, static_cast<std::uint32_t>(c.input.size()));
        ASSERT_TRUE(back.ok);
        EXPECT_TRUE(back.data == c.input);
    }
}

TEST(LzhCoder, IncompressibleInputGrowsButComesBack) {
    const Bytes input = randomBytes(20000, 7);
    const Bytes coded = txtest::lzhEncode(input);
    EXPECT_GT(coded.size(), input.size());
    EXPECT_TRUE(decode(coded, 20000).data == input);
}

TEST(LzhCoder, ExactMultipleOfWindowIsDeliveredInFullPieces) {
    const Bytes input = textLike(2 * 8192, 11);
    const DecodeResult back = decode(txtest::lzhEncode(input), 2 * 8192);
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.pieces, (std::vector<int>{8192, 8192}));
}

TEST(LzhCoder, MatchCrossingPieceBoundaryContinuesInNextPiece) {
    // A long run that straddles the end of the first window-sized piece is coded as matches
    // whose copies must go on in the second piece.
    Bytes input = textLike(8000, 5);
    input.insert(input.end(), 600, 'z');
    const Bytes tail = textLike(9000, 6);
    input.insert(input.end(), tail.begin(), tail.end());
    const DecodeResult back = decode(txtest::lzhEncode(input), static_cast<std::uint32_t>(input.size()));
    ASSERT_TRUE(back.ok);
    EXPECT_TRUE(back.data == input);
}

TEST(LzhCoder, TruncatedStreamFailsInsteadOfDecodingGarbage) {
    const Bytes input = textLike(50000, 8);
    Bytes coded = txtest::lzhEncode(input);
    for (std::size_t cut : {coded.size() / 2, coded.size() - 8, std::size_t{3}, std::size_t{0}}) {
        SCOPED_TRACE(cut);
        const Bytes part(coded.begin(), coded.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(decode(part, 50000).ok);
    }
}

TEST(LzhCoder, DamagedStreamsFailCleanly) {
    const Bytes input = textLike(30000, 9);
    const Bytes coded = txtest::lzhEncode(input);
    std::mt19937 rng(99);
    int failures = 0;
    for (int round = 0; round < 300; ++round) {
        Bytes bad = coded;
        const std::size_t at = rng() % std::min<std::size_t>(bad.size(), 64);  // table area
        bad[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
        const DecodeResult back = decode(bad, 30000);
        if (!back.ok)
            ++failures;
        else
            EXPECT_EQ(back.data.size(), 30000u);
    }
    // Most flips in the code tables break the prefix code and must be refused.
    EXPECT_GT(failures, 0);
}

TEST(LzhCoder, RejectsTableCountsAboveTheAlphabet) {
    // Block size 1, then a code-length code count of 31 (above NT) in five bits.
    const Bytes bad = {0x00, 0x01, 0xF8, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_FALSE(decode(bad, 10).ok);
    // Block size 1, code-length count 0 with single value 31 (not a symbol).
    const Bytes badSingle = {0x00, 0x01, 0x07, 0xC0, 0x00, 0x00, 0x00, 0x00};
    EXPECT_FALSE(decode(badSingle, 10).ok);
}

TEST(LzhCoder, MemoryCoderRoundTripAndSizeRule) {
    const Bytes input = textLike(20000, 12);
    CLumpMemoryCoder packer(input.data(), input.size());
    const std::size_t codedSize = packer.Compress();
    ASSERT_GT(codedSize, 0u);
    ASSERT_LT(codedSize, input.size());

    Bytes output(input.size());
    CLumpMemoryCoder unpacker(codedSize, output.data(), output.size());
    std::memcpy(unpacker.InputBlock(), packer.OutputBlock(), codedSize);
    EXPECT_EQ(unpacker.Decompress(), input.size());
    EXPECT_TRUE(output == input);

    // A few random bytes code to more than 1.1 times their size (the block header alone is
    // several bytes) and do not fit.
    const Bytes noise = randomBytes(24, 13);
    CLumpMemoryCoder noisePacker(noise.data(), noise.size());
    EXPECT_EQ(noisePacker.Compress(), 0u);
    // Nor does empty input: its coded form still has a block header.
    CLumpMemoryCoder emptyPacker(nullptr, 0);
    EXPECT_EQ(emptyPacker.Compress(), 0u);
}

TEST(LzhCoder, EncodeFailsWhenAnyHandOverIsShort) {
    const Bytes input = randomBytes(5000, 14);
    std::size_t at = 0;
    int calls = 0;
    CCompressionEngine engine;
    const bool ok = engine.Encode(
        [&](unsigned char* b, int n) {
            const std::size_t k = std::min(input.size() - at, static_cast<std::size_t>(n));
            std::memcpy(b, input.data() + at, k);
            at += k;
            return static_cast<int>(k);
        },
        [&](const unsigned char*, int n) { return ++calls == 1 ? n - 1 : n; });
    EXPECT_FALSE(ok);
}

// Encodes `input` with `engine`; the coded bytes, or nothing when a hand-over failed.
Bytes encodeWith(CCompressionEngine& engine, const Bytes& input, int failWriteAt = -1) {
    Bytes coded;
    std::size_t at = 0;
    int writes = 0;
    const bool ok = engine.Encode(
        [&](unsigned char* b, int n) {
            const std::size_t k = std::min(input.size() - at, static_cast<std::size_t>(n));
            if (k) std::memcpy(b, input.data() + at, k);
            at += k;
            return static_cast<int>(k);
        },
        [&](const unsigned char* b, int n) {
            if (writes++ == failWriteAt) return 0;
            coded.insert(coded.end(), b, b + n);
            return n;
        });
    return ok ? coded : Bytes();
}

std::uint32_t crcOf(const Bytes& bytes) {
    return Crc32Final(Crc32Update(Crc32Init(), bytes.size(), bytes.data()));
}

// Stored items are compared and signed as coded bytes: the encoder must keep giving exactly the
// bytes it gave when these figures were taken, for a fresh engine and for one that has coded
// other inputs before (a failed encoding included). The inputs reach a page's size, several
// blocks, window slides, runs past the longest match, noise and a single repeated byte.
TEST(LzhCoder, CodedBytesStayTheSameForFreshAndReusedEngines) {
    struct Case {
        const char* name;
        Bytes input;
        std::size_t size;
        std::uint32_t crc;
    };
    const Case cases[] = {
        {"page of text", textLike(1300, 31), 373, 0x7AA44187},
        {"text over several blocks", textLike(150000, 32), 25125, 0xA10F833E},
        {"runs", runHeavy(70000, 33), 1255, 0xC9D34817},
        {"noise", randomBytes(30000, 34), 30143, 0x380BB4AA},
        {"one byte repeated", Bytes(5000, 'a'), 15, 0x7F93693A},
        {"three bytes", Bytes{'a', 'b', 'c'}, 10, 0xEC302544},
    };
    CCompressionEngine reused;
    EXPECT_TRUE(encodeWith(reused, textLike(40000, 35), 3).empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCompressionEngine fresh;
        const Bytes coded = encodeWith(fresh, c.input);
        EXPECT_EQ(coded.size(), c.size);
        EXPECT_EQ(crcOf(coded), c.crc);
        EXPECT_TRUE(encodeWith(reused, c.input) == coded);
        EXPECT_TRUE(decode(coded, static_cast<std::uint32_t>(c.input.size())).data == c.input);
    }
}

// The stream is the bare lh5 method: an independent LHA extractor must read it back when it
// is wrapped in a minimal archive.
TEST(LzhCoder, IndependentLhaExtractorReadsOurStream) {
    const char* candidates[] = {"/usr/bin/lhasa", "/usr/local/bin/lhasa"};
    std::string lhasa;
    for (const char* c : candidates)
        if (std::filesystem::exists(c)) lhasa = c;
    if (lhasa.empty()) GTEST_SKIP() << "lhasa is not installed";

    const Bytes input = textLike(70000, 15);
    const std::filesystem::path dir = testsupport::makeTempDir("lha");
    const std::filesystem::path archive = dir / "t.lzh";
    testsupport::writeFile(archive, txtest::wrapInLh5Archive("page.bin", input, txtest::lzhEncode(input)));
    ASSERT_EQ(txtest::runProgram({lhasa, "-xq", "t.lzh"}, dir), 0);
    const std::string back = testsupport::readFile(dir / "page.bin");
    EXPECT_TRUE(back == std::string(input.begin(), input.end()));
}

// `lha t` decodes every member of an archive with its own lh5 decoder and checks it against
// the CRC in the member's header, so it catches any stream of ours that an independent decoder
// reads differently. Sizes straddle the window (8 KiB) and the block buffer (16 KiB); random
// input fills a block with literals, runs fill it with long matches.
TEST(LzhCoder, IndependentLhaToolAcceptsOurStreamsAroundWindowAndBlockEdges) {
    const std::string lha = txtest::findProgram("lha");
    if (lha.empty())
        GTEST_SKIP() << "lha (package lhasa, installed by scripts/setup) is not on the PATH; "
                        "the check of our encoder by an independent LHA decoder did not run";

    struct Kind {
        const char* name;
        Bytes (*make)(std::size_t, unsigned);
    };
    const Kind kinds[] = {{"text", textLike}, {"random", randomBytes}, {"runs", runHeavy}};
    const std::size_t sizes[] = {8191, 8192, 8193, 16383, 16384, 16385, 3 * 16384 + 1};
    const std::filesystem::path dir = testsupport::makeTempDir("lha-test");
    unsigned seed = 100;
    Bytes someText;
    Bytes someTextCoded;
    for (const Kind& kind : kinds) {
        for (std::size_t size : sizes) {
            SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(size));
            const Bytes input = kind.make(size, seed++);
            const Bytes coded = txtest::lzhEncode(input);
            ASSERT_FALSE(coded.empty());
            testsupport::writeFile(dir / "t.lzh", txtest::wrapInLh5Archive("member.bin", input, coded));
            EXPECT_EQ(txtest::runProgram({lha, "t", "t.lzh"}, dir), 0);
            if (someText.empty()) {
                someText = input;
                someTextCoded = coded;
            }
        }
    }
    // The tool does fail a stream that decodes to other bytes.
    someTextCoded[someTextCoded.size() / 2] ^= 0x10;
    testsupport::writeFile(dir / "t.lzh", txtest::wrapInLh5Archive("member.bin", someText, someTextCoded));
    EXPECT_NE(txtest::runProgram({lha, "t", "t.lzh"}, dir), 0);
}

}  // namespace
