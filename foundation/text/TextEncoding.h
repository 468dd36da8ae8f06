#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The code page of a text file a user gives the suite (load files, key facts, designations,
// transcripts). Programs on Linux write UTF-8, older ones Windows-1252, and neither marks it
// reliably: a text that starts with the UTF-8 byte-order mark, or whose bytes beyond ASCII all
// form UTF-8 sequences (at least one of them), is UTF-8; any other is Windows-1252, which every
// byte is. Inside, the system's text is Windows-1252: a UTF-8 text is converted, and one holding
// characters Windows-1252 lacks is refused, naming them, rather than changed.
class CTextEncodingScan {
public:
    // The next bytes of the text, in order from its first; blocks may cut a sequence anywhere.
    void Feed(std::string_view bytes);
    // Call once after the last Feed.
    void Finish();

    bool IsUtf8() const { return m_bom || (m_valid && m_multiByte); }
    bool HasByteOrderMark() const { return m_bom; }
    // For a UTF-8 text, the characters Windows-1252 lacks (and bytes that are no UTF-8 after a
    // byte-order mark), each named once by its code and its Unicode name, then the line where the
    // first stands ("U+03A9 GREEK CAPITAL LETTER OMEGA, U+03BC GREEK SMALL LETTER MU (the first on
    // line 3)"); empty when all fit or the text is Windows-1252. At most kMaxNamed are named,
    // " and more" standing for the rest. LF, CR LF and CR each end a line.
    std::string Unkeepable() const;

    static constexpr std::size_t kMaxNamed = 12;

private:
    void Scan(std::string_view bytes, bool last);
    void ScanSequences(std::string_view bytes, bool last);
    void Note(std::string_view sequence);
    void CountLineEnds(std::string_view bytes);

    std::string m_head;                  // the first bytes, until the byte-order mark is decided
    std::string m_pending;               // a sequence the last block cut off
    std::vector<std::string> m_outside;  // the unkeepable characters (or bytes), each once
    bool m_more = false;
    bool m_headDone = false;
    bool m_bom = false;
    bool m_valid = true;
    bool m_multiByte = false;
    // Lines are counted until the first unkeepable character is found, in the block being scanned.
    std::string_view m_block;
    std::size_t m_lineEnds = 0;
    bool m_afterCarriageReturn = false;
    std::size_t m_firstLine = 0;
};

// The length of the front of `block` that holds whole UTF-8 sequences: a sequence the block's
// end cuts off waits for the next read.
std::size_t WholeUtf8Length(std::string_view block);

// A whole text in the system's Windows-1252, read as CTextEncodingScan decides (without its
// byte-order mark). False, with `unkeepable` naming them, when the text is UTF-8 and holds
// characters Windows-1252 lacks; `text` is then empty.
bool UserTextToCp1252(std::string_view bytes, std::string& text, std::string& unkeepable);

// The message that refuses the file `name` (the system's text) for its unkeepable characters.
std::string UnkeepableTextMessage(const std::string& name, const std::string& unkeepable);
