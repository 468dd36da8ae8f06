#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class CTypedTextFinder;

// One word or mark of an OCR page: where its text stands in the page's text and its box (OCR
// data coordinates).
struct SOcrTextElement {
    std::size_t start = 0;  // its first character in the page's text
    std::size_t end = 0;    // one past its last
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The text of one OCR page as copied text reads it (AppendOcrElementText: a word after one
// blank, a mark right after what precedes it, CR LF for a line break), with each word and mark.
struct SOcrPageText {
    std::string text;
    std::vector<SOcrTextElement> elements;
};

// What the image needs of the OCR data of an exhibit. The OCR library registers its
// implementation at start-up; until then images answer with no text.
class IImageOcrText {
public:
    virtual ~IImageOcrText() = default;
    // The text of the OCR words of the page inside the rectangle (OCR data coordinates).
    virtual std::string GetTextInRect(const std::string& ocrFilePath, const std::string& exhibitName,
                                      int page, float left, float top, float right, float bottom) = 0;
    // Writes the exhibit's OCR text as an RTF file.
    virtual bool CreateRtfFile(const std::string& ocrFilePath, const std::string& exhibitName,
                               const std::string& rtfPath) = 0;
    // The text of every page of the exhibit's OCR file, in file order; false (and no page) when
    // the file cannot be read whole.
    virtual bool GetPageTexts(const std::string& ocrFilePath, const std::string& exhibitName,
                              std::vector<SOcrPageText>& pages) = 0;
};

// Null until an implementation is registered; registering null withdraws it.
void RegisterImageOcrText(std::shared_ptr<IImageOcrText> ocr);
std::shared_ptr<IImageOcrText> GetImageOcrText();

// A place where a typed text stands on an OCR page, one for each line it covers: the page's
// position (0 the first) and the smallest box around the words and marks it covers there.
struct SOcrTextHit {
    int page = 0;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const SOcrTextHit&) const = default;
};

// Every place of the typed text in the pages, in reading order. A place covers each word or
// mark of which it holds a character; elements without a box add nothing to it (a place none
// of whose elements has one is an empty box at the page's origin).
std::vector<SOcrTextHit> FindTypedTextInOcr(const std::vector<SOcrPageText>& pages,
                                            const CTypedTextFinder& finder);
