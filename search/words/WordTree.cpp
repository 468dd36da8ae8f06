#include "search/words/WordTree.h"

#include <array>
#include <cstddef>

#include "foundation/text/TextHelpers.h"
#include "platform/text/CharClass.h"
#include "search/words/ConcordedWord.h"

namespace {

// plat::text::toLower of every byte, read once.
const std::array<unsigned char, 256>& lowerBytes() {
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> lower{};
        for (unsigned b = 0; b < 256; ++b)
            lower[b] = static_cast<unsigned char>(plat::text::toLower(static_cast<char>(b)));
        return lower;
    }();
    return table;
}

// FNV-1a over the lower-case bytes of the text.
std::uint64_t foldedHashOf(const char* text) {
    const std::array<unsigned char, 256>& lower = lowerBytes();
    std::uint64_t hash = 14695981039346656037ull;
    for (const char* p = text; *p; ++p) {
        hash ^= lower[static_cast<unsigned char>(*p)];
        hash *= 1099511628211ull;
    }
    return hash;
}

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
    m_nDistinctWords = 0;
    m_nMaxOccurrences = maxOccurrences;
    m_bExclude = maxOccurrences != 0;
    m_pHashTable = std::make_unique<std::array<CConcordedWord*, kChainCount>>();
    m_pHashTable->fill(nullptr);
}

unsigned CTXWordTree::HashText(const char* text) {
    unsigned hash = 0;
    for (const char* p = text; *p; ++p)
        hash = static_cast<unsigned char>(plat::text::toUpper(*p)) ^ (hash * 2);
    return hash;
}

CTXConcordedWord* CTXWordTree::AddWord(const char* text, unsigned page, unsigned line, unsigned position,
                                       int value) {
    if (!m_pHashTable || !text) return nullptr;
    bool hashSkipped = false;
    if (*text == '#') {
        ++text;
        hashSkipped = true;
    }
    const std::uint64_t foldedHash = foldedHashOf(text);
    CTXConcordedWord* word = FindWord(text, foldedHash);
    if (word) {
        if (word->m_bExcluded) return word;
        // A spelling with fewer capitals replaces the stored one: lower case wins over mixed,
        // and either over all capitals. A lower-case spelling is never replaced.
        const int newCase = word->m_nCaseClass == 0 ? 0 : GetTextCase(text);
        if ((word->m_nCaseClass == 1 && newCase == 0) || (word->m_nCaseClass == 2 && newCase != 2)) {
            word->m_strText = text;
            word->m_nCaseClass = newCase;
        }
    } else {
        const unsigned hash = HashText(text);
        CConcordedWord*& head = (*m_pHashTable)[hash % kChainCount];
        word = &m_words.emplace_back(hash, text, head, value, &m_occurrences);
        word->m_nOrdinal = static_cast<int>(m_words.size() - 1);
        head = word;
        IndexNewestWord(foldedHash);
        if (value != 0) return word;
        ++m_nDistinctWords;
    }

    if (m_bExclude && word->GetCount() >= m_nMaxOccurrences) {
        word->m_bExcluded = true;
        word->ReleaseOccurrences();
        --m_nDistinctWords;
    } else {
        word->AppendOccurrence(CTranscriptPoint(page, line, position + (hashSkipped ? 1 : 0)));
    }
    return word;
}

CTXConcordedWord* CTXWordTree::FindWord(const char* text, std::uint64_t foldedHash) {
    const std::size_t mask = m_lookup.size() - 1;
    const std::uint64_t fingerprint = foldedHash >> 32;
    for (std::size_t i = foldedHash & mask;; i = (i + 1) & mask) {
        const std::uint64_t slot = m_lookup[i];
        if (slot == 0) return nullptr;
        if ((slot >> 32) != fingerprint) continue;
        CTXConcordedWord* word = &m_words[(slot & 0xFFFFFFFFu) - 1];
        if (plat::text::equalNoCase(word->m_strText, text)) return word;
    }
}

void CTXWordTree::IndexNewestWord(std::uint64_t foldedHash) {
    m_foldedHashes.push_back(foldedHash);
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
    m_lookup[i] = (foldedHash >> 32) << 32 | static_cast<std::uint64_t>(m_words.size());
}
