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

std::optional<std::uint32_t> FindWordId(TLookupTable<SLookTextRow>& lookText, const TLookupTable<char>& text,
                                        std::string_view word, const WordTextOrder& order) {
    // A row's text ends at the first NUL from its offset; a text that starts after the file's last
    // NUL has none and ends the search. Every other text is compared where it lies, read once.
    const std::uint32_t size = text.GetCount();
    const char* data = static_cast<const char*>(text.GetData());
    std::uint32_t lastNul = size;  // none
    for (std::uint32_t k = size; k > 0; --k)
        if (data[k - 1] == '\0') {
            lastNul = k - 1;
            break;
        }
    std::uint32_t low = 0;
    std::uint32_t high = lookText.GetCount();
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        const SLookTextRow* row = lookText.Goto(middle);
        const std::uint32_t offset = row->textOffset;
        if (lastNul == size || offset > lastNul) return std::nullopt;
        const int comparison = order.compareTerminated(word, data + offset);
        if (comparison == 0) return row->wordId;
        if (comparison < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> FindWordIdByReads(std::uint64_t lookTextSize, const TableReader& lookText,
                                               std::uint64_t textSize, const TableReader& text,
                                               std::string_view word, const WordTextOrder& order) {
    // The 32-bit row and offset fields reach no further than this.
    constexpr std::uint64_t kMaxTable = std::uint64_t{1} << 32;
    if (lookTextSize >= kMaxTable || textSize >= kMaxTable) return std::nullopt;
    const auto rows = static_cast<std::uint32_t>(lookTextSize / sizeof(SLookTextRow));
    if (rows == 0) return std::nullopt;
    // The file's last NUL, found from its end in growing blocks (it is normally the last byte): a
    // text starting after it has no end and ends the search, as in FindWordId.
    constexpr std::size_t kBlock = 4096;
    char block[kBlock];
    std::uint64_t lastNul = textSize;  // none
    for (std::uint64_t end = textSize, size = 64; end > 0 && lastNul == textSize;
         size = std::min<std::uint64_t>(size * 2, kBlock)) {
        const std::uint64_t start = end > size ? end - size : 0;
        const std::size_t want = static_cast<std::size_t>(end - start);
        if (text(start, block, want) != want) return std::nullopt;
        for (std::size_t k = want; k > 0; --k)
            if (block[k - 1] == '\0') {
                lastNul = start + k - 1;
                break;
            }
        end = start;
    }
    if (lastNul == textSize) return std::nullopt;
    std::string stored;
    std::uint32_t low = 0;
    std::uint32_t high = rows;
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        SLookTextRow row{};
        if (lookText(std::uint64_t{middle} * sizeof row, &row, sizeof row) != sizeof row) return std::nullopt;
        const std::uint32_t offset = row.textOffset;
        if (offset > lastNul) return std::nullopt;
        // The text up to its NUL, which lies at or before the last one: read in growing pieces.
        stored.clear();
        for (std::size_t piece = 64;; piece *= 2) {
            const std::uint64_t at = offset + stored.size();
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(piece, lastNul + 1 - at));
            // No NUL up to the last one: the file changed under the reads.
            if (want == 0) return std::nullopt;
            const std::size_t before = stored.size();
            stored.resize(before + want);
            if (text(at, stored.data() + before, want) != want) return std::nullopt;
            const std::size_t nul = stored.find('\0', before);
            if (nul != std::string::npos) {
                stored.resize(nul);
                break;
            }
        }
        const int comparison = order.compareTerminated(word, stored.c_str());
        if (comparison == 0) return row.wordId;
        if (comparison < 0)
            high = middle;
        else
            low = middle + 1;
    }
    return std::nullopt;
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
