/*
 * Builds OCR pages and their elements in memory, so that a test can write a whole page as one
 * nested expression: word, punc and cr all go through element, and page gathers the shared
 * pointers in the order given.
 */
#pragma once
#include <initializer_list>
#include <memory>
#include <string>

#include "ocr/OCRData.h"

namespace ocrtest {

inline std::shared_ptr<SOCRObject> element(int type, int x1, int y1, int x2, int y2,
                                           const std::string& text) {
    auto e = std::make_shared<SOCRObject>();
    e->type = type;
    e->box = {x1, y1, x2, y2};
    e->text = text;
    return e;
}
inline std::shared_ptr<SOCRObject> word(int x1, int y1, int x2, int y2, const std::string& text) {
    return element(OCR_ELEMENT_WORD, x1, y1, x2, y2, text);
}
inline std::shared_ptr<SOCRObject> punc(int x1, int y1, int x2, int y2, const std::string& text) {
    return element(OCR_ELEMENT_PUNCTUATION, x1, y1, x2, y2, text);
}
// A line break carries no text and a zero box, which tests comparing boxes must expect as well.
inline std::shared_ptr<SOCRObject> cr() {
    return element(OCR_ELEMENT_LINE_BREAK, 0, 0, 0, 0, "");
}

inline std::shared_ptr<SOCRPage> page(int number,
                                      std::initializer_list<std::shared_ptr<SOCRObject>> elements) {
    auto p = std::make_shared<SOCRPage>();
    // Numbers outside 0 to 65535 wrap here.
    p->pageNum = static_cast<std::uint16_t>(number);
    p->elements.assign(elements.begin(), elements.end());
    return p;
}

}  // namespace ocrtest
