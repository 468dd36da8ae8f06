/*
 * Turns text bytes into characters one at a time, holding a lead byte until its trail arrives and
 * dropping the bytes that a skip count covers.
 */
#include "platform/text/RtfTextBytes.h"

namespace plat::text {

void RtfTextBytes::skipStandIns(int count) {
    m_skip = count > 0 ? count : 0;
    m_skipTrail = false;
}

void RtfTextBytes::endStandIns() {
    m_skip = 0;
    m_skipTrail = false;
}

bool RtfTextBytes::skipWord() {
    // The trail a skipped lead byte waited for did not come: the word is no part of it.
    m_skipTrail = false;
    if (m_skip == 0) return false;
    --m_skip;
    return true;
}

bool RtfTextBytes::interrupt(char32_t& character) {
    if (m_lead < 0) return false;
    m_lead = -1;
    character = U'\uFFFD';
    return true;
}

bool RtfTextBytes::read(unsigned char byte, const CodePage& page, char32_t& character) {
    if (m_lead >= 0) {
        // The trail is read with the page that was current at the lead, even if another is passed
        // now.
        character = m_leadPage->character(static_cast<unsigned char>(m_lead), byte);
        m_lead = -1;
        return true;
    }
    if (m_skipTrail) {
        m_skipTrail = false;
        return false;
    }
    if (m_skip > 0) {
        --m_skip;
        if (page.leads(byte)) {
            m_skipTrail = true;
            // A two-byte character is skipped whole: a count of 2 is used up by both bytes, and
            // with a count of 1 the trail is dropped as well.
            if (m_skip > 0) --m_skip;
        }
        return false;
    }
    if (page.leads(byte)) {
        m_lead = byte;
        m_leadPage = &page;
        return false;
    }
    character = page.character(byte);
    return true;
}

}  // namespace plat::text
