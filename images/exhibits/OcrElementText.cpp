/*
 * Builds plain text one OCR element per call; word "a", punctuation "," and word "b" on an empty
 * string give "a, b".
 */
#include "images/exhibits/OcrElementText.h"

void AppendOcrElementText(int kind, const std::string& elementText, std::string& text) {
    switch (kind) {
        case OCR_ELEMENT_WORD:
            if (!text.empty()) text += ' ';
            text += elementText;
            break;
        case OCR_ELEMENT_PUNCTUATION:
            text += elementText;
            break;
        case OCR_ELEMENT_LINE_BREAK:
            text += "\r\n";
            break;
        default:
            break;
    }
}
