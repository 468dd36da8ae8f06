#pragma once
#include <memory>
#include <string>

#include "foundation/xml/XMLDoc.h"

class CTempFolder;

// The XML document of the transcript family's exchange and summary files. A load records the
// document kind from the DOCTYPE name; a file whose external DTD cannot be fetched is copied
// with its DOCTYPE line pointing at our installed DTD and loaded again from the copy.
class CBinderXMLDoc : public XMLDoc {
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

    // False when the file does not parse or its DOCTYPE name is "Deprecated". The document keeps
    // the path it was loaded from, also when it was loaded through a repaired copy.
    bool Load(const std::string& path, bool bPreserveWhiteSpace = false) override;
    // Runs the DOCTYPE repair when the reason says the DTD could not be fetched.
    bool HandleReportError(int nLine, int nLinePos, long nErrorCode, const std::string& strLocation,
                           const std::string& strReason) override;
    // The folder of the installed DTDs, ending with '/'.
    virtual std::string GetDtdFolder();
    // Writes a copy of the document, its DOCTYPE line naming our DTD, into a private temporary
    // folder and makes that copy the path to load; false when no copy could be written.
    virtual bool FixDoctype();

    int GetKind() const { return m_nKind; }

protected:
    int m_nKind = kindNone;

private:
    bool m_bRepairTried = false;  // one repair per load
    std::unique_ptr<CTempFolder> m_repairFolder;
};
