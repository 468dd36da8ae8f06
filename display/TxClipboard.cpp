/*
 * Walks the lines of a page range and builds one string, which CopyToClipboard hands on to the
 * clipboard. FormatText takes the title from aux data read on its first call, holds one page at a
 * time through PageHold, and cuts the first and last lines at the range's positions. Translate
 * stands apart: the selection code uses it to pull an end at position 0 back to the line before,
 * so that a range formatted from it has no empty last line.
 */
#include "display/TxClipboard.h"

#include <cstdio>

#include "foundation/text/ClipboardText.h"
#include "printstyles/ThemeManager.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TranscriptPage.h"

namespace {

constexpr const char* kLineEnd = "\r\n";

// Releases a page of the document when it goes out of scope.
struct PageHold {
    // Do not copy a hold: each copy would release the page again. A page that could not be had is
    // null and is not released.
    CTXFile* document;
    CTranscriptPage* page;
    ~PageHold() {
        if (page != nullptr) document->ReleasePage(page);
    }
};

}  // namespace

// The constructor and destructor are defined here because the header just forward-declares
// CTXAuxData, and the unique_ptr needs the complete type to delete it.
CTxClipboard::CTxClipboard() : m_pAux(std::make_unique<CTXAuxData>()) {}

CTxClipboard::~CTxClipboard() = default;

std::optional<std::string> CTxClipboard::FormatText(CTXFile* document, const CTranscriptRange& range,
                                                    bool headingCitation, bool numbers, bool /*endCitation*/,
                                                    bool keepLineBreaks, const char* /*citationName*/,
                                                    const char* /*citationDate*/) {
    if (document == nullptr) return std::nullopt;
    // The aux data is read once and kept, so an object should stay with one document; a second
    // document would be headed with the first one's title.
    if (!m_bAuxRead) {
        if (CThemeManager* themes = CThemeManager::GetThemeMgr(0)) {
            std::uint16_t mark = 0;
            document->ReadAuxData(*themes, *m_pAux, mark, {}, nullptr);
        }
        m_bAuxRead = true;
    }
    const CTranscriptPoint start = range.GetStart();
    const CTranscriptPoint end = range.GetEnd();
    // The text grows as it needs: a title of any length is written whole.
    std::string text;
    if (headingCitation) {
        text += m_pAux->m_strTxTitle;
        // The wording depends on the page indexes, while the printed numbers come from
        // GetPageNumber. A range on one page still names both ends, as in ", (Page 10:5 to 10:9)".
        text += start.GetPage() != end.GetPage() ? ", (Pages " : ", (Page ";
        text +=
            std::to_string(document->GetPageNumber(start.GetPage())) + ":" + std::to_string(start.GetLine());
        text += " to ";
        text += std::to_string(document->GetPageNumber(end.GetPage())) + ":" + std::to_string(end.GetLine());
        text += ")";
        text += kLineEnd;
    }
    bool anyLine = false;
    for (unsigned pageIndex = start.GetPage(); pageIndex <= end.GetPage(); ++pageIndex) {
        PageHold hold{document, document->GetPage(pageIndex)};
        // A page that cannot be had ends the text; what was gathered before it is kept.
        if (hold.page == nullptr) break;
        const bool noPageNumber = (hold.page->GetPageFlags() & TXPAGE_NO_PAGE_NUMBER) != 0;
        const bool noLineNumbers = (hold.page->GetPageFlags() & TXPAGE_NO_LINE_NUMBERS) != 0;
        bool firstOnPage = true;
        for (const CNumberedLine* line = hold.page->GetFirstLine(); line; line = line->GetNext()) {
            // Line numbers are compared by their low 8 bits, here and in Translate.
            const unsigned number = static_cast<unsigned>(line->GetLineNumber()) & 0xFFu;
            const bool isStartLine = pageIndex == start.GetPage() && number == start.GetLine();
            const bool isEndLine = pageIndex == end.GetPage() && number == end.GetLine();
            // The line limits apply just on the first and last page of the range; pages between
            // them are taken whole.
            if (pageIndex == start.GetPage() && number < start.GetLine()) continue;
            if (pageIndex == end.GetPage() && number > end.GetLine()) continue;
            const std::string& lineText = line->GetText();
            std::size_t first = isStartLine ? start.GetPosition() : 0;
            std::size_t last = lineText.size();
            // The end position is exclusive, and kEndOfLine takes the rest of the line. "ANSWER"
            // with start 2 and end 4 on the same line gives "SW".
            if (isEndLine && end.GetPosition() != CTranscriptPoint::kEndOfLine && end.GetPosition() < last)
                last = end.GetPosition();
            // A start beyond the text gives an empty stretch, but the line still gets its join and
            // its number.
            if (first > last) first = last;
            // The join of the line before: a line break kept, or one blank.
            if (anyLine) text += keepLineBreaks ? kLineEnd : " ";
            anyLine = true;
            if (numbers) {
                // The first line taken from a page is preceded by a heading row with the page
                // number right-aligned in 30 columns. A page without a number still gets the row,
                // left blank.
                if (firstOnPage) {
                    if (!noPageNumber) {
                        char heading[48];
                        std::snprintf(heading, sizeof heading, "%30u", document->GetPageNumber(pageIndex));
                        text += heading;
                    }
                    text += kLineEnd;
                }
                // Two blanks stand in for the number, so the text starts in the same column either
                // way.
                if (noLineNumbers) {
                    text += "  ";
                } else {
                    char prefix[8];
                    std::snprintf(prefix, sizeof prefix, "%2u", number);
                    text += prefix;
                }
                text += "   ";
            }
            firstOnPage = false;
            for (std::size_t i = first; i < last; ++i) {
                if (lineText[i] == '\n') {
                    text += kLineEnd;
                    // Five blanks match the two-digit number and three blanks of the line's first
                    // row, so continuation rows line up under it.
                    if (numbers) text += "     ";
                } else {
                    text += lineText[i];
                }
            }
        }
    }
    if (anyLine) text += " ";
    // A heading counts as text, so with one the result is present even if no line was found.
    if (text.empty()) return std::nullopt;
    return text;
}

bool CTxClipboard::CopyToClipboard(CTXFile* document, const CTranscriptRange& range, const void* owner,
                                   bool headingCitation, bool numbers, bool endCitation, bool keepLineBreaks,
                                   const char* citationName, const char* citationDate) {
    // FormatText is virtual, so an override also changes what is copied.
    const std::optional<std::string> text = FormatText(document, range, headingCitation, numbers, endCitation,
                                                       keepLineBreaks, citationName, citationDate);
    if (!text) return false;
    return CopyTextToClipboard(owner, text->c_str());
}

// The answer is true on every path, so a caller has to compare the point to learn whether it
// moved. It stays put when its position is not 0, its line is not found, or nothing precedes that
// line.
bool CTranscriptLocationTranslator::Translate(CTranscriptPoint& point, CTXFile* document) {
    if (point.GetPosition() != 0 || document == nullptr) return true;
    const unsigned pageIndex = point.GetPage();
    PageHold hold{document, document->GetPage(pageIndex)};
    if (hold.page == nullptr) return true;
    const CNumberedLine* previous = nullptr;
    for (const CNumberedLine* line = hold.page->GetFirstLine(); line; line = line->GetNext()) {
        if ((static_cast<unsigned>(line->GetLineNumber()) & 0xFFu) == point.GetLine()) {
            if (previous != nullptr) {
                point.Set(pageIndex, static_cast<unsigned>(previous->GetLineNumber()),
                          CTranscriptPoint::kEndOfLine);
            } else if (pageIndex > 0) {
                // The first line of a page falls back to the last line of the page before, found
                // by walking that page's list to its end.
                PageHold before{document, document->GetPage(pageIndex - 1)};
                if (before.page == nullptr) return true;
                const CNumberedLine* last = nullptr;
                for (const CNumberedLine* l = before.page->GetFirstLine(); l; l = l->GetNext()) last = l;
                if (last != nullptr)
                    point.Set(pageIndex - 1, static_cast<unsigned>(last->GetLineNumber()),
                              CTranscriptPoint::kEndOfLine);
            }
            return true;
        }
        previous = line;
    }
    return true;
}
