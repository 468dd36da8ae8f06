#pragma once
#include "foundation/xml/XMLDoc.h"

class CPexAuxData;
class CPexAuxDataAnnotation;

// Part bits of ReadAuxDataFromDOM.
enum : unsigned long {
    PEX_AUX_META = 0x01,
    PEX_AUX_OCR = 0x02,
    PEX_AUX_PAGES = 0x04,
    PEX_AUX_ATTACHMENTS = 0x08,
    PEX_AUX_LINKS = 0x10,
    PEX_AUX_ANNOTATIONS = 0x20,
    PEX_AUX_RTF = 0x40,
    PEX_AUX_ALL = 0x7F,
};

// Fills a record from a parsed auxdata.xml. The document is expected loaded without
// white-space-only text (a list's items are its element children); element texts are taken
// trimmed at both ends. The GUID and the key facts are read whatever the part bits.
class CPEXAuxDataParserXML {
public:
    virtual ~CPEXAuxDataParserXML() = default;

    // False without the document element or its Document child, or when a selected part
    // fails (the parts read so far stay in the record).
    bool ReadAuxDataFromDOM(XMLDoc& document, unsigned long flags, CPexAuxData* record);

protected:
    bool ReadAuxDataMeta(const XmlNodePtr& document, CPexAuxData& record);
    bool ReadAuxDataOcr(const XmlNodePtr& document, CPexAuxData& record);
    bool ReadAuxDataRtf(const XmlNodePtr& document, CPexAuxData& record);
    bool ReadAuxDataPages(const XmlNodePtr& document, CPexAuxData& record);
    bool ReadAuxDataAttachments(const XmlNodePtr& document, CPexAuxData& record);
    bool ReadAuxDataLinks(const XmlNodePtr& document, CPexAuxData& record);
    bool ReadAuxDataAnnotations(const XmlNodePtr& document, CPexAuxData& record);
    void ReadAuxDataIssueList(const XmlNodePtr& list, const CPexAuxData& record,
                              CPexAuxDataAnnotation& annotation);
    bool ReadAuxDataKeyFacts(const XmlNodePtr& document, CPexAuxData& record);
};
