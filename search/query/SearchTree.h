#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "search/DocumentsTbl.h"
#include "search/ESCResult.h"
#include "search/query/QueryRefusal.h"
#include "search/supplemental/SupplementalWordIndex.h"

// One node of a parsed query: a word term at a leaf, or an operator over two subtrees.
class CSearchTree {
public:
    // The kinds of node. Operators bind the tighter the larger their kind.
    enum Kind : int {
        kAnd = 0,       // both sides in the same document (& or AND)
        kButNot = 1,    // the left side in documents without the right side (% or BUT NOT)
        kWithin = 2,    // both sides within n words, either order (/n)
        kPrecedes = 3,  // both sides within n words, the left side first (+n)
        kOr = 4,        // either side (a blank or OR)
        kPhrase = 5,    // the right word directly after the left one (inside double quotes)
        kTerm = 0x0FFFFFFF,
    };

    // A term.
    CSearchTree();
    // An operator.
    explicit CSearchTree(int kind);
    CSearchTree(int kind, int distance, std::uint32_t unit);
    // Frees the text and the matched words; the children belong to the node list.
    virtual ~CSearchTree();
    CSearchTree(const CSearchTree&) = delete;
    CSearchTree& operator=(const CSearchTree&) = delete;

    bool IsTerm() const { return m_nKind == kTerm; }
    // (depth << 16) | kind: the smaller, the looser the node binds. Depths of 4095 and more
    // count as 4095, so that a term's key stays above every operator's.
    std::uint32_t GetPrecedenceKey() const;

    bool m_bWildCard = false;
    int m_nKind = kTerm;
    // A term's lower-case word ('%' for a typed '!', '_' for a typed '*'); for /n and +n the
    // characters typed after the operator.
    std::string m_strText;
    // Per character of a term's text: the wildcard that stands there ('%' or '_'), or a blank
    // where the character is itself (a '%' or '_' typed is itself).
    std::string m_strWildCards;
    // What tells two terms apart: their words, and for a wildcard where its wildcards stand.
    std::string TermKey() const;
    CMatchedWordList m_MatchedWords;
    // Another copy of the same term in the query, whose words this one shares; null when the
    // words are its own.
    const CSearchTree* m_pSameTerm = nullptr;
    const CMatchedWordList& Words() const { return m_pSameTerm ? m_pSameTerm->m_MatchedWords : m_MatchedWords; }
    CSearchTree* m_pLeft = nullptr;
    CSearchTree* m_pRight = nullptr;
    int m_nDistance = 0;
    std::uint32_t m_nUnit = 1;
    std::uint32_t m_nDepth = 0;
};

// The nodes of a parsed query in query order; the list owns them.
using CSearchTermList = std::vector<std::unique_ptr<CSearchTree>>;

// The query language: normalising, scanning into nodes and linking them into a tree. Nothing
// here keeps state between calls, and nothing recurses per term: a query of thousands of terms
// parses, links and walks in linear time on a flat stack.
namespace SearchQuery {

// The form of the words an index holds, which the terms of a query take. A query term is cut
// from the query by the word index's rule (CWordRule): a word typed as it stands in the text,
// marks inside it included ("39,347.20", "o'brien", "04/10/2023", "at&t", "35%"), is one term.
enum class EWordForm {
    // transcripts: the word as CWordRule cuts it, lower-cased
    Transcript,
    // OCR text of scanned exhibits: each OCR word's letters and digits only ("3934720")
    Ocr,
    // native documents: runs of letters and digits, - ' / & dropped inside them, every other
    // mark between two words; a term holding such a mark is the phrase of its runs
    // ("39,347.20" is PHRASE(39, PHRASE(347, 20)))
    Document,
};

// The word form of the documents of a kind.
EWordForm WordFormOf(NDocumentsTbl::EDocType kind);

// The first word of a typed text in the form of an index's words (CWordRule's first word, its
// marks kept for a transcript, reduced to letters and digits for an OCR text, to its first run
// of them for a native document); empty when the text holds no word.
std::string IndexWordOf(std::string_view typed, EWordForm form);

// The most spellings MarkSpellings gives a word.
inline constexpr std::size_t kMaxMarkSpellings = 16;

// The spellings under which an index written before a word processor's marks were read as the
// keyboard's may hold a word of a transcript: the word itself first, then the word with the
// apostrophes inside it curly (0x92, 0x91) and its hyphens en dashes (0x96), each mark in each
// form while that gives at most kMaxMarkSpellings, else the apostrophes in one form and the
// hyphens in another. Such an index held each word as its text had it.
std::vector<std::string> MarkSpellings(std::string_view word);

// Upper-cases the query, makes a word processor's double quotes the keyboard's and turns the
// operator words " AND ", " OR " and " BUT NOT " outside double-quoted stretches into " & ", " "
// and " % ".
std::string NormalizeQuery(std::string_view query);

// The deepest nesting of parentheses a query may have: deeper ones could not be told apart.
inline constexpr std::uint32_t kMaxQueryDepth = 4095;
// The terms a query may hold unless the caller says otherwise.
inline constexpr std::uint32_t kDefaultMaxTerms = 1000;

// Normalises and scans the query into the node list: 0, 23 (not well formed) or 24 (no term).
// The terms take the word form of the index searched; a mark typed right before a wildcard is
// the term's, and a wildcard term with nothing before its wildcard that the index keeps is
// refused (23, EQueryRefusal::WildcardWithoutText).
// On failure the list is left empty. A double quote that is never closed is closed by the end
// of the query. Parentheses nested deeper than kMaxQueryDepth, and more than `maxTerms` terms,
// are not well formed.
// `refusal`, when given, tells which of those two limits refused the query (None otherwise).
ESCResult ParseTerms(std::string_view query, CSearchTermList& nodes,
                     std::uint32_t maxTerms = kDefaultMaxTerms, EQueryRefusal* refusal = nullptr,
                     EWordForm form = EWordForm::Transcript);

// Links the nodes (not empty) into a tree by precedence key; equal keys nest to the right.
// Returns the root. The tree does not own its nodes.
CSearchTree* BuildSearchTree(const CSearchTermList& nodes);

// The operands of the chain of nodes of the head's kind below it (its nodes' children of another
// kind), left to right; with `chain`, the chain's own nodes, from the head down.
std::vector<CSearchTree*> ChainOperands(CSearchTree* head, std::vector<CSearchTree*>* chain = nullptr);

// Drops the repeated terms of each chain of ORs and of each chain of ANDs (a OR a is a, a AND a
// is a), relinking the chain's nodes; returns the new root. The nodes stay in their list.
CSearchTree* DropRepeatedTerms(CSearchTree* root);

// Whether every operator of the tree has two children and every term none.
bool IsWellFormed(const CSearchTree* root);

// The tree as text: terms as their text, operators as AND(l,r), BUTNOT(l,r), WITHIN n(l,r),
// PRECEDES n(l,r), OR(l,r) and PHRASE(l,r). For tests and logs.
std::string FormatSearchTree(const CSearchTree* root);

// Visits every node of the tree in pre-order (node, left subtree, right subtree).
template <typename Visit>
void VisitPreOrder(CSearchTree* root, Visit&& visit) {
    std::vector<CSearchTree*> stack;
    if (root) stack.push_back(root);
    while (!stack.empty()) {
        CSearchTree* node = stack.back();
        stack.pop_back();
        visit(node);
        if (node->IsTerm()) continue;
        if (node->m_pRight) stack.push_back(node->m_pRight);
        if (node->m_pLeft) stack.push_back(node->m_pLeft);
    }
}

}  // namespace SearchQuery
