#include "docview/content/ViewerTechWordInfo.h"

#include <algorithm>

#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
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

// The word that starts at index k: trailing non-alphanumeric bytes dropped, the bytes before
// the first alphanumeric and between alphanumerics kept.
std::string wordAt(const std::string& text, std::size_t k) {
    std::string word;
    std::string pending;
    for (std::size_t i = k; i < text.size(); ++i) {
        const char c = text[i];
        if (isBlank(c) && !word.empty()) break;
        if (isLetterOrDigit(c)) {
            word += pending;
            pending.clear();
            word += c;
        } else {
            pending += c;
        }
    }
    return word;
}

}  // namespace

CViewerTechWordInfo::CViewerTechWordInfo() = default;
CViewerTechWordInfo::~CViewerTechWordInfo() = default;

bool CViewerTechWordInfo::Open(const std::string& path, bool deleteOnClose) {
    return CViewerTechWordInfoParser::OpenAndParseOffsetXML(path, deleteOnClose);
}

bool CViewerTechWordInfo::OpenAndParseOffsetXML(const std::string&, bool) {
    return false;
}

void CViewerTechWordInfo::Require(const char* text, unsigned long line) const {
    if (!m_bOpen) ThrowVXExceptionFn(1, text, "", "ViewerTechWordInfo", line, true);
}

bool CViewerTechWordInfo::LineText(std::uint32_t start, std::uint32_t end, std::uint32_t& lineStart,
                                   std::string& text, int hint, bool addNewlines) {
    VXLogPPF(0,
             "void CViewerTechWordInfo::GetLineWords(DWORD dwStart, DWORD dwEnd, DWORD& dwLineStartOffset, "
             "CString& czWords, int nHint, bool bAddNewLines)");
    text.clear();
    lineStart = 0;
    Require("Call to GetLineWords made when word information is not available or open.", 296);
    const ParagraphList& p = m_Paragraphs;
    if (p.empty()) return false;
    const std::uint64_t textEnd = static_cast<std::uint64_t>(p.back().m_position) + p.back().m_text.size();
    if (start < p.front().m_position || start > textEnd) {
        VXLogPPF(0, "CViewerTechWordInfo::GetLineWords unable to location dwStart.");
        return false;
    }
    // The paragraphs ascend: the first one after start is found by a binary search from the hint.
    const auto from = p.begin() + std::clamp<std::ptrdiff_t>(hint, 0, static_cast<std::ptrdiff_t>(p.size()));
    std::size_t i = static_cast<std::size_t>(
        std::upper_bound(from, p.end(), start,
                         [](std::uint32_t value, const ParagraphData& d) { return value < d.m_position; }) -
        p.begin());
    const std::size_t j = i == 0 ? 0 : i - 1;
    lineStart = p[j].m_position;
    if (i == 0) i = 1;
    while (i < p.size() && end >= p[i].m_position) ++i;
    for (std::size_t k = j; k < i; ++k) {
        text += p[k].m_text;
        if (addNewlines) text += '\n';
    }
    return true;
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
    if (k > text.size()) {
        VXLogPPF(0, "%s", "");
        return;
    }
    const std::uint32_t span = end - start;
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
    GetWord(position, static_cast<std::uint32_t>(selection.size()), word);
}

void CViewerTechWordInfo::GetWord(std::uint32_t position, std::uint32_t count, std::string& word) {
    Require("Call to GetWord made when word information is not available or open.", 215);
    std::uint32_t lineStart = 0;
    std::string text;
    LineText(position, position + count, lineStart, text, 0, false);
    const std::uint32_t k = position - lineStart;
    if (k > text.size()) {
        VXLogPPF(0, "Call to GetWord failed: Unable to find word at position %d. (%s)",
                 static_cast<int>(position), withoutFill(text).c_str());
        return;
    }
    word = withoutFill(wordAt(text, k));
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
    const std::string raw = wordAt(text, k);
    word = withoutFill(raw);
    int count = 0;
    std::string collected;
    if (lineStart < position && k != 1) {
        const int half = contextWords / 2;
        for (std::size_t n = k; n-- > 0 && count < half;) {
            const char c = text[n];
            if (!collected.empty() && isBlank(c)) ++count;
            collected += c;
        }
        std::reverse(collected.begin(), collected.end());
    }
    before = withoutFill(collected);
    collected.clear();
    for (std::size_t n = k + raw.size(); n < text.size() && count < contextWords; ++n) {
        const char c = text[n];
        if (!collected.empty() && isBlank(c)) ++count;
        collected += c;
    }
    after = withoutFill(collected);
}
