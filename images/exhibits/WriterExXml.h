#pragma once
#include <cstdio>
#include <string>

class CPexAuxData;

// The output sink of the auxdata.xml writer.
class CXmlStream {
public:
    virtual ~CXmlStream() = default;
    // Appends the whole text; true when every byte was written.
    virtual bool PutText(const char* text) = 0;
    // Appends one character; true when it was written.
    virtual bool PutChar(char c) = 0;
};

// A sink over a stream the caller opened in binary write mode and closes itself.
class CXmlFileStream : public CXmlStream {
public:
    explicit CXmlFileStream(std::FILE* file) : m_pFile(file) {}
    bool PutText(const char* text) override;
    bool PutChar(char c) override;

private:
    std::FILE* m_pFile;
};

// Writes one record as the text of "auxdata.xml": CRLF line ends, fixed indentation, plain
// ASCII (every character from 0x80 is a character reference). Each section stops at the
// first write the sink refuses and answers false. Identifiers (GUIDs) are escaped like every
// other text: a GUID text is unchanged by it, and an identifier read from a foreign file
// cannot break the document.
class CWriterExXml {
public:
    virtual ~CWriterExXml() = default;

    // The whole document; false for a null argument or a refused write.
    virtual bool Write(const CPexAuxData* record, CXmlStream* sink);
    virtual bool WriteHeader(const CPexAuxData* record, CXmlStream* sink);
    virtual bool WriteMetaData(const CPexAuxData* record, CXmlStream* sink);
    virtual bool WriteOcr(const CPexAuxData* record, CXmlStream* sink);
    virtual bool WritePageML(const CPexAuxData* record, CXmlStream* sink);
    virtual bool WriteRtf(const CPexAuxData* record, CXmlStream* sink);
    virtual bool WritePages(const CPexAuxData* record, CXmlStream* sink);
    virtual bool WriteAttachments(const CPexAuxData* record, CXmlStream* sink);
    virtual bool WriteLinks(const CPexAuxData* record, CXmlStream* sink);
    virtual bool WriteAnnotations(const CPexAuxData* record, CXmlStream* sink);
    // A hook for derived writers; writes nothing.
    virtual bool WriteReserved(const CPexAuxData* record, CXmlStream* sink);
    virtual bool WriteKeyFacts(const CPexAuxData* record, CXmlStream* sink);
    virtual bool WriteFooter(const CPexAuxData* record, CXmlStream* sink);
    // The escaped text (a negative length: up to the terminating zero); false for an empty
    // text or a refused write.
    virtual bool WriteText(CXmlStream* sink, const char* text, int length);
    virtual bool WriteNumber(CXmlStream* sink, unsigned long value);
    virtual bool WriteNumber3(CXmlStream* sink, int value);

    // The escaping of WriteText as a string.
    static std::string EscapeText(const std::string& text);
    // The Category text: the distinct document-level issues (first met kept, compared
    // without letter case), ordered without letter case and joined with " - ".
    static std::string BuildCategory(const CPexAuxData& record);
};
