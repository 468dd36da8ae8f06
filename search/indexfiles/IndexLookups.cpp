#include "search/indexfiles/IndexLookups.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "search/indexfiles/IndexFolder.h"

namespace WordIndexLookup {

std::optional<std::string_view> TextAt(const TLookupTable<char>& text, std::uint32_t offset) {
    const std::uint32_t size = text.GetCount();
    if (offset >= size) return std::nullopt;
    const char* start = static_cast<const char*>(text.GetData()) + offset;
    const void* end = std::memchr(start, '\0', size - offset);
    if (!end) return std::nullopt;
    return std::string_view(start, static_cast<std::size_t>(static_cast<const char*>(end) - start));
}

namespace {

// The rows of "looktext.idx" and their texts in the mapped tables. A row's text ends at the first
// NUL from its offset; a text that starts after the table's last NUL has none, and a search that
// meets it ends.
class MappedRows {
public:
    MappedRows(TLookupTable<SLookTextRow>& lookText, const TLookupTable<char>& text)
        : m_lookText(lookText), m_size(text.GetCount()), m_data(static_cast<const char*>(text.GetData())) {
        for (std::uint32_t k = m_size; k > 0; --k)
            if (m_data[k - 1] == '\0') {
                m_lastNul = k - 1;
                break;
            }
    }
    bool Usable() const { return m_lastNul != m_size; }
    std::uint32_t Count() const { return m_lookText.GetCount(); }
    // The row's word compared with `word`, each character read once: false when its text cannot
    // be read.
    bool Compare(std::uint32_t index, std::string_view word, const WordTextOrder& order, int& comparison,
                 std::uint32_t& wordId) {
        const SLookTextRow* row = m_lookText.Goto(index);
        if (!row || row->textOffset > m_lastNul) return false;
        comparison = order.compareTerminated(word, m_data + row->textOffset);
        wordId = row->wordId;
        return true;
    }
    bool Text(std::uint32_t index, std::string_view& text, std::uint32_t& wordId) {
        const SLookTextRow* row = m_lookText.Goto(index);
        if (!row || row->textOffset > m_lastNul) return false;
        text = m_data + row->textOffset;
        wordId = row->wordId;
        return true;
    }

private:
    TLookupTable<SLookTextRow>& m_lookText;
    std::uint32_t m_size;
    const char* m_data;
    std::uint32_t m_lastNul = m_size;  // none
};

// The same rows read from the files a row and a text at a time.
class ReadRows {
public:
    ReadRows(std::uint64_t lookTextSize, const TableReader& lookText, std::uint64_t textSize,
             const TableReader& text)
        : m_lookText(lookText), m_text(text) {
        // The 32-bit row and offset fields reach no further than this.
        constexpr std::uint64_t kMaxTable = std::uint64_t{1} << 32;
        if (lookTextSize >= kMaxTable || textSize >= kMaxTable) return;
        m_rows = static_cast<std::uint32_t>(lookTextSize / sizeof(SLookTextRow));
        // The file's last NUL, found from its end in growing blocks (it is normally the last byte).
        constexpr std::size_t kBlock = 4096;
        char block[kBlock];
        for (std::uint64_t end = textSize, size = 64; end > 0 && !m_lastNul;
             size = std::min<std::uint64_t>(size * 2, kBlock)) {
            const std::uint64_t start = end > size ? end - size : 0;
            const std::size_t want = static_cast<std::size_t>(end - start);
            if (text(start, block, want) != want) return;
            for (std::size_t k = want; k > 0; --k)
                if (block[k - 1] == '\0') {
                    m_lastNul = start + k - 1;
                    break;
                }
            end = start;
        }
    }
    bool Usable() const { return m_rows > 0 && m_lastNul.has_value(); }
    std::uint32_t Count() const { return m_rows; }
    bool Compare(std::uint32_t index, std::string_view word, const WordTextOrder& order, int& comparison,
                 std::uint32_t& wordId) {
        if (!Read(index, wordId)) return false;
        comparison = order.compareTerminated(word, m_stored.c_str());
        return true;
    }
    bool Text(std::uint32_t index, std::string_view& text, std::uint32_t& wordId) {
        if (!Read(index, wordId)) return false;
        text = m_stored;
        return true;
    }

private:
    // The row's text up to its NUL, which lies at or before the last one: read in growing pieces.
    bool Read(std::uint32_t index, std::uint32_t& wordId) {
        SLookTextRow row{};
        if (m_lookText(std::uint64_t{index} * sizeof row, &row, sizeof row) != sizeof row) return false;
        const std::uint32_t offset = row.textOffset;
        if (offset > *m_lastNul) return false;
        m_stored.clear();
        for (std::size_t piece = 64;; piece *= 2) {
            const std::uint64_t at = offset + m_stored.size();
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(piece, *m_lastNul + 1 - at));
            // No NUL up to the last one: the file changed under the reads.
            if (want == 0) return false;
            const std::size_t before = m_stored.size();
            m_stored.resize(before + want);
            if (m_text(at, m_stored.data() + before, want) != want) return false;
            const std::size_t nul = m_stored.find('\0', before);
            if (nul != std::string::npos) {
                m_stored.resize(nul);
                break;
            }
        }
        wordId = row.wordId;
        return true;
    }

    const TableReader& m_lookText;
    const TableReader& m_text;
    std::uint32_t m_rows = 0;
    std::optional<std::uint64_t> m_lastNul;
    std::string m_stored;
};

template <typename Rows>
std::optional<std::uint32_t> findWordId(Rows& rows, std::string_view word, const WordTextOrder& order) {
    if (!rows.Usable()) return std::nullopt;
    std::uint32_t low = 0;
    std::uint32_t high = rows.Count();
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        int comparison = 0;
        std::uint32_t wordId = 0;
        if (!rows.Compare(middle, word, order, comparison, wordId)) return std::nullopt;
        if (comparison == 0) return wordId;
        if (comparison < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return std::nullopt;
}

// The first row in [low, high) whose word does not sort before `word`; nullopt when a row met
// cannot be read. `prefixEnd`, when given, is lowered to each row met above the word that does not
// begin with it: the rows that begin with the word lie below it.
template <typename Rows>
std::optional<std::uint32_t> lowerBound(Rows& rows, std::string_view word, const WordTextOrder& order,
                                        std::uint32_t low, std::uint32_t high,
                                        std::uint32_t* prefixEnd = nullptr) {
    std::string_view text;
    std::uint32_t wordId = 0;
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        if (!rows.Text(middle, text, wordId)) return std::nullopt;
        const int comparison = order.compare(word, text);
        if (comparison > 0) {
            low = middle + 1;
            continue;
        }
        high = middle;
        if (prefixEnd && comparison < 0 && middle < *prefixEnd &&
            order.comparePrefix(word, text, word.size()) != 0)
            *prefixEnd = middle;
    }
    return low;
}

template <typename Rows>
std::vector<std::uint32_t> findWordIds(Rows& rows, std::string_view word, const WordTextOrder& order,
                                       const WordTails& tails) {
    std::vector<std::uint32_t> ids;
    if (!rows.Usable() || word.empty()) return ids;
    std::uint32_t end = rows.Count();  // the rows from here on do not begin with the word
    std::optional<std::uint32_t> at = lowerBound(rows, word, order, 0, end, &end);
    if (!at) return ids;
    std::string_view text;
    std::uint32_t wordId = 0;
    if (*at < end && rows.Text(*at, text, wordId) && order.compare(word, text) == 0) {
        ids.push_back(wordId);
        ++*at;
    }
    // The ranges of tails in the order of their first characters, each read after the one before.
    struct Range {
        char16_t first;
        char16_t last;
        char firstChar;
        bool operator<(const Range& other) const { return first < other.first; }
    };
    std::vector<Range> ranges;
    for (const auto& [first, last] : tails.firstChars)
        ranges.push_back({order.unitOf(first), order.unitOf(last), first});
    std::sort(ranges.begin(), ranges.end());
    std::string key;
    for (const Range& range : ranges) {
        if (*at >= end) break;
        // Where the range begins, when the next row's tail begins before it: the word followed by
        // the range's first character.
        if (!rows.Text(*at, text, wordId)) return ids;
        if (text.size() > word.size() && order.comparePrefix(word, text, word.size()) == 0 &&
            order.unitOf(text[word.size()]) < range.first) {
            key.assign(word);
            key += range.firstChar;
            at = lowerBound(rows, key, order, *at, end);
            if (!at) return ids;
        }
        for (; *at < end; ++*at) {
            if (!rows.Text(*at, text, wordId)) return ids;
            if (text.size() <= word.size() || order.comparePrefix(word, text, word.size()) != 0) {
                end = *at;
                break;
            }
            if (order.unitOf(text[word.size()]) > range.last) break;
            if (tails.meets(text.substr(word.size()))) ids.push_back(wordId);
        }
    }
    return ids;
}

}  // namespace

std::optional<std::uint32_t> FindWordId(TLookupTable<SLookTextRow>& lookText, const TLookupTable<char>& text,
                                        std::string_view word, const WordTextOrder& order) {
    MappedRows rows(lookText, text);
    return findWordId(rows, word, order);
}

std::optional<std::uint32_t> FindWordIdByReads(std::uint64_t lookTextSize, const TableReader& lookText,
                                               std::uint64_t textSize, const TableReader& text,
                                               std::string_view word, const WordTextOrder& order) {
    ReadRows rows(lookTextSize, lookText, textSize, text);
    return findWordId(rows, word, order);
}

std::vector<std::uint32_t> FindWordIds(TLookupTable<SLookTextRow>& lookText, const TLookupTable<char>& text,
                                       std::string_view word, const WordTextOrder& order,
                                       const WordTails& tails) {
    MappedRows rows(lookText, text);
    return findWordIds(rows, word, order, tails);
}

std::vector<std::uint32_t> FindWordIdsByReads(std::uint64_t lookTextSize, const TableReader& lookText,
                                              std::uint64_t textSize, const TableReader& text,
                                              std::string_view word, const WordTextOrder& order,
                                              const WordTails& tails) {
    ReadRows rows(lookTextSize, lookText, textSize, text);
    return findWordIds(rows, word, order, tails);
}

bool IsEmptyRange(const SLookRowRange& range) {
    return range.first > range.last || range.last + 1 == range.first;
}

std::optional<SLookRowRange> FindWordReferences(TLookupTable<SLookWordRow>& lookWord,
                                                const TLookupTable<SWordIndexRow>& wix,
                                                std::uint32_t wordId) {
    const SLookWordRow* row = lookWord.Goto(wordId);
    if (!row) return std::nullopt;
    const SLookRowRange range{row->first, row->last};
    if (!IsEmptyRange(range) && range.last >= wix.GetCount()) return std::nullopt;
    return range;
}

std::optional<SLookDocIdRow> FindDocument(TLookupTable<SLookDocIdRow>& lookDoc, std::uint32_t docId) {
    const SLookDocIdRow* row = lookDoc.Goto(docId);
    if (!row) return std::nullopt;
    return *row;
}

WheelFiles FindWheelFiles(const std::string& wheelFolder, std::uint32_t docId) {
    return {wheelFolder + WordIndexFolder::IdzFileName(docId),
            wheelFolder + WordIndexFolder::WrdFileName(docId)};
}

std::vector<std::string_view> ReadWordList(const TLookupTable<char>& words) {
    std::vector<std::string_view> list;
    std::uint32_t offset = 0;
    while (const std::optional<std::string_view> word = TextAt(words, offset)) {
        if (word->empty()) break;
        list.push_back(*word);
        offset += static_cast<std::uint32_t>(word->size()) + 1;
    }
    return list;
}

}  // namespace WordIndexLookup
