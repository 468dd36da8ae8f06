// The search of CSearchClient: a query parsed, looked up, combined and written into the
// caller's result set; the word wheel and the context of a hit.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "devkit/VXLogger.h"
#include "foundation/files/ScopeGuard.h"
#include "foundation/text/LogLocation.h"
#include "foundation/text/WordRule.h"
#include "search/client/SearchClient.h"
#include "search/indexfiles/IndexFolder.h"
#include "search/indexfiles/IndexLookups.h"
#include "search/locations/DocLocationIndex.h"
#include "search/query/HitContext.h"
#include "search/query/HitRanges.h"
#include "search/query/ModalProgressBar.h"
#include "search/query/QueryCost.h"
#include "search/query/SearchTree.h"
#include "search/query/WildCardWordFilter.h"
#include "search/supplemental/SupplementalWordIndex.h"

namespace {

constexpr const char* kSource = "SearchClientSearch";
constexpr const char* kSearchSignature =
    "enum ESCResult __thiscall CSearchClient::Search(const char *,class TLookupTable<struct SResultSetRow> *,"
    "unsigned long *,unsigned long,class IModalProgressBar *,unsigned long)";
constexpr const char* kSearchIntSignature =
    "enum ESCResult __thiscall CSearchClient::SearchInt(const char *,class std::list<class "
    "std::shared_ptr<class "
    "IWordHits> > &,unsigned long *,unsigned long,unsigned long)";
constexpr const char* kGetWordWheelSignature =
    "enum ESCResult __thiscall CSearchClient::GetWordWheel(enum NDocumentsTbl::EDocType,unsigned long,class "
    "std::shared_ptr<class TLookupTable<struct SWordWheelRowEx> > &,class std::shared_ptr<class "
    "TLookupTable<char> > &,bool)";

bool logging(int level) {
    const CVXLogger* logger = CVXLogger::GetLogger();
    return logger && logger->LoggingAtLevel(level);
}

void logError(const std::string& text, int line, const char* signature) {
    VXLogPPError(WithLogLocation(text, kSource, line, signature).c_str());
}

// An OCR occurrence: on a page, without a document-view code; its reading order does not follow
// its location point.
bool isOcr(const SWordIndexRow& occurrence) {
    const std::uint16_t page = occurrence.page;
    return page != 0 && !WordIndexFolder::HasReservedCode(occurrence.secondPoint);
}

// Whether a word-wheel row is the occurrence: equal location points and, for OCR rows, equal
// second points and pages.
bool isRowOf(const SWordWheelRowEx& row, const SWordIndexRow& occurrence) {
    if (row.point != occurrence.point) return false;
    const std::uint16_t page = row.page;
    if (page == 0 || WordIndexFolder::HasReservedCode(row.secondPoint)) return true;
    return row.secondPoint == occurrence.secondPoint && page == occurrence.page;
}

const SWordWheelRowEx* findRow(const std::vector<SWordWheelRowEx>& rows, const SWordIndexRow& occurrence) {
    for (const SWordWheelRowEx& row : rows)
        if (isRowOf(row, occurrence)) return &row;
    return nullptr;
}

// The same in rows sorted by location point.
const SWordWheelRowEx* findSortedRow(const std::vector<SWordWheelRowEx>& rows,
                                     const SWordIndexRow& occurrence) {
    const std::uint32_t point = occurrence.point;
    auto row =
        std::lower_bound(rows.begin(), rows.end(), point,
                         [](const SWordWheelRowEx& x, std::uint32_t value) { return x.point < value; });
    for (; row != rows.end() && row->point == point; ++row)
        if (isRowOf(*row, occurrence)) return &*row;
    return nullptr;
}

// The order of kinds in a scored result set: transcripts first.
int kindRank(std::uint16_t kind) {
    switch (kind) {
        case 1:
        case 11:
            return 0;
        case 2:
        case 5:
            return 5;
        case 4:
        case 6:
            return 10;
        case 3:
        case 7:
            return 15;
        case 10:
            return 20;
        case 8:
            return 25;
        default:
            return 30;
    }
}

const CDocIdSet kNoDocuments;

// The wheel rows in the order a stable sort by location point gives, placed in one pass by their
// reading-order ranks when those allow it: in a transcript's wheel the ranks number the rows
// 0..n-1 in reading order, which is the order of their points. `rows` and `points` are appended
// to, and `plainRows` tells whether no row is an OCR row. False (the outputs then incomplete, to
// be made by sorting) when the ranks are no such numbering or the placed rows are not the
// stable order.
template <typename Work>
bool placeByRank(const SWordWheelRowEx* source, std::size_t count, std::vector<SWordWheelRowEx>& rows,
                 std::vector<std::uint32_t>& points, bool& plainRows, Work work) {
    if (count == 0) return false;
    constexpr std::uint32_t kUnset = 0xFFFFFFFFu;
    constexpr std::size_t kReportEvery = 4096;
    std::vector<std::uint32_t> from(count, kUnset);
    for (std::size_t k = 0; k < count; ++k) {
        if (k % kReportEvery == kReportEvery - 1) work(kReportEvery);
        const std::uint32_t rank = source[k].rank;
        if (rank >= count || from[rank] != kUnset) return false;
        from[rank] = static_cast<std::uint32_t>(k);
    }
    rows.reserve(count);
    points.reserve(count);
    plainRows = true;
    for (std::size_t r = 0; r < count; ++r) {
        if (r % kReportEvery == kReportEvery - 1) work(kReportEvery);
        const SWordWheelRowEx& row = rows.emplace_back(source[from[r]]);
        const std::uint32_t point = row.point;
        // Rows of equal points keep the wheel's order, as the stable sort leaves them.
        if (r > 0 && (point < points.back() || (point == points.back() && from[r] < from[r - 1])))
            return false;
        points.push_back(point);
        const std::uint16_t page = row.page;
        if (page != 0 && !WordIndexFolder::HasReservedCode(row.secondPoint)) plainRows = false;
    }
    return true;
}

// The documents whose sorted word-wheel rows a client keeps from one search to the next.
constexpr std::size_t kKeptProximityDocuments = 16;

// Sorts rows that come as runs already in order (the rows of each word are in location order):
// the runs are found and merged pairwise, instead of sorting the rows afresh; rows already in
// order are left as they are. Many short runs are sorted in blocks first, then merged. `work` is
// told the rows each pass touched, so that a long sort reports its progress.
template <typename Less, typename Work>
void sortRuns(SResultSetRow* begin, SResultSetRow* end, Less less, Work work) {
    std::vector<SResultSetRow*> starts;
    for (SResultSetRow* row = begin; row != end; ++row)
        if (row == begin || less(*row, *(row - 1))) starts.push_back(row);
    work(static_cast<std::size_t>(end - begin));
    if (starts.size() > 64) {
        constexpr std::ptrdiff_t kBlock = 4096;
        starts.clear();
        for (SResultSetRow* block = begin; block < end; block += std::min(kBlock, end - block)) {
            SResultSetRow* blockEnd = block + std::min(kBlock, end - block);
            std::sort(block, blockEnd, less);
            starts.push_back(block);
            work(static_cast<std::size_t>(blockEnd - block));
        }
    }
    while (starts.size() > 1) {
        std::vector<SResultSetRow*> merged;
        for (std::size_t k = 0; k < starts.size(); k += 2) {
            merged.push_back(starts[k]);
            if (k + 1 < starts.size()) {
                SResultSetRow* mergeEnd = k + 2 < starts.size() ? starts[k + 2] : end;
                std::inplace_merge(starts[k], starts[k + 1], mergeEnd, less);
                work(static_cast<std::size_t>(mergeEnd - starts[k]));
            }
        }
        starts.swap(merged);
    }
}

}  // namespace

// ---- Query language ----

std::string CSearchClient::NormalizeQuery(const std::string& query) {
    return SearchQuery::NormalizeQuery(query);
}

ESCResult CSearchClient::ParseTerms(const std::string& query, SearchNodes& nodes) {
    m_nQueryWordForm = IndexWordForm();
    return SearchQuery::ParseTerms(query, nodes, m_dwMaxQueryTerms, &m_eRefusal,
                                   static_cast<SearchQuery::EWordForm>(m_nQueryWordForm));
}

int CSearchClient::IndexWordForm() {
    using SearchQuery::EWordForm;
    LockScope lock(m_SearchLock);
    if (!m_pLookDocTable) return static_cast<int>(EWordForm::Transcript);
    std::optional<EWordForm> form;
    // Row d is document d; row 0 stands for no document.
    const std::uint32_t count = m_pLookDocTable->GetCount();
    for (std::uint32_t docId = 1; docId < count; ++docId) {
        const SLookDocIdRow* doc = m_pLookDocTable->Goto(docId);
        if (!doc) break;
        const EWordForm kindForm = SearchQuery::WordFormOf(static_cast<NDocumentsTbl::EDocType>(doc->docKind));
        if (form && *form != kindForm) return static_cast<int>(EWordForm::Transcript);
        form = kindForm;
    }
    return static_cast<int>(form.value_or(EWordForm::Transcript));
}

CSearchTree* CSearchClient::BuildSearchTree(SearchNodes& nodes) {
    return SearchQuery::BuildSearchTree(nodes);
}

// ---- Search ----

ESCResult CSearchClient::Search(const std::string& query, TLookupTable<SResultSetRow>* resultSet,
                                const unsigned long* docIds, unsigned long docCount,
                                IModalProgressBar* progress, unsigned long flags) {
    if (logging(0)) VXLogPPDebug(kSearchSignature);
    std::string message;
    ScopeGuard onExit([&] {
        if (!message.empty()) logError(message, 470, kSearchSignature);
    });
    if (!resultSet) {
        message = "CSearchClient::Search - NULL CSearchResultSet";
        return ESCR_TABLE_UNAVAILABLE;
    }
    if (logging(1))
        VXLogPPInfo(
            ("CSearchClient::Search - Search term is " + query + ", result file is " + resultSet->GetName())
                .c_str());
    if (m_nOpen != 1) {
        message = "CSearchClient::Search - ESCR_DB_NOT_OPEN";
        return ESCR_DB_NOT_OPEN;
    }
    InitSearch();
    m_pProgressBar = progress;
    m_nSearchStepsDone = m_nSearchSteps = 0;
    m_nSearchWork = 0;
    m_nNextReport = kProgressWork;
    m_bSearchCancelled = false;
    m_eRefusal = EQueryRefusal::None;
    m_dSearchEstimate = 0;
    m_bSearchRunning = true;
    ScopeGuard forgetProgress([this] {
        m_pProgressBar = nullptr;
        // The files of the words read last stay mapped, at most the cache's capacity, for a
        // following search of the same words (a find run again, the next query of a burst);
        // every other ".wix" map this search made goes now.
        m_bSearchRunning = false;
        LockScope lock(m_SearchLock);
        TrimWordIndexCache();
    });
    CWordHitList hits;
    if (const ESCResult r = SearchInt(query, hits, docIds, docCount, flags); r != ESCR_SUCCESS) return r;
    if (const ESCResult r = WriteResultSet(hits, resultSet); r != ESCR_SUCCESS) {
        if (r == ESCR_CANCELLED) return r;
        message = "CSearchClient::Search - Error returned from call to WriteResultSet - " + std::to_string(r);
        return r;
    }
    if (!SearchReport()) return ESCR_CANCELLED;
    WriteScore(resultSet);
    if (!SearchReport()) return ESCR_CANCELLED;
    return ESCR_SUCCESS;
}

ESCResult CSearchClient::SearchInt(const std::string& query, CWordHitList& hits, const unsigned long* docIds,
                                   unsigned long docCount, unsigned long flags) {
    // The documents' sorted word-wheel rows (the proximity cache) and the held wheel stay for
    // later searches until CloseSearch: sorting a wheel costs more than a search. An index of
    // many documents keeps those of a few only, so that memory does not grow with every search.
    if (m_ProximityCache.size() > kKeptProximityDocuments) {
        m_ProximityCache.clear();
        m_WheelPoints.clear();
    }
    ++m_nSearchSerial;
    SearchNodes nodes;
    ScopeGuard onExit([&] { nodes.clear(); });
    if (const ESCResult r = ParseTerms(query, nodes); r != ESCR_SUCCESS) {
        logError("CSearchClient::SearchCount - Error returned from call to ParseTerms - " + std::to_string(r),
                 511, kSearchIntSignature);
        if (m_eRefusal != EQueryRefusal::None)
            logError("CSearchClient::SearchInt - query refused: " + GetSearchRefusal(), 513,
                     kSearchIntSignature);
        return r;
    }
    // A term repeated in a chain of ORs or ANDs is searched once.
    CSearchTree* root = SearchQuery::DropRepeatedTerms(BuildSearchTree(nodes));
    m_nSearchSteps = 0;
    SearchQuery::VisitPreOrder(root, [this](CSearchTree*) { ++m_nSearchSteps; });
    GetDocList(docIds, docCount, flags);
    if (const ESCResult r = FindWordIds(root); r != ESCR_SUCCESS) {
        if (m_eRefusal != EQueryRefusal::None)
            logError("CSearchClient::SearchInt - query refused: " + GetSearchRefusal(), 513,
                     kSearchIntSignature);
        return r;
    }
    FindRanges(root, hits);
    if (m_bSearchCancelled) {
        hits.clear();
        return ESCR_CANCELLED;
    }
    return ESCR_SUCCESS;
}

ESCResult CSearchClient::GetDocList(const unsigned long* docIds, unsigned long docCount,
                                    unsigned long flags) {
    LockScope lock(m_SearchLock);
    m_pDocFilter = std::make_unique<DocIdSet>();
    if (!m_pDelegate) return ESCR_SUCCESS;
    std::unique_ptr<IDocumentsTableSet> documents = m_pDelegate->GetDocumentsTableSet();
    if (!documents) return ESCR_SUCCESS;
    documents->SelectDocuments(docIds, static_cast<unsigned>(docCount), flags, m_nSearchOption);
    std::uint32_t docId = 0;
    NDocumentsTbl::EDocType type{};
    while (documents->Next(docId, type))
        if (docId != 0) m_pDocFilter->insert(docId);
    return ESCR_SUCCESS;
}

// Each distinct term is looked up once: a query that repeats a term shares its words. The query
// is refused, before its steps hold any word, when its wildcards match more words than a search
// carries (kMaxMatchedWords) or when its estimated cost (QueryCost) passes kMaxSearchWork; the
// refusal names what makes it too costly. The words a wildcard walks and matches are counted as
// they are found, so that many broad wildcards are refused before all of them are walked.
ESCResult CSearchClient::FindWordIds(CSearchTree* root) {
    LockScope lock(m_SearchLock);
    m_NoiseWords.Get();
    const WordTextOrder order = WordTextOrder::ForCaseInsensitive(m_bCaseInsensitiveOrder);
    struct Expansion {
        CMatchedWordList words;
        std::uint64_t occurrences = 0;
        // the occurrences of its most frequent word
        std::uint64_t largest = 0;
        std::uint32_t id = 0;
        bool wildcard = false;
    };
    std::unordered_map<std::string, Expansion> expanded;
    std::uint64_t wordsWalked = 0;
    const std::function<bool(std::size_t)> walked = [&](std::size_t words) {
        wordsWalked += words;
        return SearchWork(words);
    };
    // An index written before a word processor's marks inside a word were read as the
    // keyboard's holds such a word as its text had it: a term with an apostrophe or a hyphen
    // inside is looked up in each of those spellings (MarkSpellings).
    const auto forEachSpelling = [](const std::string& text, const auto& look) {
        if (text.find_first_of("'-") == std::string::npos) {
            look(text);
            return;
        }
        for (const std::string& spelling : SearchQuery::MarkSpellings(text)) look(spelling);
    };
    // A transcript's word typed bare, and each word a wildcard stands for, is also found where
    // the index holds it with closing marks after it: an apostrophe («lease'»), and in an index
    // written before such marks and dashes ended words, closing punctuation before it
    // («notice.'») or a dash and the next word («went—i»).
    const CWordRule rule;
    static const WordIndexLookup::WordTails closingForms{
        {{'!', '?'}, {'\x96', '\x94'}},
        [](std::string_view tail) { return CWordRule().IsClosingTail(tail); }};
    const bool keepsMarks = m_nQueryWordForm == static_cast<int>(SearchQuery::EWordForm::Transcript);
    const auto lookUp = [&](CSearchTree* node, CMatchedWordList& words) {
        if (!node->m_bWildCard) {
            const bool bare =
                keepsMarks && !node->m_strText.empty() && !rule.IsClosing(node->m_strText.back());
            forEachSpelling(node->m_strText, [&](const std::string& spelling) {
                if (bare) {
                    for (const std::uint32_t wordId : LookUpWordIds(spelling, order, closingForms))
                        words.push_back(std::make_shared<CMainLocatableWord>(wordId));
                } else if (auto wordId = LookUpWordId(spelling, order)) {
                    words.push_back(std::make_shared<CMainLocatableWord>(*wordId));
                }
                if (m_pSupplementalWordIndexSnapshot)
                    m_pSupplementalWordIndexSnapshot->FindWord(spelling, words);
            });
            return;
        }
        // Spellings that differ only where the pattern reads no text walk the same words.
        std::vector<std::string> walkedPatterns;
        forEachSpelling(node->m_strText, [&](const std::string& spelling) {
            SWildCardPattern pattern = MakeWildCardPattern(spelling.c_str(), node->m_strWildCards.c_str());
            if (!IsRunnablePattern(pattern)) return;
            pattern.bClosingTails = keepsMarks;
            std::string read = pattern.bSingleChar ? spelling : spelling.substr(0, pattern.nPrefixLength);
            if (std::find(walkedPatterns.begin(), walkedPatterns.end(), read) != walkedPatterns.end()) return;
            walkedPatterns.push_back(std::move(read));
            if (m_pLookTextTable && m_pTextTable) {
                CMainWildCardWordFilter filter(*m_pLookTextTable, *m_pTextTable, m_NoiseWords, order);
                filter.Run(pattern, words, &walked);
            }
            if (m_pSupplementalWordIndexSnapshot)
                m_pSupplementalWordIndexSnapshot->FindWildCardWords(pattern, words, m_NoiseWords);
        });
    };
    const auto refuse = [this](EQueryRefusal why) {
        m_eRefusal = why;
        return ESCR_QUERY_MALFORMED;
    };
    // The words the wildcards match, once per term, and what walking the word table costs.
    std::uint64_t wildcardWords = 0;
    double walkWork = 0;
    bool near = false;
    std::vector<std::pair<CSearchTree*, Expansion*>> terms;
    std::vector<CSearchTree*> stack;
    if (root) stack.push_back(root);
    while (!stack.empty()) {
        CSearchTree* node = stack.back();
        stack.pop_back();
        if (!node->IsTerm()) {
            const int kind = node->m_nKind;
            near = near || kind == CSearchTree::kWithin || kind == CSearchTree::kPrecedes ||
                   kind == CSearchTree::kPhrase;
            if (node->m_pRight) stack.push_back(node->m_pRight);
            if (node->m_pLeft) stack.push_back(node->m_pLeft);
            continue;
        }
        const std::string key = node->TermKey();
        auto [entry, fresh] = expanded.try_emplace(key);
        Expansion& expansion = entry->second;
        if (fresh) {
            // A pattern without a leading letter walks the whole word table.
            wordsWalked = 0;
            lookUp(node, expansion.words);
            expansion.id = static_cast<std::uint32_t>(expanded.size());
            expansion.wildcard = node->m_bWildCard;
            if (expansion.wildcard) walkWork += QueryCost::kWordWalked * static_cast<double>(wordsWalked);
            for (const auto& word : expansion.words) {
                const auto* main = dynamic_cast<const CMainLocatableWord*>(word.get());
                const SLookWordRow* row = main ? GetLookWordRow(main->GetWordId()) : nullptr;
                if (!row) continue;
                const std::uint64_t count = WordIndexLookup::RangeCount({row->first, row->last});
                expansion.occurrences += count;
                expansion.largest = std::max(expansion.largest, count);
            }
            if (!SearchWork(expansion.words.size())) return ESCR_CANCELLED;
        }
        // Copies of a term share its words: a wildcard counts once against the bounds.
        if (expansion.wildcard && fresh) {
            wildcardWords += expansion.words.size();
            // Walking and carrying the words alone can pass the bound before the query is
            // estimated whole.
            if (wildcardWords > kMaxMatchedWords ||
                walkWork + QueryCost::kWordLookUp * static_cast<double>(wildcardWords) > m_dMaxSearchWork)
                return refuse(EQueryRefusal::WildcardsTooBroad);
        }
        terms.emplace_back(node, &expansion);
    }

    std::unordered_map<const CSearchTree*, const Expansion*> expansionOf;
    for (const auto& [node, expansion] : terms) expansionOf.emplace(node, expansion);
    QueryCost::Search search;
    search.termOf = [&expansionOf](const CSearchTree* node) {
        const Expansion& expansion = *expansionOf.at(node);
        return QueryCost::Term{expansion.id, expansion.occurrences, expansion.words.size(), expansion.wildcard,
                               expansion.largest};
    };
    search.rankedWords = near ? RankedWordsSearched() : 0;
    search.maxRows = m_dwMaxResultRows;
    search.walked = walkWork;
    if (const EQueryRefusal why = QueryCost::Judge(root, search, m_dMaxSearchWork, m_dSearchEstimate);
        why != EQueryRefusal::None)
        return refuse(why);
    // The words go to the terms only once the query is known to be within bounds, each term's to
    // its first copy, which the other copies share.
    std::unordered_map<const Expansion*, const CSearchTree*> firstCopy;
    for (const auto& [node, expansion] : terms) {
        const auto [first, fresh] = firstCopy.try_emplace(expansion, node);
        if (!fresh) {
            node->m_pSameTerm = first->second;
            continue;
        }
        node->m_MatchedWords = std::move(expansion->words);
        if (!SearchWork(node->m_MatchedWords.size())) return ESCR_CANCELLED;
    }
    return ESCR_SUCCESS;
}

// The words in the reading order of the searched documents: their word-wheel rows, which the
// proximity steps need sorted anyway.
std::uint64_t CSearchClient::RankedWordsSearched() {
    std::uint64_t words = 0;
    if (!m_pDocFilter) return words;
    for (const std::uint32_t docId : *m_pDocFilter)
        if (const std::vector<SWordWheelRowEx>* rows = SortedWheelRows(docId)) words += rows->size();
    return words;
}

ESCResult CSearchClient::FindRanges(CSearchTree* root, CWordHitList& hits) {
    if (!root) return ESCR_SUCCESS;
    if (root->IsTerm()) {
        CollectTermHitsInDocs(root, hits);
        return ESCR_SUCCESS;
    }
    return EvaluateNode(root, hits);
}

namespace {

// The operands of a node, left to right. A chain of ORs or of ANDs (a OR b OR c nests as
// OR(a, OR(b, c))) is one operation over all its operands: combining it pairwise would read
// the hits gathered so far again at every level, a cost that grows with the square of the
// terms.
std::vector<CSearchTree*> operandsOf(CSearchTree* node) {
    const int kind = node->m_nKind;
    if (kind != CSearchTree::kOr && kind != CSearchTree::kAnd) return {node->m_pLeft, node->m_pRight};
    return SearchQuery::ChainOperands(node);
}

}  // namespace

// Evaluated with an explicit stack: a query of thousands of terms nests as deep as it is long.
ESCResult CSearchClient::EvaluateNode(CSearchTree* node, CWordHitList& out) {
    struct Frame {
        CSearchTree* node;
        CWordHitList* out;
        std::vector<CSearchTree*> operands;
        std::vector<std::unique_ptr<CWordHitList>> results;
        bool started = false;
    };
    std::vector<Frame> stack;
    stack.push_back({node, &out, {}, {}, false});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        CSearchTree* current = frame.node;
        if (!current) {
            stack.pop_back();
            continue;
        }
        if (current->IsTerm()) {
            CollectTermHits(current, *frame.out);
            stack.pop_back();
            ++m_nSearchStepsDone;
            if (!SearchGoesOn()) return ESCR_CANCELLED;
            continue;
        }
        if (!frame.started) {
            frame.operands = operandsOf(current);
            frame.results.reserve(frame.operands.size());
            frame.started = true;
        }
        if (frame.results.size() < frame.operands.size()) {
            frame.results.push_back(std::make_unique<CWordHitList>());
            CWordHitList* target = frame.results.back().get();
            CSearchTree* operand = frame.operands[frame.results.size() - 1];
            stack.push_back({operand, target, {}, {}, false});
            continue;
        }
        CWordHitList& target = *frame.out;
        switch (current->m_nKind) {
            case CSearchTree::kAnd:
                CombineAllAnd(target, frame.results);
                break;
            case CSearchTree::kOr:
                CombineAllOr(target, frame.results);
                break;
            case CSearchTree::kButNot:
                CombineButNot(target, *frame.results[0], *frame.results[1]);
                break;
            case CSearchTree::kWithin:
                CombineNear(target, *frame.results[0], *frame.results[1], current->m_nDistance, false);
                break;
            case CSearchTree::kPrecedes:
            case CSearchTree::kPhrase:
                CombineNear(target, *frame.results[0], *frame.results[1], current->m_nDistance, true);
                break;
            default:
                break;
        }
        // A chain of ORs or ANDs is as many steps as it has operators.
        m_nSearchStepsDone += frame.operands.size() > 1 ? frame.operands.size() - 1 : 1;
        stack.pop_back();
        if (!SearchGoesOn()) return ESCR_CANCELLED;
    }
    return ESCR_SUCCESS;
}

bool CSearchClient::SearchGoesOn() {
    if (m_bSearchCancelled) return false;
    if (m_pProgressBar && !m_pProgressBar->Step(std::min(m_nSearchStepsDone, m_nSearchSteps), m_nSearchSteps))
        m_bSearchCancelled = true;
    return !m_bSearchCancelled;
}

void CSearchClient::CombineAllOr(CWordHitList& out,
                                 const std::vector<std::unique_ptr<CWordHitList>>& operands) {
    const CDocIdSet& filter = m_pDocFilter ? *m_pDocFilter : kNoDocuments;
    for (const auto& operand : operands)
        for (const auto& hits : *operand) {
            hits->FilterByDocs(filter, out, *this, nullptr, false);
            if (!SearchWork(hits->GetCount())) return;
        }
}

// The hits of every operand in the documents that every operand has hits in: what ANDs
// nested pairwise keep, each hit read once.
void CSearchClient::CombineAllAnd(CWordHitList& out,
                                  const std::vector<std::unique_ptr<CWordHitList>>& operands) {
    if (operands.size() == 2) {
        CombineAnd(out, *operands[0], *operands[1]);
        return;
    }
    const CDocIdSet& filter = m_pDocFilter ? *m_pDocFilter : kNoDocuments;
    CDocIdSet common;
    for (std::size_t i = 0; i < operands.size(); ++i) {
        CDocIdSet docs;
        for (const auto& hits : *operands[i]) {
            hits->CollectDocs(docs, *this);
            if (!SearchWork(hits->GetCount())) return;
        }
        if (i == 0) {
            common.swap(docs);
        } else {
            for (auto it = common.begin(); it != common.end();)
                it = docs.count(*it) ? std::next(it) : common.erase(it);
        }
        if (common.empty()) return;
    }
    for (const auto& operand : operands)
        for (const auto& hits : *operand) {
            hits->FilterByDocs(filter, out, *this, &common, false);
            if (!SearchWork(hits->GetCount())) return;
        }
}

void CSearchClient::CollectTermHits(CSearchTree* term, CWordHitList& out) {
    for (const auto& word : term->Words()) {
        if (auto hits = word->GetHits(*this)) out.Add(std::move(hits));
        if (!SearchWork(1)) return;
    }
}

void CSearchClient::CollectTermHitsInDocs(CSearchTree* term, CWordHitList& out) {
    LockScope lock(m_SearchLock);
    const CDocIdSet& filter = m_pDocFilter ? *m_pDocFilter : kNoDocuments;
    for (const auto& word : term->Words()) {
        const std::size_t before = out.size();
        word->GetHitsInDocs(filter, out, *this);
        std::size_t rows = 1;
        for (std::size_t k = before; k < out.size(); ++k) rows += out[k]->GetCount();
        if (!SearchWork(rows)) return;
    }
}

void CSearchClient::CombineOr(CWordHitList& out, const CWordHitList& left, const CWordHitList& right) {
    const CDocIdSet& filter = m_pDocFilter ? *m_pDocFilter : kNoDocuments;
    for (const CWordHitList* side : {&left, &right})
        for (const auto& hits : *side) {
            hits->FilterByDocs(filter, out, *this, nullptr, false);
            if (!SearchWork(hits->GetCount())) return;
        }
}

void CSearchClient::CombineAnd(CWordHitList& out, const CWordHitList& left, const CWordHitList& right) {
    IntersectByDocument(out, out, left, right);
}

void CSearchClient::IntersectByDocument(CWordHitList& outLeft, CWordHitList& outRight,
                                        const CWordHitList& left, const CWordHitList& right) {
    const CDocIdSet& filter = m_pDocFilter ? *m_pDocFilter : kNoDocuments;
    CDocIdSet rightDocs;
    CDocIdSet leftDocs;
    const auto collect = [&](const CWordHitList& side, CDocIdSet& docs) {
        for (const auto& hits : side) {
            hits->CollectDocs(docs, *this);
            if (!SearchWork(hits->GetCount())) return false;
        }
        return true;
    };
    const auto filterBy = [&](const CWordHitList& side, CWordHitList& out, const CDocIdSet& other) {
        for (const auto& hits : side) {
            hits->FilterByDocs(filter, out, *this, &other, false);
            if (!SearchWork(hits->GetCount())) return false;
        }
        return true;
    };
    if (!collect(right, rightDocs) || !collect(left, leftDocs)) return;
    if (!filterBy(left, outLeft, rightDocs)) return;
    filterBy(right, outRight, leftDocs);
}

void CSearchClient::CombineButNot(CWordHitList& out, const CWordHitList& left, const CWordHitList& right) {
    const CDocIdSet& filter = m_pDocFilter ? *m_pDocFilter : kNoDocuments;
    CDocIdSet rightDocs;
    for (const auto& hits : right) {
        hits->CollectDocs(rightDocs, *this);
        if (!SearchWork(hits->GetCount())) return;
    }
    for (const auto& hits : left) {
        hits->FilterByDocs(filter, out, *this, &rightDocs, true);
        if (!SearchWork(hits->GetCount())) return;
    }
}

bool CSearchClient::GatherCandidates(const CWordHitList& side, SideCandidates& candidates, bool ranks) {
    std::size_t rows = 0;
    for (const auto& range : side) rows += range->GetCount();
    // The rows of one document come together: its entry is looked up when the document changes.
    std::vector<NearCandidate>* current = nullptr;
    std::uint32_t currentDoc = 0;
    for (std::size_t ri = 0; ri < side.size(); ++ri) {
        IWordHits& range = *side[ri];
        const std::uint32_t count = range.GetCount();
        for (std::uint32_t j = 0; j < count; ++j) {
            SWordIndexRow row{};
            if (!range.GetIndexRowAt(j, row, *this)) break;
            const std::uint32_t docId = row.docId;
            if (!current || docId != currentDoc) {
                current = &candidates[docId].inOrder;
                currentDoc = docId;
                // The first document usually is the only one (an index of one document).
                if (candidates.size() == 1 && current->empty()) current->reserve(rows);
            }
            current->push_back({row, static_cast<std::uint32_t>(ri), j});
        }
        if (!SearchWork(count)) return false;
    }
    for (auto& [docId, document] : candidates) {
        std::vector<std::uint32_t>& byPoint = document.byPoint;
        byPoint.resize(document.inOrder.size());
        for (std::uint32_t k = 0; k < byPoint.size(); ++k) byPoint[k] = k;
        const auto& inOrder = document.inOrder;
        // One word's occurrences come in location order already: most often nothing to sort.
        const bool inPointOrder = std::is_sorted(inOrder.begin(), inOrder.end(),
                                                 [](const NearCandidate& x, const NearCandidate& y) {
                                                     const std::uint32_t px = x.row.point, py = y.row.point;
                                                     return px < py;
                                                 });
        if (!inPointOrder)
            std::stable_sort(byPoint.begin(), byPoint.end(), [&inOrder](std::uint32_t x, std::uint32_t y) {
                const std::uint32_t px = inOrder[x].row.point, py = inOrder[y].row.point;
                return px < py;
            });
        document.sortedPoints.resize(byPoint.size());
        for (std::size_t k = 0; k < byPoint.size(); ++k)
            document.sortedPoints[k] = inOrder[byPoint[k]].row.point;
        if (!SearchWork(byPoint.size())) return false;
        if (ranks) RankCandidates(side, docId, document);
    }
    return true;
}

// The rows of a document's candidates in its sorted wheel, found along each word's rows (the
// candidates of one range come in location order); `ranked` stays false when one of them cannot
// be told that way or the wheel's ranks are not its positions.
void CSearchClient::RankCandidates(const CWordHitList& side, std::uint32_t docId, NearCandidates& document) {
    document.ranked = false;
    const std::vector<NearCandidate>& inOrder = document.inOrder;
    const std::vector<SWordWheelRowEx>* sorted = inOrder.empty() ? nullptr : SortedWheelRows(docId);
    if (!sorted) return;
    const auto found = m_WheelPoints.find(docId);
    if (found == m_WheelPoints.end()) return;
    WheelPoints& wheel = found->second;
    document.wheel = &wheel;
    // The words' rows are made for a document searched a second time: the first search after
    // opening does without them rather than wait for them.
    if (wheel.lastSearch != m_nSearchSerial) {
        wheel.lastSearch = m_nSearchSerial;
        if (++wheel.searches == 2) MakeWordRows(wheel, *sorted);
    }
    if (!wheel.rankFollowsPoint || !wheel.plainRows || !wheel.ranks.empty() || wheel.wordStarts.empty())
        return;
    const auto count = static_cast<std::uint32_t>(wheel.points.size());
    std::vector<std::uint32_t> rows(inOrder.size());
    std::uint32_t range = UINT32_MAX;
    std::uint32_t word = UINT32_MAX;
    std::uint32_t next = 0;
    for (std::size_t k = 0; k < inOrder.size(); ++k) {
        const NearCandidate& candidate = inOrder[k];
        if (candidate.range != range) {
            range = candidate.range;
            const auto* main = dynamic_cast<const CMainHitRangeRow*>(side[range].get());
            if (!main) return;
            word = main->GetWordId();
            next = 0;
        }
        rows[k] = wheel.WordRowAt(word, candidate.row.point, next);
        if (rows[k] >= count) return;
    }
    SearchWork(inOrder.size());
    document.sortedRows.resize(inOrder.size());
    for (std::size_t k = 0; k < inOrder.size(); ++k) {
        document.sortedRows[k] = rows[document.byPoint[k]];
        // Rows first at their points rise with the point; equal rows would be one occurrence
        // gathered twice.
        if (k > 0 && document.sortedRows[k] <= document.sortedRows[k - 1]) return;
    }
    document.ranked = true;
}

namespace {

// The word of each range of a side, or false when a range is not one of the main index's (its
// word cannot be told then).
bool rangeWordsOf(const CWordHitList& side, std::vector<std::uint32_t>& words) {
    words.clear();
    words.reserve(side.size());
    for (const auto& range : side) {
        const auto* main = dynamic_cast<const CMainHitRangeRow*>(range.get());
        if (!main) return false;
        words.push_back(main->GetWordId());
    }
    return true;
}

}  // namespace

// Each left occurrence is matched with the first right occurrence, in list order, of its
// document that passes the order and distance tests; the matched pair and the neighbouring
// words of a phrase go to the output. The occurrences are grouped by document and sorted by
// location, so that for a transcript occurrence only those inside its window are tested: the
// window holds every location whose rank lies within the distance and every location with fewer
// words between (the two ways IsWithin answers). The rows and their order are those of testing
// every pair. The step's work grows with its occurrences and the few inside each window, and is
// counted (SearchWork) so that the sink hears from it at a steady pace.
void CSearchClient::CombineNear(CWordHitList& out, const CWordHitList& left, const CWordHitList& right,
                                int distance, bool ordered) {
    CWordHitList leftHits;
    CWordHitList rightHits;
    IntersectByDocument(leftHits, rightHits, left, right);
    if (m_bSearchCancelled) return;
    SideCandidates candidates;
    if (!GatherCandidates(rightHits, candidates, distance > 0)) return;
    // A side whose ranges are all of one word has no neighbour to chain: ExtendPhraseChain
    // would test every range and add nothing.
    const auto oneWord = [](const CWordHitList& side) {
        for (const auto& range : side)
            if (!range->IsSameWord(*side[0])) return false;
        return true;
    };
    const bool chainLeft = !oneWord(leftHits);
    const bool chainRight = !oneWord(rightHits);
    // The chains through the gathered occurrences when every range's word is known.
    std::vector<std::uint32_t> leftWords;
    std::vector<std::uint32_t> rightWords;
    SideCandidates leftCandidates;
    const bool fastLeft = chainLeft && rangeWordsOf(leftHits, leftWords);
    if (fastLeft && !GatherCandidates(leftHits, leftCandidates)) return;
    const bool fastRight = chainRight && rangeWordsOf(rightHits, rightWords);
    const auto chain = [&](const CWordHitList& side, SideCandidates& gathered,
                           const std::vector<std::uint32_t>& words, bool fast, std::size_t range,
                           std::uint32_t occurrence, bool toTheRight) {
        if (fast)
            ExtendPhraseChainIn(side, gathered, words, range, occurrence, toTheRight, out);
        else
            ExtendPhraseChain(side, range, occurrence, toTheRight, out);
    };
    bool havePrevious = false;
    std::uint32_t previousDoc = 0;
    NearCandidates* document = nullptr;
    for (std::size_t ai = 0; ai < leftHits.size(); ++ai) {
        IWordHits& rangeA = *leftHits[ai];
        const std::uint32_t countA = rangeA.GetCount();
        const auto* mainA = dynamic_cast<const CMainHitRangeRow*>(&rangeA);
        const std::uint32_t wordOfA = mainA ? mainA->GetWordId() : UINT32_MAX;
        for (std::uint32_t i = 0; i < countA; ++i) {
            // An occurrence's window is found and its candidates tested: a few units of work.
            if (!SearchWork(4)) return;
            SWordIndexRow a{};
            if (!rangeA.GetIndexRowAt(i, a, *this)) break;
            const std::uint32_t docA = a.docId;
            // The document's candidates are looked up when the document changes.
            if (!havePrevious || docA != previousDoc) {
                if (distance != 0 && havePrevious) m_pProximityWheel.reset();
                const auto found = candidates.find(docA);
                document = found == candidates.end() ? nullptr : &found->second;
            }
            havePrevious = true;
            previousDoc = docA;
            if (!document) continue;
            const NearCandidate* match = FindNearMatch(a, *document, distance, ordered, wordOfA);
            if (!match) continue;
            rangeA.AddSingleHit(i, out);
            if (chainLeft) {
                chain(leftHits, leftCandidates, leftWords, fastLeft, ai, i, true);
                chain(leftHits, leftCandidates, leftWords, fastLeft, ai, i, false);
            }
            rightHits[match->range]->AddSingleHit(match->index, out);
            if (chainRight)
                chain(rightHits, candidates, rightWords, fastRight, match->range, match->index, true);
        }
    }
}

bool CSearchClient::IsWheelRowAt(const WheelPoints& wheel, const std::vector<SWordWheelRowEx>& rows,
                                 std::uint32_t k, const SWordIndexRow& occurrence) {
    return wheel.plainRows ? wheel.points[k] == std::uint32_t{occurrence.point}
                           : isRowOf(rows[k], occurrence);
}

bool CSearchClient::OpenNearWindow(const SWordIndexRow& a, std::uint32_t& finger, int distance,
                                   NearWindow& window, const WordFinger* word) {
    const std::uint32_t docId = a.docId;
    window = NearWindow{};
    window.docId = docId;
    const std::vector<SWordWheelRowEx>* sorted = SortedWheelRows(docId);
    // Without the document's word wheel no occurrence is within.
    if (!sorted) {
        window.noWheel = true;
        return true;
    }
    const auto extra = m_WheelPoints.find(docId);
    if (extra == m_WheelPoints.end() || !extra->second.rankFollowsPoint) return false;
    const WheelPoints& wheel = extra->second;
    window.wheel = &wheel;
    const std::vector<std::uint32_t>& points = wheel.points;
    const auto count = static_cast<std::uint32_t>(points.size());
    window.count = count;
    window.distance = distance;
    const auto pointAt = [&points](std::uint32_t k) -> std::uint32_t { return points[k]; };
    const std::uint32_t* ranks = wheel.ranks.empty() ? nullptr : wheel.ranks.data();
    const auto rankAt = [ranks](std::uint32_t k) -> long long { return ranks ? ranks[k] : k; };
    // The first row at a's point or above. Successive occurrences mostly come in location
    // order, so the search starts from the row found for the occurrence before: a few steps
    // forward over neighbouring memory, and when the point lies further ahead (a rare word's
    // next occurrence) a search through the sampled points. An occurrence behind it is searched
    // for.
    const std::uint32_t point = a.point;
    window.point = point;
    // The occurrence's own row when its word is known: a step or two along the word's rows.
    std::uint32_t atOrAbove = word ? wheel.WordRowAt(word->wordId, point, *word->next) : count;
    if (atOrAbove >= count) {
        atOrAbove = std::min(finger, count);
        if (atOrAbove > 0 && pointAt(atOrAbove - 1) >= point) {
            atOrAbove = wheel.LowerBound(0, point);
        } else {
            for (int step = 0; step < 8 && atOrAbove < count && pointAt(atOrAbove) < point; ++step)
                ++atOrAbove;
            if (atOrAbove < count && pointAt(atOrAbove) < point)
                atOrAbove = wheel.LowerBound(atOrAbove + 1, point);
        }
    }
    finger = atOrAbove;
    std::uint32_t above = atOrAbove;
    while (above < count && pointAt(above) == point) ++above;
    std::uint32_t rowA = count;
    for (std::uint32_t k = atOrAbove; k < above && rowA == count; ++k)
        if (IsWheelRowAt(wheel, *sorted, k, a)) rowA = k;
    window.rowA = rowA;

    // The window: the rows with fewer than max(distance, 1) rows strictly between them and a,
    // widened to the rows whose rank is within the distance of a's; [first, last) holds every
    // row whose point lies in it.
    const long long wanted = std::max(distance, 1);
    window.wanted = wanted;
    const bool lowOpen = atOrAbove < wanted;
    const bool highOpen = above + wanted - 1 >= count;
    std::uint32_t lowRow = lowOpen ? 0 : static_cast<std::uint32_t>(atOrAbove - wanted);
    std::uint32_t highRow = highOpen ? count : static_cast<std::uint32_t>(above + wanted - 1);
    if (rowA < count) {
        const long long rankA = rankAt(rowA);
        window.rankA = rankA;
        std::uint32_t first = rowA;
        std::uint32_t last = rowA;
        if (ranks) {
            while (first > 0 && rankAt(first - 1) >= rankA - distance) --first;
            while (last < count && rankAt(last) <= rankA + distance) ++last;
        } else {
            // Every row's rank is its position: the run is counted out, not walked.
            first = static_cast<std::uint32_t>(std::max<long long>(0, rankA - distance));
            last = static_cast<std::uint32_t>(std::min<long long>(count, rankA + distance + 1));
        }
        if (rankA - distance <= rankA + distance) {
            lowRow = std::min(lowRow, first);
            if (!highOpen && last > first) highRow = std::max(highRow, last - 1);
        }
    }
    window.lowPoint = lowOpen && lowRow == 0 ? 0 : pointAt(lowRow);
    window.highPoint = highRow >= count ? UINT32_MAX : pointAt(highRow);
    std::uint32_t first = lowOpen && lowRow == 0 ? 0 : lowRow;
    while (first > 0 && pointAt(first - 1) == window.lowPoint) --first;
    std::uint32_t last = highRow >= count ? count : highRow + 1;
    while (last < count && pointAt(last) == window.highPoint) ++last;
    window.first = first;
    window.last = last;
    return true;
}

// IsWithin(a, b) for b inside a's window, with its searches kept to the window.
bool CSearchClient::WithinWindow(const NearWindow& window, const SWordIndexRow& b) {
    if (window.noWheel) return false;
    const WheelPoints& wheel = *window.wheel;
    const std::vector<std::uint32_t>& points = wheel.points;
    const std::uint32_t pointB = b.point;
    const auto begin = points.begin() + window.first, end = points.begin() + window.last;
    if (window.rowA < window.count) {
        const std::vector<SWordWheelRowEx>& rows = m_ProximityCache.find(window.docId)->second;
        for (auto at = std::lower_bound(begin, end, pointB); at != end && *at == pointB; ++at) {
            const auto k = static_cast<std::uint32_t>(at - points.begin());
            if (IsWheelRowAt(wheel, rows, k, b)) {
                const long long rank = wheel.ranks.empty() ? k : wheel.ranks[k];
                return std::llabs(window.rankA - rank) <= window.distance;
            }
        }
    }
    if (!HoldProximityWheel(window.docId)) return false;
    const std::uint32_t lowest = std::min(window.point, pointB), highest = std::max(window.point, pointB);
    const auto from = std::upper_bound(begin, end, lowest);
    const auto to = std::lower_bound(from, end, highest);
    return to - from < window.wanted;
}

const CSearchClient::NearCandidate* CSearchClient::FindNearMatch(const SWordIndexRow& a,
                                                                 NearCandidates& document, int distance,
                                                                 bool ordered, std::uint32_t wordOfA) {
    const std::vector<NearCandidate>& inOrder = document.inOrder;
    const std::vector<std::uint32_t>& byPoint = document.byPoint;
    if (inOrder.empty()) return nullptr;
    if (distance == 0) {
        // No limit: the first candidate in list order, or with the order kept the first whose
        // point lies above a's, found through the smallest list position of each tail of the
        // candidates sorted by point.
        if (!ordered || isOcr(a)) return &inOrder.front();
        std::vector<std::uint32_t>& suffixFirst = document.suffixFirst;
        if (suffixFirst.empty()) {
            suffixFirst.resize(byPoint.size());
            std::uint32_t smallest = UINT32_MAX;
            for (std::size_t j = byPoint.size(); j-- > 0;)
                suffixFirst[j] = smallest = std::min(smallest, byPoint[j]);
            SearchWork(byPoint.size());
        }
        const std::vector<std::uint32_t>& points = document.sortedPoints;
        const auto above = std::upper_bound(points.begin(), points.end(), std::uint32_t{a.point});
        return above == points.end() ? nullptr : &inOrder[suffixFirst[above - points.begin()]];
    }
    const auto firstPassing = [&]() -> const NearCandidate* {
        for (const NearCandidate& candidate : inOrder) {
            if (!SearchWork(1)) return nullptr;
            const SWordIndexRow& b = candidate.row;
            if (ordered && !(a.point < b.point) && !isOcr(a)) continue;
            if (IsWithin(a, b, distance) == 1) return &candidate;
        }
        return nullptr;
    };
    if (isOcr(a)) return firstPassing();
    if (wordOfA != document.fingerWord) {
        document.fingerWord = wordOfA;
        document.wordFinger = 0;
    }
    if (document.ranked && wordOfA != UINT32_MAX && distance > 0) {
        // Both rows known: b is within when their ranks (their positions) differ by at most
        // the distance, which the window's test answers the same for such rows.
        const WheelPoints& wheel = *document.wheel;
        const std::uint32_t rowA = wheel.WordRowAt(wordOfA, a.point, document.wordFinger);
        if (rowA < wheel.points.size()) {
            document.finger = rowA;
            const std::vector<std::uint32_t>& rows = document.sortedRows;
            const std::uint32_t low = rowA > static_cast<std::uint32_t>(distance) ? rowA - distance : 0;
            const std::uint64_t high = std::uint64_t{rowA} + static_cast<std::uint32_t>(distance);
            std::uint32_t best = UINT32_MAX;
            std::size_t tested = 0;
            for (auto at = std::lower_bound(rows.begin(), rows.end(), low); at != rows.end() && *at <= high;
                 ++at) {
                ++tested;
                const std::uint32_t k = byPoint[at - rows.begin()];
                if (k > best) continue;
                if (ordered && !(a.point < inOrder[k].row.point)) continue;
                best = k;
            }
            SearchWork(tested);
            return best == UINT32_MAX ? nullptr : &inOrder[best];
        }
    }
    NearWindow window;
    const WordFinger word{wordOfA, &document.wordFinger};
    if (!OpenNearWindow(a, document.finger, distance, window, wordOfA == UINT32_MAX ? nullptr : &word))
        return firstPassing();
    if (window.noWheel) return nullptr;
    const std::vector<std::uint32_t>& points = document.sortedPoints;
    const auto from = std::lower_bound(points.begin(), points.end(), window.lowPoint);
    std::uint32_t best = UINT32_MAX;
    std::size_t tested = 0;
    for (auto at = byPoint.begin() + (from - points.begin());
         at != byPoint.end() && points[at - byPoint.begin()] <= window.highPoint; ++at) {
        ++tested;
        if (*at > best) continue;
        const SWordIndexRow& b = inOrder[*at].row;
        if (ordered && !(a.point < b.point)) continue;
        if (WithinWindow(window, b)) best = *at;
    }
    SearchWork(tested);
    return best == UINT32_MAX ? nullptr : &inOrder[best];
}

// From occurrence x of a range of `side`, adds the neighbouring words of a phrase one after
// another: each next occurrence of another word of the side, adjacent in reading order on the
// chosen side and not yet in the output.
void CSearchClient::ExtendPhraseChain(const CWordHitList& side, std::size_t rangeIndex,
                                      std::uint32_t occurrence, bool toTheRight, CWordHitList& out) {
    IWordHits& origin = *side[rangeIndex];
    SWordIndexRow x{};
    if (!origin.GetIndexRowAt(occurrence, x, *this)) return;
    std::size_t currentRange = rangeIndex;
    std::uint32_t currentOccurrence = occurrence;
    while (true) {
        bool extended = false;
        for (std::size_t yi = 0; yi < side.size() && !extended; ++yi) {
            IWordHits& rangeY = *side[yi];
            if (rangeY.IsSameWord(origin)) continue;
            const std::uint32_t count = rangeY.GetCount();
            for (std::uint32_t k = 0; k < count; ++k) {
                if (!SearchWork(1)) return;
                if (yi == currentRange && k == currentOccurrence) continue;
                SWordIndexRow y{};
                if (!rangeY.GetIndexRowAt(k, y, *this)) break;
                if (y.docId != x.docId) continue;
                const bool onSide = toTheRight ? y.point > x.point : y.point < x.point;
                if (!onSide && !isOcr(x)) continue;
                if (IsWithin(y, x, 1) != 1) continue;
                if (!rangeY.AddSingleHit(k, out)) continue;
                x = y;
                currentRange = yi;
                currentOccurrence = k;
                extended = true;
                break;
            }
        }
        if (!extended) return;
    }
}

// ExtendPhraseChain for a side gathered by document: a link is looked for among the occurrences
// inside the window of distance 1 around the current one (the only ones IsWithin(y, x, 1) can
// accept), tried in list order; an OCR occurrence, or a document without such a window, is
// searched through the whole side as ExtendPhraseChain does.
void CSearchClient::ExtendPhraseChainIn(const CWordHitList& side, SideCandidates& candidates,
                                        const std::vector<std::uint32_t>& rangeWords, std::size_t rangeIndex,
                                        std::uint32_t occurrence, bool toTheRight, CWordHitList& out) {
    SWordIndexRow x{};
    if (!side[rangeIndex]->GetIndexRowAt(occurrence, x, *this)) return;
    const std::uint32_t originWord = rangeWords[rangeIndex];
    std::size_t currentRange = rangeIndex;
    std::uint32_t currentOccurrence = occurrence;
    std::vector<std::uint32_t> passing;
    while (true) {
        if (!SearchWork(1)) return;
        const auto found = candidates.find(x.docId);
        if (found == candidates.end()) return;
        NearCandidates& document = found->second;
        NearWindow window;
        std::uint32_t finger = 0;
        if (isOcr(x) || !OpenNearWindow(x, finger, 1, window)) {
            // The whole side, as ExtendPhraseChain tests it, for this link only.
            const NearCandidate* link = nullptr;
            for (const NearCandidate& y : document.inOrder) {
                if (!SearchWork(1)) return;
                if (rangeWords[y.range] == originWord) continue;
                if (y.range == currentRange && y.index == currentOccurrence) continue;
                const bool onSide = toTheRight ? y.row.point > x.point : y.row.point < x.point;
                if (!onSide && !isOcr(x)) continue;
                if (IsWithin(y.row, x, 1) != 1) continue;
                if (!side[y.range]->AddSingleHit(y.index, out)) continue;
                link = &y;
                break;
            }
            if (!link) return;
            x = link->row;
            currentRange = link->range;
            currentOccurrence = link->index;
            continue;
        }
        if (window.noWheel) return;
        const std::vector<NearCandidate>& inOrder = document.inOrder;
        const std::vector<std::uint32_t>& byPoint = document.byPoint;
        passing.clear();
        const std::vector<std::uint32_t>& points = document.sortedPoints;
        auto at = byPoint.begin() +
                  (std::lower_bound(points.begin(), points.end(), window.lowPoint) - points.begin());
        std::size_t tested = 0;
        for (; at != byPoint.end() && points[at - byPoint.begin()] <= window.highPoint; ++at) {
            ++tested;
            const NearCandidate& y = inOrder[*at];
            if (rangeWords[y.range] == originWord) continue;
            if (y.range == currentRange && y.index == currentOccurrence) continue;
            if (toTheRight ? !(y.row.point > x.point) : !(y.row.point < x.point)) continue;
            // IsWithin(y, x, 1) is IsWithin(x, y, 1) unless y is an OCR occurrence.
            const bool within = isOcr(y.row) ? IsWithin(y.row, x, 1) == 1 : WithinWindow(window, y.row);
            if (within) passing.push_back(*at);
        }
        if (!SearchWork(tested)) return;
        std::sort(passing.begin(), passing.end());
        const NearCandidate* link = nullptr;
        for (const std::uint32_t k : passing) {
            const NearCandidate& y = inOrder[k];
            if (side[y.range]->AddSingleHit(y.index, out)) {
                link = &y;
                break;
            }
        }
        if (!link) return;
        x = link->row;
        currentRange = link->range;
        currentOccurrence = link->index;
    }
}

bool CSearchClient::HoldProximityWheel(std::uint32_t docId) {
    if (m_pProximityWheel && m_dwProximityWheelDoc == docId) return true;
    m_pProximityWheel = GetWordWheelResultSet(docId, false);
    m_dwProximityWheelDoc = docId;
    return m_pProximityWheel != nullptr;
}

// The ranks come from one array per document and search: the document's word-wheel rows sorted
// by location, so that finding an occurrence's rank and counting the words between two
// occurrences are binary searches instead of walks over the wheel. The answers are those of
// collecting each word's rows (CollectWordRows) and comparing their ranks (CompareWordRanks).
int CSearchClient::IsWithin(const SWordIndexRow& a, const SWordIndexRow& b, int distance) {
    const std::vector<SWordWheelRowEx>* rows = SortedWheelRows(a.docId);
    if (!rows) return ESCR_NO_WORD_WHEEL;
    const SWordWheelRowEx* rowA = findSortedRow(*rows, a);
    const SWordWheelRowEx* rowB = rowA ? findSortedRow(*rows, b) : nullptr;
    if (rowA && rowB) {
        const long long difference =
            std::llabs(static_cast<long long>(rowA->rank) - static_cast<long long>(rowB->rank));
        return difference <= distance ? 1 : 0;
    }
    return CountWordsBetween(a, b, distance);
}

std::uint32_t CSearchClient::WheelPoints::LowerBound(std::uint32_t from, std::uint32_t point) const {
    const auto count = static_cast<std::uint32_t>(points.size());
    if (from >= count) return count;
    // samples[s] is points[s * stride]. The first sample at or above the point bounds the stride
    // that holds the answer; it is galloped to from the sample of `from`, since the searches of a
    // step go forward through the document and their samples lie near one another.
    const std::uint32_t firstSample = from / kSampleStride;
    const auto sampleCount = static_cast<std::uint32_t>(samples.size());
    std::uint32_t sample = firstSample;
    if (samples[sample] < point) {
        std::uint32_t below = sample;  // samples[below] < point
        std::uint32_t step = 1;
        while (below + step < sampleCount && samples[below + step] < point) {
            below += step;
            step *= 2;
        }
        const std::uint32_t end = std::min(sampleCount, below + step);
        sample = static_cast<std::uint32_t>(
            std::lower_bound(samples.begin() + below + 1, samples.begin() + end, point) - samples.begin());
    }
    const std::uint32_t low = sample > firstSample ? std::max(from, (sample - 1) * kSampleStride) : from;
    const std::uint32_t high = std::max(low, std::min<std::uint32_t>(sample * kSampleStride, count));
    // Inside one stride the rows below the point are counted: the loads do not wait on one
    // another as a binary search's do.
    std::uint32_t below = 0;
    for (std::uint32_t k = low; k < high; ++k) below += points[k] < point ? 1 : 0;
    return low + below;
}

std::uint32_t CSearchClient::WheelPoints::WordRowAt(std::uint32_t wordId, std::uint32_t point,
                                                    std::uint32_t& next) const {
    const auto count = static_cast<std::uint32_t>(points.size());
    if (std::size_t{wordId} + 1 >= wordStarts.size()) return count;
    const std::uint32_t* rows = wordRows.data() + wordStarts[wordId];
    const std::uint32_t* at = wordPoints.data() + wordStarts[wordId];
    const std::uint32_t n = wordStarts[wordId + 1] - wordStarts[wordId];
    std::uint32_t k = std::min(next, n);
    // An occurrence behind the one before (another run of the word) is searched for afresh.
    if (k > 0 && at[k - 1] >= point) k = 0;
    for (int step = 0; step < 4 && k < n && at[k] < point; ++step) ++k;
    if (k < n && at[k] < point) k = static_cast<std::uint32_t>(std::lower_bound(at + k, at + n, point) - at);
    next = k;
    if (k >= n || at[k] != point) return count;
    // Another word's row at the same point comes first: left to the search by point.
    if (rows[k] & kNotFirstAtPoint) return count;
    return rows[k];
}

const std::vector<SWordWheelRowEx>* CSearchClient::SortedWheelRows(std::uint32_t docId) {
    const auto found = m_ProximityCache.find(docId);
    if (found != m_ProximityCache.end()) return &found->second;
    if (!HoldProximityWheel(docId)) return nullptr;
    TLookupTable<SWordWheelRowEx>& wheel = *m_pProximityWheel;
    const auto* source = static_cast<const SWordWheelRowEx*>(wheel.GetData());
    const std::size_t count = wheel.GetCount();
    WheelPoints& extra = m_WheelPoints[docId];
    std::vector<SWordWheelRowEx> rows;
    extra.points.clear();
    extra.ranks.clear();
    // Made once per open index and kept, so it is made whole even when the search is cancelled
    // meanwhile; the sink still hears from it as it goes.
    const auto work = [this](std::size_t rowsDone) { SearchWork(rowsDone); };
    if (placeByRank(source, count, rows, extra.points, extra.plainRows, work)) {
        // Placed by rank: every row's rank is its position, so the ranks grow with the point and
        // need no array of their own.
        extra.rankFollowsPoint = true;
    } else {
        rows.assign(source, source + count);
        std::stable_sort(rows.begin(), rows.end(), [](const SWordWheelRowEx& x, const SWordWheelRowEx& y) {
            return x.point < y.point;
        });
        work(rows.size());
        // Whether the reading-order ranks grow with the point, as in a transcript: then the rows
        // whose rank lies within a distance are a run of these rows (CombineNear's window).
        extra.rankFollowsPoint = true;
        extra.plainRows = true;
        extra.points.resize(rows.size());
        extra.ranks.resize(rows.size());
        bool rankIsRow = true;
        for (std::size_t k = 0; k < rows.size(); ++k) {
            extra.points[k] = rows[k].point;
            extra.ranks[k] = rows[k].rank;
            if (k > 0 && extra.ranks[k] < extra.ranks[k - 1]) extra.rankFollowsPoint = false;
            const std::uint16_t page = rows[k].page;
            if (page != 0 && !WordIndexFolder::HasReservedCode(rows[k].secondPoint)) extra.plainRows = false;
            if (extra.ranks[k] != k) rankIsRow = false;
        }
        if (rankIsRow) std::vector<std::uint32_t>().swap(extra.ranks);
    }
    extra.samples.clear();
    for (std::size_t k = 0; k < rows.size(); k += WheelPoints::kSampleStride)
        extra.samples.push_back(extra.points[k]);
    extra.wordStarts.clear();
    extra.wordRows.clear();
    extra.wordPoints.clear();
    extra.searches = 0;
    extra.lastSearch = 0;
    return &m_ProximityCache.emplace(docId, std::move(rows)).first->second;
}

// Each word's rows by position (a counting sort by word id), unless the ids are so sparse that
// their table would outweigh the rows.
void CSearchClient::MakeWordRows(WheelPoints& wheel, const std::vector<SWordWheelRowEx>& rows) {
    wheel.wordStarts.clear();
    wheel.wordRows.clear();
    wheel.wordPoints.clear();
    std::uint32_t maxWord = 0;
    for (const SWordWheelRowEx& row : rows) {
        const std::uint32_t word = row.wordId;
        maxWord = std::max(maxWord, word);
    }
    if (rows.empty() || rows.size() >= WheelPoints::kNotFirstAtPoint || maxWord > 4 * rows.size() + 65536)
        return;
    wheel.wordStarts.assign(std::size_t{maxWord} + 2, 0);
    for (const SWordWheelRowEx& row : rows) ++wheel.wordStarts[std::size_t{row.wordId} + 1];
    for (std::size_t w = 1; w < wheel.wordStarts.size(); ++w) wheel.wordStarts[w] += wheel.wordStarts[w - 1];
    std::vector<std::uint32_t> fill(wheel.wordStarts.begin(), wheel.wordStarts.end() - 1);
    wheel.wordRows.resize(rows.size());
    wheel.wordPoints.resize(rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const std::uint32_t at = fill[rows[k].wordId]++;
        const bool first = k == 0 || wheel.points[k - 1] != wheel.points[k];
        wheel.wordRows[at] = static_cast<std::uint32_t>(k) | (first ? 0 : WheelPoints::kNotFirstAtPoint);
        wheel.wordPoints[at] = wheel.points[k];
    }
    SearchWork(2 * rows.size());
}

ESCResult CSearchClient::CollectWordRows(const SWordIndexRow& a, const SWordIndexRow& b,
                                         std::vector<SWordWheelRowEx>& rows) {
    if (!HoldProximityWheel(a.docId)) return ESCR_NO_WORD_WHEEL;
    bool needA = findRow(rows, a) == nullptr;
    bool needB = findRow(rows, b) == nullptr;
    TLookupTable<SWordWheelRowEx>& wheel = *m_pProximityWheel;
    const std::uint32_t count = wheel.GetCount();
    for (std::uint32_t index = 0; index < count && (needA || needB); ++index) {
        const SWordWheelRowEx* row = wheel.Goto(index);
        const bool isA = needA && isRowOf(*row, a);
        const bool isB = needB && isRowOf(*row, b);
        if (!isA && !isB) continue;
        if (isA) needA = false;
        if (isB) needB = false;
        // The rows of one word are consecutive: copy them all.
        const std::uint32_t wordId = row->wordId;
        std::uint32_t first = index;
        while (first > 0 && wheel.Goto(first - 1)->wordId == wordId) --first;
        std::uint32_t last = first;
        for (; last < count && wheel.Goto(last)->wordId == wordId; ++last) rows.push_back(*wheel.Goto(last));
        index = last - 1;
        if (needA && findRow(rows, a)) needA = false;
        if (needB && findRow(rows, b)) needB = false;
    }
    return ESCR_SUCCESS;
}

int CSearchClient::CompareWordRanks(const std::vector<SWordWheelRowEx>& rows, const SWordIndexRow& a,
                                    const SWordIndexRow& b, int distance) {
    const SWordWheelRowEx* rowA = findRow(rows, a);
    const SWordWheelRowEx* rowB = findRow(rows, b);
    if (!rowA || !rowB) return -1;
    const long long difference =
        std::llabs(static_cast<long long>(rowA->rank) - static_cast<long long>(rowB->rank));
    return difference <= distance ? 1 : 0;
}

int CSearchClient::CountWordsBetween(const SWordIndexRow& a, const SWordIndexRow& b, int distance) {
    if (!HoldProximityWheel(a.docId)) return ESCR_NO_WORD_WHEEL;
    TLookupTable<SWordWheelRowEx>& wheel = *m_pProximityWheel;
    const std::uint32_t count = wheel.GetCount();
    int between = 0;
    const auto counted = [&]() { return ++between >= distance; };
    const std::uint16_t pageA = a.page;
    if (pageA == 0 || WordIndexFolder::HasReservedCode(a.secondPoint)) {
        const std::uint32_t pointA = a.point;
        const std::uint32_t pointB = b.point;
        const std::uint32_t low = std::min(pointA, pointB);
        const std::uint32_t high = std::max(pointA, pointB);
        const std::uint32_t docId = a.docId;
        if (const auto sorted = m_ProximityCache.find(docId); sorted != m_ProximityCache.end()) {
            // The rows strictly between the two points, by binary search; fewer than the
            // distance (and none at all for distance 0) is within.
            const auto& rows = sorted->second;
            const auto pointLess = [](const SWordWheelRowEx& row, std::uint32_t point) {
                return row.point < point;
            };
            const auto pointGreater = [](std::uint32_t point, const SWordWheelRowEx& row) {
                return point < row.point;
            };
            const auto first = std::upper_bound(rows.begin(), rows.end(), low, pointGreater);
            const auto last = std::lower_bound(first, rows.end(), high, pointLess);
            const long long inside = last - first;
            return inside >= std::max(distance, 1) ? 0 : 1;
        }
        for (std::uint32_t index = 0; index < count; ++index) {
            const std::uint32_t point = wheel.Goto(index)->point;
            if (point > low && point < high && counted()) return 0;
        }
        return 1;
    }
    if (a.page != b.page) return 0;
    const std::int64_t topA = a.point >> 16;
    const std::int64_t topB = b.point >> 16;
    const std::int64_t leftA = a.point & 0xFFFF;
    const std::int64_t leftB = b.point & 0xFFFF;
    const std::int64_t height = static_cast<std::int64_t>(a.secondPoint >> 16) - topA;
    const std::int64_t half = height / 2;
    const std::int64_t minY = std::min(topA, topB);
    const std::int64_t maxY = std::max(topA, topB);
    const std::int64_t minX = std::min(leftA, leftB);
    const std::int64_t maxX = std::max(leftA, leftB);
    const bool oneLine = maxY - minY < half;
    const std::int64_t bandStart = minY - half;
    const std::int64_t bandEnd = oneLine ? minY + half : maxY + half;
    for (std::uint32_t index = 0; index < count; ++index) {
        const SWordWheelRowEx* row = wheel.Goto(index);
        if (row->page != pageA) continue;
        const std::int64_t top = row->point >> 16;
        const std::int64_t left = row->point & 0xFFFF;
        if (top <= bandStart || top >= bandEnd) continue;
        bool counts;
        if (oneLine)
            counts = left > minX && left < maxX;
        else if (top - bandStart < height)
            counts = left > minX;
        else if (bandEnd - top < height)
            counts = left < maxX;
        else
            counts = true;
        if (counts && counted()) return 0;
    }
    return 1;
}

// ---- Result sets ----

// The rows are made in memory first. A result set without a stored name that holds at most
// kInMemoryResultRows rows keeps them on the heap: no temporary file is made, and closing the
// table frees them as it would have deleted the file. A named result set, or a larger one, goes
// to its file as before: appended with delete-on-close and reopened read/write.
ESCResult CSearchClient::WriteResultSet(CWordHitList& hits, TLookupTable<SResultSetRow>* resultSet) {
    const bool named = !resultSet->GetName().empty();
    std::string name;
    if (named) {
        resultSet->GetFileName(name);
        if (!resultSet->OpenAppend(name, true)) return ESCR_TABLE_UNAVAILABLE;
    }
    const std::uint32_t limit = m_dwMaxResultRows;
    std::size_t wanted = 0;
    for (const auto& range : hits) wanted += range->GetCount();
    // The rows go into a heap block that an unnamed result set takes over as it is: no second
    // block of up to the result limit to fill and copy at the end.
    const std::size_t capacity = std::min<std::size_t>(wanted, limit);
    std::unique_ptr<unsigned char[]> block(capacity ? new unsigned char[capacity * sizeof(SResultSetRow)]
                                                    : nullptr);
    auto* const rows = reinterpret_cast<SResultSetRow*>(block.get());
    std::size_t count = 0;
    LockScope lock(m_SearchLock);
    ContextLines lines;
    for (const auto& range : hits) {
        const std::uint32_t rangeCount = range->GetCount();
        for (std::uint32_t i = 0; i < rangeCount && count < limit; ++i) {
            // A row is read, cited and given its context: a few units of work.
            if (!SearchWork(4)) return ESCR_CANCELLED;
            SResultSetRow row{};
            std::uint32_t localDocId = 0;
            range->GetHitResultAt(i, row, localDocId, *this);
            const std::uint16_t kind = row.docKind;
            if (kind == 1 || kind == 11) row.point = (row.point & ~0xFF00u) | (row.secondPoint & 0xFF00u);
            // The context is computed while the row still names the build's document.
            std::uint32_t start = 0;
            std::uint32_t end = 0;
            if (row.page == 0 && m_pSupplementalWordIndexSnapshot)
                TranscriptContext(row, lines, start, end);
            else
                ContextOfHit(row, start, end);
            row.contextStart = start;
            row.contextEnd = end;
            row.localDocId = localDocId;
            rows[count++] = row;
        }
        if (count >= limit) break;
    }
    // The rows are read: the sink hears of it before they are sorted.
    if (!SearchReport()) return ESCR_CANCELLED;
    const auto counted = [this](std::size_t rowsTouched) { SearchWork(rowsTouched); };
    const auto bytes = static_cast<std::uint32_t>(count * sizeof(SResultSetRow));
    const auto byLocation = [](const SResultSetRow& x, const SResultSetRow& y) {
        const std::uint32_t dx = x.localDocId, dy = y.localDocId;
        if (dx != dy) return dx < dy;
        const std::uint16_t px = x.page, py = y.page;
        if (px != py) return px < py;
        return x.point < y.point;
    };
    // Rows of one word come in location order already: they are sorted only when they are not.
    if (!named && count <= kInMemoryResultRows) {
        sortRuns(rows, rows + count, byLocation, counted);
        if (!SearchReport()) return ESCR_CANCELLED;
        resultSet->AdoptHeapData(std::move(block), bytes);
        return ESCR_SUCCESS;
    }
    if (!named) {
        resultSet->GetFileName(name);
        if (name.empty() || !resultSet->OpenAppend(name, true)) return ESCR_TABLE_UNAVAILABLE;
    }
    if (count && resultSet->Write(rows, bytes) != bytes) return ESCR_TABLE_UNAVAILABLE;
    if (count == 0) {
        // Nothing to map: the empty file goes at once and the table reads as empty.
        resultSet->Close();
        return ESCR_SUCCESS;
    }
    if (!resultSet->ReopenReadWrite()) return ESCR_TABLE_UNAVAILABLE;
    auto* mapped = static_cast<SResultSetRow*>(resultSet->GetData());
    if (mapped) sortRuns(mapped, mapped + resultSet->GetCount(), byLocation, counted);
    if (m_bSearchCancelled) return ESCR_CANCELLED;
    return ESCR_SUCCESS;
}

ESCResult CSearchClient::WriteScore(TLookupTable<SResultSetRow>* resultSet) {
    auto* rows = resultSet ? static_cast<SResultSetRow*>(resultSet->GetData()) : nullptr;
    if (!rows) return ESCR_SUCCESS;
    const auto byKind = [](const SResultSetRow& x, const SResultSetRow& y) {
        const int kx = kindRank(x.docKind), ky = kindRank(y.docKind);
        if (kx != ky) return kx < ky;
        const std::uint32_t dx = x.localDocId, dy = y.localDocId;
        if (dx != dy) return dx < dy;
        const std::uint16_t px = x.page, py = y.page;
        if (px != py) return px < py;
        return x.point < y.point;
    };
    // After WriteResultSet the rows of a set of one kind rank are in this order already.
    SResultSetRow* end = rows + resultSet->GetCount();
    sortRuns(rows, end, byKind, [this](std::size_t rowsTouched) { SearchWork(rowsTouched); });
    return ESCR_SUCCESS;
}

// ---- Hit context ----

// ContextOfHit for a transcript row, with the line index of the row's document kept from the
// row before: the page table's own rows when they rise strictly (checked once per document until
// CloseSearch), found from the line found last; otherwise the client's view. The same ranges.
void CSearchClient::TranscriptContext(const SResultSetRow& row, ContextLines& lines, std::uint32_t& start,
                                      std::uint32_t& end) {
    const std::uint32_t point = row.point;
    const std::uint32_t docId = row.localDocId;
    start = point & ~0xFFu;
    end = point | 0xFFu;
    if (!lines.held || lines.docId != docId) {
        lines.held = true;
        lines.docId = docId;
        lines.lineHeld = false;
        lines.ascending.reset();
        lines.view = m_pSupplementalWordIndexSnapshot->GetDocPageIndex(docId);
        const SLookPageRow* range =
            !lines.view && m_pLookPageTable && m_pPageTable ? m_pLookPageTable->Goto(docId) : nullptr;
        if (range) {
            const SPageIndexRow* rows = nullptr;
            std::uint32_t count = 0;
            const LineRowsCheck* check = CheckedLineRows(docId, rows, count);
            if (check && check->rising)
                lines.ascending =
                    std::make_unique<HitContext::AscendingLines>(rows, count, &check->pageStarts);
        }
        if (!lines.view && !lines.ascending) lines.view = GetDocPageIndex(docId);
    }
    if (!lines.ascending) {
        HitContext::TranscriptLines(lines.view.get(), point, m_dwContextLines, start, end);
        return;
    }
    // The line rows rise, so the context depends on the hit's line alone.
    const std::uint32_t key = point & ~0xFFu;
    if (lines.lineHeld && lines.lineKey == key) {
        start = lines.lineStart;
        end = lines.lineEnd;
        return;
    }
    HitContext::TranscriptLines(lines.ascending.get(), point, m_dwContextLines, start, end);
    lines.lineHeld = true;
    lines.lineKey = key;
    lines.lineStart = start;
    lines.lineEnd = end;
}

const CSearchClient::LineRowsCheck* CSearchClient::CheckedLineRows(std::uint32_t docId,
                                                                   const SPageIndexRow*& rows,
                                                                   std::uint32_t& count) {
    const SLookPageRow* range = m_pLookPageTable && m_pPageTable ? m_pLookPageTable->Goto(docId) : nullptr;
    if (!range) return nullptr;
    const std::uint32_t first = range->first, last = range->last;
    if (first > last || last >= m_pPageTable->GetCount()) return nullptr;
    rows = static_cast<const SPageIndexRow*>(m_pPageTable->GetData()) + first;
    count = last - first + 1;
    const auto checked = m_AscendingLines.try_emplace(docId);
    LineRowsCheck& check = checked.first->second;
    if (checked.second) {
        check.rising = HitContext::AscendingLines::Rise(rows, count);
        if (check.rising) check.pageStarts = HitContext::AscendingLines::PageStarts(rows, count);
    }
    return &check;
}

void CSearchClient::PrepareSearch() {
    LockScope lock(m_SearchLock);
    if (m_nOpen != 1) return;
    InitSearch();
    const std::uint32_t documents =
        std::min<std::uint32_t>(m_dwMaxDocId, static_cast<std::uint32_t>(kKeptProximityDocuments));
    for (std::uint32_t docId = 1; docId <= documents; ++docId) {
        const SLookDocIdRow* doc = m_pLookDocTable ? m_pLookDocTable->Goto(docId) : nullptr;
        if (!doc) continue;
        // Only a transcript's rows find their context lines through the checked line rows.
        if (NDocumentsTbl::isTranscript(static_cast<NDocumentsTbl::EDocType>(doc->docKind))) {
            const SPageIndexRow* rows = nullptr;
            std::uint32_t count = 0;
            CheckedLineRows(docId, rows, count);
        }
        SortedWheelRows(docId);
    }
}

ESCResult CSearchClient::GetHitContext(const SResultSetRow& row, std::uint32_t& start, std::uint32_t& end) {
    InitSearch();
    return ContextOfHit(row, start, end);
}

ESCResult CSearchClient::ContextOfHit(const SResultSetRow& row, std::uint32_t& start, std::uint32_t& end) {
    const std::uint16_t page = row.page;
    const std::uint32_t point = row.point;
    const std::uint32_t second = row.secondPoint;
    const std::uint32_t docId = row.localDocId;
    if (page == 0) {
        start = point & ~0xFFu;
        end = point | 0xFFu;
        LockScope lock(m_SearchLock);
        return HitContext::TranscriptLines(GetDocPageIndex(docId).get(), point, m_dwContextLines, start, end);
    }
    if (WordIndexFolder::HasReservedCode(second)) {
        start = end = point;
        LockScope lock(m_SearchLock);
        return HitContext::DocumentLines(GetDocVTPageIndex(docId).get(), page, second, m_dwDocContextLines,
                                         start, end);
    }
    start = point;
    end = second;
    return ESCR_SUCCESS;
}

// ---- Word wheel ----

ESCResult CSearchClient::GetWordWheel(NDocumentsTbl::EDocType type, std::uint32_t docKey,
                                      std::shared_ptr<TLookupTable<SWordWheelRowEx>>& wheel,
                                      std::shared_ptr<TLookupTable<char>>& names, bool copyToHeap) {
    if (wheel || names) {
        logError("pResultSet and pNameSet must be null in this implementation of CSearchVX.", 731,
                 kGetWordWheelSignature);
        return ESCR_FAILED;
    }
    LockScope lock(m_SearchLock);
    if (m_nOpen != 1) {
        logError("CSearchClient::GetWordWheel - NULL CSearchResultSet", 754, kGetWordWheelSignature);
        return ESCR_DB_NOT_OPEN;
    }
    InitSearch();
    std::uint32_t docId = 0;
    if (m_pDelegate) {
        if (std::unique_ptr<IDocumentsTableSet> documents = m_pDelegate->GetDocumentsTableSet()) {
            documents->SelectDocument(type, std::to_string(docKey));
            NDocumentsTbl::EDocType found{};
            if (!documents->Next(docId, found)) docId = 0;
        }
    }
    wheel = GetWordWheelResultSet(docId, copyToHeap);
    if (!wheel) {
        logError("Failed to get word wheel result set.", 789, kGetWordWheelSignature);
        return ESCR_TABLE_UNAVAILABLE;
    }
    names = GetWordWheelNamesResultSet(docId, copyToHeap);
    if (!names) {
        logError("Failed to get word wheel name result set.", 796, kGetWordWheelSignature);
        return ESCR_TABLE_UNAVAILABLE;
    }
    return ESCR_SUCCESS;
}
