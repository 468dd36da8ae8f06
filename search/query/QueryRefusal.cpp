/*
 * Builds the sentences a user reads when a search could not run. A refusal reason becomes fixed
 * text, with the caller's term limit or the constant nesting limit written in by withThousands.
 * FindFailureMessage chooses by result code, asking the client for its refusal first and otherwise
 * falling back to the caller's message.
 */
#include "search/query/QueryRefusal.h"

#include "search/client/SearchClient.h"
#include "search/query/SearchTree.h"

namespace {

// 1000 as "1,000".
std::string withThousands(std::uint32_t value) {
    std::string digits = std::to_string(value);
    // Going from the right keeps the positions still to come valid: 1234567 becomes 1234,567 at 4,
    // then 1,234,567 at 1. With 100, `at` starts at 0, so no leading comma appears.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

}  // namespace

std::string QueryRefusalMessage(EQueryRefusal refusal, std::uint32_t maxTerms) {
    switch (refusal) {
        case EQueryRefusal::TooManyTerms:
            return "A search can hold at most " + withThousands(maxTerms) + " terms.";
        case EQueryRefusal::TooDeep:
            return "A search can nest parentheses at most " + withThousands(SearchQuery::kMaxQueryDepth) +
                   " deep.";
        case EQueryRefusal::WildcardsTooBroad:
            return "This search matches too many words to be run. Give its wildcards more letters before "
                   "! or *, or use fewer of them.";
        case EQueryRefusal::ChainTooLong:
            return "This search links too many common words by phrase or proximity to be run. Quote a "
                   "shorter passage, or join fewer terms with / or +.";
        case EQueryRefusal::TermsTooCommon:
            return "This search has too many common terms to be run. Use fewer of them, or rarer ones.";
        case EQueryRefusal::WildcardWithoutText:
            return "A term of this search cannot be searched: its wildcard (! or *) follows no letter or "
                   "digit "
                   "that this word index keeps. Type the first letters or digits of the words before ! or *.";
        case EQueryRefusal::None:
            break;
    }
    return {};
}

std::string FindFailureMessage(const CSearchVX* search, ESCResult result, const std::string& text,
                               const std::string& otherwise) {
    if (result == ESCR_QUERY_MALFORMED) {
        // A null search, or one of another class, gives null here and ends at `otherwise`.
        if (const auto* client = dynamic_cast<const CSearchClient*>(search)) {
            // Search resets m_eRefusal when it starts, so this must be asked before the client
            // runs another query.
            std::string refusal = client->GetSearchRefusal();
            if (!refusal.empty()) return refusal;
        }
    }
    if (result == ESCR_QUERY_NO_TERMS && !text.empty())
        return "All of the search terms were common words so the search could not be performed";
    return otherwise;
}
