#pragma once
#include "platform/text/CodePage.h"

namespace plat::text {

// The text bytes of an RTF document (\'hh and plain bytes) as characters of the code page in
// force, with the stand-ins that follow a \uN skipped. A lead byte of a double-byte code page
// waits for its trail. \ucN counts bytes, and a control word standing in counts as one; a pair is
// skipped whole even where the count ends after its lead, since half a character is none. Shared
// by the RTF readers so that they read the same text.
class RtfTextBytes {
public:
    // After \uN: the next `count` bytes or words stand in for it and are skipped.
    void skipStandIns(int count);
    // A group ends the stand-ins.
    void endStandIns();
    bool skipping() const { return m_skip > 0 || m_skipTrail; }
    // A control word or symbol where a stand-in may stand: true when it is one, and skipped.
    bool skipWord();
    // Something that is no text byte came (a control word, a brace): a lead byte still waiting for
    // its trail is no character, given as U+FFFD (true).
    bool interrupt(char32_t& character);
    // One byte of text in `page`: true with the character it completes; false for a byte skipped,
    // or a lead byte whose trail comes next (read in the lead's code page).
    bool read(unsigned char byte, const CodePage& page, char32_t& character);

private:
    const CodePage* m_leadPage = nullptr;
    int m_lead = -1;
    int m_skip = 0;
    bool m_skipTrail = false;  // a skipped lead byte's trail comes next
};

}  // namespace plat::text
