/*
 * Drives the reading of one document and collects its words, page speeches and line starts.
 * IndexWords and IndexTextPieces open the file, pull items through the virtual getters until one
 * answers false or gives null text, and pass the words to AddWord. PageSpeeches watches the page
 * numbers on the way and ends a speech when they change. The loops append to the shared output and
 * leave it as it stands on an early return, so without Reset a second document's words join the
 * first's.
 */
#include "search/indexers/FileIndexer.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "foundation/text/WordRule.h"
#include "platform/text/CharClass.h"
#include "search/indexers/BuildProgressWrap.h"
#include "search/words/NoiseWordSet.h"

namespace {

constexpr std::uint16_t kPageSpeechKind = 8;

// The page fills the high 16 bits and leaves the low 16 free for a position within it: page 3
// gives 0x30000.
std::uint32_t pageStart(std::uint16_t page) {
    return static_cast<std::uint32_t>(page) << 16;
}

// Follows the pages of an item loop, which gives every page one speech of kind 8.
class PageSpeeches {
public:
    enum class Step { SamePage, FirstPage, NewPage };

    explicit PageSpeeches(std::vector<CSpeechLocator>& speeches) : m_speeches(speeches) {}

    // Takes the page of the next item; on a new page the previous page's speech is appended.
    Step Enter(std::uint16_t page) {
        if (!m_started) {
            m_started = true;
            Start(page);
            return Step::FirstPage;
        }
        if (page == m_page) return Step::SamePage;
        // The speech runs up to the start of the page that follows, whatever its number: going
        // from page 3 to page 5 stores 0x30000 to 0x50001.
        m_speeches.push_back({m_start, pageStart(page) | 1u, kPageSpeechKind});
        Start(page);
        return Step::NewPage;
    }

    // Appends the last page's speech when any item was seen.
    void Finish() {
        // The last page has no follower, so its speech ends on the page itself: page 5 stores
        // 0x50000 to 0x50001.
        if (m_started) m_speeches.push_back({m_start, pageStart(m_page) | 1u, kPageSpeechKind});
    }

    // The current page; 0 before the first item.
    std::uint16_t Page() const { return m_page; }

private:
    void Start(std::uint16_t page) {
        m_page = page;
        m_start = pageStart(page);
    }

    std::vector<CSpeechLocator>& m_speeches;
    bool m_started = false;
    std::uint16_t m_page = 0;
    std::uint32_t m_start = 0;
};

// Progress is optional: with a null wrapper the three helpers answer true and the loop can't be
// cancelled.
bool startFile(CBuildProgressWrap* progress, unsigned itemCount) {
    return !progress || progress->StartFile(itemCount);
}

bool nextPage(CBuildProgressWrap* progress) {
    return !progress || progress->NextPage();
}

bool fileDone(CBuildProgressWrap* progress) {
    return !progress || progress->FileDone();
}

}  // namespace

std::string MakeOcrIndexWord(const char* text) {
    const CWordRule rule;
    std::string word;
    // The limit counts characters read, not kept, so a letter after the 256th is lost even when
    // punctuation came before it. Null text gives an empty word.
    for (std::size_t i = 0; text && text[i] != '\0' && i < CFileIndexer::kMaxPieceLength; ++i)
        if (rule.IsWordLetter(text[i])) word += plat::text::toLower(text[i]);
    return word;
}

CFileIndexer::ProgressScope::ProgressScope(CFileIndexer& indexer, CBuildProgressWrap* progress)
    : m_indexer(indexer) {
    m_indexer.m_pProgress = progress;
}

// Runs on every way out of a loop, early returns included, so no pointer to the caller's wrapper
// stays behind.
CFileIndexer::ProgressScope::~ProgressScope() {
    m_indexer.m_pProgress = nullptr;
}

CFileIndexer::CFileIndexer()
    : m_pWords(std::make_shared<CWordMap>()),
      m_pSpeeches(std::make_shared<std::vector<CSpeechLocator>>()),
      m_pLines(std::make_shared<std::vector<std::uint32_t>>()),
      m_pPageLines(std::make_shared<std::vector<CVTPageLineInfo>>()) {}

CFileIndexer::~CFileIndexer() = default;

bool CFileIndexer::SetNoiseWords(CNoiseWordSet* noiseWords) {
    m_pNoiseWords = noiseWords;
    // Worked out only here: words put into the set later don't change the flag until the next
    // call.
    m_bUseNoiseWords = noiseWords && !noiseWords->GetWords().empty();
    return true;
}

ESCResult CFileIndexer::IndexLines(CBuildProgressWrap*, const std::string&) {
    return ESCR_FILE_OPEN_FAILED;
}

ESCResult CFileIndexer::IndexWords(CBuildProgressWrap* progress, const std::string& path) {
    const ProgressScope scope(*this, progress);
    if (!OpenFile(path)) return ESCR_FILE_OPEN_FAILED;
    if (!startFile(progress, GetItemCount())) return ESCR_CANCELLED;

    PageSpeeches pages(*m_pSpeeches);
    const char* text = nullptr;
    std::uint16_t page = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    while (GetNextWord(text, page, x1, y1, x2, y2) && text) {
        const PageSpeeches::Step step = pages.Enter(page);
        // The first page reports no step, so a file with words on three pages makes two NextPage
        // calls before FileDone.
        if (step == PageSpeeches::Step::NewPage && !nextPage(progress)) return ESCR_CANCELLED;
        if (step != PageSpeeches::Step::SamePage) m_pLines->push_back(pageStart(page) | 1u << 8);

        std::string word = MakeOcrIndexWord(text);
        if (!word.empty()) {
            // The vertical value takes the high half, so locations compare by y first and then by
            // x: y1 = 5 and x1 = 7 give 0x50007.
            AddWord(word, page, static_cast<std::uint32_t>(y1) << 16 | x1,
                    static_cast<std::uint32_t>(y2) << 16 | x2);
        }
        if (!ContinueAfterItem()) return ESCR_ITEM_REFUSED;
    }
    pages.Finish();
    if (!CloseFile()) return ESCR_FILE_CLOSE_FAILED;
    return fileDone(progress) ? ESCR_SUCCESS : ESCR_CANCELLED;
}

ESCResult CFileIndexer::IndexTextPieces(CBuildProgressWrap* progress, const std::string& path) {
    const ProgressScope scope(*this, progress);
    if (!OpenFile(path)) return ESCR_FILE_OPEN_FAILED;
    if (!startFile(progress, GetItemCount())) return ESCR_CANCELLED;

    PageSpeeches pages(*m_pSpeeches);
    std::uint8_t previousLine = 255;
    std::uint16_t previousPage = 0xFFFF;
    std::uint32_t endOffset = 0;
    const char* text = nullptr;
    std::uint16_t page = 0;
    std::uint32_t offset = 0;
    std::uint8_t lineByte = 0;
    while (GetNextTextPiece(text, page, offset, lineByte) && text) {
        if (pages.Enter(page) == PageSpeeches::Step::NewPage && !nextPage(progress)) return ESCR_CANCELLED;
        if (lineByte != previousLine || page != previousPage) {
            m_pPageLines->push_back({pageStart(page) | lineByte, offset});
            previousLine = lineByte;
            previousPage = page;
        }

        // Words never run from one piece into the next.
        const std::size_t length = std::strlen(text);
        // Only the first 256 characters are searched for words, while endOffset below counts the
        // whole piece: 300 characters at offset 1000 are searched up to 1255, and endOffset
        // becomes 1300.
        CWordRule().ForEachNativeWord(std::string_view(text, std::min(length, kMaxPieceLength)),
                                      [&](std::string& word, std::size_t start) {
                                          AddWord(word, page, offset + static_cast<std::uint32_t>(start),
                                                  lineByte);
                                      });
        if (!ContinueAfterItem()) return ESCR_ITEM_REFUSED;
        endOffset = offset + static_cast<std::uint32_t>(length);
    }
    pages.Finish();
    // The closing entry: the page after the last (page 1 when there was no piece).
    m_pPageLines->push_back({pageStart(static_cast<std::uint16_t>(pages.Page() + 1)), endOffset});
    return fileDone(progress) ? ESCR_SUCCESS : ESCR_CANCELLED;
}

std::vector<SIndexedWord> CFileIndexer::GetIndexedWords() const {
    SettleWordMap();
    std::vector<SIndexedWord> words;
    words.reserve(m_pWords->size());
    // The results point into the map's own keys and vectors, so an AddWord that grows a vector, or
    // a Reset, leaves them dangling.
    for (const auto& [word, locators] : *m_pWords)
        words.push_back({word.text, locators.data(), locators.size()});
    return words;
}

bool CFileIndexer::Reset() {
    m_pWords->clear();
    // Holds iterators into the word map, so the two must be emptied together; a leftover entry
    // would send AddWord to an erased element.
    m_wordIndex.clear();
    m_pSpeeches->clear();
    m_pLines->clear();
    m_pPageLines->clear();
    return true;
}

void CFileIndexer::AddWord(std::string& word, std::uint16_t page, std::uint32_t location,
                           std::uint32_t secondLocation) {
    // The iterators kept here stay good while words are added, since inserting into a std::map
    // doesn't move its other entries.
    auto found = m_wordIndex.find(word);
    if (found == m_wordIndex.end()) {
        // If the map already holds a key its order treats as equal, emplace returns that entry and
        // this spelling shares its occurrences.
        const auto inserted = m_pWords->emplace(SortedWord(word), std::vector<CWordLocator>()).first;
        found = m_wordIndex.emplace(word, inserted).first;
    }
    found->second->second.push_back({location, secondLocation, page});
    word.clear();
}

bool CFileIndexer::OpenFile(const std::string&) {
    return true;
}

unsigned CFileIndexer::GetItemCount() {
    return 0;
}

bool CFileIndexer::GetNextLine(std::string&, std::uint16_t&, std::uint32_t&, int&, int&, std::uint32_t&,
                               std::uint32_t&) {
    return false;
}

bool CFileIndexer::GetNextTextPiece(const char*& text, std::uint16_t&, std::uint32_t&, std::uint8_t&) {
    text = nullptr;
    return false;
}

bool CFileIndexer::GetNextWord(const char*& text, std::uint16_t&, std::uint16_t&, std::uint16_t&,
                               std::uint16_t&, std::uint16_t&) {
    text = nullptr;
    return false;
}

// Asked after an item's words are added, so a refusal ends the loop with that item already in the
// output.
bool CFileIndexer::ContinueAfterItem() {
    return true;
}

bool CFileIndexer::CloseFile() {
    return true;
}

bool CFileIndexer::WantsSecondLocation() {
    return true;
}

// Also false inside a loop that was started without a wrapper.
bool CFileIndexer::ShowProgressText(const char* text) {
    return m_pProgress && m_pProgress->SetDetail(text);
}
