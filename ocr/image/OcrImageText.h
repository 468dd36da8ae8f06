#pragma once
#include <memory>

class IImageOcrText;

// The OCR text of exhibit images: each request reads the exhibit's OCR file afresh and builds
// the lines of the page asked for.
std::shared_ptr<IImageOcrText> CreateOcrTextForImages();
// Registers it with the image engine (at start-up); unregistering is RegisterImageOcrText(nullptr).
void RegisterOcrTextForImages();
