#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "search/indexfiles/IndexRows.h"
#include "search/indexfiles/WordTextOrder.h"
#include "search/mapfile/LookupTable.h"

// The look-ups the word-index files are built for, over open tables. Every offset and row
// number read from a file is checked against the mapped sizes: a damaged index answers as if
// the word or document were absent and never reads outside a view. Tables that are closed
// read as empty. The look-ups move the tables' cursors.
namespace WordIndexLookup {

// The NUL-terminated text at `offset` of a text table ("text.idx", ".wrd"); nullopt when the
// offset lies past the table or the text's NUL does not.
std::optional<std::string_view> TextAt(const TLookupTable<char>& text, std::uint32_t offset);

// Word text to word id: a binary search of "looktext.idx" with the order that sorted it. The
// table's cursor ends on the row found. nullopt when the word is absent (or its search meets
// a row whose text cannot be read).
std::optional<std::uint32_t> FindWordId(TLookupTable<SLookTextRow>& lookText, const TLookupTable<char>& text,
                                        std::string_view word, const WordTextOrder& order);

// Reads up to `count` bytes at a byte offset of a table's file into `buffer`; the bytes read
// (fewer at the end of the file, 0 on an error).
using TableReader = std::function<std::size_t(std::uint64_t offset, void* buffer, std::size_t count)>;

// FindWordId over the files themselves, read a row and a text at a time instead of whole: for the
// look-up of a few words in tables that have not been read. `lookTextSize` and `textSize` are the
// files' lengths in bytes. The same answers as FindWordId on the same bytes.
std::optional<std::uint32_t> FindWordIdByReads(std::uint64_t lookTextSize, const TableReader& lookText,
                                               std::uint64_t textSize, const TableReader& text,
                                               std::string_view word, const WordTextOrder& order);

// The words that follow a word in the order and begin with it, looked for beside the word: those
// whose tail (what follows the word) begins with a character that sorts from the first to the
// second of one of `firstChars`, and that `meets` accepts. Each range is reached by a binary
// search among the words that begin with the word, its words read one after another.
struct WordTails {
    std::vector<std::pair<char, char>> firstChars;
    std::function<bool(std::string_view tail)> meets;
};

// FindWordId, and the ids of the words of `tails` after it, in the order of the table: the
// word's own id first when it is there. Empty when none is there (or a row met cannot be read).
std::vector<std::uint32_t> FindWordIds(TLookupTable<SLookTextRow>& lookText, const TLookupTable<char>& text,
                                       std::string_view word, const WordTextOrder& order,
                                       const WordTails& tails);

// The same over the files themselves, as FindWordIdByReads reads them.
std::vector<std::uint32_t> FindWordIdsByReads(std::uint64_t lookTextSize, const TableReader& lookText,
                                              std::uint64_t textSize, const TableReader& text,
                                              std::string_view word, const WordTextOrder& order,
                                              const WordTails& tails);

// Whether a run holds no row: last = first - 1 (or any last below first).
bool IsEmptyRange(const SLookRowRange& range);
inline std::uint32_t RangeCount(const SLookRowRange& range) {
    return IsEmptyRange(range) ? 0 : range.last - range.first + 1;
}

// Word id to its references: row w of "lookword.idx", checked against the word's open ".wix"
// table (file WixFileNumber(w)). nullopt when the word has no lookup row or its run reaches
// past the end of the ".wix" table; an empty run is a word without references.
std::optional<SLookRowRange> FindWordReferences(TLookupTable<SLookWordRow>& lookWord,
                                                const TLookupTable<SWordIndexRow>& wix, std::uint32_t wordId);

// Document id to its local id and kind: row d of "lookdoc.idx".
std::optional<SLookDocIdRow> FindDocument(TLookupTable<SLookDocIdRow>& lookDoc, std::uint32_t docId);

// Document id to its rows of "para.idx", "page.idx" or "vtpage.idx": row d of the matching lookup
// ("lookpara.idx", "lookpage.idx", "vtlkpage.idx") checked against the row count of the table it
// points into. nullopt when the document has no lookup row or its rows reach past that table.
template <typename LookRow>
std::optional<SLookRowRange> FindDocumentRows(TLookupTable<LookRow>& lookup, std::uint32_t docId,
                                              std::uint32_t tableRows) {
    const LookRow* row = lookup.Goto(docId);
    if (!row) return std::nullopt;
    const SLookRowRange range{row->first, row->last};
    if (!IsEmptyRange(range) && range.last >= tableRows) return std::nullopt;
    return range;
}

// Document id to its word wheel: the files of the wheel folder (a folder name ending with its
// separator) with the document's rows and its word list.
struct WheelFiles {
    std::string rows;   // ".idz"
    std::string words;  // ".wrd"
};
WheelFiles FindWheelFiles(const std::string& wheelFolder, std::uint32_t docId);

// The words of a ".wrd" list, in order: up to its closing empty word, or up to the last word
// that ends inside the table.
std::vector<std::string_view> ReadWordList(const TLookupTable<char>& words);

}  // namespace WordIndexLookup
