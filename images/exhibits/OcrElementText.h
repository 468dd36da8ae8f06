#pragma once
#include <string>

// Kinds of an OCR line element.
enum : int { OCR_ELEMENT_WORD = 1, OCR_ELEMENT_PUNCTUATION = 2, OCR_ELEMENT_LINE_BREAK = 3 };

// Appends one OCR element to the text being built: a word after one space (none when the
// text is empty), punctuation as it is, a line break as CRLF, any other kind nothing.
void AppendOcrElementText(int kind, const std::string& elementText, std::string& text);
