#pragma once
#include <cstdint>
#include <string>

#include "transcript/text/TranscriptPoint.h"

class CBinData;
class CNumberedLine;
class CPubBundleTranscript;
class CTranscriptPage;
class CTXFile;
class CXmlStore;

// Writes an open transcript as transcript XML (document type "Transcript", DTD
// "scriv2001_02_12.dtd"): the head data, the page and line layout, and the text as spans grouped
// into question, answer and other speeches. The text goes tag by tag into a sink; no DOM is built.
// Every line ends with CR LF and is indented by blanks. A failed write of the sink stops the
// writing and makes PutTranscript and ConvertToMemory answer false.
class CTXToXML {
public:
    CTXToXML() = default;
    virtual ~CTXToXML() = default;

    // The whole transcript into `result` (its earlier bytes replaced).
    virtual bool ConvertToMemory(CBinData& result, int indent, CTXFile* tx);
    // The whole document: with indentation 0 the XML declaration and the DOCTYPE line first,
    // otherwise the Transcript element indented as given.
    virtual bool PutTranscript(CXmlStore* store, int indent, CTXFile* tx);
    virtual bool PutTranscriptStart(CBinData* buffer, int& indent, CTXFile* tx);
    virtual bool PutTranscriptStart(CXmlStore* store, int& indent, CTXFile* tx);
    virtual bool WriteHead(CBinData* buffer, int indent, CTXFile* tx);
    // The head elements from the transcript's aux data; nothing when it cannot be read.
    virtual bool WriteHead(CXmlStore* store, int indent, CTXFile* tx);
    virtual bool WriteBody(CBinData* buffer, int indent, CTXFile* tx, CTranscriptPoint start,
                           CTranscriptPoint end);
    // The Layout and Text sections of the lines between two points (page indexes).
    virtual bool WriteBody(CXmlStore* store, int indent, CTXFile* tx, CTranscriptPoint start,
                           CTranscriptPoint end);
    virtual bool PutTranscriptEnd(CBinData* buffer, int& indent, CTXFile* tx);
    virtual bool PutTranscriptEnd(CXmlStore* store, int& indent, CTXFile* tx);
    virtual bool WritePageLayout(CXmlStore* store, int& indent, CTranscriptPage* page, CTranscriptPoint start,
                                 CTranscriptPoint end, int& spanCounter);
    virtual bool WritePageText(CXmlStore* store, int& indent, CTranscriptPage* page, CTranscriptPoint start,
                               CTranscriptPoint end, int& spanCounter);
    // One Line element per physical line of the numbered line between the two columns.
    virtual bool WriteLineLayout(CXmlStore* store, int& indent, int pageIndex, const CNumberedLine* line,
                                 int firstColumn, int endColumn, int& lineCounter, int& spanCounter);
    // One Span per physical line that holds text beyond its indent.
    virtual bool WriteLineText(CXmlStore* store, int& indent, int pageIndex, const CNumberedLine* line,
                               int firstColumn, int endColumn, int& lineCounter, int& spanCounter);
    // Markup characters as entities, a blank after a blank as a no-break space, bytes above 127
    // as the character reference of their Windows-1252 character, other control bytes (not tab,
    // LF, CR) as a blank. A length of -1 means the whole zero-terminated text.
    virtual bool WriteEscaped(CXmlStore* store, const char* text, int length);
    // Opens a Speech element when the line starts one, closing the open one first.
    virtual bool WriteSpeechStart(CXmlStore* store, const CNumberedLine* line, int& indent);
    // A prefix of the page IDs; none here.
    virtual const char* GetIdPrefix() { return nullptr; }

    static constexpr const char* kDtdName = "scriv2001_02_12.dtd";
    // The no-break space that keeps a run of blanks: a character reference, so that the file
    // parses without its DTD (whose "nbsp" entity stands for the same character).
    static constexpr const char* kNoBreakSpace = "&#160;";

protected:
    // One line at an indentation: blanks, the text, CR LF.
    static bool WriteLine(CXmlStore* store, int indent, const std::string& text);
    static bool WriteIndent(CXmlStore* store, int indent);
    // An element with escaped text content, on one line.
    bool WriteTextElement(CXmlStore* store, int indent, const char* name, const std::string& text);
    // The escaping of WriteEscaped, with the text that stands for a control byte.
    static bool EscapeInto(CXmlStore* store, const char* text, int length, const char* controlByteText);
    // The Flags element.
    static bool WriteFlags(CXmlStore* store, int indent, bool draft, bool sealed);

    // True while a Speech element is open in the Text section.
    std::int32_t m_bSpeechOpen = 0;

private:
    // Which lines of a page lie between the two points; calls `visit` for each with its first
    // and end columns, and `skipped` with the physical lines before the range on the page.
    template <class Visit, class Skipped>
    static bool SelectLines(CTranscriptPage* page, CTranscriptPoint start, CTranscriptPoint end, Visit visit,
                            Skipped skipped);
};

// The transcript XML whose head comes from the bundle's transcript record; the summary XML
// embeds it.
class CProjTxToXml : public CTXToXML {
public:
    explicit CProjTxToXml(const CPubBundleTranscript* record) : m_pRecord(record) {}
    using CTXToXML::WriteHead;
    // Title, Date (no time), Flags (IsSealed always "No") and GUID of the record.
    bool WriteHead(CXmlStore* store, int indent, CTXFile* tx) override;

private:
    const CPubBundleTranscript* m_pRecord;
};
