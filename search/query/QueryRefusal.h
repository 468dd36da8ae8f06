#pragma once
#include <cstdint>
#include <string>

#include "search/ESCResult.h"

class CSearchVX;

// Why a search refused a query it could parse the words of: answered as not well formed (23), with
// a text that tells the user what was refused and why.
enum class EQueryRefusal {
    None,
    // more terms than the client allows
    TooManyTerms,
    // parentheses nested deeper than the query language can tell apart
    TooDeep,
    // its wildcards match more words than a search carries, or so many occurrences that the
    // search could not end in time; the query with each wildcard narrowed to one word could
    WildcardsTooBroad,
    // its phrases or proximity chains go through so many occurrences, again at every step, that
    // the search could not end in time; its terms searched alone could
    ChainTooLong,
    // its terms alone reach so many occurrences that the search could not end in time
    TermsTooCommon,
    // a wildcard of it follows no letter or digit that the index keeps ("!", or "file_!" in a
    // native document, whose words keep no marks): its term could match every word
    WildcardWithoutText,
};

// The text shown for a refusal ("A search can hold at most 1,000 terms."); empty for None.
std::string QueryRefusalMessage(EQueryRefusal refusal, std::uint32_t maxTerms);

// The message a find shows when its search failed with `result`: what the search refused and
// why when it refused the query, the common-words message for a query of common words only
// (24 with a text typed), otherwise `otherwise` ("Error performing find in transcript").
std::string FindFailureMessage(const CSearchVX* search, ESCResult result, const std::string& text,
                               const std::string& otherwise);
