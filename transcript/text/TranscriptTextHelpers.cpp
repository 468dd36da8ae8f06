/*
 * Judges line text by one forward scan that stops at the first character to settle the answer.
 */
#include "transcript/text/TranscriptTextHelpers.h"

int GetSpeakerLabelLength(const std::string& lineText, int textStart) {
    if (textStart <= 0) return 0;
    const std::size_t start = static_cast<std::size_t>(textStart);
    for (std::size_t i = start; i < lineText.size(); ++i) {
        const char c = lineText[i];
        const char next = i + 1 < lineText.size() ? lineText[i + 1] : '\0';
        // In "  MR. SMITH: Yes" with `textStart` 2 the colon is at 11, which gives 11 - 2 + 1 =
        // 10.
        if (c == ':') return static_cast<int>(i - start + 1);
        // Upper-case names with the lower-case letters of Mc and Mac.
        const bool labelChar = (c >= 'A' && c <= 'Z') || c == ' ' || c == '\'' || c == '.' || c == 'c' ||
                               (c == 'a' && next == 'c');
        // Ordinary text fails early: "Yes:" stops at its "e".
        if (!labelChar) return 0;
    }
    return 0;
}

bool IsBlankText(const char* text) {
    if (!text) return true;
    for (; *text; ++text)
        if (*text != ' ' && *text != '\n') return false;
    return true;
}
