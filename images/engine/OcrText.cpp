#include "images/engine/OcrText.h"

namespace {
std::shared_ptr<IImageOcrText>& registered() {
    static std::shared_ptr<IImageOcrText> ocr;
    return ocr;
}
}  // namespace

void RegisterImageOcrText(std::shared_ptr<IImageOcrText> ocr) {
    registered() = std::move(ocr);
}
std::shared_ptr<IImageOcrText> GetImageOcrText() {
    return registered();
}
