/*
 * Decides what kind of speech a numbered line holds and turns the line into its stored bytes.
 * Classify works from the text and the previous line's flags alone: it skips leading blanks, tries
 * question, answer and speaker label in that order, and otherwise lets the line continue what came
 * before. It leaves the line unchanged; the result is stored through SetFlags. The stored record
 * does not include the flags.
 */
#include "transcript/container/NumberedLine.h"

#include <algorithm>
#include <cstddef>

#include "platform/text/CharClass.h"

CNumberedLine::CNumberedLine(int lineNumber, std::string text, std::optional<std::string> label)
    : m_nLineNumber(lineNumber), m_text(std::move(text)), m_label(std::move(label)) {
    // The page item stores no label as length 0, so an empty label reads back as none.
    if (m_label && m_label->empty()) m_label.reset();
}

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// "Q. ", "A: ", "Q  " ...: the letter, a blank, period or colon, then a blank.
bool startsQuestionOrAnswer(const std::string& text, std::size_t at, char letter) {
    // The length test comes first because two characters after the letter are read; a bare "Q."
    // that ends the text is no start.
    return at + 2 < text.size() && text[at] == letter &&
           (isBlank(text[at + 1]) || text[at + 1] == '.' || text[at + 1] == ':') && isBlank(text[at + 2]);
}

// A speaker label such as "MR. SMITH:" followed by what the speaker said. A heading that
// names whose turn the examination is ("EXAMINATION BY:") is not one.
bool startsWithSpeakerLabel(const std::string& text, std::size_t start) {
    std::size_t colon = start;
    while (colon < text.size() &&
           (plat::text::isAlpha(text[colon]) || isBlank(text[colon]) || text[colon] == '.'))
        ++colon;
    if (colon >= text.size() || text[colon] != ':') return false;
    const std::size_t labelLength = colon - start;
    // The shortest label has five characters, as in "MR. X:". The minimum also keeps the look-back
    // of two characters below inside the label.
    if (labelLength < 5 || !plat::text::isUpper(text[colon - 1])) return false;
    if (colon + 1 < text.size() && !isBlank(text[colon + 1])) return false;
    if (text[colon - 1] == 'Y' && text[colon - 2] == 'B') return false;
    // Six or more characters after the colon count as speech at once; with fewer, the rest must be
    // blanks or line feeds.
    if (text.size() - colon > 6) return true;
    for (std::size_t i = colon + 1; i < text.size(); ++i)
        if (!isBlank(text[i]) && text[i] != '\n') return false;
    return true;
}

}  // namespace

int CNumberedLine::Classify(int previous) const {
    std::size_t start = 0;
    while (start < m_text.size() && isBlank(m_text[start])) ++start;
    // A blank line drops the state and the carried bit, so the line after it has no question or
    // answer to continue.
    if (start == m_text.size()) return TXLINE_SET;
    const int carried = previous & TXLINE_CARRIED;
    if (startsQuestionOrAnswer(m_text, start, 'Q')) return carried | TXLINE_QA_START | TXLINE_QUESTION;
    if (startsQuestionOrAnswer(m_text, start, 'A')) return carried | TXLINE_QA_START | TXLINE_ANSWER;
    if (startsWithSpeakerLabel(m_text, start)) return carried | TXLINE_COLLOQUY_START | TXLINE_COLLOQUY;
    // The start bits are not inherited: after 0x1003, a question start, a continuation gets
    // 0x0003.
    return carried | (previous & 0x00FF);
}

void CNumberedLine::AppendRecord(std::vector<std::uint8_t>& out) const {
    const auto number = static_cast<std::uint8_t>(m_nLineNumber & 0xFF);
    const std::size_t textLength = std::min<std::size_t>(m_text.size(), 0xFFFF);
    const std::size_t labelLength = m_label ? std::min<std::size_t>(m_label->size(), 0xFF) : 0;
    out.reserve(out.size() + textLength + labelLength + 5);
    out.push_back(number);
    out.push_back(0);
    // Low byte first: a length of 300 is 0x012C and is stored as 2C 01.
    out.push_back(static_cast<std::uint8_t>(textLength & 0xFF));
    out.push_back(static_cast<std::uint8_t>(textLength >> 8));
    out.insert(out.end(), m_text.begin(), m_text.begin() + static_cast<std::ptrdiff_t>(textLength));
    out.push_back(static_cast<std::uint8_t>(labelLength));
    if (labelLength != 0)
        out.insert(out.end(), m_label->begin(), m_label->begin() + static_cast<std::ptrdiff_t>(labelLength));
}

std::vector<std::uint8_t> CNumberedLine::Serialize() const {
    std::vector<std::uint8_t> out;
    AppendRecord(out);
    return out;
}
