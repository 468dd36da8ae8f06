// The search: a query text run through Search on a small transcript index built once.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "search/client/SearchClient.h"
#include "search/query/SearchTree.h"
#include "search/tests/support/IndexSequence.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"
#include "transcript/tests/support/ContainerBuilder.h"

namespace fuzz {

namespace {

// Two pages of deposition-like lines with names, phrases, noise words and repeated words, and
// a word processor's curly apostrophes (\222) and en dash (\226).
std::string queryTranscript() {
    const char* texts[2][8] = {
        {"Q. Did you sign the contract with Smith?", "A. Yes, the contract was signed in March.",
         "Q. Was the vehicle in the accident?", "A. The vehicle was damaged in the accident.",
         "Q. Do you have the medical records?", "A. The medical records are Exhibit 12.",
         "MR. ABLE: Objection to the form.", "Q. The aardvark at the zoo, the black cat?"},
        {"A. A black dog and a black cat.", "Q. Of the two, which came first?", "A. The cat, then the dog.",
         "Q. Cat dog cat dog cat.", "A. O'Brien-Smith signed it on 3/4/1999.", "Q. Woman or women?",
         "A. Tax, taxes and taxation.", "Q. O\222Neil signed pages 10\22612, 35% of mary_kate\222s."}};
    std::vector<txtest::PageRecord> pages(2);
    for (int p = 0; p < 2; ++p)
        for (int l = 0; l < 8; ++l) pages[p].lines.push_back({l + 1, texts[p][l], ""});
    return txtest::buildTranscript(pages);
}

CSearchClient& client() {
    static std::shared_ptr<CSearchVX> index = [] {
        const char* home = std::getenv("HOME");
        const std::filesystem::path base = std::filesystem::path(home ? home : "/tmp") / "search-query-index";
        std::filesystem::create_directories(base);
        const std::string path = (base / "query.ptx").string();
        const std::string bytes = queryTranscript();
        FILE* file = std::fopen(path.c_str(), "wb");
        FUZZ_CHECK(file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
        std::fclose(file);
        std::shared_ptr<CSearchVX> built;
        FUZZ_CHECK(searchtest::openItemIndex(base.string(), (base / "item").string() + "/", path,
                                             NDocumentsTbl::eTranscript, built) == ESCR_SUCCESS);
        return built;
    }();
    return static_cast<CSearchClient&>(*index);
}

}  // namespace

void fuzzSearchQuery(const std::uint8_t* data, std::size_t size) {
    CSearchClient& search = client();
    const std::string query(reinterpret_cast<const char*>(data), size);
    Workspace workspace;  // the result file must go with its table

    // The parse alone: a query that parses links into a well-formed tree.
    CSearchTermList nodes;
    const ESCResult parsed = SearchQuery::ParseTerms(query, nodes);
    FUZZ_CHECK(parsed == ESCR_SUCCESS || parsed == ESCR_QUERY_MALFORMED || parsed == ESCR_QUERY_NO_TERMS);
    FUZZ_CHECK((parsed == ESCR_SUCCESS) == !nodes.empty());
    if (parsed == ESCR_SUCCESS) FUZZ_CHECK(SearchQuery::IsWellFormed(SearchQuery::BuildSearchTree(nodes)));
    // Each term tells its wildcards apart from its text, and is looked up in a bounded number of
    // spellings.
    for (const auto& node : nodes) {
        if (!node->IsTerm()) continue;
        FUZZ_CHECK(node->m_strWildCards.size() == node->m_strText.size());
        FUZZ_CHECK(SearchQuery::MarkSpellings(node->m_strText).size() <= SearchQuery::kMaxMarkSpellings);
    }
    // The same in the word forms of OCR texts and native documents, and with repeated terms dropped.
    for (const SearchQuery::EWordForm form : {SearchQuery::EWordForm::Ocr, SearchQuery::EWordForm::Document}) {
        CSearchTermList formNodes;
        const ESCResult formParsed =
            SearchQuery::ParseTerms(query, formNodes, SearchQuery::kDefaultMaxTerms, nullptr, form);
        FUZZ_CHECK(formParsed == ESCR_SUCCESS || formParsed == ESCR_QUERY_MALFORMED ||
                   formParsed == ESCR_QUERY_NO_TERMS);
        FUZZ_CHECK((formParsed == ESCR_SUCCESS) == !formNodes.empty());
        if (formParsed == ESCR_SUCCESS)
            FUZZ_CHECK(SearchQuery::IsWellFormed(SearchQuery::DropRepeatedTerms(SearchQuery::BuildSearchTree(formNodes))));
    }

    TLookupTable<SResultSetRow> resultSet;
    const ESCResult result = search.Search(query, &resultSet, nullptr, 0, nullptr, 0);
    FUZZ_CHECK(result == parsed);
    // The .wix tables stay open for the next search, no more than the cache holds.
    FUZZ_CHECK(search.GetCachedWordIndexFiles().size() <= CSearchClient::kWordIndexCacheCapacity);
    if (result != ESCR_SUCCESS) {
        FUZZ_CHECK(resultSet.GetCount() == 0);
        return;
    }
    FUZZ_CHECK(resultSet.GetCount() <= search.GetMaxResultRows());
    std::uint32_t previous = 0;
    for (const SResultSetRow* row = resultSet.First(); row; row = resultSet.Next()) {
        FUZZ_CHECK(row->localDocId == 1 && row->docKind == NDocumentsTbl::eTranscript && row->page == 0);
        FUZZ_CHECK(row->wordId != 0 && search.GetLookWordRow(row->wordId) != nullptr);
        // Rows in reading order, each inside its context of whole lines.
        const std::uint32_t point = row->point;
        FUZZ_CHECK(point >= previous);
        previous = point;
        const std::uint32_t line = point & ~0xFFu;
        FUZZ_CHECK(row->contextStart <= line && line <= row->contextEnd);
        FUZZ_CHECK((row->contextStart & 0xFF) == 0 && (row->contextEnd & 0xFF) == 0);
    }
}

}  // namespace fuzz
