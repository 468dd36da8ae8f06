#include "search/query/QueryCost.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "search/query/SearchTree.h"

namespace {

// A parsed query with made-up figures for its terms: each text's occurrences and words; a term
// typed with a wildcard has the occurrences of its most frequent word in `largest`.
class Query {
public:
    struct Figures {
        std::uint64_t occurrences;
        std::uint64_t words = 1;
        std::uint64_t largest = 0;
    };
    Query(const std::string& text, std::map<std::string, Figures> figures, std::uint64_t rankedWords)
        : m_figures(std::move(figures)) {
        EXPECT_EQ(SearchQuery::ParseTerms(text, m_nodes), ESCR_SUCCESS) << text;
        m_root = m_nodes.empty() ? nullptr : SearchQuery::BuildSearchTree(m_nodes);
        m_search.rankedWords = rankedWords;
        m_search.maxRows = 100000;
        m_search.termOf = [this](const CSearchTree* node) {
            const auto found = m_figures.find(node->m_strText);
            const Figures figures = found == m_figures.end() ? Figures{0, 0} : found->second;
            QueryCost::Term term;
            term.id = static_cast<std::uint32_t>(std::distance(m_figures.begin(), found));
            term.occurrences = figures.occurrences;
            term.words = figures.words;
            term.wildcard = node->m_bWildCard;
            term.largest = figures.largest;
            return term;
        };
    }
    double Work(bool narrowed = false) const { return QueryCost::EstimateQuery(m_root, m_search, narrowed).work; }
    EQueryRefusal Judge(double budget) const {
        double work = 0;
        return QueryCost::Judge(m_root, m_search, budget, work);
    }

private:
    std::map<std::string, Figures> m_figures;
    CSearchTermList m_nodes;
    CSearchTree* m_root = nullptr;
    QueryCost::Search m_search;
};

// The words of a quotation: w0, w1, ... each 5,000 times in a transcript of a million words.
std::string quotation(int words, std::map<std::string, Query::Figures>& figures) {
    std::string text = "\"";
    for (int i = 0; i < words; ++i) {
        const std::string word = "w" + std::to_string(i);
        text += (i ? " " : "") + word;
        figures[word] = {5000};
    }
    return text + "\"";
}

}  // namespace

// A query is refused only past its estimate, and the refusal names what costs too much: as the
// budget falls, a wildcard phrase is refused first for its wildcards (narrowed to one word each,
// it would fit), then for its phrase (its terms alone would fit), then for its terms. A query
// without wildcards never names them; one without a phrase or proximity names its terms.
TEST(QueryCost, RefusalsNameWhatCostsTooMuch) {
    const std::map<std::string, Query::Figures> figures = {
        {"c%", {40000, 300, 4000}}, {"cat", {4000}}, {"dog", {8000}}};
    const struct {
        const char* query;
        EQueryRefusal firstRefusal;
    } cases[] = {
        {"\"c! dog cat\"", EQueryRefusal::WildcardsTooBroad},
        {"\"cat dog cat\"", EQueryRefusal::ChainTooLong},
        {"cat /5 dog", EQueryRefusal::ChainTooLong},
        {"cat dog & cat", EQueryRefusal::TermsTooCommon},
        {"c! dog", EQueryRefusal::WildcardsTooBroad},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const Query query(c.query, figures, 100000);
        const double work = query.Work();
        EXPECT_EQ(query.Judge(work), EQueryRefusal::None);
        EXPECT_EQ(query.Judge(work - 1), c.firstRefusal);
        // The causes in this order as the budget falls; the last is always the terms.
        const auto rank = [](EQueryRefusal refusal) {
            return refusal == EQueryRefusal::WildcardsTooBroad ? 0 : refusal == EQueryRefusal::ChainTooLong ? 1 : 2;
        };
        EQueryRefusal last = c.firstRefusal;
        for (double budget = work - 1; budget > 1; budget *= 0.9) {
            const EQueryRefusal refusal = query.Judge(budget);
            EXPECT_GE(rank(refusal), rank(last)) << budget;
            last = refusal;
        }
        EXPECT_EQ(last, EQueryRefusal::TermsTooCommon);
    }
    // Exactly where the wildcards stop being the cause: the estimate with them narrowed.
    const Query wildcard("\"c! dog cat\"", figures, 100000);
    EXPECT_EQ(wildcard.Judge(wildcard.Work(true)), EQueryRefusal::WildcardsTooBroad);
    EXPECT_EQ(wildcard.Judge(wildcard.Work(true) - 1), EQueryRefusal::ChainTooLong);
}

// A quotation costs what its words cost once each, so twice as long a quotation costs twice as
// much, not four times: the longest quotation a search accepts shrinks with the transcript, not
// with its square. A chain of one common word does the same, each step going through the word
// again.
TEST(QueryCost, QuotationsAndChainsCostInProportionToTheirLength) {
    std::map<std::string, Query::Figures> figures;
    const std::string shortQuote = quotation(100, figures);
    const std::string longQuote = quotation(200, figures);
    const double shortWork = Query(shortQuote, figures, 1000000).Work();
    const double longWork = Query(longQuote, figures, 1000000).Work();
    EXPECT_NEAR(longWork / shortWork, 2, 0.1) << shortWork << " " << longWork;

    std::string shortChain = "the", longChain = "the";
    for (int i = 1; i < 100; ++i) shortChain += " /5 the";
    for (int i = 1; i < 200; ++i) longChain += " /5 the";
    const std::map<std::string, Query::Figures> the = {{"the", {30000}}};
    const double shortChainWork = Query(shortChain, the, 200000).Work();
    const double longChainWork = Query(longChain, the, 200000).Work();
    EXPECT_NEAR(longChainWork / shortChainWork, 2, 0.1) << shortChainWork << " " << longChainWork;
}
