#include "search/query/QueryCost.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "search/query/SearchTree.h"

namespace QueryCost {

namespace {

bool isNear(int kind) {
    return kind == CSearchTree::kWithin || kind == CSearchTree::kPrecedes || kind == CSearchTree::kPhrase;
}

// What a node hands the step above and what its subtree costs.
struct Figures {
    double hits = 0;
    // the matches its hits make up: a term's hits are one each, a proximity step's match holds
    // a hit of each side and the hits of a phrase it brings along
    double matches = 0;
    double work = 0;
    // the distinct terms below it and their occurrences: no step keeps a hit twice, so a proximity
    // step keeps at most these. Kept only under a proximity step.
    std::unordered_set<std::uint32_t> ids;
    double distinct = 0;
    // a term of one word: its occurrences come in location order, so that a window's first
    // candidate in list order is its first in location order
    bool oneWord = false;
};

// A wildcard term as it would be matching only its most frequent word.
Term narrowedTerm(Term term) {
    if (term.wildcard) {
        term.occurrences = term.largest;
        term.words = term.largest ? 1 : 0;
    }
    return term;
}

}  // namespace

Estimate EstimateQuery(const CSearchTree* root, const Search& search, bool narrowed) {
    const std::uint64_t rankedWords = search.rankedWords;
    Estimate estimate;
    if (!root) return estimate;
    std::unordered_map<const CSearchTree*, Figures> figures;
    std::unordered_map<std::uint32_t, double> occurrencesOf;
    struct Frame {
        const CSearchTree* node;
        // the kind of the node above: an OR or AND under one of its own kind is part of its chain
        int above;
        bool distinctNeeded;
        bool childrenPushed;
    };
    // Post-order on a flat stack: a query of thousands of terms nests as deep as it is long.
    std::vector<Frame> stack{{root, -1, false, false}};
    while (!stack.empty()) {
        const Frame frame = stack.back();
        const CSearchTree* node = frame.node;
        if (node->IsTerm()) {
            stack.pop_back();
            const Term term = narrowed ? narrowedTerm(search.termOf(node)) : search.termOf(node);
            Figures& own = figures[node];
            own.hits = static_cast<double>(term.occurrences);
            own.matches = own.hits;
            own.oneWord = term.words == 1;
            own.work = kWordLookUp * static_cast<double>(term.words);
            if (frame.distinctNeeded) {
                own.ids.insert(term.id);
                own.distinct = own.hits;
                occurrencesOf[term.id] = own.hits;
            }
            continue;
        }
        const int kind = node->m_nKind;
        const bool near = isNear(kind);
        if (!frame.childrenPushed) {
            stack.back().childrenPushed = true;
            const bool distinctNeeded = frame.distinctNeeded || near;
            for (const CSearchTree* child : {node->m_pRight, node->m_pLeft})
                if (child) stack.push_back({child, kind, distinctNeeded, false});
            continue;
        }
        stack.pop_back();
        Figures left, right;
        if (node->m_pLeft) {
            left = std::move(figures[node->m_pLeft]);
            figures.erase(node->m_pLeft);
        }
        if (node->m_pRight) {
            right = std::move(figures[node->m_pRight]);
            figures.erase(node->m_pRight);
        }
        Figures& own = figures[node];
        own.work = left.work + right.work;
        if (frame.distinctNeeded || near) {
            // The smaller side's terms go into the larger side's set: a chain of thousands of
            // steps merges each term a few times only.
            Figures& larger = left.ids.size() >= right.ids.size() ? left : right;
            const Figures& smaller = &larger == &left ? right : left;
            own.ids = std::move(larger.ids);
            own.distinct = larger.distinct;
            for (const std::uint32_t id : smaller.ids)
                if (own.ids.insert(id).second) own.distinct += occurrencesOf[id];
        }
        const double both = left.hits + right.hits;
        const bool oneEmpty = left.hits == 0 || right.hits == 0;
        switch (kind) {
            case CSearchTree::kOr:
                own.hits = both;
                own.matches = left.matches + right.matches;
                // A chain of ORs reads each of its operands' hits once, at its head.
                if (frame.above != kind) own.work += kOccurrenceRead * own.hits;
                break;
            case CSearchTree::kAnd:
                own.hits = oneEmpty ? 0 : both;
                own.matches = oneEmpty ? 0 : left.matches + right.matches;
                // Its documents gathered, then its hits filtered by them.
                if (frame.above != kind) own.work += 2 * kOccurrenceRead * both;
                break;
            case CSearchTree::kButNot:
                own.hits = left.hits;
                own.matches = left.matches;
                own.work += kOccurrenceRead * both;
                break;
            default: {
                estimate.near = true;
                // Both sides are read to find their common documents.
                own.work += 2 * kOccurrenceRead * both;
                if (oneEmpty) break;
                // A left occurrence's partners lie in a window of the reading order around it (on
                // its right only when the order is kept), among the right side's occurrences at
                // their density there; without a limit (distance 0) every left occurrence has one.
                const double distance = std::max(node->m_nDistance, 0);
                const bool ordered = kind != CSearchTree::kWithin;
                const double window = 2 * distance + 1;
                // A left occurrence's partner is the start of one of the right side's matches (a
                // phrase on the right is met at its first word), among the right side's hits.
                const double ranked = static_cast<double>(rankedWords);
                const double density = rankedWords ? right.hits / ranked : 0;
                const double matchDensity = rankedWords ? right.matches / ranked : 0;
                // The places in reach: the n after it when the order is kept, else n on each side.
                const double reach = ordered ? distance : 2 * distance;
                const double found = distance == 0 ? 1 : std::min(1.0, reach * matchDensity);
                const double inWindow = distance == 0 ? 1 : std::min(right.hits, window * density + 1);
                const double matchedLeft = left.hits * found;
                const double matchedRight = std::min(right.matches, matchedLeft);
                // A match keeps its left occurrence's match and the right one's, which the phrase
                // chains bring along; no hit is kept twice.
                const auto perMatch = [](const Figures& side) {
                    return side.matches > 0 ? std::max(1.0, side.hits / side.matches) : 1.0;
                };
                const double kept = std::min(left.hits, matchedLeft * perMatch(left)) +
                                    std::min(right.hits, matchedRight * perMatch(right));
                // A step over two sides that both have hits is gone through whole however rare
                // its matches: it counts one at least, so that the steps above it are too.
                own.hits = std::max(1.0, std::min(kept, own.distinct));
                own.matches = std::max(1.0, std::min(matchedLeft, own.hits));
                // Each left occurrence tests the candidates in its window until it has the first
                // in list order, and passes over the rest. A side of several words looks for a
                // phrase's neighbours from each match, both ways on the left, rightwards on the
                // right. A quotation's steps have a match at least, so every step goes through
                // its sides however rare the match.
                const double tested = right.oneWord ? 1 : std::min(inWindow, kCandidatesTestedAtMost);
                const double chainSteps = (left.oneWord ? 0 : 2 * matchedLeft) +
                                          (right.oneWord ? 0 : matchedRight) + own.hits;
                own.work += kOccurrenceNear * both + kChainStep * chainSteps +
                            left.hits * (kCandidateTested * tested + kCandidatePassed * inWindow);
                break;
            }
        }
    }
    const Figures& top = figures[root];
    estimate.work = top.work;
    // A term alone has its hits read in the searched documents.
    if (root->IsTerm()) estimate.work += kOccurrenceRead * top.hits;
    estimate.work += kRowWritten * std::min(top.hits, static_cast<double>(search.maxRows));
    if (!narrowed) estimate.work += search.walked;
    return estimate;
}

EQueryRefusal Judge(const CSearchTree* root, const Search& search, double budget, double& work) {
    const Estimate whole = EstimateQuery(root, search);
    work = whole.work;
    if (whole.work <= budget) return EQueryRefusal::None;
    std::vector<Term> terms;
    std::vector<const CSearchTree*> pending{root};
    while (!pending.empty()) {
        const CSearchTree* node = pending.back();
        pending.pop_back();
        if (node->IsTerm()) {
            terms.push_back(narrowedTerm(search.termOf(node)));
            continue;
        }
        for (const CSearchTree* child : {node->m_pRight, node->m_pLeft})
            if (child) pending.push_back(child);
    }
    const bool wildcards = std::any_of(terms.begin(), terms.end(), [](const Term& term) { return term.wildcard; });
    if (wildcards && EstimateQuery(root, search, true).work <= budget) return EQueryRefusal::WildcardsTooBroad;
    if (whole.near) {
        // The terms searched alone: each read once and written.
        double alone = 0;
        double hits = 0;
        for (const Term& term : terms) {
            alone += kWordLookUp * static_cast<double>(term.words) +
                     kOccurrenceRead * static_cast<double>(term.occurrences);
            hits += static_cast<double>(term.occurrences);
        }
        alone += kRowWritten * std::min(hits, static_cast<double>(search.maxRows));
        if (alone <= budget) return EQueryRefusal::ChainTooLong;
    }
    return EQueryRefusal::TermsTooCommon;
}

}  // namespace QueryCost
