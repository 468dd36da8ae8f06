/*
 * Builds the word index of a transcript in one pass over its lines, recording line points and
 * speeches on the way. The loop only gathers locators tagged with word-tree ordinals. When it ends
 * they go into flat buffers if the output is empty, and are otherwise merged into the word map.
 * The flat form becomes map entries once the map itself is needed, so code that adds to m_pWords
 * has to call SettleWordMap first. The folded index is filled later still, at the first look-up of
 * an entry.
 */
#include "search/indexers/PtxFileIndexerQXM.h"

#include <algorithm>
#include <cstdint>

#include "foundation/text/TextHelpers.h"
#include "platform/text/CharClass.h"
#include "search/indexers/BuildProgressWrap.h"
#include "search/indexers/ScratchBuffers.h"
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
    // A kind of 0 is possible, for a line with none of the kind bits, so a separate flag tells
    // whether a stretch is open.
    bool started = false;
    std::uint32_t start = 0;
    std::uint16_t kind = 0;
};

}  // namespace

CPtxFileIndexerQXM::CPtxFileIndexerQXM(std::shared_ptr<CTXWordTree> wordTree)
    : m_pWordTree(wordTree ? std::move(wordTree) : std::make_shared<CTXWordTree>()) {}

CPtxFileIndexerQXM::~CPtxFileIndexerQXM() {
    // Hands the locators' room back to the thread, so that the next indexer built on it can take
    // it over.
    DropFlatWords();
}

ESCResult CPtxFileIndexerQXM::IndexLines(CBuildProgressWrap* progress, const std::string& path) {
    const ProgressScope scope(*this, progress);
    if (!OpenFile(path)) return ESCR_FILE_OPEN_FAILED;
    if (progress && !progress->StartFile(GetItemCount())) return ESCR_CANCELLED;
    // Ordinals count from this reset on, so locators left from an earlier run must not survive it;
    // giving the buffer back below empties it.
    m_pWordTree->Reset(0);
    // The room of the thread's previous build, so that the tokens of this one rarely grow it.
    GiveBackScratch(m_pendingLocators);
    m_pendingLocators = TakeScratch<PendingLocator>();
    // Whichever way the loop ends, what it gathered is in the map.
    struct StoreOnExit {
        // The destructor runs on each return below, a cancel included, so the words read up to a
        // cancel are stored too.
        CPtxFileIndexerQXM& indexer;
        ~StoreOnExit() { indexer.StorePendingWords(); }
    } storeOnExit{*this};

    OpenSpeech speech;
    std::uint32_t previousEnd = 0;
    const auto pageCount = static_cast<std::uint16_t>(m_nPageCount);
    for (std::uint16_t pageIndex = 0; pageIndex < pageCount; ++pageIndex) {
        m_nPageIndex = pageIndex;
        m_pPage = m_pTXFile->GetPage(pageIndex);
        // A page that cannot be had is passed over, but its index stays used up, so the points of
        // later pages don't shift. An open speech runs on across the gap.
        if (!m_pPage) continue;
        const std::uint32_t pageNumber = m_pPage->GetPageNumber();
        m_nLineCounter = 1;
        for (m_pLine = m_pPage->GetFirstLine(); m_pLine; m_pLine = m_pLine->GetNext(), ++m_nLineCounter) {
            // Called for each line, before the line is recorded. A cancel here leaves m_pPage
            // held, for CloseFile to release, and the speech still open is not added to
            // m_pSpeeches.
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
            // The point was made with offset 0, so the end-of-line bits can simply be OR-ed in.
            previousEnd = point | CTranscriptPoint::kEndOfLine;
        }
        m_pTXFile->ReleasePage(m_pPage);
        m_pPage = nullptr;
    }
    // The last speech has no following line to end it, so it is stored here. A transcript without
    // lines stores none.
    if (speech.started) m_pSpeeches->push_back({speech.start, previousEnd, speech.kind});
    if (!CloseFile()) return ESCR_FILE_CLOSE_FAILED;
    return !progress || progress->FileDone() ? ESCR_SUCCESS : ESCR_CANCELLED;
}

// Tags each word of the line with its tree ordinal and appends it to m_pendingLocators; the word
// map is not touched until StorePendingWords.
void CPtxFileIndexerQXM::IndexLine(const CNumberedLine& line, std::uint32_t point, std::uint32_t pageNumber) {
    const unsigned lineNumber = static_cast<unsigned>(line.GetLineNumber());
    const bool second = WantsSecondLocation();
    m_tokenizer.ForEachWord(line.GetText(), [&](std::string_view word, int tokenStart) {
        // A token starting at column 300 is recorded at 44 (300 - 256). The mask also keeps the OR
        // into the point below from spilling into its line bits.
        const unsigned offset = static_cast<unsigned>(tokenStart) & 0xFFu;
        const std::uint32_t secondLocation =
            second ? CTranscriptPoint(pageNumber, lineNumber, offset).GetValue() : 0;
        // The places are kept here, so the tree only settles the spelling.
        const int ordinal = m_pWordTree->SettleWord(word);
        m_pendingLocators.push_back(
            {static_cast<std::uint32_t>(ordinal), {point | offset, secondLocation, 0}});
    });
}

// Two passes over the pending locators: the first counts, so that each word's vector is allocated
// once at its exact size, and the second distributes. The pending buffer is empty afterwards.
std::vector<std::vector<CWordLocator>> CPtxFileIndexerQXM::TakePendingByWord() {
    std::vector<std::vector<CWordLocator>> byWord(static_cast<std::size_t>(m_pWordTree->GetWordCount()));
    std::vector<std::size_t> counts(byWord.size(), 0);
    for (const PendingLocator& pending : m_pendingLocators) ++counts[pending.ordinal];
    for (std::size_t i = 0; i < byWord.size(); ++i) byWord[i].reserve(counts[i]);
    for (const PendingLocator& pending : m_pendingLocators)
        byWord[pending.ordinal].push_back(pending.locator);
    GiveBackScratch(m_pendingLocators);
    return byWord;
}

void CPtxFileIndexerQXM::StorePendingWords() {
    if (m_pendingLocators.empty()) return;
    // The flat form can only stand for a whole output. Once a flat store or map entries exist, as
    // when a second transcript is indexed without a Reset, new occurrences have to be merged.
    if (m_pWords->empty() && !m_bFlat) {
        StoreFlatWords();
        return;
    }
    // Words already stored: merge word by word in the map.
    SettleWordMap();
    std::vector<std::vector<CWordLocator>> byWord = TakePendingByWord();
    for (std::size_t ordinal = 0; ordinal < byWord.size(); ++ordinal) {
        // The tree may know words that did not occur in this loop; they get no entry.
        if (byWord[ordinal].empty()) continue;
        const std::string& spelling = m_pWordTree->GetWord(static_cast<int>(ordinal))->GetText();
        WordEntry& entry = EntryFor(spelling);
        entry.second.insert(entry.second.end(), byWord[ordinal].begin(), byWord[ordinal].end());
        // Comes after the insert, though either order would work: re-keying moves the map node,
        // not the element, so the reference stays good.
        Respell(entry, spelling);
    }
}

// A counting sort by word: count the occurrences, sort only the distinct words, give each a range
// in one locator array, then drop each locator into its word's range. Sorting the locators
// themselves would cost far more.
void CPtxFileIndexerQXM::StoreFlatWords() {
    const auto wordCount = static_cast<std::size_t>(m_pWordTree->GetWordCount());
    // Each word's occurrences counted, by tree ordinal.
    std::vector<std::uint32_t> counts = TakeScratch<std::uint32_t>();
    counts.assign(wordCount, 0);
    for (const PendingLocator& pending : m_pendingLocators) ++counts[pending.ordinal];

    // The words with occurrences in the word map's order: their sort keys made into one buffer and
    // compared by their first eight bytes before the rest.
    struct Sortable {
        std::uint64_t prefix;
        std::uint32_t keyOffset;
        std::uint32_t keyLength;
        std::uint32_t ordinal;
    };
    std::string keys;
    std::vector<Sortable> order = TakeScratch<Sortable>();
    order.reserve(wordCount);
    for (std::size_t ordinal = 0; ordinal < wordCount; ++ordinal) {
        if (counts[ordinal] == 0) continue;
        // Offsets are kept instead of pointers, because the buffer may move as later keys are
        // appended.
        const std::size_t offset = keys.size();
        AppendAlphaBeforeNumericKey(m_pWordTree->GetWord(static_cast<int>(ordinal))->GetText(), keys);
        const std::size_t length = keys.size() - offset;
        std::uint64_t prefix = 0;
        // The first byte lands in the highest position, so comparing the integers compares the
        // bytes in order. A key of the two bytes "ab" gives 0x6162000000000000; the missing bytes
        // count as 0, and equal prefixes fall through to the full comparison.
        for (std::size_t i = 0; i < 8; ++i)
            prefix = prefix << 8 | (i < length ? static_cast<unsigned char>(keys[offset + i]) : 0u);
        order.push_back({prefix, static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length),
                         static_cast<std::uint32_t>(ordinal)});
    }
    std::sort(order.begin(), order.end(), [&keys](const Sortable& a, const Sortable& b) {
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        return std::string_view(keys).substr(a.keyOffset, a.keyLength) <
               std::string_view(keys).substr(b.keyOffset, b.keyLength);
    });
    std::string().swap(keys);

    // The texts one after another, each with its NUL, and the occurrences of each word together
    // in the order they were found, the words in map order.
    std::vector<std::uint32_t> next = TakeScratch<std::uint32_t>();
    // Per ordinal, the slot its next locator goes to. If the first two words in order occur 3 and
    // 2 times, they start at 0 and 3, and the array needs 5 slots.
    next.assign(wordCount, 0);
    m_flatWords.clear();
    m_flatWords.reserve(order.size());
    m_flatText.clear();
    std::uint32_t first = 0;
    for (const Sortable& word : order) {
        const std::string& text = m_pWordTree->GetWord(static_cast<int>(word.ordinal))->GetText();
        m_flatWords.push_back({static_cast<std::uint32_t>(m_flatText.size()),
                               static_cast<std::uint32_t>(text.size()), first, counts[word.ordinal]});
        // The extra character copied is the NUL, which textLength leaves out.
        m_flatText.append(text.c_str(), text.size() + 1);
        next[word.ordinal] = first;
        first += counts[word.ordinal];
    }
    GiveBackScratch(order);
    GiveBackScratch(counts);
    GiveBackScratch(m_flatLocators);
    m_flatLocators = TakeScratch<CWordLocator>();
    m_flatLocators.resize(first);
    // The locators are visited in the order found and each slot index moves up by one, so every
    // word's occurrences keep that order.
    for (const PendingLocator& pending : m_pendingLocators)
        m_flatLocators[next[pending.ordinal]++] = pending.locator;
    GiveBackScratch(next);
    GiveBackScratch(m_pendingLocators);
    m_bFlat = true;
}

// In the flat case the result points into m_flatText and m_flatLocators, so it must not be used
// after a call that drops them, such as AddWord or Reset.
std::vector<SIndexedWord> CPtxFileIndexerQXM::GetIndexedWords() const {
    if (!m_bFlat) return CPtxFileIndexer::GetIndexedWords();
    std::vector<SIndexedWord> words;
    words.reserve(m_flatWords.size());
    for (const FlatWord& word : m_flatWords)
        words.push_back({std::string_view(m_flatText).substr(word.textOffset, word.textLength),
                         m_flatLocators.data() + word.first, word.count});
    return words;
}

void CPtxFileIndexerQXM::SettleWordMap() const {
    if (!m_bFlat) return;
    for (const FlatWord& word : m_flatWords) {
        const CWordLocator* first = m_flatLocators.data() + word.first;
        // The flat words are already in map order and go into an empty map, so the end is the
        // right hint each time and no insert has to search.
        m_pWords->emplace_hint(m_pWords->end(),
                               SortedWord(m_flatText.substr(word.textOffset, word.textLength)),
                               std::vector<CWordLocator>(first, first + word.count));
    }
    // Only after the copying, since the loop reads from these buffers. Dropping them also clears
    // m_bFlat, so a second call does nothing.
    DropFlatWords();
    m_bFoldedIndexBehind = true;
}

void CPtxFileIndexerQXM::DropFlatWords() const {
    m_flatWords = {};
    m_flatText = {};
    GiveBackScratch(m_flatLocators);
    m_bFlat = false;
}

void CPtxFileIndexerQXM::CatchUpFoldedIndex() {
    if (!m_bFoldedIndexBehind) return;
    m_foldedIndex.clear();
    m_foldedIndex.reserve(m_pWords->size());
    for (WordEntry& entry : *m_pWords) m_foldedIndex.emplace(plat::text::toLower(entry.first.text), &entry);
    m_bFoldedIndexBehind = false;
}

CPtxFileIndexerQXM::WordEntry& CPtxFileIndexerQXM::EntryFor(const std::string& spelling) {
    // Without this, entries that came from the flat store would not be found here, and a case
    // variant would get a second entry of its own.
    CatchUpFoldedIndex();
    std::string folded = plat::text::toLower(spelling);
    const auto found = m_foldedIndex.find(folded);
    if (found != m_foldedIndex.end()) return *found->second;
    WordEntry& entry = *m_pWords->emplace(SortedWord(spelling), std::vector<CWordLocator>()).first;
    m_foldedIndex.emplace(std::move(folded), &entry);
    return entry;
}

// An equal case class keeps the present spelling, so the first one seen wins.
void CPtxFileIndexerQXM::Respell(WordEntry& entry, const std::string& spelling) {
    if (spelling == entry.first.text ||
        GetTextCase(spelling.c_str()) >= GetTextCase(entry.first.text.c_str()))
        return;
    // A map key can't be changed in place. Extracting the node keeps the element at its address
    // with its locators, and the lower-case text is the same for both spellings, so m_foldedIndex
    // needs no update.
    auto node = m_pWords->extract(entry.first);
    node.key() = SortedWord(spelling);
    m_pWords->insert(std::move(node));
}

void CPtxFileIndexerQXM::AddWord(std::string& word, std::uint16_t page, std::uint32_t location,
                                 std::uint32_t secondLocation) {
    SettleWordMap();
    WordEntry& entry = EntryFor(word);
    entry.second.push_back({location, secondLocation, page});
    Respell(entry, word);
    // The caller's string comes back empty, so it is cleared only after Respell has read it.
    word.clear();
}

bool CPtxFileIndexerQXM::Reset() {
    // These are pointers to map entries and must not outlive them.
    m_foldedIndex.clear();
    m_bFoldedIndexBehind = false;
    m_pendingLocators.clear();
    DropFlatWords();
    return CPtxFileIndexer::Reset();
}
