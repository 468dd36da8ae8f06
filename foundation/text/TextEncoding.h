#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/text/Encoding.h"

// A text file a user gives the suite (load files, key facts, designations, transcripts) is read by
// the one rule of plat::text::EncodingScan: UTF-16 with its mark, UTF-8 with or without its mark,
// else Windows-1252; a text that cannot be read for sure (UTF-16 without its mark, UTF-8 but for
// some bytes) is refused, naming why and where. Inside, the system's text is Windows-1252: a text
// in UTF-8 or UTF-16 is converted, and one holding characters Windows-1252 lacks is refused,
// naming them, rather than changed.
class CTextEncodingScan {
public:
    // The next bytes of the text, in order from its first; blocks may cut a character anywhere.
    void Feed(std::string_view bytes) { m_scan.feed(bytes); }
    // Call once after the last Feed.
    void Finish() { m_scan.finish(); }

    plat::text::Encoding Encoding() const { return m_scan.encoding(); }
    // The bytes of the byte-order mark before the text.
    std::size_t MarkLength() const { return m_scan.markLength(); }
    // Why the text cannot be read at all, or empty.
    std::string Unreadable() const { return m_scan.unreadable(); }
    // For a UTF-8 or UTF-16 text, the characters Windows-1252 lacks, each named once by its code
    // and its Unicode name, then the line where the first stands ("U+03A9 GREEK CAPITAL LETTER
    // OMEGA, U+03BC GREEK SMALL LETTER MU (the first on line 3)"); empty when all fit or the text
    // is Windows-1252. At most kMaxNamed are named, " and more" standing for the rest.
    std::string Unkeepable() const;
    // The message that refuses the file `name` (the system's text), or empty when it can be read.
    std::string Refusal(const std::string& name) const;

    static constexpr std::size_t kMaxNamed = plat::text::EncodingScan::kMaxNamed;

private:
    plat::text::EncodingScan m_scan;
};

// Reads a user's text file as Windows-1252 block by block, through `read` (bytes into a buffer:
// how many, 0 at the end, below 0 when the read failed), in the encoding a scan decided, its
// mark already passed.
class CUserTextReader {
public:
    using ReadFn = std::function<long(char* into, std::size_t room)>;

    void Start(plat::text::Encoding encoding, ReadFn read);
    // Up to `room` bytes of the text into `into`: how many, 0 at its end, below 0 when a read
    // failed. Never 0 before the end.
    long Read(char* into, std::size_t room);
    bool Converting() const { return m_encoding != plat::text::Encoding::Windows1252; }

private:
    plat::text::Encoding m_encoding = plat::text::Encoding::Windows1252;
    plat::text::Cp1252Decoder m_decoder;
    ReadFn m_read;
    std::string m_raw;
    std::string m_text;
    std::size_t m_taken = 0;
    bool m_end = false;
};

// A whole text in the system's Windows-1252, read as CTextEncodingScan decides (without its
// byte-order mark). False when it is refused, `text` then empty and `refusal` the message that
// refuses the file `name`.
bool UserTextToCp1252(std::string_view bytes, std::string& text, std::string& refusal,
                      const std::string& name = {});

// The message that refuses the file `name` (the system's text) for its unkeepable characters.
std::string UnkeepableTextMessage(const std::string& name, const std::string& unkeepable,
                                  const char* encoding = "UTF-8");
// The message that refuses the file `name` because it cannot be read for sure: `why` as
// CTextEncodingScan::Unreadable gives it.
std::string UnreadableTextMessage(const std::string& name, const std::string& why);
