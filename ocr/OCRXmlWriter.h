#pragma once
#include <string>

#include "ocr/OCRData.h"

class CXmlStore;

// The document-type file that the OCR files with a DOCTYPE line name.
inline constexpr const char* kOcrDtdName = "ocr2002_11_07.dtd";

// Writes an OCR XML document: the declaration, the DOCTYPE line when asked for, the root with
// the GUID, and each page with its words, marks and line breaks, every line ending CR LF.
// False as soon as a write is short.
bool WriteOcrXml(CXmlStore& store, const std::string& guid, const OcrPageList& pages, bool withDocType);
// The same into a new file at path (opened "wb"); false when it cannot be created or written.
bool WriteOcrXml(const std::string& path, const std::string& guid, const OcrPageList& pages,
                 bool withDocType);

// Element text as the file holds it: the five markup characters as entities, tab, CR, LF and
// 32..127 as they are, other control characters as a space, bytes above 127 as a hexadecimal
// character reference to their Unicode character.
std::string EscapeOcrText(const std::string& text);

// A coordinate of a resampled image in the file's scale: multiplied and truncated toward zero;
// a factor of exactly 1 leaves it unchanged.
int ScaleOcrCoordinate(int value, double factor);
// The margin by which recognition widens a box of characters of this height (taken as positive):
// trunc(h * 0.35 + 1), none for height 0.
int OcrBoxMargin(int height);
// A box of characters widened by its margin: left and top move out but stay at least 1.
OcrRect WidenOcrBox(const OcrRect& characters);

// Copies the installed "ocr2002_11_07.dtd" from dtdFolder (the installed DTD folder when empty)
// into folder; false when it is missing or cannot be written.
bool PlaceOcrDtd(const std::string& folder, const std::string& dtdFolder = std::string());
