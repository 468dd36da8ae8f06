#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "images/exhibits/OcrElementText.h"

// A rectangle of OCR page coordinates with the Windows rules: right and bottom are exclusive,
// and a rectangle with right <= left or bottom <= top is empty.
struct OcrRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const OcrRect&) const = default;
};

// The smallest rectangle holding both; an empty rectangle adds nothing, two give a zero one.
OcrRect UnionOcrRect(const OcrRect& a, const OcrRect& b);
// The common part of both; false (and a zero rectangle) when it has no area.
bool IntersectOcrRect(OcrRect& out, const OcrRect& a, const OcrRect& b);

// No kind yet: a new element.
enum : int { OCR_ELEMENT_NONE = 0 };

// One element of an OCR page: a word, a punctuation mark or a line break.
struct SOCRObject {
    int type = OCR_ELEMENT_NONE;
    // Windows-1252; characters the file held outside it are '?'.
    std::string text;
    OcrRect box;

    const std::string& GetText() const { return text; }
};

struct SOCRPage {
    std::uint16_t pageNum = 0;
    std::vector<std::shared_ptr<SOCRObject>> elements;
};

using OcrPageList = std::vector<std::shared_ptr<SOCRPage>>;

// How much one OCR file may hold: words, marks and line breaks on one page and in the whole
// file. A dense page holds a few thousand; the defaults are far beyond any scan, so only a
// hostile file meets them, and its read ends there instead of running for minutes.
// The text is bounded too: a word or mark of more characters than any scan gives, and text
// beyond what the file's own bytes spell out (entities expanding a few bytes into megabytes),
// end the read where they are met, and the word is not kept.
struct OcrReadLimits {
    static constexpr std::size_t kElementsPerPage = 65536;
    static constexpr std::size_t kElementsInAll = 8u << 20;
    static constexpr std::size_t kCharactersPerWord = 1024;
    static constexpr std::size_t kTextBeyondFile = 64 * 1024;

    std::size_t elementsPerPage = kElementsPerPage;
    std::size_t elementsInAll = kElementsInAll;
    std::size_t charactersPerWord = kCharactersPerWord;
    // The characters of text (in UTF-16 units) the read may meet beyond the file's size.
    std::size_t textBeyondFile = kTextBeyondFile;
};

// What one read keeps and tells. Pages are always listed in file order; a page whose elements
// are not held is listed without them.
struct OcrReadOptions {
    static constexpr std::size_t kAllPages = static_cast<std::size_t>(-1);

    // Caps the bytes the parser is handed per read (0: the parser's own).
    std::size_t readBlockSize = 0;
    OcrReadLimits limits;
    // The position of the one page whose elements are held, or every page.
    std::size_t heldPage = kAllPages;
    // Called with a page's position once the page is read (also for a page cut short by a
    // failure); false ends the read. The page's elements are let go after the call, so a read
    // through it holds one page at a time.
    std::function<bool(std::size_t)> onPageRead;
};

// The OCR document of one exhibit: the pages of its OCR XML file read by a streaming parse (no
// tree is built), with a cursor over the elements of one page.
class COCRData {
public:
    // path: the OCR file, or the folder that holds it; name: the exhibit's GUID.
    COCRData(const std::string& path, const std::string& name);
    virtual ~COCRData() = default;

    // asIs: the path as given; otherwise the path, a backslash unless it ends in one, the name
    // and ".xml".
    std::string GetFileName(bool asIs) const;
    // Reads the file named by GetFileName(true); pages read before a failure stay. A file beyond
    // the read limits fails where it passes them.
    bool OpenFileSax();
    // Reads as OpenFileSax, handing each page to `onPage` (its position) as soon as it is read
    // and letting its elements go afterwards: the page list then holds one page's elements at a
    // time. False from `onPage` ends the read.
    bool ReadPageByPage(const std::function<bool(std::size_t)>& onPage);
    // The next reads keep the elements of the page at this position only (the others are
    // listed without elements); kAllPages keeps every page's.
    void HoldOnlyPage(std::size_t index) { m_nHeldPage = index; }
    // Points the cursor at the page at this position (0 the first); past the end: no page.
    void SelectPage(std::uint32_t index);
    // The next element of the selected page; false once past its last, after which the walk
    // starts again with the first.
    bool GetNextElement(SOCRObject& out);
    // As GetNextElement, passing over line breaks.
    bool GetNextWord(SOCRObject& out);

    const OcrPageList& GetPages() const { return *m_pPages; }
    std::size_t GetPageCount() const { return m_pPages->size(); }
    const std::string& GetName() const { return m_strName; }
    // Caps the bytes the parser is handed per read (0: the parser's own); for tests.
    void SetReadBlockSize(std::size_t size) { m_nReadBlockSize = size; }
    void SetReadLimits(const OcrReadLimits& limits) { m_limits = limits; }

private:
    bool Advance(SOCRObject& out);
    bool Read(const std::function<bool(std::size_t)>& onPage);

    std::shared_ptr<OcrPageList> m_pPages;
    std::string m_strName;
    std::string m_strPath;
    bool m_bNoPage = true;
    std::size_t m_nPage = 0;
    bool m_bRestart = true;
    std::size_t m_nElement = 0;
    std::size_t m_nReadBlockSize = 0;
    std::size_t m_nHeldPage = OcrReadOptions::kAllPages;
    OcrReadLimits m_limits;
};

// Reads one OCR XML file into a page list through the streaming parser.
class COCRDataSaxParser {
public:
    // False when pages is empty, the file cannot be parsed, it breaks the format (a page
    // without PageNum, a word or mark with some coordinates but not all) or passes the read
    // limits; pages read so far stay.
    static bool Process(const std::string& path, const std::shared_ptr<OcrPageList>& pages,
                        std::size_t readBlockSize = 0);
    static bool Process(const std::string& path, const std::shared_ptr<OcrPageList>& pages,
                        const OcrReadOptions& options);
};

// Reads a decimal integer as atol does: leading blanks and a sign allowed, reading stops at the
// first non-digit, no digits give 0. Values beyond 32 bits keep their low 32 bits.
int ReadOcrNumber(const std::string& text);
