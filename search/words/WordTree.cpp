/*
 * Files words in a dictionary where spellings that differ only in letter case share one entry, and
 * records where they occur. AddWord and SettleWord drop a leading '#' and pass the text to
 * FindOrMake, which hashes its lower-case form and probes m_lookup through FindWord. On a miss the
 * word goes to the end of m_words and to the head of its chain, and IndexNewestWord enters it for
 * later look-ups. m_words, m_foldedHashes, m_foldedStarts and m_spellingClasses are read by the
 * same ordinal, so they must grow together. Reset has to run first: before it, and after Clear,
 * there is no table and words are refused.
 */
#include "search/words/WordTree.h"

#include <array>
#include <cstddef>

#include "foundation/text/TextHelpers.h"
#include "platform/text/CharClass.h"
#include "search/words/ConcordedWord.h"

namespace {

// Per byte: plat::text::toLower, and whether it is a lower-case (1) or an upper-case (2) letter.
struct ByteCase {
    std::array<unsigned char, 256> lower{};
    std::array<unsigned char, 256> letterCase{};
};

// Filled once, on the first call; after that, folding a character costs one array access.
const ByteCase& byteCase() {
    static const ByteCase table = [] {
        ByteCase t;
        for (unsigned b = 0; b < 256; ++b) {
            const char c = static_cast<char>(b);
            t.lower[b] = static_cast<unsigned char>(plat::text::toLower(c));
            t.letterCase[b] = static_cast<unsigned char>((plat::text::isLower(c) ? 1 : 0) |
                                                         (plat::text::isUpper(c) ? 2 : 0));
        }
        return t;
    }();
    return table;
}

// FNV-1a over the lower-case bytes of the text, and the text's GetTextCase, in one pass.
std::uint64_t foldedHashOf(std::string_view text, int& caseClass) {
    const ByteCase& table = byteCase();
    std::uint64_t hash = 14695981039346656037ull;
    unsigned seen = 0;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        hash ^= table.lower[b];
        hash *= 1099511628211ull;
        seen |= table.letterCase[b];
    }
    // Without a lower-case letter the class is 2, so "THE" and "1999" both get 2; "The" gets 1 and
    // "the" gets 0.
    caseClass = (seen & 1) == 0 ? 2 : (seen & 2) != 0 ? 1 : 0;
    return hash;
}

// Whether the text equals the lower-case text without regard to case.
bool equalsFolded(std::string_view text, std::string_view folded) {
    // Folding works byte for byte and keeps the length, so texts of unequal size cannot match, and
    // the loop may index both by i.
    if (text.size() != folded.size()) return false;
    const ByteCase& table = byteCase();
    for (std::size_t i = 0; i < text.size(); ++i)
        if (table.lower[static_cast<unsigned char>(text[i])] != static_cast<unsigned char>(folded[i]))
            return false;
    return true;
}

// Must be a power of two, since look-ups turn a hash into a slot with size - 1 as a mask; growth
// doubles the size and so keeps this true.
constexpr std::size_t kFirstLookupSize = 1024;

}  // namespace

CWordTree::CWordTree() = default;

CWordTree::~CWordTree() {
    Clear();
}

void CWordTree::Clear() {
    m_pHashTable.reset();
    m_lookup.clear();
    m_foldedHashes.clear();
    m_foldedTexts.clear();
    m_foldedStarts.clear();
    m_spellingClasses.clear();
    // The words go before the occurrence store, whose address they were given when made.
    m_words.clear();
    m_occurrences.Clear();
}

CConcordedWord* CWordTree::GetChainHead(unsigned chain) const {
    return m_pHashTable && chain < kChainCount ? (*m_pHashTable)[chain] : nullptr;
}

const CTXConcordedWord* CWordTree::GetWord(int ordinal) const {
    return ordinal >= 0 && ordinal < GetWordCount() ? &m_words[static_cast<std::size_t>(ordinal)] : nullptr;
}

void CTXWordTree::Reset(int maxOccurrences) {
    Clear();
    m_lookup.assign(kFirstLookupSize, 0);
    // The opening 0 is where the first word starts; IndexNewestWord appends the end of a new word,
    // which is the start of the next. After "The" and "cat" the texts are "thecat" and the starts
    // 0, 3, 6.
    m_foldedStarts.assign(1, 0);
    m_nDistinctWords = 0;
    m_nMaxOccurrences = maxOccurrences;
    m_bExclude = maxOccurrences != 0;
    m_pHashTable = std::make_unique<std::array<CConcordedWord*, kChainCount>>();
    m_pHashTable->fill(nullptr);
}

// Upper-casing gives "ab" and "Ab" the same hash: 'A' is 65, then 66 ^ 130 gives 192, which is
// also the chain, 192 % 1024. The cast keeps bytes from 0x80 up from being sign-extended into the
// high bits.
unsigned CTXWordTree::HashText(const char* text) {
    unsigned hash = 0;
    for (const char* p = text; *p; ++p)
        hash = static_cast<unsigned char>(plat::text::toUpper(*p)) ^ (hash * 2);
    return hash;
}

CTXConcordedWord* CTXWordTree::AddWord(const char* text, unsigned page, unsigned line, unsigned position,
                                       int value) {
    // Tested here because a string_view must not be made from a null pointer.
    if (!text) return nullptr;
    return AddWord(std::string_view(text), page, line, position, value);
}

std::size_t CTXWordTree::FindOrMake(std::string_view text, int value, bool& isNew) {
    isNew = false;
    int textCase = 0;
    const std::uint64_t foldedHash = foldedHashOf(text, textCase);
    const std::ptrdiff_t found = FindWord(text, foldedHash);
    if (found >= 0) {
        const auto ordinal = static_cast<std::size_t>(found);
        // A spelling with fewer capitals replaces the stored one: lower case wins over mixed,
        // and either over all capitals. A lower-case spelling is never replaced, nor is the
        // spelling of an excluded word.
        std::uint8_t& stored = m_spellingClasses[ordinal];
        // The smaller class wins: "THE" (2) gives way to "The" (1), and that to "the" (0), while a
        // later "THE" changes nothing. kKeptSpelling is 3 and passes neither test, which keeps an
        // excluded word as it is. Both spellings have the same folded text and hash, so the
        // look-up data needs no update.
        if ((stored == 1 && textCase == 0) || (stored == 2 && textCase != 2)) {
            CTXConcordedWord& word = m_words[ordinal];
            word.m_strText.assign(text);
            word.m_nCaseClass = textCase;
            stored = static_cast<std::uint8_t>(textCase);
        }
        return ordinal;
    }
    // HashText reads up to a NUL, which a string_view need not have, hence the copy.
    const std::string spelling(text);
    const unsigned hash = HashText(spelling.c_str());
    CConcordedWord*& head = (*m_pHashTable)[hash % kChainCount];
    // The chains hold plain pointers into m_words. Appending to a deque leaves its elements where
    // they are, so the pointers outlast later additions; a vector would break them when it grows.
    // The old head is handed to the new word before head moves on to it.
    CTXConcordedWord& word = m_words.emplace_back(hash, spelling.c_str(), head, value, &m_occurrences);
    const std::size_t ordinal = m_words.size() - 1;
    word.m_nOrdinal = static_cast<int>(ordinal);
    head = &word;
    m_spellingClasses.push_back(word.m_bExcluded ? kKeptSpelling
                                                 : static_cast<std::uint8_t>(word.m_nCaseClass));
    IndexNewestWord(text, foldedHash);
    // AddWord takes this one off again if it later excludes the word.
    if (value == 0) ++m_nDistinctWords;
    isNew = true;
    return ordinal;
}

int CTXWordTree::SettleWord(std::string_view text) {
    if (!m_pHashTable) return -1;
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    bool isNew = false;
    return static_cast<int>(FindOrMake(text, 0, isNew));
}

CTXConcordedWord* CTXWordTree::AddWord(std::string_view text, unsigned page, unsigned line, unsigned position,
                                       int value) {
    if (!m_pHashTable) return nullptr;
    bool hashSkipped = false;
    if (!text.empty() && text.front() == '#') {
        text.remove_prefix(1);
        hashSkipped = true;
    }
    bool isNew = false;
    const std::size_t ordinal = FindOrMake(text, value, isNew);
    CTXConcordedWord* word = &m_words[ordinal];
    if (word->m_bExcluded) return word;

    // The count is tested before the new reference is added, so a word may hold the maximum, and
    // it is the next AddWord that excludes it. That call releases the references, drops the new
    // one and freezes the spelling; later calls return at the test above.
    if (m_bExclude && word->GetCount() >= m_nMaxOccurrences) {
        word->m_bExcluded = true;
        m_spellingClasses[ordinal] = kKeptSpelling;
        word->ReleaseOccurrences();
        --m_nDistinctWords;
    } else {
        // "#12" at position 5 is stored as "12" at position 6.
        word->AppendOccurrence(CTranscriptPoint(page, line, position + (hashSkipped ? 1 : 0)));
    }
    return word;
}

// Callers check m_pHashTable first, since an empty m_lookup gives no usable mask. The low bits of
// the hash choose the first slot, and the probe walks on, wrapping at the end, until it meets the
// word or a free slot. It is bound to stop because IndexNewestWord leaves at least half the slots
// free.
std::ptrdiff_t CTXWordTree::FindWord(std::string_view text, std::uint64_t foldedHash) const {
    const std::size_t mask = m_lookup.size() - 1;
    const std::uint64_t fingerprint = foldedHash >> 32;
    for (std::size_t i = foldedHash & mask;; i = (i + 1) & mask) {
        const std::uint64_t slot = m_lookup[i];
        if (slot == 0) return -1;
        // Different words can share a high half, so agreement here only leads on to the comparison
        // of the texts.
        if ((slot >> 32) != fingerprint) continue;
        const std::size_t ordinal = (slot & 0xFFFFFFFFu) - 1;
        const std::uint32_t start = m_foldedStarts[ordinal];
        if (equalsFolded(text,
                         std::string_view(m_foldedTexts).substr(start, m_foldedStarts[ordinal + 1] - start)))
            return static_cast<std::ptrdiff_t>(ordinal);
    }
}

void CTXWordTree::IndexNewestWord(std::string_view text, std::uint64_t foldedHash) {
    m_foldedHashes.push_back(foldedHash);
    const ByteCase& table = byteCase();
    for (const char c : text)
        m_foldedTexts.push_back(static_cast<char>(table.lower[static_cast<unsigned char>(c)]));
    m_foldedStarts.push_back(static_cast<std::uint32_t>(m_foldedTexts.size()));
    // Growth comes before the new word is entered: with 1024 slots, the 513th word doubles the
    // table to 2048. The loop places the 512 earlier words anew by their full hashes, because a
    // slot keeps just the high half while the low bits choose the place.
    if (m_words.size() * 2 > m_lookup.size()) {
        std::vector<std::uint64_t> grown(m_lookup.size() * 2, 0);
        const std::size_t mask = grown.size() - 1;
        for (std::uint64_t slot : m_lookup) {
            if (slot == 0) continue;
            const std::uint64_t hash = m_foldedHashes[(slot & 0xFFFFFFFFu) - 1];
            std::size_t i = hash & mask;
            while (grown[i] != 0) i = (i + 1) & mask;
            grown[i] = slot;
        }
        m_lookup.swap(grown);
    }
    const std::size_t mask = m_lookup.size() - 1;
    std::size_t i = foldedHash & mask;
    while (m_lookup[i] != 0) i = (i + 1) & mask;
    // m_words already holds the new word, so its size is the ordinal + 1. The first word stores 1,
    // which keeps its slot from looking free.
    m_lookup[i] = (foldedHash >> 32) << 32 | static_cast<std::uint64_t>(m_words.size());
}
