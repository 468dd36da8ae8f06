/*
 * Builds a list in which headings stand in front of the words they head. BuildAlphabet lays out
 * letters and digits and rewinds the cursor; AddEntry moves the cursor on until the next heading
 * would sort after the word, and PlaceWord appends the pending heading, if there is one, and the
 * word. AddEntry does not move the cursor back, so BuildAlphabet must come first and words must
 * arrive in sorted order, letters before digits.
 */
#include "search/words/WordList.h"

#include "foundation/text/WordRule.h"

#include <string_view>

#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"
#include "platform/text/CharClass.h"
#include "platform/text/ProcessCollation.h"
#include "search/words/ConcordedWord.h"
#include "search/words/WordOrder.h"
#include "search/words/WordTree.h"

namespace {

constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kSpanishLetters = "ABCDEFGHIJKLMN\xD1OPQRSTUVWXYZ";
constexpr std::string_view kDigits = "0123456789";

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// An empty text counts as punctuation too, so AddEntry returns before it calls front() on one.
bool isAllPunctuation(const std::string& text) {
    for (char c : text)
        if (!plat::text::isPunct(c)) return false;
    return true;
}

// Whether text a comes after text b in the process's collation without regard to case.
bool collatesAfter(std::string_view a, std::string_view b) {
    return plat::text::collateNoCase(a, b, plat::text::processCollation()) > 0;
}

}  // namespace

CWordList::CWordList(CWordTree* tree, int initialCapacity, bool treeBorrowed) : m_pWordTree(tree) {
    // A borrowed tree is not deleted with the list, but Clear empties it just the same.
    if (!treeBorrowed) m_ownedTree.reset(tree);
    if (initialCapacity > 0) m_entries.reserve(static_cast<std::size_t>(initialCapacity));
}

CWordList::~CWordList() = default;

WordListEntry* CWordList::GetEntry(int index) {
    return index >= 0 && index < GetEntryCount() ? &m_entries[static_cast<std::size_t>(index)] : nullptr;
}

void CWordList::Clear() {
    // The entries point at the tree's words, which go with the tree.
    m_entries.clear();
    m_strCurrentHeading.clear();
    m_alphabet.clear();
    m_nLetterCount = m_nAlphabetCount = m_nAlphabetCursor = 0;
    m_nPendingHeading = -1;
    if (m_pWordTree) m_pWordTree->Clear();
}

int CWordList::CompareWords(const char* a, const char* b) const {
    if (const int group = CompareDigitGroups(a, b)) return group;
    return plat::text::collateNoCase(a, b, plat::text::processCollation());
}

void CWordList::BuildAlphabet() {
    const bool spanish = plat::text::equalNoCase(plat::text::processCollationLanguage(), "spanish");
    const std::string_view letters = spanish ? kSpanishLetters : kLetters;
    m_alphabet.clear();
    for (std::string_view part : {letters, kDigits})
        for (char c : part) m_alphabet.push_back({WordListEntry::kHeading, c, nullptr});
    m_nLetterCount = static_cast<int>(letters.size());
    m_nAlphabetCount = static_cast<int>(m_alphabet.size());
    m_nAlphabetCursor = 0;
    m_nPendingHeading = -1;
    m_strCurrentHeading.clear();
}

const WordListEntry* CWordList::GetAlphabetEntry(int index) const {
    return index >= 0 && index < m_nAlphabetCount ? &m_alphabet[static_cast<std::size_t>(index)] : nullptr;
}

// Passing several headings leaves only the last one pending: after a word under A, cherry passes B
// and then C, so B is left out. m_strCurrentHeading then names the entry at the cursor, one after
// the pending heading.
void CWordList::EmitHeading() {
    m_nPendingHeading = m_nAlphabetCursor;
    ++m_nAlphabetCursor;
    m_strCurrentHeading.clear();
    if (m_nAlphabetCursor < m_nAlphabetCount)
        m_strCurrentHeading =
            static_cast<char>(m_alphabet[static_cast<std::size_t>(m_nAlphabetCursor)].heading);
}

void CWordList::AddEntry(CConcordedWord* word) {
    if (!word) return;
    const std::string& text = word->GetText();
    while (m_nAlphabetCursor < m_nAlphabetCount) {
        if (isAllPunctuation(text)) {
            VXLogPPDebug(WithLogLocation("Word was entirely punctuation: " + text, "worddata", 415,
                                         "void __thiscall CWordList::AddEntry(class CConcordedWord *)")
                             .c_str());
            return;
        }
        const bool digitLed = isDigit(text.front());
        if (m_nAlphabetCursor < m_nLetterCount) {
            // Equality does not stop the walk: the word c does not sort before the heading C, so C
            // is passed and heads it. A digit-led word passes all remaining letters.
            if (!digitLed && collatesAfter(m_strCurrentHeading, text)) break;
        } else {
            // Only the first digit is compared: 4x4 passes 0 to 4 and stops at 5. A word without a
            // leading digit stops at once, so zoo keeps Z pending instead of going on to 0.
            if (!digitLed || collatesAfter(m_strCurrentHeading, std::string_view(text).substr(0, 1))) break;
        }
        EmitHeading();
    }
    PlaceWord(word);
}

void CWordList::PlaceWord(CConcordedWord* word) {
    if (m_nPendingHeading >= 0 && m_nPendingHeading < static_cast<int>(m_alphabet.size()))
        m_entries.push_back(m_alphabet[static_cast<std::size_t>(m_nPendingHeading)]);
    // Reset so that the next word under the same heading does not repeat it.
    m_nPendingHeading = -1;
    m_entries.push_back({WordListEntry::kWord, 0, word});
}

std::string CWordList::TypedWord(const std::string& typed) const {
    return CWordRule().FirstWord(typed);
}
