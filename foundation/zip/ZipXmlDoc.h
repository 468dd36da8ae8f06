#pragma once
#include "foundation/xml/XMLDoc.h"

class ZlibEngineEx;
struct ZipArchive;

// An XML document read straight from the open entry of an archive.
class CZipXmlDoc : public XMLDoc {
public:
    using XMLDoc::XMLDoc;

    // Parses the open entry, keeping white-space-only text unless told not to; the parse
    // result, 0 when it parsed. The caller opens the entry before and closes it after.
    long LoadFromEntry(ZlibEngineEx* engine, ZipArchive* archive, bool bPreserveWhiteSpace = true);
};
