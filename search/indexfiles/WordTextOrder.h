#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The order of the words in "looktext.idx": the UTF-16 code units of the words' Windows-1252
// characters, compared one by one, either as they are or folded to lower case first (the
// case-insensitive order, for transcripts). A word lookup must use the order that sorted the file.
class WordTextOrder {
public:
    enum class Kind { CodeUnits, CaseInsensitive };

    explicit WordTextOrder(Kind kind);
    static WordTextOrder ForCaseInsensitive(bool caseInsensitive) {
        return WordTextOrder(caseInsensitive ? Kind::CaseInsensitive : Kind::CodeUnits);
    }

    Kind kind() const { return m_kind; }
    // <0, 0 or >0 as a sorts before, with or after b.
    int compare(std::string_view a, std::string_view b) const;
    // The same over at most the first n characters of each (a prefix test when a has n characters).
    int comparePrefix(std::string_view a, std::string_view b, std::size_t n) const;
    // compare(a, b) for a b given by its first character and ended by a NUL, which must follow
    // within readable memory: the text is read once, up to where the order is decided.
    int compareTerminated(std::string_view a, const char* b) const;
    // The code unit a character sorts as.
    char16_t unitOf(char c) const { return unit(c); }
    // The key that sorts as the word does (compare keys with <): for sorting many words, where
    // converting in every comparison would cost more than making each key once.
    std::u16string key(std::string_view word) const;
    // The same key made in `out` (its room kept from one word to the next).
    void keyInto(std::string_view word, std::u16string& out) const;

private:
    char16_t unit(char c) const { return m_units[static_cast<unsigned char>(c)]; }

    Kind m_kind;
    const char16_t* m_units;
};
