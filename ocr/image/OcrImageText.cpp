#include "ocr/image/OcrImageText.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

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
        // Only the page asked for is held (the builder takes the page position's low 16 bits).
        auto document = std::make_shared<COCRData>(ocrFilePath, exhibitName);
        document->HoldOnlyPage(static_cast<std::uint16_t>(page));
        document->OpenFileSax();
        COCRLineBuilder builder(document, 1);
        return builder.GetSelectionText(
            page, {toCoordinate(left), toCoordinate(top), toCoordinate(right), toCoordinate(bottom)});
    }

    bool CreateRtfFile(const std::string& ocrFilePath, const std::string& exhibitName,
                       const std::string& rtfPath) override {
        // Written while the file is read, a page at a time.
        auto document = std::make_shared<COCRData>(ocrFilePath, exhibitName);
        COCRLineBuilder builder(document, 1);
        return builder.CreateRtfFileWhileReading(rtfPath);
    }

    bool GetPageTexts(const std::string& ocrFilePath, const std::string& exhibitName,
                      std::vector<SOcrPageText>& pages) override {
        pages.clear();
        // One page's elements are held at a time; each page is kept as its text and boxes.
        auto document = std::make_shared<COCRData>(ocrFilePath, exhibitName);
        const bool read = document->ReadPageByPage([&](std::size_t index) {
            if (index >= pages.size()) pages.resize(index + 1);
            SOcrPageText& out = pages[index];
            for (const std::shared_ptr<SOCRObject>& element : document->GetPages()[index]->elements) {
                AppendOcrElementText(element->type, element->text, out.text);
                if (element->type != OCR_ELEMENT_WORD && element->type != OCR_ELEMENT_PUNCTUATION) continue;
                const OcrRect& box = element->box;
                out.elements.push_back(
                    {out.text.size() - element->text.size(), out.text.size(), box.left, box.top, box.right, box.bottom});
            }
            return true;
        });
        if (!read) pages.clear();
        // Pages without words still stand in their place.
        else if (pages.size() < document->GetPageCount()) pages.resize(document->GetPageCount());
        return read;
    }
};

}  // namespace

std::shared_ptr<IImageOcrText> CreateOcrTextForImages() {
    return std::make_shared<OcrTextForImages>();
}

void RegisterOcrTextForImages() {
    RegisterImageOcrText(CreateOcrTextForImages());
}
