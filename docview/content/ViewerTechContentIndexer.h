#pragma once
#include <cstdint>
#include <string>

#include "docview/content/ViewerTechLines.h"

// Hands the words of a native document held in an exhibit to the word index, one at a time
// with its page, position and line within the page, in line order.
class CViewerTechContentIndexer {
public:
    CViewerTechContentIndexer();
    virtual ~CViewerTechContentIndexer();

    // Opens the exhibit and cuts its whole body into lines.
    bool Open(const std::string& path, bool createSideFiles);
    std::uint16_t GetNumPages();
    // The next word; false once there are no more. A word broken after a hyphen at a line's end
    // («cross-» before «examination», «exami-» before «nation») is one word at its first piece's
    // position, on that piece's page and line: the word a reader reads, which the word index
    // then holds as it holds the word written on one line.
    bool GetNextWord(std::string& word, std::uint16_t& page, std::uint32_t& position,
                     std::uint8_t& lineInPage);
    void Close();

    CViewerTechLines m_Lines;

private:
    // Where the token `word` ends its line in a hyphen (CWordRule::GoesOnAfterLine) and the next
    // line goes on with the word, the word read whole: the next line's first word is
    // appended (a soft hyphen the line ended in dropped) and reading goes on after it on that line.
    void JoinBrokenWord(std::string& word);

    std::uint16_t m_nCurrentPage = 0;
    std::uint32_t m_nCurrentLine = 0;
    std::uint32_t m_nLineInPage = 0;
    int m_nTokenPos = 0;
};
