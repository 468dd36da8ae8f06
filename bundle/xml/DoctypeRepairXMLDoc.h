#pragma once
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "foundation/xml/XMLDoc.h"

class CTempFolder;

// A DOCTYPE name and the document kind it stands for.
struct DoctypeKind {
    const char* name;
    int kind;
};

// The load shared by the bundle family's and the transcript family's documents: the DTDs
// come from our DTD folder, the load records the document kind from the DOCTYPE name and
// refuses the name "Deprecated", and a file whose external DTD cannot be fetched is loaded
// once more from a repaired copy that FixDoctype writes.
class DoctypeRepairXMLDoc : public XMLDoc {
public:
    ~DoctypeRepairXMLDoc() override;

    // False when the file does not parse or its DOCTYPE name reads as "Deprecated" (the DOM
    // stays loaded then). The document keeps the path it was loaded from, also when it was
    // loaded through a repaired copy.
    bool Load(const std::string& path, bool bPreserveWhiteSpace = false) override;
    // Runs the DOCTYPE repair when the reason says the DTD could not be fetched.
    bool HandleReportError(int nLine, int nLinePos, long nErrorCode, const std::string& strLocation,
                           const std::string& strReason) override;
    // The folder of the installed DTDs, ending with '/'.
    virtual std::string GetDtdFolder();
    // Writes a repaired copy of the document (WriteRepairedCopy); false when none was written.
    virtual bool FixDoctype() = 0;

    // 0 until a load has recognised the document by its DOCTYPE name.
    int GetKind() const { return m_nKind; }

protected:
    // `kinds` (static data) maps DOCTYPE names, compared without regard to case, to kinds.
    DoctypeRepairXMLDoc(int parserLevel, std::span<const DoctypeKind> kinds);

    // Copies the document into a private temporary folder (removed with the document), its
    // first line holding "DOCTYPE" replaced by what `replace` returns for it, and makes that
    // copy the path to load. False when the copy could not be written.
    bool WriteRepairedCopy(const std::function<std::string(const std::string& line)>& replace);

    int m_nKind = 0;

private:
    std::span<const DoctypeKind> m_kinds;
    bool m_bRepairTried = false;  // one repair per load
    std::unique_ptr<CTempFolder> m_repairFolder;
};
