#pragma once

#include <cstdint>

namespace NDocumentsTbl {

// The kind of a document carried through the word index (stored as 16 bits in the index
// files). Values other than the named ones are carried through unchanged.
enum EDocType : std::uint16_t {
    eTranscript = 1,
    eOcrImage = 2,        // image documents whose text comes from OCR XML: 2, 6 and 7
    eNativeDocument = 3,  // native documents indexed through the document-view content indexer: 3, 4, 5
    eNativeDocument4 = 4,
    eNativeDocument5 = 5,
    eOcrImage6 = 6,
    eOcrImage7 = 7,
};

bool isTranscript(EDocType type);
// Kinds 2, 6 and 7.
bool isOcrImage(EDocType type);
// Kinds 3, 4 and 5.
bool isNativeDocument(EDocType type);

}  // namespace NDocumentsTbl
