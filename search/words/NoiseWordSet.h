#pragma once
#include <map>
#include <string>

// Noise words: common words that a document's word wheel leaves out and that a wildcard never
// produces. The set reads its words from a text (the built-in list) or from its file, by
// default "noise-words.txt" in the common documents folder.
class CNoiseWordSet {
public:
    // Words compare byte by byte; the value is always 0.
    using WordMap = std::map<std::string, unsigned char>;

    CNoiseWordSet();
    ~CNoiseWordSet();

    void SetFileName(const std::string& name) { m_strFileName = name; }
    const std::string& GetFileName() const { return m_strFileName; }
    bool IsLoaded() const { return m_bLoaded; }
    const WordMap& GetWords() const { return m_words; }

    // Replaces the words by the lines of a NUL-terminated text, each ended by CR (a LF right
    // after it is skipped); an empty line ends the list, and text after the last CR is not taken.
    // Marks the set loaded; always true.
    bool LoadFromText(const char* text);
    // Replaces the words by a copy of the given ones and marks the set loaded.
    void Assign(const WordMap& words);
    // The words, read from the file first when the set is not loaded yet; null when not loaded.
    const WordMap* Get();
    // Adds the words of the file (lines ended by LF or CR) to the target. A missing file is
    // created empty; a file that can be neither opened nor created adds nothing and is logged.
    // Always true.
    bool LoadFile(WordMap& target);

private:
    WordMap m_words;
    std::string m_strFileName;
    bool m_bLoaded = false;
};

// The built-in noise-word list: each word followed by CR LF, ended by a NUL.
const char* GetBuiltinNoiseWords();
