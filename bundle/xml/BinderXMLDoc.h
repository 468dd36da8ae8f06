#pragma once
#include "bundle/xml/DoctypeRepairXMLDoc.h"

// The XML document of the transcript family's exchange and summary files. A load records the
// document kind from the DOCTYPE name; a file whose external DTD cannot be fetched is copied
// with its DOCTYPE line pointing at our installed DTD and loaded again from the copy.
class CBinderXMLDoc : public DoctypeRepairXMLDoc {
public:
    // Kinds recorded by Load; 0 until a load has recognised the file.
    enum Kind {
        kindNone = 0,
        kindTranscript = 1,
        kindBinderTranscriptInfo = 2,
        kindReportResult = 3,
        kindIssues = 4,
        kindTranscripts = 5,
        kindBundle = 6,
        kindBundleIndex = 7,
        kindExhibits = 8,
        kindSummaries = 9,
    };

    CBinderXMLDoc();
    ~CBinderXMLDoc() override;

    // Writes a copy of the document, its DOCTYPE line naming our DTD, into a private temporary
    // folder and makes that copy the path to load; false when no copy could be written.
    bool FixDoctype() override;
};
