/*
 * Lays out a word index in memory, writes it to disk and opens it again, so that query tests can
 * choose each word, reference and document themselves. The constructor does this in one pass, and
 * the files must be written before the tables are opened on them. Row numbers link the tables: a
 * word's id is its row in the word table, and that row names a range in the reference file chosen
 * by the id. Reference files are opened on first request and then shared through a cache.
 */
#pragma once
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "search/client/SearchVX.h"
#include "search/indexfiles/IndexFolder.h"
#include "search/indexfiles/IndexRows.h"
#include "search/indexfiles/WordTextOrder.h"
#include "search/mapfile/LookupTable.h"
#include "search/tests/support/IndexFileWriter.h"
#include "tools/testsupport/TestEnvironment.h"

namespace querytest {

// A small index written row by row: words (ids 1, 2, ... in the order given) with their
// references, "looktext.idx" sorted in the given word order, and "lookdoc.idx". It reads its
// own files back as the search does.
class HandMadeIndex : public IWordIndexFiles {
public:
    struct Word {
        std::string text;
        std::vector<SWordIndexRow> refs;  // sorted by document id
    };

    // Written into `folder` (ending with a separator), or a fresh folder when empty.
    HandMadeIndex(const std::vector<Word>& words, WordTextOrder::Kind orderKind,
                  const std::vector<SLookDocIdRow>& docs = {{0, 0}, {1, 1}}, const std::string& folder = {})
        : m_folder(folder.empty() ? testsupport::makeTempDir("hand-index").string() + "/" : folder) {
        const WordTextOrder order(orderKind);
        std::string text;
        std::vector<SLookTextRow> lookText;
        // Word ids start at 1, so row 0 is only a filler; its range 1 to 0 holds no rows.
        std::vector<SLookWordRow> lookWord{{{1, 0}}};
        std::map<std::uint32_t, std::vector<SWordIndexRow>> wix;
        for (std::size_t i = 0; i < words.size(); ++i) {
            const auto wordId = static_cast<std::uint32_t>(i + 1);
            // The offset is taken before the text is appended: "cat", "dog" and "stray" start at
            // 0, 4 and 8, as each is followed by a NUL.
            lookText.push_back({wordId, static_cast<std::uint32_t>(text.size())});
            text += words[i].text;
            text += '\0';
            auto& rows = wix[WordIndexFolder::WixFileNumber(wordId)];
            const auto first = static_cast<std::uint32_t>(rows.size());
            rows.insert(rows.end(), words[i].refs.begin(), words[i].refs.end());
            // The last row is inclusive: five references from row 0 give 0 to 4, and a word with
            // none, placed after seven rows, gives 7 to 6, which is empty.
            lookWord.push_back({{first, first + static_cast<std::uint32_t>(words[i].refs.size()) - 1}});
        }
        // Only these rows are sorted; ids and text offsets stay as assigned, and words that
        // compare equal keep their id order.
        std::stable_sort(lookText.begin(), lookText.end(), [&](const SLookTextRow& a, const SLookTextRow& b) {
            return order.compare(words[a.wordId - 1].text, words[b.wordId - 1].text) < 0;
        });
        searchtest::writeIndexFile(m_folder + WordIndexFolder::kTextName, text.data(), text.size());
        searchtest::writeRows(m_folder + WordIndexFolder::kLookTextName, lookText);
        searchtest::writeRows(m_folder + WordIndexFolder::kLookWordName, lookWord);
        searchtest::writeRows(m_folder + WordIndexFolder::kLookDocName, docs);
        for (const auto& [number, rows] : wix)
            searchtest::writeRows(m_folder + WordIndexFolder::WixFileName(number), rows);
        // The local text and row lists hide the members of the same names, hence the explicit
        // this.
        this->text.OpenRead(m_folder + WordIndexFolder::kTextName, false);
        this->lookText.OpenRead(m_folder + WordIndexFolder::kLookTextName, false);
        this->lookWord.OpenRead(m_folder + WordIndexFolder::kLookWordName, false);
        this->lookDoc.OpenRead(m_folder + WordIndexFolder::kLookDocName, false);
    }

    const SLookWordRow* GetLookWordRow(std::uint32_t index) override { return lookWord.Goto(index); }
    std::shared_ptr<TLookupTable<SWordIndexRow>>& GetWordIndexFile(
        std::shared_ptr<TLookupTable<SWordIndexRow>>& out, std::uint32_t wordId) override {
        const std::uint32_t number = WordIndexFolder::WixFileNumber(wordId);
        auto& table = m_wix[number];
        if (!table) {
            table = std::make_shared<TLookupTable<SWordIndexRow>>();
            // A table that fails to open is dropped from the cache entry, so the caller receives
            // null and the next request tries again.
            if (!table->OpenRead(m_folder + WordIndexFolder::WixFileName(number), false)) table.reset();
        }
        out = table;
        return out;
    }
    const SLookDocIdRow* GetLookDocRow(std::uint32_t index) override { return lookDoc.Goto(index); }

    const std::string& folder() const { return m_folder; }

    TLookupTable<char> text;
    TLookupTable<SLookTextRow> lookText;
    TLookupTable<SLookWordRow> lookWord;
    TLookupTable<SLookDocIdRow> lookDoc;

private:
    std::string m_folder;
    std::map<std::uint32_t, std::shared_ptr<TLookupTable<SWordIndexRow>>> m_wix;
};

// A word without references of its own beyond one in document 1.
inline HandMadeIndex::Word word(const char* text, std::uint32_t point = 0) {
    return {text, {{1, point, point, 0}}};
}

}  // namespace querytest
