/*
 * Checks the digests, CBinData, the two Blowfish contexts and the TZFC text encoders with
 * GoogleTest. Expected values come from fixed digests and vectors, from a reference compression
 * and from tables generated again inside a test. The helpers at the top turn digests and buffers
 * into strings that can be compared, and Ripemd160Stream drives either RIPEMD-160 compression over
 * the same pieces. Other tests pin down behaviour that stored data or callers rely on, such as the
 * word-reversed digest text, the counted zero after encoded text, and failed calls that leave an
 * output alone or a buffer empty.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "foundation/crypto/BinData.h"
#include "foundation/crypto/BlowfishClient.h"
#include "foundation/crypto/BlowfishCore.h"
#include "foundation/crypto/Ripemd160.h"
#include "foundation/crypto/Sha1.h"
#include "foundation/crypto/TzfcBlowfish.h"
#include "foundation/crypto/TzfcEncoders.h"
#include "foundation/crypto/tests/Ripemd160Reference.h"
#include "tools/testsupport/TestEnvironment.h"

namespace {

// Lower case, like the expected digest strings, and with a digit table of its own so that the
// SHA-1 tests do not lean on TZFC::ToHex.
std::string toHex(const std::uint8_t* bytes, std::size_t length) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        text.push_back(kDigits[bytes[i] >> 4]);
        text.push_back(kDigits[bytes[i] & 0xF]);
    }
    return text;
}

// `piece` must be at least 1, or the loop would not advance. An empty message makes no Update
// call, so its digest comes from Reset and Final alone.
std::string sha1Hex(const std::string& message, std::size_t piece) {
    TZFC::LSha1 sha;
    sha.Reset();
    for (std::size_t i = 0; i < message.size(); i += piece)
        sha.Update(message.data() + i, std::min(piece, message.size() - i));
    std::uint8_t digest[20];
    return toHex(sha.Final(digest), 20);
}

// RIPEMD-160 over pieces of any size, the way callers drive the three steps: whole blocks go
// to the compression straight from the caller's bytes (at whatever address they start), the
// rest waits in a 64-byte buffer. The final padding is done here with the given compression,
// so a digest made with the reference owes nothing to the library.
using Ripemd160CompressFunction = void (*)(std::uint32_t*, const std::uint8_t*);

// Good for one message: Finish changes the state and nothing sets it back. Between calls m_waiting
// stays below 64, and the first m_waiting bytes of m_block are the ones not yet compressed.
class Ripemd160Stream {
public:
    explicit Ripemd160Stream(Ripemd160CompressFunction compress) : m_compress(compress) {
        // The initial words come from the library whichever compression is given, and so does the
        // text form in Finish. Two streams with different compressions therefore differ only if
        // the compressions do.
        Ripemd160Init(m_state);
    }

    void Update(const std::uint8_t* bytes, std::size_t length) {
        m_length += length;
        if (m_waiting > 0) {
            // Takes no more than the block has room for: with 60 bytes waiting and 10 arriving, 4
            // complete the block and 6 are handled below.
            const std::size_t take = std::min(length, 64 - m_waiting);
            std::memcpy(m_block + m_waiting, bytes, take);
            m_waiting += take;
            bytes += take;
            length -= take;
            // The piece is used up without filling the block. Going on would reach the copy at the
            // end, which sets m_waiting to the 0 bytes left and so would lose the waiting ones.
            if (m_waiting < 64) return;
            m_compress(m_state, m_block);
            m_waiting = 0;
        }
        for (; length >= 64; bytes += 64, length -= 64) m_compress(m_state, bytes);
        // The buffer is empty at this point and fewer than 64 bytes are left, so the copy starts
        // at the front and fits.
        std::memcpy(m_block, bytes, length);
        m_waiting = length;
    }

    std::string Finish() {
        const std::uint64_t bits = std::uint64_t(m_length) * 8;
        std::uint8_t tail[128] = {};
        std::memcpy(tail, m_block, m_waiting);
        tail[m_waiting] = 0x80;
        // Up to 55 waiting bytes leave room for the marker and the 8-byte length in one block.
        // With 56 the length moves to bytes 120 to 127 of a second one.
        const std::size_t size = m_waiting < 56 ? 64 : 128;
        // The bit count is stored with its lowest byte first, unlike in SHA-1.
        for (int i = 0; i < 8; ++i) tail[size - 8 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
        for (std::size_t offset = 0; offset < size; offset += 64) m_compress(m_state, tail + offset);
        return Ripemd160ToHex(m_state);
    }

private:
    Ripemd160CompressFunction m_compress;
    std::uint32_t m_state[5];
    std::uint8_t m_block[64] = {};
    std::size_t m_waiting = 0;
    std::size_t m_length = 0;
};

// The usual lower-case digest text in the form Ripemd160ToHex gives: each 4-byte group
// reversed, upper case.
std::string ripemd160WordForm(const std::string& usual) {
    // Works on groups of 8 digits and takes their digit pairs from last to first, keeping the two
    // digits of a pair in order: "8eb208f7" becomes "F708B28E". The length of `usual` must be a
    // multiple of 8.
    std::string text;
    for (std::size_t group = 0; group < usual.size(); group += 8)
        for (int pair = 3; pair >= 0; --pair)
            for (int digit = 0; digit < 2; ++digit)
                text.push_back(static_cast<char>(std::toupper(usual[group + 2 * pair + digit])));
    return text;
}

// Uses the buffer's own length, so zero bytes inside or at the end become part of the string and
// show up in comparisons.
std::string bufferText(const CBinData& data) {
    return std::string(reinterpret_cast<const char*>(data.GetData()),
                       static_cast<std::size_t>(data.GetLength()));
}

}  // namespace

// ---------------------------------------------------------------- SHA-1

TEST(Sha1, GivesStandardDigestsWhateverThePieces) {
    const struct {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        // 55 waiting bytes need one final block, 56 to 63 two, 64 none waiting.
        {std::string(55, 'a'), "c1c8bbdc22796e28c0e15163d20899b65621d65a"},
        {std::string(56, 'a'), "c2db330f6083854c99d4b5bfb6e8f29f201be699"},
        {std::string(63, 'a'), "03f09f5b158a7a8cdad920bddc29b81c18a551f5"},
        {std::string(64, 'a'), "0098ba824b5c16427bd7a1122a5a442a25ec644d"},
        {std::string(1000, 'a'), "291e9a6c66994949b57ba5e650361e98fc36b1ba"},
    };
    for (const auto& c : cases) {
        // The sizes reach different paths in Update: single bytes go through the waiting block, 7
        // does not divide 64 and so straddles block ends, 64 uses the direct path for whole
        // blocks, and 100000 hands over each of these messages in one call.
        for (std::size_t piece : {std::size_t(1), std::size_t(7), std::size_t(64), std::size_t(100000)})
            EXPECT_EQ(sha1Hex(c.message, piece), c.digest)
                << c.message.size() << " bytes in pieces of " << piece;
    }
}

TEST(Sha1, SecondDigestIsRightOnlyAfterReset) {
    TZFC::LSha1 sha;
    std::uint8_t digest[20];
    sha.Reset();
    sha.Update("abc", 3);
    sha.Final(digest);

    // Final leaves the chaining words and the length counters as they are, so this second "abc"
    // carries on from the padded first message instead of starting afresh.
    sha.Update("abc", 3);
    EXPECT_NE(toHex(sha.Final(digest), 20), "a9993e364706816aba3e25717850c26c9cd0d89d");
    sha.Reset();
    sha.Update("abc", 3);
    EXPECT_EQ(toHex(sha.Final(digest), 20), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

// ---------------------------------------------------------------- RIPEMD-160

TEST(Ripemd160, Base64OfAbcGivesReversedWordForm) {
    std::string out;
    // "YWJj" is the Base64 form of "abc".
    ASSERT_TRUE(Base64Ripemd160Hex("YWJj", out));
    EXPECT_EQ(out, "F708B28E7A985DE08E4A049B87B0C698FC0B5AF1");
}

TEST(Ripemd160, StepsGiveStandardDigestAtFinalBlockBoundaries) {
    // Reference digests, word-reversed: 55 bytes need one final compression, 56 two.
    const struct {
        std::size_t length;
        const char* digest;
    } cases[] = {
        {55, "908C8A0D7685A4639F7EC9A76E3A25956567FF53"},
        {56, "B43423E770CC836CE179F9BE6C705354BE88B895"},
    };
    for (const auto& c : cases) {
        const std::string message(c.length, 'a');
        std::uint32_t state[5];
        Ripemd160Init(state);
        // The message is shorter than 64 bytes, so the final step takes all of it and no separate
        // compression comes first.
        Ripemd160Finish(state, reinterpret_cast<const std::uint8_t*>(message.data()),
                        static_cast<std::uint32_t>(c.length), 0);
        EXPECT_EQ(Ripemd160ToHex(state), c.digest) << c.length;
    }
}

TEST(Ripemd160, Base64FormDigestsOnlyTheLeftOverCountAsLength) {
    std::vector<std::uint8_t> bytes(100);
    // 100 bytes make one whole block and 36 left over, which is the smallest kind of case where
    // the left-over count and the total length part ways.
    for (int i = 0; i < 100; ++i) bytes[i] = static_cast<std::uint8_t>(i);
    const char* base64 =
        "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+"
        "P0BBQkNERUZHSElKS0xNTk9Q"
        "UVJTVFVWV1hZWltcXV5fYGFiYw==";

    std::uint32_t standard[5];
    Ripemd160Init(standard);
    Ripemd160Compress(standard, bytes.data());
    // The final step takes 100 mod 64 = 36 bytes from the pointer, the same as in the second
    // digest below. Only the length field differs: 800 bits here, 288 there.
    Ripemd160Finish(standard, bytes.data() + 64, 100, 0);
    EXPECT_EQ(Ripemd160ToHex(standard), "E6D2E58A14A5F3B169247F25494537B6EB4A8431");

    std::uint32_t stored[5];
    Ripemd160Init(stored);
    Ripemd160Compress(stored, bytes.data());
    Ripemd160Finish(stored, bytes.data() + 64, 36, 0);

    std::string out;
    ASSERT_TRUE(Base64Ripemd160Hex(base64, out));
    EXPECT_EQ(out, Ripemd160ToHex(stored));
    // Guards against a change to the total length, which would give the standard digest but no
    // longer match stored values.
    EXPECT_NE(out, Ripemd160ToHex(standard));
}

TEST(Ripemd160, Base64TextStoppingMidGroupLeavesOutputAlone) {
    std::string out = "unchanged";
    // Four symbols make a whole group and the fifth is left alone, so decoding fails before `out`
    // is assigned.
    EXPECT_FALSE(Base64Ripemd160Hex("YWJjZ", out));
    EXPECT_EQ(out, "unchanged");
}

TEST(Ripemd160, StepsGiveStandardDigests) {
    // Fed whole through the library's compression and final step, and in odd pieces through
    // the library's compression with the padding done by the test.
    const struct {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "9c1185a5c5e9fc54612808977ee8f548b2258d31"},
        {"a", "0bdc9d2d256b3ee9daae347be6f4dc835a467ffe"},
        {"abc", "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc"},
        {"message digest", "5d0689ef49d2fae572b881b123a85ffa21595f36"},
        {"abcdefghijklmnopqrstuvwxyz", "f71c27109c692c1b56bbdceb5b9d2865b3708dbc"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "12a053384a9c0c88e405a06c27dcf49ada62eb2b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "b0e20b6e3116640286ed3a87a5713079b21f5189"},
        {"1234567890123456789012345678901234567890"
         "1234567890123456789012345678901234567890",
         "9b752e45573d4b39f4dbd3323cab82bf63326bfb"},
        {std::string(1000000, 'a'), "52783243c1697bdbe16d37f97f68f08325dc1528"},
    };
    for (const auto& c : cases) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.message.data());
        const std::size_t length = c.message.size();
        std::uint32_t state[5];
        Ripemd160Init(state);
        std::size_t offset = 0;
        for (; length - offset >= 64; offset += 64) Ripemd160Compress(state, bytes + offset);
        // Passes the total length although the whole blocks are done, since the final step works
        // out the left-over count itself. The million-byte message is exactly 15625 blocks, so
        // there it copies nothing.
        Ripemd160Finish(state, bytes + offset, static_cast<std::uint32_t>(length), 0);
        EXPECT_EQ(Ripemd160ToHex(state), ripemd160WordForm(c.digest)) << length;

        Ripemd160Stream stream(Ripemd160Compress);
        // The piece sizes run 1, 14, 27, 40 and on to 105, then 21, so blocks begin at changing
        // offsets. `at` moves on by the old size before the next one is worked out.
        for (std::size_t at = 0, piece = 1; at < length; at += piece, piece = piece % 97 + 13)
            stream.Update(bytes + at, std::min(piece, length - at));
        EXPECT_EQ(stream.Finish(), ripemd160WordForm(c.digest)) << length;
    }
}

TEST(Ripemd160, CompressionMatchesPlainLoopOnRandomBytesInRandomPieces) {
    // A fixed seed gives the same bytes and pieces on each run, so a failure can be repeated.
    std::mt19937 random(160);
    auto randomBytes = [&random](std::size_t length) {
        std::vector<std::uint8_t> bytes(length);
        for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
        return bytes;
    };
    // Pieces of 1..maxPiece bytes, the same for both, so blocks start at any address.
    auto digestBoth = [&random](const std::vector<std::uint8_t>& bytes, std::size_t maxPiece) {
        Ripemd160Stream ours(Ripemd160Compress);
        Ripemd160Stream reference(ripemd160_reference::compress);
        std::uniform_int_distribution<std::size_t> pieces(1, maxPiece);
        // One piece size is drawn per turn and given to both streams. The last is cut to what
        // remains, and an empty message skips the loop.
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t piece = std::min(pieces(random), bytes.size() - at);
            ours.Update(bytes.data() + at, piece);
            reference.Update(bytes.data() + at, piece);
            at += piece;
        }
        return std::make_pair(ours.Finish(), reference.Finish());
    };

    // Covers the possible left-over counts several times, with the largest piece going from 1 to
    // 150 bytes, so pieces both smaller and larger than a block occur.
    for (std::size_t length = 0; length <= 300; ++length) {
        const auto [ours, reference] = digestBoth(randomBytes(length), 1 + length % 150);
        ASSERT_EQ(ours, reference) << length;
    }
    // The first length is a multiple of 64 and leaves nothing waiting; the second leaves 37 bytes.
    for (std::size_t length : {std::size_t(1) << 20, (std::size_t(3) << 20) + 37}) {
        const auto [ours, reference] = digestBoth(randomBytes(length), 100000);
        ASSERT_EQ(ours, reference) << length;
    }
}

// ---------------------------------------------------------------- CBinData

TEST(BinData, Base64BreaksLinesAfterEvery76Characters) {
    CBinData three;
    three.SetData("abc", 3);
    ASSERT_TRUE(three.EncodeBase64());
    // Four symbols and a terminating zero, which EncodeBase64 counts in the length.
    EXPECT_EQ(three.GetLength(), 5);
    EXPECT_STREQ(reinterpret_cast<const char*>(three.GetData()), "YWJj");

    CBinData line;
    line.SetData(std::string(57, 'x').data(), 57);
    ASSERT_TRUE(line.EncodeBase64());
    // 57 bytes make 19 groups, exactly 76 symbols. The line break is written even though no
    // further symbols follow it; the last 1 is the counted zero.
    EXPECT_EQ(line.GetLength(), 76 + 2 + 1);
    EXPECT_EQ(bufferText(line).substr(76), std::string("\r\n\0", 3));

    CBinData tail;
    tail.SetData(std::string(58, 'x').data(), 58);
    ASSERT_TRUE(tail.EncodeBase64());
    EXPECT_EQ(bufferText(tail).substr(76, 2), "\r\n");
    // The 58th byte starts a new line as a padded group of its own.
    EXPECT_EQ(bufferText(tail).substr(78), std::string("eA==\0", 5));

    CBinData empty;
    ASSERT_TRUE(empty.EncodeBase64());
    // Nothing to encode still gives the counted zero.
    EXPECT_EQ(empty.GetLength(), 1);
}

TEST(BinData, Base64RoundTripIgnoresLineBreaksAndPaddingTail) {
    std::string original;
    // The values run past 255 and wrap, and the first is zero, so the round trip covers binary
    // data and not just text.
    for (int i = 0; i < 200; ++i) original.push_back(static_cast<char>(i * 7));
    CBinData data;
    data.SetData(original.data(), static_cast<int>(original.size()));
    ASSERT_TRUE(data.EncodeBase64());
    ASSERT_NE(bufferText(data).find("\r\n"), std::string::npos);
    ASSERT_TRUE(data.DecodeBase64());
    EXPECT_EQ(bufferText(data), original);

    // Line breaks and blanks may stand inside a group of four, and decoding ends at the padding,
    // so the text after "QQ==" has no effect.
    const struct {
        const char* text;
        std::string bytes;
    } cases[] = {
        {"QQ==", "A"}, {"QUI=", "AB"}, {"QU\r\nJD", "ABC"}, {" Q U J D ", "ABC"}, {"QQ==ignored", "A"},
    };
    for (const auto& c : cases) {
        CBinData d;
        d.SetString(c.text);
        EXPECT_TRUE(d.DecodeBase64()) << c.text;
        EXPECT_EQ(bufferText(d), c.bytes) << c.text;
    }
}

TEST(BinData, Base64DecodeFailsWhenTextStopsMidGroup) {
    // These stop one, two and three symbols after the whole group "QUJD". Two or three symbols
    // would be enough for one or two bytes, but without their "=" they are refused as well.
    for (const char* text : {"QUJDR", "QUJDRA", "QUJDREU"}) {
        CBinData data;
        data.SetString(text);
        EXPECT_FALSE(data.DecodeBase64()) << text;
        // A failed decode drops the bytes of the groups before it too.
        EXPECT_EQ(data.GetLength(), 0) << text;
    }
}

TEST(BinData, HexRoundTripAndRefusesNonHexDigits) {
    const std::uint8_t bytes[] = {0x00, 0x0A, 0xFF, 0x7E};
    CBinData data;
    data.SetData(bytes, 4);
    ASSERT_TRUE(data.ToHex());
    // Eight digits and a counted zero; FromHex below takes this very buffer, zero included, and
    // gives back 4 bytes.
    EXPECT_EQ(data.GetLength(), 9);
    EXPECT_STREQ(reinterpret_cast<const char*>(data.GetData()), "000AFF7E");
    ASSERT_TRUE(data.FromHex());
    ASSERT_EQ(data.GetLength(), 4);
    EXPECT_EQ(std::memcmp(data.GetData(), bytes, 4), 0);

    CBinData lower;
    lower.SetString("0aff");
    ASSERT_TRUE(lower.FromHex());
    EXPECT_EQ(bufferText(lower), "\x0a\xff");

    CBinData bad;
    // The first digit is valid and the second is not. The failure empties the buffer and does not
    // keep the text.
    bad.SetString("0G11");
    EXPECT_FALSE(bad.FromHex());
    EXPECT_EQ(bad.GetLength(), 0);
}

TEST(BinData, ExtractBetweenNeedsEndMarkerAfterStartMarker) {
    CBinData data;
    data.SetString("head <Sign>ABC</Sign> tail");
    CBinData out;
    ASSERT_TRUE(data.ExtractBetween(out, "<Sign>", "</Sign>"));
    // The piece between the markers gets a zero that counts in its length.
    EXPECT_EQ(bufferText(out), std::string("ABC\0", 4));

    // Into the buffer itself.
    CBinData self;
    // Source and target are one object, so the piece has to outlive the replacement of the buffer
    // it lies in.
    self.SetString(("<Sign>" + std::string(300, 'x') + "</Sign>").c_str());
    ASSERT_TRUE(self.ExtractBetween(self, "<Sign>", "</Sign>"));
    EXPECT_EQ(bufferText(self), std::string(300, 'x') + std::string(1, '\0'));

    CBinData reversed;
    // Both markers are present, but the end marker stands only before the start marker.
    reversed.SetString("</Sign> then <Sign>ABC");
    EXPECT_FALSE(reversed.ExtractBetween(out, "<Sign>", "</Sign>"));
    EXPECT_FALSE(data.ExtractBetween(out, "<Sign>", "</Missing>"));

    CBinData unterminated;
    // The count of 8 covers the characters and no terminating zero; a buffer without one is
    // refused even though both markers are there.
    unterminated.SetData("<a>x</a>", 8);
    EXPECT_FALSE(unterminated.ExtractBetween(out, "<a>", "</a>"));
}

TEST(BinData, GrowsByTheLargerOfCountAndStepKeepingContents) {
    CBinData data;
    std::string sixty(60, 's');
    ASSERT_TRUE(data.Append(sixty.data(), 60));
    // The step of 64 is larger than the 60 bytes asked for, so the step decides the capacity.
    EXPECT_EQ(data.GetCapacity(), 64);
    // A count of -1 takes the length from the terminating zero. The 70 bytes no longer fit, and
    // the new capacity is the 60 bytes in use plus the step of 64, not the old capacity plus 64.
    ASSERT_TRUE(data.Append("0123456789", -1));
    EXPECT_EQ(data.GetCapacity(), 124);
    EXPECT_EQ(bufferText(data), sixty + "0123456789");

    // Appending nothing is reported as a failure and leaves the contents as they were.
    EXPECT_FALSE(data.AppendBytes("x", 0));
    EXPECT_EQ(data.GetLength(), 70);

    CBinData bytes;
    // With a step of 0 the count decides, so each single byte enlarges the buffer by exactly one
    // and it is full after the third.
    bytes.SetGrowBy(0);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(bytes.AppendByte(static_cast<std::uint8_t>('a' + i)));
    EXPECT_EQ(bytes.GetCapacity(), 3);
    EXPECT_EQ(bufferText(bytes), "abc");

    // Appending a full buffer to itself must copy before growing.
    ASSERT_TRUE(bytes.AppendBinData(bytes));
    EXPECT_EQ(bufferText(bytes), "abcabc");

    // SetLength drops the contents whenever it must grow.
    ASSERT_TRUE(bytes.SetLength(10));
    EXPECT_EQ(bufferText(bytes), std::string(10, '\0'));
}

TEST(BinData, LoadFileAppendsZeroCountedOnlyOnRequest) {
    const auto path = testsupport::testRoot() / "data.bin";
    // The explicit count of 4 keeps the zero in the middle, which a plain C string would end at.
    testsupport::writeFile(path, std::string("ab\0c", 4));
    CBinData plain;
    ASSERT_TRUE(plain.LoadFile(path.string(), false));
    EXPECT_EQ(plain.GetLength(), 4);
    // Reads one byte past the counted length on purpose: the closing zero is there even when it is
    // not counted.
    EXPECT_EQ(plain.GetData()[4], 0);
    CBinData counted;
    ASSERT_TRUE(counted.LoadFile(path.string(), true));
    EXPECT_EQ(bufferText(counted), std::string("ab\0c\0", 5));

    CBinData missing;
    EXPECT_FALSE(missing.LoadFile((testsupport::testRoot() / "none.bin").string(), false));
}

// ---------------------------------------------------------------- Blowfish

namespace {

// Published test vectors (key, plain, cipher as big-endian numbers), checked against an
// independent implementation. Their keys hold no zero byte, so they pass as key texts.
struct BlowfishVector {
    // Eight key bytes and a closing zero, because CBlowfishClient::Initialize takes the key as a
    // text without a length.
    std::uint8_t key[9];
    std::uint32_t plain[2];
    std::uint32_t cipher[2];
};
const BlowfishVector kBlowfishVectors[] = {
    {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0}, {0xFFFFFFFF, 0xFFFFFFFF}, {0x51866FD5, 0xB85ECB8A}},
    {{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0}, {0x11111111, 0x11111111}, {0x61F9C380, 0x2281B096}},
    {{0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10, 0}, {0x01234567, 0x89ABCDEF}, {0x0ACEAB0F, 0xC6A0A28D}},
    {{0x7C, 0xA1, 0x10, 0x45, 0x4A, 0x1A, 0x6E, 0x57, 0}, {0x01A1D6D0, 0x39776742}, {0x59C68245, 0xEB05282B}},
};

std::uint32_t littleEndianWord(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

}  // namespace

TEST(BlowfishClient, MatchesPublishedVectorsAsHalves) {
    for (const auto& v : kBlowfishVectors) {
        CBlowfishClient bf;
        bf.Initialize(reinterpret_cast<const char*>(v.key));
        // Encipher and Decipher work in place on the two halves, so the second call starts from
        // the first one's result and must lead back to the plain values.
        std::uint32_t left = v.plain[0], right = v.plain[1];
        bf.Encipher(left, right);
        EXPECT_EQ(left, v.cipher[0]);
        EXPECT_EQ(right, v.cipher[1]);
        bf.Decipher(left, right);
        EXPECT_EQ(left, v.plain[0]);
        EXPECT_EQ(right, v.plain[1]);
    }
}

TEST(BlowfishClient, BlockBytesAreLittleEndianHalves) {
    // The published plain block 01234567 89ABCDEF stored as a block in memory: each half
    // is read little-endian, so its bytes are reversed within each half.
    const auto& v = kBlowfishVectors[2];
    const std::uint8_t block[8] = {0x67, 0x45, 0x23, 0x01, 0xEF, 0xCD, 0xAB, 0x89};
    // The byte order is settled here by the caller; the cipher itself sees only the two numbers.
    std::uint32_t left = littleEndianWord(block), right = littleEndianWord(block + 4);
    CBlowfishClient bf;
    bf.Initialize(reinterpret_cast<const char*>(v.key));
    bf.Encipher(left, right);
    EXPECT_EQ(left, 0x0ACEAB0Fu);
    EXPECT_EQ(right, 0xC6A0A28Du);
    EXPECT_EQ(littleEndianWord(block), 0x01234567u);
}

TEST(BlowfishClient, OnlyFirst72KeyBytesCountAndShortKeysRepeat) {
    const std::string base(72, 'k');
    const auto encipherWith = [](const std::string& key) {
        CBlowfishClient bf;
        bf.Initialize(key.c_str());
        std::uint32_t left = 0x12345678, right = 0x9ABCDEF0;
        bf.Encipher(left, right);
        // Joins both halves into one number, so that a difference in either half counts.
        return (std::uint64_t(left) << 32) | right;
    };
    EXPECT_EQ(encipherWith(base + "x"), encipherWith(base + "yz"));
    // The keys differ in their 72nd byte only, which shows that this byte still counts. The line
    // above shows that the 73rd does not.
    EXPECT_NE(encipherWith(base), encipherWith(std::string(71, 'k') + "x"));
    // A short key is repeated until the schedule has enough bytes, so a text and its doubled form
    // give the same tables.
    EXPECT_EQ(encipherWith("abcd"), encipherWith("abcdabcd"));
}

TEST(BlowfishClient, StaticContextIsSeparateFromObjects) {
    const auto& v = kBlowfishVectors[1];
    // Generic, so that it takes a lambda around an object as well as the address of a static
    // function.
    const auto enciphersVector = [&](auto encipher) {
        std::uint32_t left = v.plain[0], right = v.plain[1];
        encipher(left, right);
        return left == v.cipher[0] && right == v.cipher[1];
    };
    CBlowfishClient object;
    object.Initialize(reinterpret_cast<const char*>(v.key));
    // The static key is set after the object's and the object must still give the vector. The
    // second half swaps the roles, so a shared table would show in either direction.
    CBlowfishClient::StaticInitialize("a static key");
    EXPECT_TRUE(enciphersVector([&](std::uint32_t& l, std::uint32_t& r) { object.Encipher(l, r); }));
    EXPECT_FALSE(enciphersVector(&CBlowfishClient::StaticEncipher));

    CBlowfishClient::StaticInitialize(reinterpret_cast<const char*>(v.key));
    object.Initialize("an object key");
    EXPECT_TRUE(enciphersVector(&CBlowfishClient::StaticEncipher));
    EXPECT_FALSE(enciphersVector([&](std::uint32_t& l, std::uint32_t& r) { object.Encipher(l, r); }));
}

// ---------------------------------------------------------------- TZFC encoders and Blowfish

TEST(TzfcEncoders, EncodeBytesAsDocumented) {
    const std::uint8_t twoBytes[] = {10, 255};
    EXPECT_EQ(TZFC::ToHex(twoBytes, 2), "0aff");
    EXPECT_EQ(TZFC::ToHex(twoBytes, 0), "");

    EXPECT_EQ(TZFC::ToBase64("a", 1), "YQ==");
    EXPECT_EQ(TZFC::ToBase64("ab", 2), "YWI=");
    EXPECT_EQ(TZFC::ToBase64("abc", 3), "YWJj");
    // 60 bytes make 80 symbols, more than the 76 after which CBinData breaks the line.
    EXPECT_EQ(TZFC::ToBase64(std::string(60, 'x').data(), 60).find('\n'), std::string::npos);

    const std::uint8_t ff = 0xFF;
    EXPECT_EQ(TZFC::ToBase32(&ff, 1), "96");
    // 40 bits make 8 symbols. The one dash stands after the fourth, and none follows the eighth.
    EXPECT_EQ(TZFC::ToBase32("hello", 5), "QBW0-25DS");
    std::uint8_t digest[20];
    for (int i = 0; i < 20; ++i) digest[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(TZFC::ToBase32(digest, 20), "AAAT-EA2E-AYDA-RCAK-BJFT-2DJR-B6JB-CETX");
    EXPECT_EQ(TZFC::ToBase32(digest, -1), "");
}

TEST(TzfcBlowfish, TablesComeFromTheDocumentedGenerator) {
    // Regenerate the initial tables: SHA-1 of the seed text and a big-endian counter,
    // five big-endian words per digest.
    static std::uint32_t p[blowfish::kPWords];
    static std::uint32_t s[4][blowfish::kSBoxWords];
    std::vector<std::uint32_t> words;
    const std::string seed = "TZFC LBlowfish initial tables";
    // 1042 words are Blowfish's 18 P words and four S-boxes of 256. 209 digests give 1045, so the
    // last three words are not used.
    for (std::uint32_t counter = 0; words.size() < 1042; ++counter) {
        std::string input = seed;
        for (int shift = 24; shift >= 0; shift -= 8) input.push_back(static_cast<char>(counter >> shift));
        TZFC::LSha1 sha;
        sha.Reset();
        sha.Update(input.data(), input.size());
        std::uint8_t digest[20];
        sha.Final(digest);
        for (int i = 0; i < 5; ++i)
            words.push_back(std::uint32_t(digest[4 * i]) << 24 | std::uint32_t(digest[4 * i + 1]) << 16 |
                            std::uint32_t(digest[4 * i + 2]) << 8 | digest[4 * i + 3]);
    }
    // The P words come first in the stream and the four boxes follow in order.
    std::copy(words.begin(), words.begin() + blowfish::kPWords, p);
    for (int box = 0; box < 4; ++box)
        std::copy(words.begin() + blowfish::kPWords + box * 256,
                  words.begin() + blowfish::kPWords + (box + 1) * 256, s[box]);

    std::uint32_t contextP[blowfish::kPWords];
    std::vector<std::uint32_t> contextS(4 * blowfish::kSBoxWords);
    blowfish::Context reference;
    // The context holds pointers to these arrays, so they have to live as long as it is used.
    reference.p = contextP;
    for (int box = 0; box < 4; ++box) reference.s[box] = contextS.data() + box * blowfish::kSBoxWords;
    const std::uint8_t key[] = "case export key";
    // The count leaves out the literal's closing zero, which is not part of the key.
    blowfish::keySchedule(reference, p, s, key, sizeof key - 1);

    TZFC::LBlowfish bf;
    ASSERT_TRUE(bf.IsValid());
    bf.SetKey(key, sizeof key - 1);
    for (std::uint32_t i = 0; i < 4; ++i) {
        // Both ciphers get equal copies of four different blocks, as each works in place on its
        // own pair.
        std::uint32_t l1 = i * 0x01010101u, r1 = ~i, l2 = l1, r2 = r1;
        blowfish::encipher(reference, l1, r1);
        bf.EncipherBlock(l2, r2);
        EXPECT_EQ(l1, l2);
        EXPECT_EQ(r1, r2);
    }

    // Its own tables: the same key enciphers differently from the published tables.
    CBlowfishClient published;
    // Reads the same key as a text, so its closing zero ends it after the same bytes that SetKey
    // was given.
    published.Initialize(reinterpret_cast<const char*>(key));
    std::uint32_t l1 = 1, r1 = 2, l2 = 1, r2 = 2;
    published.Encipher(l1, r1);
    bf.EncipherBlock(l2, r2);
    EXPECT_NE((std::uint64_t(l1) << 32) | r1, (std::uint64_t(l2) << 32) | r2);
}

TEST(TzfcBlowfish, EnciphersWholeBlocksAndLeavesTail) {
    TZFC::LBlowfish bf;
    bf.SetKey("key", 3);
    const std::string original = "twelve bytes";
    std::string buffer = original;
    // 12 bytes are one whole block and a tail of 4, which both directions must leave alone.
    bf.Encipher(buffer.data(), 12);
    EXPECT_NE(buffer.substr(0, 8), original.substr(0, 8));
    EXPECT_EQ(buffer.substr(8), original.substr(8));
    bf.Decipher(buffer.data(), 12);
    EXPECT_EQ(buffer, original);

    // Bytes are little-endian halves.
    std::uint32_t left = 0x64636261, right = 0x68676665;  // "abcdefgh"
    // Enciphers the same eight bytes as two numbers here and as memory below; equal results fix
    // the byte order of the buffer form.
    bf.EncipherBlock(left, right);
    std::string block = "abcdefgh";
    bf.Encipher(block.data(), 8);
    EXPECT_EQ(littleEndianWord(reinterpret_cast<const std::uint8_t*>(block.data())), left);
    EXPECT_EQ(littleEndianWord(reinterpret_cast<const std::uint8_t*>(block.data()) + 4), right);

    const std::string longKey(72, 'q');
    TZFC::LBlowfish a, b;
    // The two keys differ in length and content only after their first 72 bytes, so they must give
    // the same tables.
    a.SetKey((longKey + "1").data(), 73);
    b.SetKey((longKey + "22").data(), 74);
    std::uint32_t la = 5, ra = 6, lb = 5, rb = 6;
    a.EncipherBlock(la, ra);
    b.EncipherBlock(lb, rb);
    EXPECT_EQ(la, lb);
    EXPECT_EQ(ra, rb);
}
