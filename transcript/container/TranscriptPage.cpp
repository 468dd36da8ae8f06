/*
 * Decodes the bytes of a container item into a page of numbered lines and answers questions about
 * its physical lines, the pieces a numbered line falls into at its line feeds. Both ways of making
 * a page add lines through AppendLine, which keeps the links and counts in step with the line
 * list. Decoding goes through a bounds-checked reader, and a record that runs past the end
 * discards the page. Line flags come from the item or from ClassifyLines, which carries the flags
 * of one line on to the next.
 */
#include "transcript/container/TranscriptPage.h"

#include <algorithm>

namespace {

// Little-endian reader over one page item that refuses to run past its end.
class ItemReader {
public:
    // Keeps a pointer and copies nothing, so the bytes must outlive the reader.
    ItemReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    // Cannot wrap: a read checks the remaining size before it moves m_pos, so m_pos never passes
    // m_size.
    std::size_t left() const { return m_size - m_pos; }
    bool u8(std::uint32_t& v) { return read(1, v); }
    bool u16(std::uint32_t& v) { return read(2, v); }
    bool u32(std::uint32_t& v) { return read(4, v); }
    // On failure neither the position nor `out` changes. A length of 0 succeeds, even at the very
    // end, and gives an empty text.
    bool text(std::size_t n, std::string& out) {
        if (left() < n) return false;
        out.assign(reinterpret_cast<const char*>(m_data + m_pos), n);
        m_pos += n;
        return true;
    }

private:
    bool read(int bytes, std::uint32_t& v) {
        if (left() < static_cast<std::size_t>(bytes)) return false;
        v = 0;
        // Lowest byte first: 34 12 (hex) gives 0x1234.
        for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(m_data[m_pos + i]) << (8 * i);
        m_pos += static_cast<std::size_t>(bytes);
        return true;
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

int countLineFeeds(const std::string& text, std::size_t limit) {
    const std::size_t end = std::min(limit, text.size());
    return static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n'));
}

}  // namespace

CTranscriptPage::CTranscriptPage(std::uint32_t pageNumber, std::uint32_t pageFlags,
                                 std::vector<std::unique_ptr<CNumberedLine>> lines, std::string header,
                                 std::string footer)
    : m_nPageNumber(pageNumber),
      m_nPageFlags(pageFlags),
      m_header(std::move(header)),
      m_footer(std::move(footer)) {
    // Null entries in the list are skipped, so the page may end up with fewer lines than were
    // passed.
    m_lines.reserve(lines.size());
    for (auto& line : lines)
        if (line) AppendLine(std::move(line));
}

// A text with n line feeds counts as n + 1 physical lines, so "a\n" is two, the second empty. The
// raw next pointers stay valid when the vector grows, because it moves the owning pointers and not
// the lines.
void CTranscriptPage::AppendLine(std::unique_ptr<CNumberedLine> line) {
    const std::string& text = line->GetText();
    m_nPhysicalLines += 1 + countLineFeeds(text, text.size());
    if (line->m_label) {
        ++m_nLabelledLines;
        if (line->m_label->size() > m_longestLabel.size()) m_longestLabel = *line->m_label;
    }
    // Must precede push_back, while back() is still the previous line.
    if (!m_lines.empty()) m_lines.back()->m_pNext = line.get();
    m_lines.push_back(std::move(line));
}

// Deletes the pages chained behind this one as well. Each step takes the successor out of a page
// before that page is deleted, so its own destructor finds no chain left.
CTranscriptPage::~CTranscriptPage() {
    // Unlink the chain iteratively so that a long chain does not recurse deeply.
    std::unique_ptr<CTranscriptPage> next = std::move(m_nextInChain);
    while (next) next = std::move(next->m_nextInChain);
}

// The parts after the line records are optional: header and footer when any bytes remain,
// page flags when at least four remain, line flags when more than four remained.
std::unique_ptr<CTranscriptPage> CTranscriptPage::FromItem(const std::uint8_t* data, std::size_t size,
                                                           std::uint16_t pageIndex, std::uint32_t pageNumber,
                                                           bool& hasLineFlags) {
    hasLineFlags = false;
    std::unique_ptr<CTranscriptPage> page(new CTranscriptPage);
    page->m_nPageIndex = pageIndex;
    page->m_nPageNumber = pageNumber;
    ItemReader in(data, size);
    std::uint32_t lineCount = 0;
    if (!in.u16(lineCount)) return nullptr;
    // The count is a 16-bit value, so a damaged one reserves room for at most 65535 pointers.
    page->m_lines.reserve(lineCount);
    for (std::uint32_t i = 0; i < lineCount; ++i) {
        std::uint32_t number = 0;
        std::uint32_t textLength = 0;
        std::uint32_t labelLength = 0;
        std::string text;
        std::string label;
        // A record is number (2 bytes), text length (2), text, label length (1) and label, so the
        // smallest takes 5 bytes.
        if (!in.u16(number) || !in.u16(textLength) || !in.text(textLength, text) || !in.u8(labelLength) ||
            !in.text(labelLength, label))
            return nullptr;
        std::optional<std::string> optionalLabel;
        // A zero length means no label at all, not an empty one; otherwise AppendLine would count
        // the line as labelled.
        if (labelLength != 0) optionalLabel = std::move(label);
        // Only the low byte of the stored number is the line number: 0x0119 gives 25.
        page->AppendLine(std::make_unique<CNumberedLine>(static_cast<int>(number & 0xFF), std::move(text),
                                                         std::move(optionalLabel)));
    }
    if (in.left() == 0) return page;

    std::uint32_t length = 0;
    // Header and footer come as a pair: once bytes follow the lines, a missing footer length fails
    // the page.
    if (!in.u16(length) || !in.text(length, page->m_header) || !in.u16(length) ||
        !in.text(length, page->m_footer))
        return nullptr;
    if (in.left() < 4) return page;
    // Must be decided before the flags are read, which uses up four bytes. With 4 bytes left there
    // are page flags alone; a page of 25 lines with both has 54 left.
    const bool lineFlagsFollow = in.left() > 4;
    in.u32(page->m_nPageFlags);
    if (!lineFlagsFollow) return page;
    for (auto& line : page->m_lines) {
        std::uint32_t flags = 0;
        // One 16-bit value per line is needed, and too few reject the whole page. Bytes after the
        // last are ignored.
        if (!in.u16(flags)) return nullptr;
        line->SetFlags(static_cast<int>(flags));
    }
    hasLineFlags = true;
    return page;
}

// Without `store` the lines keep their flags and just the result is computed. For a page without
// lines first and last stay 0, so check hasLines before passing `last` on.
CTranscriptPage::ClassifyResult CTranscriptPage::ClassifyLines(int previous, bool store) {
    ClassifyResult result;
    for (auto& line : m_lines) {
        previous = line->Classify(previous);
        if (store) line->SetFlags(previous);
        if (!result.hasLines) result.first = previous;
        result.hasLines = true;
        result.anyNonZero = result.anyNonZero || previous != 0;
        result.last = previous;
    }
    return result;
}

bool CTranscriptPage::GetPhysicalLine(int physicalIndex, std::string& dest, std::size_t size, int& offset,
                                      int& lineNumber, int& lineFlags) const {
    dest.clear();
    offset = 0;
    if (physicalIndex < 0) return false;
    // Counts down over the pieces of all lines. For the lines "ab\ncd" and "ef", index 1 gives
    // "cd" with offset 3, index 2 gives "ef" with offset 0, and index 3 fails, leaving lineNumber
    // and lineFlags unset.
    int remaining = physicalIndex;
    for (const auto& line : m_lines) {
        const std::string& text = line->GetText();
        std::size_t start = 0;
        for (;;) {
            const std::size_t lf = text.find('\n', start);
            if (remaining == 0) {
                const std::size_t end = lf == std::string::npos ? text.size() : lf;
                // `size` includes room for a terminator; 0 yields an empty text but still success.
                const std::size_t limit = size == 0 ? 0 : size - 1;
                dest.assign(text, start, std::min(end - start, limit));
                offset = static_cast<int>(start);
                lineNumber = line->GetLineNumber();
                lineFlags = line->GetFlags();
                return true;
            }
            --remaining;
            if (lf == std::string::npos) break;
            start = lf + 1;
        }
    }
    return false;
}

bool CTranscriptPage::CountPhysicalLinesBefore(int lineNumber, int charCount, int& count,
                                               int* lastLineFeed) const {
    count = 0;
    if (lastLineFeed) *lastLineFeed = -1;
    for (const auto& line : m_lines) {
        const std::string& text = line->GetText();
        if (line->GetLineNumber() == lineNumber) {
            const std::size_t limit = charCount < 0 ? 0 : static_cast<std::size_t>(charCount);
            count += countLineFeeds(text, limit);
            if (lastLineFeed) {
                const std::size_t end = std::min(limit, text.size());
                // rfind includes its start position, hence end - 1; the test for 0 keeps that from
                // wrapping.
                const std::size_t lf = end == 0 ? std::string::npos : text.rfind('\n', end - 1);
                *lastLineFeed = lf == std::string::npos ? -1 : static_cast<int>(lf);
            }
            return true;
        }
        count += 1 + countLineFeeds(text, text.size());
    }
    return true;
}

int CTranscriptPage::GetMaxLineLength() const {
    int longest = 0;
    for (const auto& line : m_lines) {
        const std::string& text = line->GetText();
        const std::size_t lf = text.find('\n');
        // Splits at the first line feed only, and the second length includes that line feed:
        // "abc\ndefgh" gives max(3, 6) = 6. The result is never below the longest physical line.
        const std::size_t length = lf == std::string::npos ? text.size() : std::max(lf, text.size() - lf);
        longest = std::max(longest, static_cast<int>(length));
    }
    return longest;
}
