#pragma once
#include <memory>
#include <string>

// What the image needs of the OCR data of an exhibit. The OCR library registers its
// implementation at start-up; until then images answer with no text.
class IImageOcrText {
public:
    virtual ~IImageOcrText() = default;
    // The text of the OCR words of the page inside the rectangle (OCR data coordinates).
    virtual std::string GetTextInRect(const std::string& ocrFilePath, const std::string& exhibitName,
                                      int page, float left, float top, float right, float bottom) = 0;
    // Writes the exhibit's OCR text as an RTF file.
    virtual bool CreateRtfFile(const std::string& ocrFilePath, const std::string& exhibitName,
                               const std::string& rtfPath) = 0;
};

// Null until an implementation is registered; registering null withdraws it.
void RegisterImageOcrText(std::shared_ptr<IImageOcrText> ocr);
std::shared_ptr<IImageOcrText> GetImageOcrText();
