#include "search/indexfiles/IndexLookups.h"

#include <cstring>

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
