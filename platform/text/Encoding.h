#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat::text {

// What a text file a user gives the suite is written in.
enum class Encoding { Windows1252, Utf8, Utf16LE, Utf16BE };

// The one rule by which the suite reads a text file a user gives it (a transcript, a load file,
// designations, a text exhibit):
// - a UTF-16 byte-order mark means UTF-16 of that byte order, the UTF-8 mark UTF-8;
// - without a mark, a text whose bytes beyond ASCII mostly form UTF-8 sequences (more sequences
//   than stray bytes) is UTF-8, any other Windows-1252, which every byte is;
// - a text cannot be read when it looks like UTF-16 without its mark (NUL bytes in every other
//   place: nothing tells its byte order for sure), also behind the UTF-8 mark, when it is UTF-8
//   but for some bytes, or UTF-16 with a half of a character. Each such byte is named with its
//   line (LF, CR LF and CR each end a line), so that the user can mend the file; it is never
//   guessed at.
// The text is fed in blocks, cut anywhere.
class EncodingScan {
public:
    // Something of the text, named with the line it stands on (from 1).
    struct Found {
        std::size_t line = 0;
        char32_t value = 0;  // a stray byte or UTF-16 unit, or a character
    };
    static constexpr std::size_t kMaxNamed = 12;

    void feed(std::string_view bytes);
    // Call once after the last feed.
    void finish();

    Encoding encoding() const { return m_encoding; }
    // The bytes of the byte-order mark in front of the text (0, 2 or 3).
    std::size_t markLength() const { return m_markLength; }
    // The text looks like UTF-16 without its mark (one of the reasons it cannot be read).
    bool unmarkedUtf16() const { return m_unmarkedUtf16; }
    // Why the text cannot be read ("it is UTF-8 but for 1 byte that is not: line 40 byte 0xFF"),
    // or empty when it can.
    std::string unreadable() const;
    // For a UTF-8 or UTF-16 text, the characters Windows-1252 lacks, each once with the line it
    // first stands on, in the order they first appear; at most kMaxNamed, `moreOutside` telling
    // of more. Empty for a Windows-1252 text.
    const std::vector<Found>& outsideCp1252() const { return m_outside; }
    bool moreOutside() const { return m_moreOutside; }

private:
    void scanUtf8(std::string_view bytes);
    void scanUtf16(std::string_view bytes);
    void utf8Sequence(char32_t codePoint);
    void strayByte(unsigned char byte);
    void unit(char16_t u);
    void lineEnd(unsigned char c);
    void noteOutside(char32_t codePoint);

    std::string m_head;  // the first bytes, until the mark is decided
    bool m_headDone = false;
    bool m_finished = false;
    Encoding m_encoding = Encoding::Windows1252;
    std::size_t m_markLength = 0;
    bool m_utf16 = false;
    bool m_utf8Marked = false;

    std::size_t m_line = 1;
    bool m_afterCr = false;

    // UTF-8: the sequence in progress (its bytes, how many it needs), what was met.
    unsigned char m_seq[4] = {};
    std::size_t m_seqLength = 0;
    std::size_t m_seqNeeded = 0;
    std::uint64_t m_sequences = 0;
    std::uint64_t m_strays = 0;
    // NUL bytes at even and odd places, counted from the first byte.
    std::uint64_t m_offset = 0;
    std::uint64_t m_nulEven = 0;
    std::uint64_t m_nulOdd = 0;

    // UTF-16: a byte waiting for its partner, a high surrogate waiting for its low one.
    int m_oddByte = -1;
    char16_t m_high = 0;

    std::vector<Found> m_strayNamed;
    std::vector<Found> m_outside;
    bool m_moreOutside = false;
    bool m_lonelyEnd = false;  // UTF-16 that ends in the middle of a unit
    bool m_unmarkedUtf16 = false;
    bool m_utf16BehindUtf8Mark = false;
};

// A text in `encoding` (without its mark) in Windows-1252, block by block: a character the end of
// a block cuts waits for the next. Characters the code page lacks, and what is no character of
// the encoding, become '?' (the scan above has refused such a text before it is read).
class Cp1252Decoder {
public:
    explicit Cp1252Decoder(Encoding encoding = Encoding::Windows1252) : m_encoding(encoding) {}
    // Appends the Windows-1252 text of `bytes` to `out`. `last`: no more bytes follow, so that
    // what waits is given as '?'. Never more bytes out than in, counting what waited.
    void decode(std::string_view bytes, std::string& out, bool last = false);

private:
    Encoding m_encoding;
    std::string m_pending;
    std::u16string m_units;
};

}  // namespace plat::text
