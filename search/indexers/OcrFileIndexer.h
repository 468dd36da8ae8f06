#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ocr/OCRData.h"
#include "search/indexers/FileIndexer.h"

// The indexer of an image document: reads its OCR XML, every "Word" element below every "Page"
// element below the document element, with the word's rectangle from its attributes X1, Y1,
// X2 and Y2. Page numbers count the "Page" elements from 1.
//
// The file is streamed, never held: the open reads it once to count its pages and check it
// against the OCR read limits, and the words are then read page by page, one page's words held
// at a time.
class COcrFileIndexer : public CFileIndexer {
public:
    // A word's text is kept to this many UTF-16 units: an index word uses at most the first
    // kMaxPieceLength characters.
    static constexpr std::size_t kMaxWordUnits = 4 * kMaxPieceLength;

    COcrFileIndexer();
    ~COcrFileIndexer() override;

    // False when the file is not well-formed XML, or holds more "Word" elements on one page
    // (nested pages' words included) or in all its pages than the limits allow; the refusal is
    // logged with the file's name.
    bool OpenFile(const std::string& path) override;
    // The number of "Page" elements.
    unsigned GetItemCount() override;
    // The next word of a page with words; pages without words are skipped. Attributes that are
    // missing or not a decimal number give 0; every value keeps its low 16 bits.
    bool GetNextWord(const char*& text, std::uint16_t& page, std::uint16_t& x1, std::uint16_t& y1,
                     std::uint16_t& x2, std::uint16_t& y2) override;
    // Ends the read and lets the held page go. True.
    bool CloseFile() override;

    void SetReadLimits(const OcrReadLimits& limits) { m_limits = limits; }
    // The most words the read has held at one time since the open; for tests.
    std::size_t PeakHeldWords() const { return m_nPeakHeld; }

    struct Word {
        std::string text;
        std::uint16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    };
    struct Page {
        std::size_t index = 0;
        std::vector<Word> words;
    };

private:
    void ReadWords();

    OcrReadLimits m_limits;
    std::string m_strPath;
    std::size_t m_nPageCount = 0;
    bool m_bOpen = false;

    // The reading thread hands over one page at a time.
    std::thread m_reader;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bHandedOver = false;
    bool m_bDone = false;
    bool m_bStop = false;
    Page m_handOver;
    std::size_t m_nPeakHeld = 0;

    Page m_current;
    std::size_t m_nWordIndex = 0;
    std::string m_strWordText;
};

// An attribute value as a decimal number (leading blanks and a sign allowed, digits up to the
// first other character) kept in 16 bits; 0 when it holds no number.
std::uint16_t OcrCoordinate(const std::string& value);
