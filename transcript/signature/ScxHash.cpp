/*
 * Feeds the text of a page range into a RIPEMD-160 state and hands back the five state words. Text
 * flows from GetHashOnRange line by line through AddLine and AddText, which normalise it, to
 * Update, which cuts the stream into 64-byte blocks. The state, the block buffer and the two
 * counters are members, so Reset has to come before the first line and Finish after the last.
 */
#include "transcript/signature/ScxHash.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"
#include "foundation/crypto/Ripemd160.h"
#include "transcript/container/TXFile.h"

namespace {

constexpr std::size_t kLineLimit = 255;

}  // namespace

void CScxHash::Reset() {
    Ripemd160Init(m_state);
    std::memset(m_block, 0, sizeof m_block);
    m_nBuffered = 0;
    m_nTotal = 0;
}

int CScxHash::GetHashOnRange(CTXFile* tx, int first, int last, std::uint32_t digest[5]) {
    Reset();
    const int pageCount = tx->GetPageCount();
    // An empty range such as 3 to 2 passes this test when the transcript has more than two pages;
    // the loop then does nothing and the digest is that of an empty stream.
    if (last >= pageCount || first < 0) {
        const std::string text = "CTxHash::GetHashOnRange: page range (" + std::to_string(first) + "-" +
                                 std::to_string(last) + ") exceeds transcript page range";
        VXLogPPError(WithLogLocation(text, "txhash", 66, __PRETTY_FUNCTION__).c_str());
        return 0;
    }
    for (int index = first; index <= last; ++index) {
        CTranscriptPage* page = tx->GetPage(static_cast<std::uint16_t>(index));
        // Pages hashed so far stay in m_state, which does no harm because the next call starts
        // with Reset.
        if (!page) return 0;
        for (const CNumberedLine* line = page->GetFirstLine(); line; line = line->GetNext()) {
            AddLine(line->GetText().c_str(), line->GetText().size());
        }
        tx->ReleasePage(page);
    }
    Finish(digest);
    return 1;
}

void CScxHash::AddLine(const char* text, std::size_t length) {
    // The text ends at its first zero byte, as the stored line does.
    length = std::min({length, kLineLimit, std::strlen(text)});
    std::size_t start = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] == '\n') {
            AddText(text + start, i - start);
            start = i + 1;
        }
    }
    // The last piece is added even when empty: "a\n" gives "a", a blank and one more blank.
    AddText(text + start, length - start);
}

// A piece of blanks alone still adds one blank. "  ab " becomes "ab " and adds 3 to m_nTotal.
void CScxHash::AddText(const char* piece, std::size_t length) {
    std::size_t begin = 0;
    while (begin < length && piece[begin] == ' ') ++begin;
    std::size_t end = length;
    while (end > begin && piece[end - 1] == ' ') --end;
    Update(reinterpret_cast<const std::uint8_t*>(piece + begin), end - begin);
    const std::uint8_t blank = ' ';
    Update(&blank, 1);
    m_nTotal += static_cast<std::uint32_t>(end - begin + 1);
}

void CScxHash::Update(const std::uint8_t* bytes, std::size_t length) {
    if (m_nBuffered) {
        // With 60 bytes buffered and 10 arriving, 4 complete the block and the other 6 start the
        // next one. Between calls m_nBuffered stays within 0 to 63.
        const std::size_t take = std::min<std::size_t>(64 - m_nBuffered, length);
        std::memcpy(m_block + m_nBuffered, bytes, take);
        m_nBuffered = static_cast<std::uint8_t>(m_nBuffered + take);
        bytes += take;
        length -= take;
        if (m_nBuffered < 64) return;
        Ripemd160Compress(m_state, m_block);
        m_nBuffered = 0;
    }
    while (length >= 64) {
        Ripemd160Compress(m_state, bytes);
        bytes += 64;
        length -= 64;
    }
    std::memcpy(m_block, bytes, length);
    m_nBuffered = static_cast<std::uint8_t>(length);
}

void CScxHash::Finish(std::uint32_t digest[5]) {
    // The unfinished block is still in m_block; m_nTotal tells how many bytes the whole stream
    // had.
    Ripemd160Finish(m_state, m_block, m_nTotal, 0);
    std::memcpy(digest, m_state, sizeof m_state);
}
