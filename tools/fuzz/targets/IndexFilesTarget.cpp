// The word-index files: look-ups of words, references, documents and word wheels, and the
// per-document location views, over index files filled from the input. Whatever the files
// hold, every answer lies inside the tables that were read.
#include <algorithm>
#include <optional>
#include <string>

#include "search/indexfiles/IndexFolder.h"
#include "search/indexfiles/IndexLookups.h"
#include "search/locations/MainDocLocationIndex.h"
#include "search/tests/support/IndexTables.h"
#include "search/tests/support/WorkedExample.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"
#include "tools/fuzz/targets/IndexFilesInput.h"

namespace fuzz {

namespace {
// These caps bound the work for one input: a table with thousands of rows is sampled from its
// start, not walked to its end.
constexpr std::uint32_t kWordsLooked = 64;
constexpr std::uint32_t kDocumentsLooked = 8;
constexpr std::uint32_t kRowsRead = 64;

// True when the text and its closing NUL both lie in the table. The strict "<" leaves room for the
// terminator: "hello" at offset 0 passes in a six-byte table (5 < 6) and fails in a five-byte one.
// The bounds must be tested first, since the last test reads the byte after the text.
bool insideTable(const TLookupTable<char>& table, std::string_view text) {
    const char* begin = static_cast<const char*>(table.GetData());
    return text.data() >= begin && text.data() + text.size() < begin + table.GetSize() &&
           text.find('\0') == std::string_view::npos && text.data()[text.size()] == '\0';
}

void lookUpWords(searchtest::IndexTables& tables) {
    const WordTextOrder orders[] = {WordTextOrder(WordTextOrder::Kind::CodeUnits),
                                    WordTextOrder(WordTextOrder::Kind::CaseInsensitive)};
    const std::uint32_t rows = std::min(tables.lookText.GetCount(), kWordsLooked);
    for (std::uint32_t i = 0; i < rows; ++i) {
        // Goto needs no null test here because i stays below GetCount(). The offset it yields
        // comes from the input and may point anywhere, so TextAt may give no text for it.
        const std::uint32_t offset = tables.lookText.Goto(i)->textOffset;
        const std::optional<std::string_view> text = WordIndexLookup::TextAt(tables.text, offset);
        if (!text) continue;
        FUZZ_CHECK(insideTable(tables.text, *text));
        const std::string word(*text);
        for (const WordTextOrder& order : orders) {
            // The found id is ignored, since damaged rows may be unsorted or repeated. What must
            // hold is that the search leaves the cursor inside the table.
            WordIndexLookup::FindWordId(tables.lookText, tables.text, word, order);
            FUZZ_CHECK(tables.lookText.GetCursorOffset() <
                       std::max<std::uint32_t>(tables.lookText.GetSize(), 1));
        }
    }
    // Fixed words run even when the table gave no usable text. The pair differing only in case and
    // the empty word exercise both orders.
    for (const char* word : {"hello", "Hello", "", "zzz"}) {
        for (const WordTextOrder& order : orders)
            WordIndexLookup::FindWordId(tables.lookText, tables.text, word, order);
    }
}

void readReferences(searchtest::IndexTables& tables) {
    // One id more than there are rows, so that a missing row is asked for too: three rows give ids
    // 0 to 3. From 64 rows on, the cap stops at id 63.
    const std::uint32_t words = std::min(tables.lookWord.GetCount() + 1, kWordsLooked);
    for (std::uint32_t wordId = 0; wordId < words; ++wordId) {
        // The word id selects the reference file. The range found below counts rows of this same
        // table, so it must be read from no other.
        TLookupTable<SWordIndexRow>& wix = tables.Wix(WordIndexFolder::WixFileNumber(wordId));
        const std::optional<SLookRowRange> run =
            WordIndexLookup::FindWordReferences(tables.lookWord, wix, wordId);
        if (!run) continue;
        const std::uint32_t count = WordIndexLookup::RangeCount(*run);
        for (std::uint32_t i = 0; i < std::min(count, kRowsRead); ++i) {
            const SWordIndexRow* row = wix.Goto(run->first + i);
            // A range that was returned is a promise: each row in it has to exist, however damaged
            // the look-up row was.
            FUZZ_CHECK(row != nullptr);
            WordIndexFolder::HasReservedCode(row->secondPoint);
        }
    }
}

// Searches one location view and then reads it by ordinal. A failed Find is acceptable, but an
// ordinal from a successful one must be readable.
template <typename View, typename Row>
void readView(View& view, std::uint32_t key) {
    std::uint32_t ordinal = 0;
    if (view.Find(key, ordinal) == ESCR_SUCCESS) {
        Row row{};
        FUZZ_CHECK(view.GetRow(ordinal, row) == ESCR_SUCCESS);
    }
    view.GetLastIndex();
    // Ordinals 0 to 3 are read whether or not the view has that many rows, so a refusal is not an
    // error here.
    for (std::uint32_t i = 0; i < 4; ++i) {
        Row row{};
        view.GetRow(i, row);
    }
}

// The views take the lookup rows as they are, damaged or not.
void readDocuments(searchtest::IndexTables& tables) {
    const std::uint32_t documents = std::min(tables.lookDoc.GetCount() + 1, kDocumentsLooked);
    for (std::uint32_t docId = 0; docId < documents; ++docId) {
        WordIndexLookup::FindDocument(tables.lookDoc, docId);
        // The row count of the table referred to is passed along, as the look-up row alone cannot
        // show whether its range fits.
        WordIndexLookup::FindDocumentRows(tables.lookPara, docId, tables.para.GetCount());
        WordIndexLookup::FindDocumentRows(tables.lookPage, docId, tables.page.GetCount());
        WordIndexLookup::FindDocumentRows(tables.vtLookPage, docId, tables.vtPage.GetCount());
        if (const SLookSpeechRow* speech = tables.lookPara.Goto(docId)) {
            CMainDocSpeechIndex view(&tables.para, static_cast<int>(speech->first),
                                     static_cast<int>(speech->last));
            // The key is taken from a real row to give the search a chance to hit; the constant
            // serves when the range starts outside the table.
            const SSpeechIndexRow* first = tables.para.Goto(speech->first);
            readView<CMainDocSpeechIndex, SSpeechIndexRow>(view, first ? first->start : 0x00010000);
        }
        if (const SLookPageRow* page = tables.lookPage.Goto(docId)) {
            CMainDocPageIndex view(&tables.page, static_cast<int>(page->first), static_cast<int>(page->last));
            const SPageIndexRow* first = tables.page.Goto(page->first);
            // Setting the low three bits asks for a point at or just after the row's own:
            // 0x00010100 becomes 0x00010107.
            readView<CMainDocPageIndex, std::uint32_t>(view, first ? first->point | 7 : 0x00010100);
        }
        if (const SLookPageRow* line = tables.vtLookPage.Goto(docId)) {
            CMainDocVTPageIndex view(&tables.vtPage, static_cast<int>(line->first),
                                     static_cast<int>(line->last));
            // Here the key comes from the row at the end of the range, not its start as in the two
            // views above.
            const SVTPageIndexRow* first = tables.vtPage.Goto(line->last);
            readView<CMainDocVTPageIndex, SVTPageIndexRow>(view, first ? first->pageLine : 1 << 16);
        }
    }
}

void readWheels(const std::string& wheelFolder) {
    for (std::uint32_t docId = 1; docId <= 2; ++docId) {
        const WordIndexLookup::WheelFiles files = WordIndexLookup::FindWheelFiles(wheelFolder, docId);
        TLookupTable<SWordWheelRowEx> rows;
        TLookupTable<char> words;
        rows.OpenRead(files.rows, false);
        words.OpenRead(files.words, false);
        for (const SWordWheelRowEx* row = rows.First(); row; row = rows.Next())
            WordIndexFolder::HasReservedCode(row->secondPoint);
        // The words are views into the table's memory, so the table has to stay open while they
        // are checked.
        for (std::string_view word : WordIndexLookup::ReadWordList(words))
            FUZZ_CHECK(insideTable(words, word));
    }
}
}  // namespace

void fuzzIndexFiles(const std::uint8_t* data, std::size_t size) {
    Workspace workspace;
    const std::string root = workspace.inputFolder().string() + "/";
    FUZZ_CHECK(searchtest::WriteIndexFiles(root, indexfiles::decodeIndexFiles(data, size)));
    // The files must be written before the tables are opened on them. The three readers below
    // share these tables and move their cursors, while the wheels are opened separately from their
    // own folder.
    searchtest::IndexTables tables(WordIndexFolder::BuildFolder(root, 0));
    lookUpWords(tables);
    readReferences(tables);
    readDocuments(tables);
    readWheels(WordIndexFolder::WheelFolder(root, 0));
}

}  // namespace fuzz
