#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "docview/content/ViewerTechPageInfo.h"
#include "docview/content/ViewerTechWordInfo.h"

// One line of a document: its text ("\n" for a position without text), the positions of its
// first and last character, and the page of its start. Start and end are document positions
// even when fill characters were taken out of the text; each removed one is listed in
// fillsAt by the index, in the text, of the character that followed it.
struct ParagraphLine {
    std::string text;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint32_t page = 0;
    std::vector<std::uint32_t> fillsAt;

    // The document position of the character at an index of the text.
    std::uint32_t PositionOf(std::uint32_t index) const;
    // The length of the text as it stood in the document (fill characters counted).
    std::uint32_t DocumentLength() const { return static_cast<std::uint32_t>(text.size() + fillsAt.size()); }
};

// A native document held in an exhibit, cut into numbered lines of at most 81 characters
// with their positions and pages, and the line on which each page begins.
class CViewerTechLines {
public:
    CViewerTechLines();
    ~CViewerTechLines();
    CViewerTechLines(const CViewerTechLines&) = delete;
    CViewerTechLines& operator=(const CViewerTechLines&) = delete;

    // Opens the exhibit's page-info and word-offset files. With createSideFiles, or when either
    // file was not written by our document-viewing layer, both are made again from the
    // exhibit's document first.
    bool Open(const std::string& path, bool createSideFiles);
    const std::string& GetPath() const { return m_strPath; }
    // Releases the side files; the lines stay.
    bool Close();
    // Appends the lines of the paragraphs that overlap from..to.
    bool ParseParagraphs(std::uint32_t from, std::uint32_t to);
    // A copy of a line; throws the kit's exception (type 1) past the last one.
    ParagraphLine GetLine(std::uint32_t index) const;
    // Whether the lines cover their positions without gaps.
    bool VerifyParseParagraphs(bool showMessage);
    // Whether the word-offset paragraphs fit the document, so that cutting them makes no more
    // lines than the document can hold: with page information, no paragraph lies beyond its
    // last offset; and the positions the paragraphs span stay within their text, two positions
    // per paragraph and kGapAllowance more. Logs the first paragraph that does not fit.
    bool CheckParagraphs() const;

    // Positions without text ("\n" lines) a document may hold beyond two per paragraph.
    static constexpr std::uint64_t kGapAllowance = 1u << 20;

    bool m_bRemoveFill = true;
    CViewerTechPageInfo m_PageInfo;
    CViewerTechWordInfo m_WordInfo;
    std::vector<ParagraphLine> m_ParagraphLines;
    std::map<std::uint32_t, std::uint32_t> m_PageStarts;

private:
    std::string m_strPath;
};
