#include "search/query/SearchTree.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <unordered_set>

#include "foundation/text/WordRule.h"
#include "platform/text/CharClass.h"
#include "search/query/WildCardWordFilter.h"

CSearchTree::CSearchTree() = default;

CSearchTree::CSearchTree(int kind) : m_nKind(kind) {}

CSearchTree::CSearchTree(int kind, int distance, std::uint32_t unit)
    : m_nKind(kind), m_nDistance(distance), m_nUnit(unit) {}

CSearchTree::~CSearchTree() = default;

std::string CSearchTree::TermKey() const {
    if (!m_bWildCard) return "=" + m_strText;
    return "*" + m_strText + '\n' + m_strWildCards;
}

std::uint32_t CSearchTree::GetPrecedenceKey() const {
    const std::uint32_t depth = std::min<std::uint32_t>(m_nDepth, 0x0FFF);
    return (depth << 16) | static_cast<std::uint32_t>(m_nKind);
}

namespace SearchQuery {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// One operator word replaced outside quoted stretches. Quotes are never added or removed, so
// the quotes before a position are counted once as the search moves on. After a replacement the
// search resumes one character after the match in the text as it then stands: where the
// replacement ends with the blank that ended the match, that is the same as resuming on the
// match's last blank in the old text.
std::string replaceOutsideQuotes(const std::string& text, std::string_view from, std::string_view to) {
    const std::size_t totalQuotes = static_cast<std::size_t>(std::count(text.begin(), text.end(), '"'));
    const bool keepsLastBlank = to.size() > 1 && to.back() == ' ';
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;   // text before this is in out
    std::size_t counted = 0;  // quotes before this are in quotesBefore
    std::size_t quotesBefore = 0;
    std::size_t from_pos = 0;
    while (true) {
        const std::size_t p = text.find(from, from_pos);
        if (p == std::string::npos) break;
        quotesBefore += static_cast<std::size_t>(std::count(text.begin() + counted, text.begin() + p, '"'));
        counted = p;
        // Strictly inside a quoted stretch: after an odd quote that a later quote closes.
        const bool quoted = quotesBefore % 2 == 1 && quotesBefore < totalQuotes;
        if (quoted) {
            from_pos = p + 1;
            continue;
        }
        out.append(text, copied, p - copied);
        if (keepsLastBlank) {
            out.append(to.substr(0, to.size() - 1));
            copied = p + from.size() - 1;
        } else {
            out.append(to);
            copied = p + from.size();
        }
        from_pos = copied;
    }
    out.append(text, copied, std::string::npos);
    return out;
}

// The scan of a normalised query into the node list. Terms are read by the word index's own
// token loop (CWordRule::Scan), so that a word typed as it stands in the text is the word the
// index holds: the marks that the rule keeps inside a word stay in the term, read as the rule
// reads them (a curly apostrophe as the apostrophe, an en dash as the hyphen). Where a character
// is an operator of the query language (& % / + at the start of a term, brackets, parentheses
// that do not belong to a word, double quotes, ! and *) it keeps that meaning; every character
// of no term is the query's.
class Scanner {
public:
    Scanner(CSearchTermList& out, std::uint32_t maxTerms, EWordForm form)
        : m_out(out), m_maxTerms(maxTerms), m_form(form) {}

    ESCResult Run(const std::string& text) {
        m_cur = std::make_unique<CSearchTree>();
        m_rule.Scan(text, 0, *this);
        // The end of the query ends its last word.
        if (m_result == ESCR_SUCCESS) Other('\0', '\0');
        m_cur.reset();
        // A quote left open: the end of the query closes the phrase.
        if (m_result == ESCR_SUCCESS && !m_phrase.empty()) CompletePhrase();
        m_phrase.clear();
        if (m_result == ESCR_SUCCESS && ((m_prev && !m_prev->IsTerm()) || m_depth != 0))
            m_result = ESCR_QUERY_MALFORMED;
        // Terms and operators alternate in a well-formed query; an operator typed just before a
        // quote would otherwise become one of the phrase's words.
        if (m_result == ESCR_SUCCESS) {
            for (std::size_t i = 0; i < m_out.size(); ++i)
                if (m_out[i]->IsTerm() != (i % 2 == 0)) m_result = ESCR_QUERY_MALFORMED;
        }
        // A scan that already failed keeps its 23: a stray ')' or a leading operator is a
        // malformed query, not one of common words only.
        if (m_out.empty() && m_result == ESCR_SUCCESS) m_result = ESCR_QUERY_NO_TERMS;
        if (m_result != ESCR_SUCCESS) m_out.clear();
        return m_result;
    }

    // ---- the reader of the word rule's token loop ----

    // A term's token begins at a letter, a digit or a wildcard, and at the punctuation that
    // begins a word of the index (BeginsTerm); the digits after /n and +n are the operator's.
    bool Begins(char c, char next) const {
        if (IsDistanceDigit(c)) return false;
        if (IsLetterOrDigit(c) || IsWildCard(c)) return true;
        return m_cur->IsTerm() && !m_tokenBegun && m_cur->m_strText.empty() && BeginsTerm(c, next);
    }

    // Brackets and parentheses inside a token do not end it: a parenthesis that is no part of
    // the word («a(b», «(a)b») opens or closes a group and the word goes on. A mark joins a term
    // as the rule joins it to a word.
    bool Joins(char c, char next, const CWordRule::Token& token) const {
        if (m_result != ESCR_SUCCESS) return false;
        if (IsDistanceDigit(c) || IsLetterOrDigit(c) || IsWildCard(c) || c == '[' || c == ']' || c == '(' ||
            c == ')')
            return true;
        return m_cur->IsTerm() && JoinsTerm(c, next, token);
    }

    // The query's own characters in a term (the digits of /n, brackets, and parentheses that are
    // no part of the word) are not read into the word's token.
    bool Took(char c, char next, const CWordRule::Token& token) {
        if (IsDistanceDigit(c)) {
            Append(c);
            return false;
        }
        if (c == '[' || c == ']') {
            Bracket(c);
            return false;
        }
        if ((c == '(' || c == ')') && !(m_cur->IsTerm() && JoinsTerm(c, next, token))) {
            Other(c, next);
            return false;
        }
        TakeIntoToken(c);
        if (IsLetterOrDigit(c)) {
            if (Room()) Append(plat::text::toLower(c));
        } else if (IsWildCard(c)) {
            // Only ! and * are wildcards: a '%' or '_' typed is itself.
            const char wildcard = c == '!' ? '%' : '_';
            Append(wildcard, wildcard);
            m_cur->m_bWildCard = true;
        } else {
            TakeMark(c, next, token);
        }
        return true;
    }

    bool Word(std::size_t, std::size_t, const CWordRule::Token&) const { return m_result == ESCR_SUCCESS; }

    // A character of the query language, or one that ends a term.
    bool Other(char c, char) {
        if (IsDistanceDigit(c)) {
            Append(c);
        } else if (c == '[' || c == ']') {
            Bracket(c);
        } else if (!m_inQuotes && (c == '&' || c == '%' || c == '/' || c == '+')) {
            if (m_cur->m_strText.empty() && !m_tokenBegun)
                m_cur->m_nKind = c == '&'   ? CSearchTree::kAnd
                                 : c == '%' ? CSearchTree::kButNot
                                 : c == '/' ? CSearchTree::kWithin
                                            : CSearchTree::kPrecedes;
            else
                EndTerm();
        } else if (c == '(') {
            // Deeper nesting would share the deepest precedence and group wrongly.
            if (m_depth >= kMaxQueryDepth) {
                m_result = ESCR_QUERY_MALFORMED;
                m_refusal = EQueryRefusal::TooDeep;
            } else {
                ++m_depth;
            }
        } else if (c == ')') {
            if (m_depth == 0)
                m_result = ESCR_QUERY_MALFORMED;
            else
                --m_depth;
        } else if (m_inQuotes && !m_cur->m_strText.empty()) {
            PhraseWord(c == '"');
        } else if (m_inQuotes && c == '"') {
            // A closing quote after a blank completes the phrase with the words so far.
            EndTerm();
            if (m_result == ESCR_SUCCESS && !m_phrase.empty()) CompletePhrase();
        } else {
            EndTerm();
        }
        if (c == '"') m_inQuotes = !m_inQuotes;
        return m_result == ESCR_SUCCESS;
    }

private:
    bool IsDistanceDigit(char c) const {
        const int kind = m_cur->m_nKind;
        return (kind == CSearchTree::kWithin || kind == CSearchTree::kPrecedes) && isDigit(c);
    }
    static bool IsLetterOrDigit(char c) { return plat::text::isWideAlpha(c) || isDigit(c); }
    static bool IsWildCard(char c) { return c == '!' || c == '*'; }

    // A character of the current node's text; `wildcard` is the wildcard it stands for, or a
    // blank where it is itself.
    void Append(char c, char wildcard = ' ') {
        m_cur->m_strText += c;
        m_cur->m_strWildCards += wildcard;
    }

    // '[' sets the text aside; the matching ']' puts it back, dropping what was typed between.
    void Bracket(char c) {
        CSearchTree& node = *m_cur;
        if (c == '[') {
            m_saved = std::move(node.m_strText);
            m_savedWildCards = std::move(node.m_strWildCards);
            node.m_strText.clear();
            node.m_strWildCards.clear();
            m_savedCuts = m_softCuts.size();
            m_inBrackets = true;
        } else if (m_inBrackets) {
            node.m_strText = std::move(m_saved);
            node.m_strWildCards = std::move(m_savedWildCards);
            m_saved.clear();
            m_savedWildCards.clear();
            m_softCuts.resize(std::min(m_softCuts.size(), m_savedCuts));
            m_inBrackets = false;
        }
    }

    // The punctuation that begins a word of the index begins a term: a hyphen or an apostrophe,
    // $ or # before a digit, and inside quotes an ampersand or a slash (outside them those two
    // are operators there).
    bool BeginsTerm(char c, char next) const {
        if (c == '"') return false;
        if (c == '-' || KeyboardMark(c) == '\'') return true;
        if ((c == '&' || c == '/') && m_inQuotes) return true;
        return (c == '$' || c == '#') && isDigit(next);
    }

    // Whether the mark joins the term as the word rule joins it to a word, stands right before
    // a wildcard, which applies to the term as typed, the mark included ("100%!", "file_!"), or
    // is a dash between two words, which makes the term the phrase of the words ("went—I"). A
    // ')' joins only a '(' of the term that it leaves open ("2(a)"), so that a closing
    // parenthesis after a word still closes a group; double quotes always delimit a phrase.
    bool JoinsTerm(char c, char next, const CWordRule::Token& token) const {
        if (c == '"' || c == '\0') return false;
        if (c == ')') return m_openParens > 0;
        return m_rule.Joins(c, next, token) || (IsWildCard(next) && !m_rule.IsSpace(c)) ||
               (m_rule.Breaks(c, next, token) && m_rule.Continues(next));
    }

    void TakeIntoToken(char c) {
        if (!m_tokenBegun) m_termDepth = m_depth;
        m_tokenBegun = true;
        ++m_tokenLength;
        if (c == '(') ++m_openParens;
        if (c == ')' && m_openParens > 0) --m_openParens;
    }

    // Whether the word may grow: the index keeps the first characters of a longer token only.
    bool Room() const { return m_tokenLength <= CWordRule::kMaxTokenLength; }

    // A mark that joined the term, put in the index's form of the word.
    void TakeMark(char c, char next, const CWordRule::Token& token) {
        const char mark = KeyboardMark(c);
        // A dash between two words parts them, as in the index: the term is the phrase of the
        // words on either side. A transcript's index written before dashes parted words holds the
        // word as typed, the dash in it: the term is sought so too (PushWord). An OCR text's
        // words run on over it, as its index keeps them.
        if (m_form != EWordForm::Ocr && !IsWildCard(next) && m_rule.Breaks(c, next, token)) {
            if (m_cur->m_strText.empty()) return;
            if (m_form == EWordForm::Transcript) {
                if (!Room()) return;
                m_softCuts.push_back(m_cur->m_strText.size());
                Append(mark);
                return;
            }
            m_termPhrase = true;
            PhraseWord(false, false);
            return;
        }
        switch (m_form) {
            case EWordForm::Transcript:
                // The word's leading punctuation is not part of it.
                if ((m_cur->m_strText.empty() && m_rule.IsPunct(c)) || !Room()) return;
                Append(mark);
                return;
            case EWordForm::Ocr:
                return;
            case EWordForm::Document:
                if (m_rule.IsInnerMark(mark)) {
                    // An index written before a word processor's marks joined words cut the word
                    // where such a mark was typed.
                    if (mark != c && !m_cur->m_strText.empty()) m_softCuts.push_back(m_cur->m_strText.size());
                    return;
                }
                // A mark right before a wildcard: the wildcard applies to the letters and digits
                // typed before it, as the index keeps them ("file_!" is "file!").
                if (m_cur->m_strText.empty() || IsWildCard(next)) return;
                // The mark stands between two words of the document: the run so far is one of
                // the phrase's words.
                m_termPhrase = true;
                PhraseWord(false, false);
                return;
        }
    }

    // The character ends the term: a term cut into a phrase of words is complete.
    void EndTerm() {
        if (m_termPhrase && !m_inQuotes) {
            ResetToken();
            if (!m_cur->m_strText.empty()) PhraseWord(false);
            // Its words stand where the term ends, as a term of one word does; its phrase steps
            // bind as tightly as where it began, inside any group it closes, and the steps of a
            // word sought in two ways (PushWord) tighter still.
            const std::uint32_t stepDepth = std::max(m_depth, m_termDepth);
            for (auto& node : m_phrase) node->m_nDepth = node->IsTerm() ? m_depth : stepDepth;
            for (CSearchTree* step : m_groupSteps) step->m_nDepth = stepDepth + 1;
            if (m_result == ESCR_SUCCESS) CompletePhrase();
            return;
        }
        Finish();
    }

    void ResetToken() {
        m_tokenBegun = false;
        m_tokenLength = 0;
        m_openParens = 0;
        m_termPhrase = false;
    }

    void Finish() {
        ResetToken();
        CSearchTree& node = *m_cur;
        const int kind = node.m_nKind;
        const bool isAndOrButNot = kind == CSearchTree::kAnd || kind == CSearchTree::kButNot;
        if (node.m_strText.empty() && !isAndOrButNot) {
            m_softCuts.clear();
            return;
        }
        if (kind == CSearchTree::kWithin || kind == CSearchTree::kPrecedes) {
            node.m_nDistance = LeadingNumber(node.m_strText);
            node.m_nUnit = 1;
        }
        if (isAndOrButNot && !node.m_strText.empty()) {
            m_result = ESCR_QUERY_MALFORMED;
            return;
        }
        if (!m_prev) {
            if (!node.IsTerm()) {
                m_result = ESCR_QUERY_MALFORMED;
                return;
            }
        } else if (!m_prev->IsTerm() && !node.IsTerm()) {
            m_result = ESCR_QUERY_MALFORMED;
            return;
        } else if (m_prev->IsTerm() && node.IsTerm()) {
            auto orNode = std::make_unique<CSearchTree>(CSearchTree::kOr);
            orNode->m_nDepth = m_prev->m_nDepth;
            m_out.push_back(std::move(orNode));
        }
        if (!m_inQuotes) {
            if (node.IsTerm()) {
                m_prev = PushWord(m_out);
                if (!m_prev) return;
            } else {
                node.m_nDepth = m_depth;
                m_prev = m_cur.get();
                m_out.push_back(std::move(m_cur));
            }
        }
        m_softCuts.clear();
        m_groupSteps.clear();
        m_cur = std::make_unique<CSearchTree>();
    }

    // The current word goes to the phrase. `endsToken` is false for a run of a term that a mark
    // cuts into several words: the term's token goes on.
    void PhraseWord(bool closingQuote, bool endsToken = true) {
        if (endsToken) ResetToken();
        if (!m_phrase.empty() && m_phrase.back()->IsTerm() && m_cur->IsTerm()) {
            auto phraseNode = std::make_unique<CSearchTree>(CSearchTree::kPhrase, 1, 1);
            phraseNode->m_nDepth = m_depth;
            m_phrase.push_back(std::move(phraseNode));
        }
        if (!PushWord(m_phrase)) return;
        m_cur = std::make_unique<CSearchTree>();
        if (closingQuote) CompletePhrase();
    }

    // Moves the current node to the list, at the current depth: the last node moved, or null when
    // it is one term too many. A native document's word where a word processor's mark was typed
    // inside it is also sought as an index written before such marks joined words holds it, and a
    // transcript's word typed with a dash between two words as the index holds it now: the word
    // OR the phrase of its parts, grouped one level deeper than where it stands.
    CSearchTree* PushWord(CSearchTermList& to) {
        // A wildcard with nothing before it that the index keeps would stand for every word: the
        // term cannot be searched, and the refusal says so.
        if (m_cur->m_bWildCard && !IsRunnablePattern(MakeWildCardPattern(m_cur->m_strText.c_str(),
                                                                         m_cur->m_strWildCards.c_str()))) {
            m_result = ESCR_QUERY_MALFORMED;
            m_refusal = EQueryRefusal::WildcardWithoutText;
            return nullptr;
        }
        if (m_form == EWordForm::Transcript && m_cur->IsTerm()) DropClosingMarks(*m_cur);
        std::vector<std::unique_ptr<CSearchTree>> parts = SoftCutParts();
        for (std::size_t k = 0; k <= parts.size(); ++k)
            if (!CountTerm()) return nullptr;
        m_cur->m_nDepth = m_depth;
        CSearchTree* last = m_cur.get();
        to.push_back(std::move(m_cur));
        for (std::size_t i = 0; i < parts.size(); ++i) {
            auto step = i == 0 ? std::make_unique<CSearchTree>(CSearchTree::kOr)
                               : std::make_unique<CSearchTree>(CSearchTree::kPhrase, 1, 1);
            step->m_nDepth = m_depth + 1;
            m_groupSteps.push_back(step.get());
            to.push_back(std::move(step));
            parts[i]->m_nDepth = m_depth;
            last = parts[i].get();
            to.push_back(std::move(parts[i]));
        }
        return last;
    }

    // A transcript's term without the closing punctuation and quotes that end it, but for one
    // apostrophe, as the index holds its words ("notice.'" is "notice").
    void DropClosingMarks(CSearchTree& term) const {
        std::string& text = term.m_strText;
        if (text.empty() || !m_rule.IsClosing(text.back())) return;
        std::size_t first = 0;
        while (first < text.size() && m_rule.IsClosing(text[first])) ++first;
        if (first == text.size()) return;
        const std::size_t end = m_rule.WordEnd(text, first, text.size());
        text.resize(end);
        term.m_strWildCards.resize(end);
    }

    // The current term cut where a word processor's mark was typed inside it (a native
    // document's) or where a dash parts two words (a transcript's, each part the word the index
    // holds: without its leading punctuation and closing marks); none when it has no such place,
    // or stands too deep to be grouped.
    std::vector<std::unique_ptr<CSearchTree>> SoftCutParts() {
        std::vector<std::unique_ptr<CSearchTree>> parts;
        const CSearchTree& word = *m_cur;
        std::vector<std::size_t> cuts;
        for (const std::size_t cut : m_softCuts)
            if (cut > 0 && cut < word.m_strText.size() && (cuts.empty() || cut > cuts.back()))
                cuts.push_back(cut);
        m_softCuts.clear();
        if (cuts.empty() || !word.IsTerm() || m_depth >= kMaxQueryDepth) return parts;
        cuts.push_back(word.m_strText.size());
        std::size_t from = 0;
        for (const std::size_t cut : cuts) {
            auto part = std::make_unique<CSearchTree>();
            part->m_strText = word.m_strText.substr(from, cut - from);
            part->m_strWildCards = word.m_strWildCards.substr(from, cut - from);
            from = cut;
            if (m_form == EWordForm::Transcript) {
                std::size_t first = 0;
                while (first < part->m_strText.size() && m_rule.IsPunct(part->m_strText[first]) &&
                       part->m_strWildCards[first] == ' ')
                    ++first;
                part->m_strText.erase(0, first);
                part->m_strWildCards.erase(0, first);
                DropClosingMarks(*part);
                if (part->m_strText.empty()) continue;
            }
            part->m_bWildCard = part->m_strWildCards.find_first_not_of(' ') != std::string::npos;
            parts.push_back(std::move(part));
        }
        return parts;
    }

    void CompletePhrase() {
        if (m_prev && m_prev->IsTerm()) {
            auto orNode = std::make_unique<CSearchTree>(CSearchTree::kOr);
            orNode->m_nDepth = m_depth;
            m_prev = orNode.get();
            m_out.push_back(std::move(orNode));
        }
        for (auto& node : m_phrase) {
            m_prev = node.get();
            m_out.push_back(std::move(node));
        }
        m_phrase.clear();
        m_groupSteps.clear();
    }

    // One more term; past the ceiling the query is refused as not well formed.
    bool CountTerm() {
        if (++m_terms <= m_maxTerms) return true;
        m_result = ESCR_QUERY_MALFORMED;
        m_refusal = EQueryRefusal::TooManyTerms;
        return false;
    }

    static int LeadingNumber(const std::string& text) {
        long long value = 0;
        for (char c : text) {
            if (!isDigit(c)) break;
            value = std::min<long long>(value * 10 + (c - '0'), INT_MAX);
        }
        return static_cast<int>(value);
    }

    CSearchTermList& m_out;
    const CWordRule m_rule;
    std::unique_ptr<CSearchTree> m_cur;
    CSearchTree* m_prev = nullptr;
    CSearchTermList m_phrase;
    std::string m_saved;
    std::string m_savedWildCards;
    bool m_inQuotes = false;
    bool m_inBrackets = false;
    std::uint32_t m_depth = 0;
    std::uint32_t m_maxTerms;
    std::uint32_t m_terms = 0;
    ESCResult m_result = ESCR_SUCCESS;
    EWordForm m_form;
    // The current term: whether its token began, its length, the parentheses it opened and left
    // open, whether a mark cut it into a phrase, and the depth where it began.
    bool m_tokenBegun = false;
    std::size_t m_tokenLength = 0;
    int m_openParens = 0;
    bool m_termPhrase = false;
    std::uint32_t m_termDepth = 0;
    // Where a word processor's mark was typed inside the current word of a native document's
    // term, or a dash between two words of a transcript's (offsets into its text), and how many
    // of them stood before a '['.
    std::vector<std::size_t> m_softCuts;
    std::size_t m_savedCuts = 0;
    // The steps of the words sought in two ways in the term, whose depth follows the term's.
    std::vector<CSearchTree*> m_groupSteps;

public:
    EQueryRefusal m_refusal = EQueryRefusal::None;
};

const char* operatorName(int kind) {
    switch (kind) {
        case CSearchTree::kAnd:
            return "AND";
        case CSearchTree::kButNot:
            return "BUTNOT";
        case CSearchTree::kWithin:
            return "WITHIN ";
        case CSearchTree::kPrecedes:
            return "PRECEDES ";
        case CSearchTree::kOr:
            return "OR";
        case CSearchTree::kPhrase:
            return "PHRASE";
        default:
            return "?";
    }
}

}  // namespace

EWordForm WordFormOf(NDocumentsTbl::EDocType kind) {
    if (NDocumentsTbl::isOcrImage(kind)) return EWordForm::Ocr;
    if (NDocumentsTbl::isNativeDocument(kind)) return EWordForm::Document;
    return EWordForm::Transcript;
}

std::string IndexWordOf(std::string_view typed, EWordForm form) {
    const CWordRule rule;
    const std::string word = rule.FirstWord(typed);
    if (form == EWordForm::Transcript) return word;
    std::string out;
    for (const char c : word) {
        if (plat::text::isWideAlphaNumeric(c))
            out += c;
        else if (form == EWordForm::Document && !out.empty() && !rule.IsInnerMark(c))
            break;
    }
    return out;
}

std::vector<std::string> MarkSpellings(std::string_view word) {
    // The forms of each mark inside the word: the keyboard's first.
    static constexpr std::string_view kApostrophes = "'\x92\x91";
    static constexpr std::string_view kHyphens = "-\x96";
    std::vector<std::size_t> marks;
    std::size_t combinations = 1;
    for (std::size_t i = 1; i + 1 < word.size(); ++i) {
        if (word[i] != '\'' && word[i] != '-') continue;
        marks.push_back(i);
        combinations *= word[i] == '\'' ? kApostrophes.size() : kHyphens.size();
        combinations = std::min<std::size_t>(combinations, kMaxMarkSpellings + 1);
    }
    const auto formsOf = [](char mark) { return mark == '\'' ? kApostrophes : kHyphens; };
    std::vector<std::string> spellings{std::string(word)};
    if (marks.empty()) return spellings;
    if (combinations <= kMaxMarkSpellings) {
        // Every mark in each of its forms, counted like an odometer.
        std::vector<std::size_t> choice(marks.size(), 0);
        for (;;) {
            std::size_t k = 0;
            while (k < marks.size() && ++choice[k] == formsOf(word[marks[k]]).size()) choice[k++] = 0;
            if (k == marks.size()) break;
            std::string spelling(word);
            for (std::size_t m = 0; m < marks.size(); ++m)
                spelling[marks[m]] = formsOf(word[marks[m]])[choice[m]];
            spellings.push_back(std::move(spelling));
        }
        return spellings;
    }
    // Too many marks for every combination: the apostrophes all in one form, the hyphens all in
    // another, as a word processor writes them.
    for (const char apostrophe : kApostrophes)
        for (const char hyphen : kHyphens) {
            std::string spelling(word);
            for (const std::size_t m : marks) spelling[m] = word[m] == '\'' ? apostrophe : hyphen;
            if (std::find(spellings.begin(), spellings.end(), spelling) == spellings.end())
                spellings.push_back(std::move(spelling));
        }
    return spellings;
}

std::string NormalizeQuery(std::string_view query) {
    std::string text = plat::text::toUpper(query);
    // A word processor's double quotes quote a phrase as the keyboard's do.
    std::replace_if(
        text.begin(), text.end(), [](char c) { return KeyboardMark(c) == '"'; }, '"');
    text = replaceOutsideQuotes(text, " AND ", " & ");
    text = replaceOutsideQuotes(text, " OR ", " ");
    text = replaceOutsideQuotes(text, " BUT NOT ", " % ");
    return text;
}

ESCResult ParseTerms(std::string_view query, CSearchTermList& nodes, std::uint32_t maxTerms,
                     EQueryRefusal* refusal, EWordForm form) {
    nodes.clear();
    Scanner scanner(nodes, maxTerms, form);
    const ESCResult result = scanner.Run(NormalizeQuery(query));
    if (refusal) *refusal = result == ESCR_QUERY_MALFORMED ? scanner.m_refusal : EQueryRefusal::None;
    return result;
}

CSearchTree* BuildSearchTree(const CSearchTermList& nodes) {
    if (nodes.empty()) return nullptr;
    for (const auto& node : nodes) node->m_pLeft = node->m_pRight = nullptr;
    // The right spine from the root down; its keys never decrease.
    std::vector<CSearchTree*> spine;
    spine.reserve(64);
    for (const auto& owned : nodes) {
        CSearchTree* node = owned.get();
        const std::uint32_t key = node->GetPrecedenceKey();
        CSearchTree* displaced = nullptr;
        while (!spine.empty() && spine.back()->GetPrecedenceKey() > key) {
            displaced = spine.back();
            spine.pop_back();
        }
        node->m_pLeft = displaced;
        if (!spine.empty()) spine.back()->m_pRight = node;
        spine.push_back(node);
    }
    return spine.front();
}

std::vector<CSearchTree*> ChainOperands(CSearchTree* head, std::vector<CSearchTree*>* chain) {
    const int kind = head->m_nKind;
    std::vector<CSearchTree*> operands;
    // In-order walk of the nodes of the head's kind: their other children are the operands.
    std::vector<CSearchTree*> pending{head};
    while (!pending.empty()) {
        CSearchTree* node = pending.back();
        pending.pop_back();
        if (!node || node->IsTerm() || node->m_nKind != kind) {
            operands.push_back(node);
            continue;
        }
        if (chain) chain->push_back(node);
        pending.push_back(node->m_pRight);
        pending.push_back(node->m_pLeft);
    }
    return operands;
}

CSearchTree* DropRepeatedTerms(CSearchTree* root) {
    if (!root) return root;
    std::vector<CSearchTree**> slots{&root};
    while (!slots.empty()) {
        CSearchTree** slot = slots.back();
        slots.pop_back();
        CSearchTree* head = *slot;
        if (!head || head->IsTerm()) continue;
        const int kind = head->m_nKind;
        if (kind != CSearchTree::kOr && kind != CSearchTree::kAnd) {
            slots.push_back(&head->m_pRight);
            slots.push_back(&head->m_pLeft);
            continue;
        }
        std::vector<CSearchTree*> chain;
        const std::vector<CSearchTree*> operands = ChainOperands(head, &chain);
        std::vector<CSearchTree*> kept;
        kept.reserve(operands.size());
        std::unordered_set<std::string> seen;
        for (CSearchTree* operand : operands) {
            if (operand && operand->IsTerm() && !seen.insert(operand->TermKey()).second) continue;
            kept.push_back(operand);
        }
        if (kept.size() == 1) {
            *slot = kept.front();
        } else {
            for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
                chain[i]->m_pLeft = kept[i];
                chain[i]->m_pRight = i + 2 < kept.size() ? chain[i + 1] : kept[i + 1];
            }
            *slot = chain.front();
        }
        // The operands' own subtrees, in their new places.
        for (std::size_t i = 0; i + 1 < kept.size(); ++i) slots.push_back(&chain[i]->m_pLeft);
        slots.push_back(kept.size() == 1 ? slot : &chain[kept.size() - 2]->m_pRight);
        if (kept.size() == 1 && (!kept.front() || kept.front()->IsTerm() ||
                                 kept.front()->m_nKind == kind))
            slots.pop_back();
    }
    return root;
}

bool IsWellFormed(const CSearchTree* root) {
    if (!root) return false;
    bool ok = true;
    VisitPreOrder(const_cast<CSearchTree*>(root), [&](CSearchTree* node) {
        const bool leaf = !node->m_pLeft && !node->m_pRight;
        const bool twoChildren = node->m_pLeft && node->m_pRight;
        if (node->IsTerm() ? !leaf : !twoChildren) ok = false;
    });
    return ok;
}

std::string FormatSearchTree(const CSearchTree* root) {
    // Each stack entry is a node to print or a text to append.
    struct Item {
        const CSearchTree* node;
        const char* text;
    };
    std::string out;
    std::vector<Item> stack;
    stack.push_back({root, nullptr});
    while (!stack.empty()) {
        const Item item = stack.back();
        stack.pop_back();
        if (item.text) {
            out += item.text;
            continue;
        }
        const CSearchTree* node = item.node;
        if (!node) {
            out += "null";
            continue;
        }
        if (node->IsTerm()) {
            out += node->m_strText;
            continue;
        }
        out += operatorName(node->m_nKind);
        if (node->m_nKind == CSearchTree::kWithin || node->m_nKind == CSearchTree::kPrecedes)
            out += std::to_string(node->m_nDistance);
        out += '(';
        stack.push_back({nullptr, ")"});
        stack.push_back({node->m_pRight, nullptr});
        stack.push_back({nullptr, ","});
        stack.push_back({node->m_pLeft, nullptr});
    }
    return out;
}

}  // namespace SearchQuery
