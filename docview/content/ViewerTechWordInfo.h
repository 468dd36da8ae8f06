#pragma once
#include <cstdint>
#include <string>

#include "docview/content/ViewerTechWordInfoParser.h"

// Text and word questions about a viewed document by character position.
class IViewerTechWordInfo {
public:
    virtual ~IViewerTechWordInfo() = default;
    virtual void GetText(std::uint32_t start, std::uint32_t end, std::string& text, int hint,
                         bool addNewlines, bool clean) = 0;
    virtual void GetWord(std::uint32_t position, std::string& word) = 0;
    virtual void GetWord(std::uint32_t position, std::uint32_t count, std::string& word) = 0;
    virtual void GetWord(std::uint32_t position, const std::string& selection, std::string& word) = 0;
    // The word that starts at a position (GetWord) and the position after its last character.
    virtual std::uint32_t GetWordEnd(std::uint32_t position, std::string& word) {
        GetWord(position, word);
        return position + static_cast<std::uint32_t>(word.size());
    }
};

// Answers from the paragraphs of a word-offset file. Indexes into a paragraph are taken on
// its text as stored (fill characters included, so text[i] stands at position + i); fill
// characters are removed from what is handed out. A paragraph is a line of the document: a word
// that ends a line in a hyphen and goes on at the next one's start (CWordRule::GoesOnAfterLine,
// the next paragraph standing right after the line's break) is read whole by GetWord, without
// the line's break and without a soft hyphen the line ended in («cross-examination»,
// «examination»), and GetWordEnd gives the position after its last piece.
class CViewerTechWordInfo : public IViewerTechWordInfo, public CViewerTechWordInfoParser {
public:
    CViewerTechWordInfo();
    ~CViewerTechWordInfo() override;

    bool Open(const std::string& path, bool deleteOnClose);
    // Opening goes through Open; this one reads nothing.
    bool OpenAndParseOffsetXML(const std::string& path, bool deleteOnClose) override;

    // The texts of the paragraphs holding start..end (fill characters removed) and the
    // position of the first of them.
    void GetLineWords(std::uint32_t start, std::uint32_t end, std::uint32_t& lineStart, std::string& text,
                      int hint, bool addNewlines);
    void GetText(std::uint32_t start, std::uint32_t end, std::string& text, int hint, bool addNewlines,
                 bool clean) override;
    void GetWord(std::uint32_t position, std::string& word) override;
    void GetWord(std::uint32_t position, std::uint32_t count, std::string& word) override;
    void GetWord(std::uint32_t position, const std::string& selection, std::string& word) override;
    std::uint32_t GetWordEnd(std::uint32_t position, std::string& word) override;
    virtual void GetWordWithContext(std::uint32_t position, int contextWords, std::string& before,
                                    std::string& word, std::string& after);

private:
    // GetLineWords on the stored texts: fill characters kept. False when start lies outside.
    bool LineText(std::uint32_t start, std::uint32_t end, std::uint32_t& lineStart, std::string& text,
                  int hint, bool addNewlines, std::size_t* lastParagraph = nullptr);
    // GetWord, and the position after the word's last character; false (word unchanged) when
    // the position lies beyond the text read.
    bool ReadWord(std::uint32_t position, std::uint32_t count, std::string& word, std::uint32_t& end);
    // Whether paragraph i ends in a word that goes on at the next paragraph's start.
    bool GoesOnAfter(std::size_t i) const;
    void Require(const char* text, unsigned long line) const;
};

// Removes every fill character.
std::string withoutFill(std::string text);
