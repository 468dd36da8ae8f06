#include "ocr/image/OcrImageText.h"

#include <cmath>
#include <limits>

#include "images/engine/OcrText.h"
#include "ocr/OCRData.h"
#include "ocr/OCRLineBuilder.h"

namespace {

int toCoordinate(float value) {
    if (!std::isfinite(value)) return 0;
    const double clamped =
        std::fmax(std::numeric_limits<int>::min(), std::fmin(std::numeric_limits<int>::max(), value));
    return static_cast<int>(clamped);
}

class OcrTextForImages final : public IImageOcrText {
public:
    std::string GetTextInRect(const std::string& ocrFilePath, const std::string& exhibitName, int page,
                              float left, float top, float right, float bottom) override {
        // Both objects live for this one request; pages read before a failure still answer.
        auto document = std::make_shared<COCRData>(ocrFilePath, exhibitName);
        document->OpenFileSax();
        COCRLineBuilder builder(document, 1);
        return builder.GetSelectionText(
            page, {toCoordinate(left), toCoordinate(top), toCoordinate(right), toCoordinate(bottom)});
    }

    bool CreateRtfFile(const std::string& ocrFilePath, const std::string& exhibitName,
                       const std::string& rtfPath) override {
        auto document = std::make_shared<COCRData>(ocrFilePath, exhibitName);
        document->OpenFileSax();
        COCRLineBuilder builder(document, 1);
        return builder.CreateRtfFile(rtfPath);
    }
};

}  // namespace

std::shared_ptr<IImageOcrText> CreateOcrTextForImages() {
    return std::make_shared<OcrTextForImages>();
}

void RegisterOcrTextForImages() {
    RegisterImageOcrText(CreateOcrTextForImages());
}
