#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "search/ESCResult.h"
#include "search/words/WordOrder.h"

class CBuildProgressWrap;
class CNoiseWordSet;

// One occurrence of a word. What the values hold depends on the document kind: transcript
// points, OCR rectangles or character offsets and lines of a native document.
struct CWordLocator {
    std::uint32_t location = 0;
    std::uint32_t secondLocation = 0;
    std::uint16_t page = 0;  // the third value: the page number, 0 for transcripts
};

// A stretch of one kind: a transcript speech, or one page of another document.
struct CSpeechLocator {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint16_t kind = 0;
};

// Where a line of a native document's text starts: page << 16 | line byte, and the character
// offset of its first piece within the document text.
struct CVTPageLineInfo {
    std::uint32_t pageLine = 0;
    std::uint32_t offset = 0;
};

// Every word of a document with its occurrences in the order they were found, letters before
// digits, each group in the collation order.
using CWordMap = std::map<SortedWord, std::vector<CWordLocator>, AlphaBeforeNumericLessThan>;

// One word of an indexer's output as the build reads it: its text and its occurrences in the
// order found. Valid while the indexer is unchanged.
struct SIndexedWord {
    std::string_view text;
    const CWordLocator* locators = nullptr;
    std::size_t count = 0;
};

// Reads one document and turns it into the raw material of its word index: the word map, the
// speeches, the line points and, for native documents, the page-line starts. The base class
// owns that output and runs the loops over OCR words (IndexWords) and native-document text
// pieces (IndexTextPieces); subclasses open the document and deliver its items.
//
// Every loop answers 0, 4 (cancelled through the progress wrapper, or the range refused),
// 31 (OpenFile failed), 32 (ContinueAfterItem refused) or 33 (CloseFile failed).
class CFileIndexer {
public:
    // A word character is judged on at most this many characters of one piece.
    static constexpr std::size_t kMaxPieceLength = 256;

    CFileIndexer();
    virtual ~CFileIndexer();
    CFileIndexer(const CFileIndexer&) = delete;
    CFileIndexer& operator=(const CFileIndexer&) = delete;

    // Keeps the set (not owned); noise words are in use when it holds a word. True.
    virtual bool SetNoiseWords(CNoiseWordSet* noiseWords);
    // The transcript loop; the base class has none and answers 31.
    virtual ESCResult IndexLines(CBuildProgressWrap* progress, const std::string& path);
    // The OCR word loop: one speech of kind 8 and one line point per page.
    virtual ESCResult IndexWords(CBuildProgressWrap* progress, const std::string& path);
    // The native-document loop: one speech of kind 8 per page, and the page-line starts with a
    // closing entry after the last piece.
    virtual ESCResult IndexTextPieces(CBuildProgressWrap* progress, const std::string& path);
    // Empties the whole output. True.
    virtual bool Reset();
    // Adds one occurrence of the word and empties the word.
    virtual void AddWord(std::string& word, std::uint16_t page, std::uint32_t location,
                         std::uint32_t secondLocation);

    virtual bool OpenFile(const std::string& path);
    // The number of pages, the range of the progress.
    virtual unsigned GetItemCount();
    // The base class delivers no lines.
    virtual bool GetNextLine(std::string& text, std::uint16_t& pageIndex, std::uint32_t& pageNumber,
                             int& lineNumber, int& lineFlags, std::uint32_t& point,
                             std::uint32_t& secondPoint);
    // The next piece of a native document's text (valid until the next call); false at the end.
    virtual bool GetNextTextPiece(const char*& text, std::uint16_t& page, std::uint32_t& offset,
                                  std::uint8_t& lineByte);
    // The next OCR word (valid until the next call) with its rectangle; false at the end.
    virtual bool GetNextWord(const char*& text, std::uint16_t& page, std::uint16_t& x1, std::uint16_t& y1,
                             std::uint16_t& x2, std::uint16_t& y2);
    virtual bool ContinueAfterItem();
    virtual bool CloseFile();
    virtual bool WantsSecondLocation();

    // Shows the text as the running build's detail line; whether the build goes on (false when
    // no loop is running).
    bool ShowProgressText(const char* text);

    // The word map; an indexer that keeps its words in another form fills it first.
    const std::shared_ptr<CWordMap>& GetWords() const {
        SettleWordMap();
        return m_pWords;
    }
    // The words in the word map's order, each with its occurrences, without filling the map.
    virtual std::vector<SIndexedWord> GetIndexedWords() const;
    const std::shared_ptr<std::vector<CSpeechLocator>>& GetSpeeches() const { return m_pSpeeches; }
    const std::shared_ptr<std::vector<std::uint32_t>>& GetLines() const { return m_pLines; }
    const std::shared_ptr<std::vector<CVTPageLineInfo>>& GetPageLines() const { return m_pPageLines; }
    bool UsesNoiseWords() const { return m_bUseNoiseWords; }

protected:
    // Fills the word map from the words an indexer keeps in another form; the base keeps none.
    virtual void SettleWordMap() const {}

    // Holds the progress wrapper for the duration of a loop.
    class ProgressScope {
    public:
        ProgressScope(CFileIndexer& indexer, CBuildProgressWrap* progress);
        ~ProgressScope();
        ProgressScope(const ProgressScope&) = delete;
        ProgressScope& operator=(const ProgressScope&) = delete;

    private:
        CFileIndexer& m_indexer;
    };

    bool m_bUseNoiseWords = false;
    std::shared_ptr<CWordMap> m_pWords;
    CNoiseWordSet* m_pNoiseWords = nullptr;
    std::shared_ptr<std::vector<CSpeechLocator>> m_pSpeeches;
    std::shared_ptr<std::vector<std::uint32_t>> m_pLines;
    std::shared_ptr<std::vector<CVTPageLineInfo>> m_pPageLines;
    CBuildProgressWrap* m_pProgress = nullptr;

private:
    // The word map's entries by their exact text, so that adding a known word compares no keys.
    std::unordered_map<std::string, CWordMap::iterator> m_wordIndex;
};

// The index word of an OCR word: its letters and digits (judged on their Unicode class) in
// lower case, every other character dropped.
std::string MakeOcrIndexWord(const char* text);
