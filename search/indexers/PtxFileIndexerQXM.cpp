#include "search/indexers/PtxFileIndexerQXM.h"

#include <algorithm>
#include <cstdint>

#include "foundation/text/TextHelpers.h"
#include "platform/text/CharClass.h"
#include "search/indexers/BuildProgressWrap.h"
#include "search/words/ConcordedWord.h"
#include "search/words/WordTree.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TXFile.h"
#include "transcript/text/TranscriptPoint.h"

namespace {

// Line flags: the bits that start a new speech and the bits that give a line's kind.
constexpr int kNewSpeechMask = TXLINE_QA_START | TXLINE_COLLOQUY_START;
constexpr int kKindMask = TXLINE_QUESTION | TXLINE_ANSWER | TXLINE_COLLOQUY;

// The stretch of lines of one kind being read.
struct OpenSpeech {
    bool started = false;
    std::uint32_t start = 0;
    std::uint16_t kind = 0;
};

}  // namespace

CPtxFileIndexerQXM::CPtxFileIndexerQXM(std::shared_ptr<CTXWordTree> wordTree)
    : m_pWordTree(wordTree ? std::move(wordTree) : std::make_shared<CTXWordTree>()) {}

CPtxFileIndexerQXM::~CPtxFileIndexerQXM() = default;

ESCResult CPtxFileIndexerQXM::IndexLines(CBuildProgressWrap* progress, const std::string& path) {
    const ProgressScope scope(*this, progress);
    if (!OpenFile(path)) return ESCR_FILE_OPEN_FAILED;
    if (progress && !progress->StartFile(GetItemCount())) return ESCR_CANCELLED;
    m_pWordTree->Reset(0);
    m_pendingLocators.clear();
    // The tokens' classes as the C library judges white space now.
    m_tokenizer = CLineTokenizer();
    // Whichever way the loop ends, what it gathered is in the map.
    struct StoreOnExit {
        CPtxFileIndexerQXM& indexer;
        ~StoreOnExit() { indexer.StorePendingWords(); }
    } storeOnExit{*this};

    OpenSpeech speech;
    std::uint32_t previousEnd = 0;
    const auto pageCount = static_cast<std::uint16_t>(m_nPageCount);
    for (std::uint16_t pageIndex = 0; pageIndex < pageCount; ++pageIndex) {
        m_nPageIndex = pageIndex;
        m_pPage = m_pTXFile->GetPage(pageIndex);
        if (!m_pPage) continue;
        const std::uint32_t pageNumber = m_pPage->GetPageNumber();
        m_nLineCounter = 1;
        for (m_pLine = m_pPage->GetFirstLine(); m_pLine; m_pLine = m_pLine->GetNext(), ++m_nLineCounter) {
            if (progress && !progress->NextPage()) return ESCR_CANCELLED;
            const std::uint32_t point =
                CTranscriptPoint(pageIndex, static_cast<unsigned>(m_nLineCounter), 0).GetValue();
            m_pLines->push_back(point);

            const int flags = m_pLine->GetFlags();
            const auto kind = static_cast<std::uint16_t>(flags & kKindMask);
            if (!speech.started) {
                speech = {true, point, kind};
            } else if ((flags & kNewSpeechMask) != 0 || kind != speech.kind) {
                m_pSpeeches->push_back({speech.start, previousEnd, speech.kind});
                speech = {true, point, kind};
            }
            IndexLine(*m_pLine, point, pageNumber);
            previousEnd = point | CTranscriptPoint::kEndOfLine;
        }
        m_pTXFile->ReleasePage(m_pPage);
        m_pPage = nullptr;
    }
    if (speech.started) m_pSpeeches->push_back({speech.start, previousEnd, speech.kind});
    if (!CloseFile()) return ESCR_FILE_CLOSE_FAILED;
    return !progress || progress->FileDone() ? ESCR_SUCCESS : ESCR_CANCELLED;
}

void CPtxFileIndexerQXM::IndexLine(const CNumberedLine& line, std::uint32_t point, std::uint32_t pageNumber) {
    const unsigned lineNumber = static_cast<unsigned>(line.GetLineNumber());
    const bool second = WantsSecondLocation();
    const auto pageIndex = static_cast<unsigned>(m_nPageIndex);
    m_tokenizer.ForEachWord(line.GetText().c_str(), [&](std::string_view word, int tokenStart) {
        const unsigned offset = static_cast<unsigned>(tokenStart) & 0xFFu;
        const std::uint32_t secondLocation =
            second ? CTranscriptPoint(pageNumber, lineNumber, offset).GetValue() : 0;
        const CTXConcordedWord* treeWord = m_pWordTree->AddWord(word, pageIndex, lineNumber, offset, 0);
        m_pendingLocators.push_back(
            {static_cast<std::uint32_t>(treeWord->m_nOrdinal), {point | offset, secondLocation, 0}});
    });
}

std::vector<std::vector<CWordLocator>> CPtxFileIndexerQXM::TakePendingByWord() {
    std::vector<std::vector<CWordLocator>> byWord(static_cast<std::size_t>(m_pWordTree->GetWordCount()));
    std::vector<std::size_t> counts(byWord.size(), 0);
    for (const PendingLocator& pending : m_pendingLocators) ++counts[pending.ordinal];
    for (std::size_t i = 0; i < byWord.size(); ++i) byWord[i].reserve(counts[i]);
    for (const PendingLocator& pending : m_pendingLocators)
        byWord[pending.ordinal].push_back(pending.locator);
    m_pendingLocators.clear();
    return byWord;
}

void CPtxFileIndexerQXM::StorePendingWords() {
    if (m_pendingLocators.empty()) return;
    std::vector<std::vector<CWordLocator>> byWord = TakePendingByWord();
    if (!m_pWords->empty()) {
        // Words already in the map: merge word by word.
        for (std::size_t ordinal = 0; ordinal < byWord.size(); ++ordinal) {
            if (byWord[ordinal].empty()) continue;
            const std::string& spelling = m_pWordTree->GetWord(static_cast<int>(ordinal))->GetText();
            WordEntry& entry = EntryFor(spelling);
            entry.second.insert(entry.second.end(), byWord[ordinal].begin(), byWord[ordinal].end());
            Respell(entry, spelling);
        }
        return;
    }
    // An empty map takes the words in key order, each placed at the end without a search.
    std::vector<SortedWord> words;
    std::vector<std::size_t> ordinals;
    words.reserve(byWord.size());
    ordinals.reserve(byWord.size());
    for (std::size_t ordinal = 0; ordinal < byWord.size(); ++ordinal) {
        if (byWord[ordinal].empty()) continue;
        words.emplace_back(m_pWordTree->GetWord(static_cast<int>(ordinal))->GetText());
        ordinals.push_back(ordinal);
    }
    std::vector<std::size_t> order(words.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return words[a].key < words[b].key; });
    for (std::size_t i : order)
        m_pWords->emplace_hint(m_pWords->end(), std::move(words[i]), std::move(byWord[ordinals[i]]));
    m_bFoldedIndexBehind = true;
}

void CPtxFileIndexerQXM::CatchUpFoldedIndex() {
    if (!m_bFoldedIndexBehind) return;
    m_foldedIndex.clear();
    m_foldedIndex.reserve(m_pWords->size());
    for (WordEntry& entry : *m_pWords) m_foldedIndex.emplace(plat::text::toLower(entry.first.text), &entry);
    m_bFoldedIndexBehind = false;
}

CPtxFileIndexerQXM::WordEntry& CPtxFileIndexerQXM::EntryFor(const std::string& spelling) {
    CatchUpFoldedIndex();
    std::string folded = plat::text::toLower(spelling);
    const auto found = m_foldedIndex.find(folded);
    if (found != m_foldedIndex.end()) return *found->second;
    WordEntry& entry = *m_pWords->emplace(SortedWord(spelling), std::vector<CWordLocator>()).first;
    m_foldedIndex.emplace(std::move(folded), &entry);
    return entry;
}

void CPtxFileIndexerQXM::Respell(WordEntry& entry, const std::string& spelling) {
    if (spelling == entry.first.text ||
        GetTextCase(spelling.c_str()) >= GetTextCase(entry.first.text.c_str()))
        return;
    auto node = m_pWords->extract(entry.first);
    node.key() = SortedWord(spelling);
    m_pWords->insert(std::move(node));
}

void CPtxFileIndexerQXM::AddWord(std::string& word, std::uint16_t page, std::uint32_t location,
                                 std::uint32_t secondLocation) {
    WordEntry& entry = EntryFor(word);
    entry.second.push_back({location, secondLocation, page});
    Respell(entry, word);
    word.clear();
}

bool CPtxFileIndexerQXM::Reset() {
    m_foldedIndex.clear();
    m_bFoldedIndexBehind = false;
    m_pendingLocators.clear();
    return CPtxFileIndexer::Reset();
}
