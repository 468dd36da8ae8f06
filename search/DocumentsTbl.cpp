/*
 * Tells which of three separate groups a document kind belongs to; an unnamed value belongs to
 * none.
 */
#include "search/DocumentsTbl.h"

namespace NDocumentsTbl {

bool isTranscript(EDocType type) {
    return type == eTranscript;
}

bool isOcrImage(EDocType type) {
    return type == eOcrImage || type == eOcrImage6 || type == eOcrImage7;
}

bool isNativeDocument(EDocType type) {
    return type >= eNativeDocument && type <= eNativeDocument5;
}

}  // namespace NDocumentsTbl
