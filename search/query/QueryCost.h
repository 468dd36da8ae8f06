#pragma once
#include <cstdint>
#include <functional>

#include "search/query/QueryRefusal.h"

class CSearchTree;

// What a query will cost its search, estimated from its tree and the occurrences of its terms
// before any occurrence is read, in the steps the search really takes: each term's words looked
// up and carried, each operator reading the hits of its operands once (a chain of ORs or ANDs as
// one step), a proximity or phrase step going through both of its sides with a few candidates
// tested in each left occurrence's window, and the result rows written. A proximity step keeps
// only the occurrences that find a partner, so what it hands the step above is estimated from the
// density of its sides in the document: a phrase shrinks towards its rarest word, while a chain
// of common words keeps its occurrences and goes through them again at every step. The figures
// are nanoseconds of the reference machine (the one that runs the search benchmark).
namespace QueryCost {

// Nanoseconds of each kind of work, measured with the search benchmark on the long transcript.
inline constexpr double kWordLookUp = 3000;      // a word a term matched: looked up, carried, its hits
inline constexpr double kWordWalked = 60;        // a word of the word table walked by a wildcard
inline constexpr double kOccurrenceRead = 3;     // an occurrence an OR, AND or BUT NOT reads
inline constexpr double kOccurrenceNear = 85;    // an occurrence of a proximity step's side
inline constexpr double kCandidateTested = 50;   // a candidate tested in a left occurrence's window
inline constexpr double kCandidatesTestedAtMost = 16;
inline constexpr double kCandidatePassed = 0.6;  // a candidate passed over
inline constexpr double kChainStep = 280;        // a phrase neighbour looked for, or a hit kept
inline constexpr double kRowWritten = 60;        // a result row read, given its context and sorted

// A term as the search will find it.
struct Term {
    // the same for every term of one text (they share their words): a word counts once in what a
    // proximity step can keep
    std::uint32_t id = 0;
    // its words' occurrences in the index, and the words
    std::uint64_t occurrences = 0;
    std::uint64_t words = 0;
    // a wildcard term, and the occurrences of its most frequent word
    bool wildcard = false;
    std::uint64_t largest = 0;
};

// What the estimate knows of the index and the search besides the query.
struct Search {
    // each term node's figures
    std::function<Term(const CSearchTree*)> termOf;
    // the words in the searched documents' reading order (their word-wheel rows), which a
    // proximity window is counted in
    std::uint64_t rankedWords = 0;
    // the result rows a search writes at most
    std::uint32_t maxRows = 0;
    // the nanoseconds the wildcards took to walk the word table
    double walked = 0;
};

struct Estimate {
    // nanoseconds in all
    double work = 0;
    // whether the query holds a phrase or proximity step
    bool near = false;
};

// The estimate of the query under `root`; with `narrowed`, of the query as it would be with each
// wildcard matching only its most frequent word.
Estimate EstimateQuery(const CSearchTree* root, const Search& search, bool narrowed = false);

// Whether the query fits in `budget` nanoseconds (None) or why not: its wildcards when the query
// with each wildcard narrowed to one word would fit, else its phrases and proximity chains when
// its terms searched alone would fit, else its terms. `work` gets the query's estimate.
EQueryRefusal Judge(const CSearchTree* root, const Search& search, double budget, double& work);

}  // namespace QueryCost
