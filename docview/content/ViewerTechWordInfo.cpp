/*
 * Finds the text or the word at a character position in the paragraphs the base parser has loaded.
 * The queries go through LineText, which picks paragraphs by position and joins their stored
 * texts; subtracting the line start it returns turns a position into an index into that text. Fill
 * characters are stripped last, since removing them earlier would shift those indexes. Open must
 * have succeeded before a query, or Require raises the exception. ReadWord also follows a word
 * over line ends, while GetWordWithContext stays within the text LineText gave it.
 */
#include "docview/content/ViewerTechWordInfo.h"

#include <algorithm>
#include <string_view>

#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "foundation/text/WordRule.h"
#include "platform/text/CharClass.h"

std::string withoutFill(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), kFillChar), text.end());
    return text;
}

namespace {

// The C library's white space (isspace of the "C" locale).
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isLetterOrDigit(char c) {
    return plat::text::isAlphaNumeric(c);
}

// The end of the word that starts at index k: after its last alphanumeric byte, the scan
// stopping at a white-space byte once an alphanumeric was read (k when none was).
std::size_t wordEnd(const std::string& text, std::size_t k) {
    // While end is still k, blanks do not stop the scan, so leading ones belong to the word: for "
    // cat, x" with k = 0 the result is 4, which covers " cat" without the comma.
    std::size_t end = k;
    for (std::size_t i = k; i < text.size(); ++i) {
        const char c = text[i];
        if (isBlank(c) && end > k) break;
        if (isLetterOrDigit(c)) end = i + 1;
    }
    return end;
}

// The word that starts at index k: trailing non-alphanumeric bytes dropped, the bytes before
// the first alphanumeric and between alphanumerics kept.
std::string wordAt(const std::string& text, std::size_t k) {
    return text.substr(k, wordEnd(text, k) - k);
}

}  // namespace

CViewerTechWordInfo::CViewerTechWordInfo() = default;
CViewerTechWordInfo::~CViewerTechWordInfo() = default;

bool CViewerTechWordInfo::Open(const std::string& path, bool deleteOnClose) {
    // The qualified call reaches the base parser; an unqualified one would land in the override
    // below, which reads nothing.
    return CViewerTechWordInfoParser::OpenAndParseOffsetXML(path, deleteOnClose);
}

bool CViewerTechWordInfo::OpenAndParseOffsetXML(const std::string&, bool) {
    return false;
}

void CViewerTechWordInfo::Require(const char* text, unsigned long line) const {
    if (!m_bOpen) ThrowVXExceptionFn(1, text, "", "ViewerTechWordInfo", line, true);
}

bool CViewerTechWordInfo::LineText(std::uint32_t start, std::uint32_t end, std::uint32_t& lineStart,
                                   std::string& text, int hint, bool addNewlines,
                                   std::size_t* lastParagraph) {
    VXLogPPF(0,
             "void CViewerTechWordInfo::GetLineWords(DWORD dwStart, DWORD dwEnd, DWORD& dwLineStartOffset, "
             "CString& czWords, int nHint, bool bAddNewLines)");
    // Both outputs are reset before the checks, so a false return leaves empty text and line start
    // 0. GetText and GetWordWithContext ignore the result and rely on this.
    text.clear();
    lineStart = 0;
    Require("Call to GetLineWords made when word information is not available or open.", 296);
    const ParagraphList& p = m_Paragraphs;
    if (p.empty()) return false;
    // Summed in 64 bits because a high position plus the text length could wrap in 32. A start
    // equal to textEnd, just past the last character, is still accepted.
    const std::uint64_t textEnd = static_cast<std::uint64_t>(p.back().m_position) + p.back().m_text.size();
    if (start < p.front().m_position || start > textEnd) {
        VXLogPPF(0, "CViewerTechWordInfo::GetLineWords unable to location dwStart.");
        return false;
    }
    // The paragraphs ascend: the first one after start is found by a binary search from the hint.
    const auto from = p.begin() + std::clamp<std::ptrdiff_t>(hint, 0, static_cast<std::ptrdiff_t>(p.size()));
    // The search never looks before the hint, so the hint must not exceed the index of the first
    // paragraph that begins after start; 0 always meets this.
    std::size_t i = static_cast<std::size_t>(
        std::upper_bound(from, p.end(), start,
                         [](std::uint32_t value, const ParagraphData& d) { return value < d.m_position; }) -
        p.begin());
    const std::size_t j = i == 0 ? 0 : i - 1;
    lineStart = p[j].m_position;
    // The paragraph at j is always taken. The loop then adds each paragraph that begins at or
    // before end, so end is inclusive here: with paragraphs at 0 and 3, start 1 and end 3 join
    // both.
    if (i == 0) i = 1;
    while (i < p.size() && end >= p[i].m_position) ++i;
    for (std::size_t k = j; k < i; ++k) {
        text += p[k].m_text;
        if (addNewlines) text += '\n';
    }
    if (lastParagraph) *lastParagraph = i - 1;
    return true;
}

bool CViewerTechWordInfo::GoesOnAfter(std::size_t i) const {
    const ParagraphList& p = m_Paragraphs;
    // The order of the tests matters: the next paragraph must exist and hold text before its first
    // byte is read. The 1 added is the single position of the line break, so a wider gap between
    // the paragraphs never joins a word.
    return i + 1 < p.size() && !p[i + 1].m_text.empty() &&
           std::uint64_t(p[i].m_position) + p[i].m_text.size() + 1 == p[i + 1].m_position &&
           CWordRule().GoesOnAfterLine(p[i].m_text, p[i + 1].m_text[0]);
}

void CViewerTechWordInfo::GetLineWords(std::uint32_t start, std::uint32_t end, std::uint32_t& lineStart,
                                       std::string& text, int hint, bool addNewlines) {
    LineText(start, end, lineStart, text, hint, addNewlines);
    text = withoutFill(std::move(text));
    VXLogPPF(0, "CViewerTechWordInfo::GetLineWords complete dwLineStartOffset (%d) czWords (%s)",
             static_cast<int>(lineStart), text.c_str());
}

void CViewerTechWordInfo::GetText(std::uint32_t start, std::uint32_t end, std::string& out, int hint,
                                  bool addNewlines, bool clean) {
    Require("Call to GetWord made when word information is not available or open.", 70);
    std::uint32_t lineStart = 0;
    std::string text;
    LineText(start, end, lineStart, text, hint, addNewlines);
    const std::uint32_t k = start - lineStart;
    // After a failed LineText k equals start, so every start but 0 leaves here with out unchanged.
    // An index equal to the size passes and gives an empty result.
    if (k > text.size()) {
        VXLogPPF(0, "%s", "");
        return;
    }
    const std::uint32_t span = end - start;
    // The cut is made on the stored text and capped at its end. For a paragraph at 100, the range
    // 101 to 103 gives k = 1 and span 2, the second and third stored bytes; fill among them is
    // then dropped, so the result may be shorter than the span.
    out = withoutFill(text.substr(k, std::min<std::size_t>(span, text.size() - k)));
    if (!clean) return;
    for (char& c : out) {
        if (c == '\n' || c == '\r' || c == '\xA0')
            c = ' ';
        else if (c == '\x93')
            c = '"';
        else if (c == '\x91')
            c = '\'';
    }
}

void CViewerTechWordInfo::GetWord(std::uint32_t position, std::string& word) {
    GetWord(position, 1u, word);
}

void CViewerTechWordInfo::GetWord(std::uint32_t position, const std::string& selection, std::string& word) {
    // Only the length of the selection is used; its characters are not compared with the document.
    GetWord(position, static_cast<std::uint32_t>(selection.size()), word);
}

void CViewerTechWordInfo::GetWord(std::uint32_t position, std::uint32_t count, std::string& word) {
    // LineText makes the same check, but with a message naming GetLineWords; checking first
    // reports the call that was really made.
    Require("Call to GetWord made when word information is not available or open.", 215);
    std::uint32_t end = 0;
    ReadWord(position, count, word, end);
}

std::uint32_t CViewerTechWordInfo::GetWordEnd(std::uint32_t position, std::string& word) {
    Require("Call to GetWord made when word information is not available or open.", 215);
    std::uint32_t end = 0;
    // When nothing could be read, word keeps the caller's content and its length is what gets
    // added to the position.
    return ReadWord(position, 1, word, end) ? end : position + static_cast<std::uint32_t>(word.size());
}

bool CViewerTechWordInfo::ReadWord(std::uint32_t position, std::uint32_t count, std::string& word,
                                   std::uint32_t& end) {
    std::uint32_t lineStart = 0;
    std::string text;
    std::size_t last = 0;
    // The count only widens the range of paragraphs read. The word is not cut to it; wordEnd
    // decides where it stops.
    const bool read = LineText(position, position + count, lineStart, text, 0, false, &last);
    std::size_t k = position - lineStart;
    if (k > text.size()) {
        VXLogPPF(0, "Call to GetWord failed: Unable to find word at position %d. (%s)",
                 static_cast<int>(position), withoutFill(text).c_str());
        return false;
    }
    std::size_t stop = wordEnd(text, k);
    word = text.substr(k, stop - k);
    // Computed from stored lengths before fill is removed, so end can lie beyond position plus the
    // size of the word handed out.
    end = position + static_cast<std::uint32_t>(stop - k);
    // While the word runs to its line's end in a hyphen, it goes on at the next line's start. The
    // text read ends with the last paragraph's; the next paragraphs are read one at a time.
    std::string_view line = text;
    // The word must have an alphanumeric byte and be followed by exactly one last byte, the
    // hyphen. For "cross-" at 10 and "examination of" at 17, 10 + 6 + 1 matches 17; once the rule
    // agrees, the word becomes "cross-examination" and end 17 + 11 = 28. The test on read keeps
    // last from being used when LineText did not set it.
    while (read && stop > k && stop + 1 == line.size() && GoesOnAfter(last)) {
        // A hyphen is the word's; a soft hyphen is not.
        if (line[stop] != '\xAD') word += line[stop];
        const ParagraphData& next = m_Paragraphs[++last];
        stop = wordEnd(next.m_text, 0);
        word.append(next.m_text, 0, stop);
        end = next.m_position + static_cast<std::uint32_t>(stop);
        line = next.m_text;
        k = 0;
    }
    word = withoutFill(std::move(word));
    return true;
}

void CViewerTechWordInfo::GetWordWithContext(std::uint32_t position, int contextWords, std::string& before,
                                             std::string& word, std::string& after) {
    Require("Call to GetWordWithContext made when word information is not available or open.", 108);
    std::uint32_t lineStart = 0;
    std::string text;
    LineText(position, position + 1, lineStart, text, 0, false);
    const std::uint32_t k = position - lineStart;
    if (k > text.size()) {
        const std::string message = "Call to GetWordWithContext failed: Unable to find word at position " +
                                    std::to_string(static_cast<int>(position)) + ". (" + withoutFill(text) +
                                    ")";
        ThrowVXExceptionFn(1, message.c_str(), "", "ViewerTechWordInfo", 123, true);
    }
    // The raw form is kept next to the stripped one because the text after the word must be found
    // by its stored length.
    const std::string raw = wordAt(text, k);
    word = withoutFill(raw);
    int count = 0;
    std::string collected;
    if (lineStart < position && k != 1) {
        const int half = contextWords / 2;
        for (std::size_t n = k; n-- > 0 && count < half;) {
            const char c = text[n];
            // A blank next to the word is not counted, as nothing is collected yet; each later
            // blank counts as one word. In "one two three" at index 8 with contextWords 2, half is
            // 1 and before becomes " two ".
            if (!collected.empty() && isBlank(c)) ++count;
            collected += c;
        }
        std::reverse(collected.begin(), collected.end());
    }
    before = withoutFill(collected);
    collected.clear();
    // The count carries on from the words found before, so what the left side lacked is made up on
    // the right: with contextWords 6 at a line's start, up to 6 words follow instead of 3.
    for (std::size_t n = k + raw.size(); n < text.size() && count < contextWords; ++n) {
        const char c = text[n];
        if (!collected.empty() && isBlank(c)) ++count;
        collected += c;
    }
    after = withoutFill(collected);
}
