#include "display/transcript/TxFindHints.h"

#include <algorithm>

#include "platform/text/CharClass.h"
#include "search/indexfiles/WordTextOrder.h"
#include "search/query/SearchTree.h"
#include "search/query/WildCardWordFilter.h"

namespace {

// A word as the query language writes it: lower case, without apostrophes and hyphens.
std::string queryForm(std::string_view word) {
    std::string folded;
    for (const char c : word)
        if (c != '\'' && c != '-') folded += plat::text::toLower(c);
    return folded;
}

// The wildcard term matches the word as the search's filter would test it: where the term's
// wildcards stand, so that a '%' or '_' typed is itself.
bool patternMatches(const CSearchTree& term, std::string_view word, const WordTextOrder& order) {
    const std::string& text = term.m_strText;
    SWildCardPattern pattern = MakeWildCardPattern(text.c_str(), term.m_strWildCards.c_str());
    if (!IsRunnablePattern(pattern) || ComparePattern(pattern, word, order) != 0) return false;
    if (!pattern.bSingleChar) return true;
    pattern.nPrefixLength = static_cast<int>(text.size());
    return ComparePattern(pattern, word, order) == 0;
}

}  // namespace

std::vector<std::string> IgnoredNoiseWords(std::string_view query,
                                           const std::map<std::string, unsigned char>& noiseWords) {
    std::vector<std::string> ignored;
    CSearchTermList nodes;
    if (SearchQuery::ParseTerms(query, nodes) != ESCR_SUCCESS) return ignored;
    const WordTextOrder order = WordTextOrder::ForCaseInsensitive(true);
    const auto add = [&ignored](const std::string& word) {
        if (std::find(ignored.begin(), ignored.end(), word) == ignored.end()) ignored.push_back(word);
    };
    for (const auto& node : nodes) {
        if (!node->IsTerm()) continue;
        for (const auto& [noise, unused] : noiseWords) {
            (void)unused;
            if (node->m_bWildCard) {
                if (patternMatches(*node, noise, order)) add(noise);
            } else if (noise != node->m_strText && queryForm(noise) == node->m_strText) {
                add(noise);
            }
        }
    }
    return ignored;
}

std::string NotFoundMessage(const std::string& base, const std::vector<std::string>& ignored) {
    if (ignored.empty()) return base;
    // A wildcard may reach many: the first few stand for the rest.
    constexpr std::size_t kShown = 12;
    std::string message = base + "\n\nThese common words are not searched and were ignored:";
    for (std::size_t i = 0; i < ignored.size() && i < kShown; ++i)
        message += (i == 0 ? " " : ", ") + ignored[i];
    if (ignored.size() > kShown) message += " and " + std::to_string(ignored.size() - kShown) + " more";
    message += '.';
    return message;
}
