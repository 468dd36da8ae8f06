#pragma once
#include <cstddef>
#include <memory>
#include <string>

#include "foundation/xml/XMLDoc.h"
#include "search/indexers/FileIndexer.h"

// The indexer of an image document: reads its OCR XML, every "Word" element below every "Page"
// element below the document element, with the word's rectangle from its attributes X1, Y1,
// X2 and Y2. Page numbers count the "Page" elements from 1.
class COcrFileIndexer : public CFileIndexer {
public:
    COcrFileIndexer();
    ~COcrFileIndexer() override;

    // False when the file does not load as XML or has no document element.
    bool OpenFile(const std::string& path) override;
    // The number of "Page" elements.
    unsigned GetItemCount() override;
    // The next word of a page with words; pages without words are skipped. Attributes that are
    // missing or not a decimal number give 0; every value keeps its low 16 bits.
    bool GetNextWord(const char*& text, std::uint16_t& page, std::uint16_t& x1, std::uint16_t& y1,
                     std::uint16_t& x2, std::uint16_t& y2) override;
    // Releases the document and the positions. True.
    bool CloseFile() override;

private:
    void DropPage();

    std::unique_ptr<XMLDoc> m_pDocument;
    XmlNodeListPtr m_pages;
    std::size_t m_nPageCount = 0;
    std::size_t m_nPageIndex = 0;
    XmlNodePtr m_page;
    XmlNodeListPtr m_words;
    std::size_t m_nWordCount = 0;
    // The next word's index on the current page.
    std::size_t m_nWordIndex = 0;
    XmlNodePtr m_word;
    std::string m_strWordText;
};

// An attribute value as a decimal number (leading blanks and a sign allowed, digits up to the
// first other character) kept in 16 bits; 0 when it holds no number.
std::uint16_t OcrCoordinate(const std::string& value);
