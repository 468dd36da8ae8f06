/*
 * Turns a CPexAuxData record into XML text and pushes it, fragment by fragment, into a CXmlStream.
 * Write runs the sections in document order and stops at the first that answers false. Within a
 * section a local Out object carries the sink and a sticky success flag, so the formatting code
 * runs on without testing each push and reports once at the end. Record text passes through
 * EscapeText, whose output uses the nbsp entity that WriteHeader declares, so the header has to
 * come first for the rest to parse.
 */
#include "images/exhibits/WriterExXml.h"

#include <algorithm>
#include <cstring>

#include "images/exhibits/PexAuxData.h"
#include "platform/text/CharClass.h"
#include "platform/text/Cp1252.h"

// Empty text succeeds, since zero bytes asked and zero written compare equal. A null stream or
// null text is refused.
bool CXmlFileStream::PutText(const char* text) {
    if (!m_pFile || !text) return false;
    const std::size_t length = std::strlen(text);
    return std::fwrite(text, 1, length, m_pFile) == length;
}

// fputc returns the written byte as 0 to 255, so even 0xFF is not mistaken for EOF.
bool CXmlFileStream::PutChar(char c) {
    return m_pFile && std::fputc(static_cast<unsigned char>(c), m_pFile) != EOF;
}

namespace {

// Pushes fragments into the sink until one is refused; every later push is skipped.
class Out {
public:
    explicit Out(CXmlStream* sink) : m_sink(sink) {}
    Out& operator<<(const char* text) {
        // Empty fragments are skipped without touching the sink, so an empty field can't turn the
        // flag false.
        if (m_ok && *text) m_ok = m_sink->PutText(text);
        return *this;
    }
    // Goes through c_str(), so text is cut at an embedded zero byte. Escaped text has none,
    // because EscapeText replaces control bytes.
    Out& operator<<(const std::string& text) { return *this << text.c_str(); }
    // dec(): unsigned 32-bit decimal, a negative value written as its two's complement.
    Out& num(long long value) {
        char text[16];
        // The cast to 32 bits turns -1 into 4294967295. Ten digits are the longest result, which
        // fits the buffer.
        std::snprintf(text, sizeof text, "%lu",
                      static_cast<unsigned long>(static_cast<std::uint32_t>(value)));
        return *this << text;
    }
    // Zero-padded to at least three digits: 7 gives "007" and 1234 stays "1234". Issue IDs and
    // their references both use it, so they match as text.
    Out& num3(int value) {
        char text[16];
        std::snprintf(text, sizeof text, "%03d", value);
        return *this << text;
    }
    Out& esc(const std::string& text) { return *this << CWriterExXml::EscapeText(text); }
    bool ok() const { return m_ok; }

private:
    CXmlStream* m_sink;
    bool m_ok = true;
};

const char* const Q = "\"";

// The six date attributes of DateTime and its kin, each -1 when the date does not split.
void dateAttributes(Out& out, const OleDateTime& date) {
    out << "Year=" << Q;
    out.num(date.GetYear()) << Q << " Month=" << Q;
    out.num(date.GetMonth()) << Q << " Day=" << Q;
    out.num(date.GetDay()) << Q << " Hour=" << Q;
    out.num(date.GetHour()) << Q << " Minute=" << Q;
    out.num(date.GetMinute()) << Q << " Second=" << Q;
    out.num(date.GetSecond()) << Q << " />\r\n";
}

// Only the value is escaped; the name is written as it stands and has to be a valid element name.
void element(Out& out, const char* name, const std::string& value) {
    out << "  <" << name << ">";
    out.esc(value) << "</" << name << ">\r\n";
}

void fileLine(Out& out, const CPexAuxDataFile& file) {
    out << "   <File ID=" << Q;
    out.esc(file.m_strID) << Q << ">";
    out.esc(file.m_strName) << "</File>\r\n";
}

// Shared by the OCR, PageML and RTF sections, which differ only in the element name and the file
// entry they pass.
bool memberBlock(CXmlStream* sink, const char* name, const CPexAuxDataFile& file) {
    Out out(sink);
    out << "  <" << name << ">\r\n";
    fileLine(out, file);
    out << "  </" << name << ">\r\n\r\n";
    return out.ok();
}

// A note's text: three spaces, each character escaped by itself, every run of carriage
// returns and line feeds one CRLF, and a CRLF after the last character.
std::string noteText(const std::string& text) {
    std::string out = "   ";
    // Set while inside a run of line ends, so "a\r\n\r\nb" gives a single CRLF between a and b.
    // Text that already ends in a line break gets one more CRLF after the loop.
    bool inBreak = false;
    for (const char c : text) {
        if (c == '\r' || c == '\n') {
            if (!inBreak) out += "\r\n";
            inBreak = true;
            continue;
        }
        inBreak = false;
        // Escaping one character at a time gives EscapeText no previous character, so runs of
        // spaces stay plain spaces here instead of becoming &nbsp; as they do in other fields.
        out += CWriterExXml::EscapeText(std::string(1, c));
    }
    if (!text.empty()) out += "\r\n";
    return out;
}

// The format has to match the flag: six integer fields with seconds, five without. With "%d-%d-%d
// %d:%02d", 5 March 2021 9:07 gives "2021-3-5 9:07". Six integers at full width plus separators
// still fit the buffer.
std::string formatDate(const char* format, const OleDateTime& date, bool seconds) {
    char text[96];
    if (seconds)
        std::snprintf(text, sizeof text, format, date.GetYear(), date.GetMonth(), date.GetDay(),
                      date.GetHour(), date.GetMinute(), date.GetSecond());
    else
        std::snprintf(text, sizeof text, format, date.GetYear(), date.GetMonth(), date.GetDay(),
                      date.GetHour(), date.GetMinute());
    return text;
}

}  // namespace

std::string CWriterExXml::EscapeText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Holds the last source character, not the last output, so it still reads as a space after a
    // space was written as &nbsp;.
    char previous = 0;
    bool havePrevious = false;
    for (const char c : text) {
        // Plain char may be signed; without the cast, bytes from 0x80 up would compare as negative
        // and miss the branch meant for them.
        const auto byte = static_cast<unsigned char>(c);
        if (c == ' ') {
            // XML readers may collapse runs of blanks, so every space after the first in a run
            // becomes an entity: "a", three spaces, "b" gives "a &nbsp;&nbsp;b".
            out += havePrevious && previous == ' ' ? "&nbsp;" : " ";
        } else if (byte >= 0x80) {
            char reference[16];
            // The byte is mapped to its UTF-16 unit and written in hexadecimal, for example 0xE9
            // as "&#xE9;". The output stays ASCII whatever encoding a reader assumes.
            std::snprintf(reference, sizeof reference, "&#x%lX;",
                          static_cast<unsigned long>(plat::text::utf16Unit(byte)));
            // Most control characters are not allowed in XML 1.0, even as references, so each one
            // is replaced by the nbsp entity. Tab, carriage return and line feed are exempt and
            // reach the last branch unchanged.
            out += reference;
        } else if (byte < 0x20 && c != '\t' && c != '\r' && c != '\n') {
            out += "&nbsp;";
        } else if (c == '"') {
            out += "&quot;";
        } else if (c == '&') {
            out += "&amp;";
        } else if (c == '\'') {
            out += "&apos;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else {
            out += c;
        }
        previous = c;
        havePrevious = true;
    }
    return out;
}

// "Fraud", "damages" and "FRAUD" give "damages - Fraud": the third is dropped as a repeat of the
// first, then the order ignores letter case. The record itself keeps its full list, which
// WriteMetaData writes separately as DocLevelIssues.
std::string CWriterExXml::BuildCategory(const CPexAuxData& record) {
    std::vector<std::string> distinct;
    for (const std::string& issue : record.m_DocLevelIssues) {
        const bool seen = std::any_of(distinct.begin(), distinct.end(), [&](const std::string& known) {
            return plat::text::equalNoCase(known, issue);
        });
        if (!seen) distinct.push_back(issue);
    }
    std::stable_sort(distinct.begin(), distinct.end(), [](const std::string& a, const std::string& b) {
        return plat::text::compareNoCase(a, b) < 0;
    });
    std::string category;
    for (const std::string& issue : distinct) {
        // Tests the text built so far, not the position, so an empty issue sorted to the front
        // adds no separator.
        if (!category.empty()) category += " - ";
        category += issue;
    }
    return category;
}

// The order of the calls is the order of the elements in the document. The section methods use the
// pointers without checking them, so a direct call to one needs both non-null. An override of
// WriteReserved is called twice in a row, between the annotations and the key facts.
bool CWriterExXml::Write(const CPexAuxData* record, CXmlStream* sink) {
    if (!record || !sink) return false;
    return WriteHeader(record, sink) && WriteMetaData(record, sink) && WritePages(record, sink) &&
           WriteOcr(record, sink) && WritePageML(record, sink) && WriteRtf(record, sink) &&
           WriteAttachments(record, sink) && WriteLinks(record, sink) && WriteAnnotations(record, sink) &&
           WriteReserved(record, sink) && WriteReserved(record, sink) && WriteKeyFacts(record, sink) &&
           WriteFooter(record, sink);
}

bool CWriterExXml::WriteHeader(const CPexAuxData* record, CXmlStream* sink) {
    Out out(sink);
    // Declares nbsp as character 32, an ordinary space, so the entity that EscapeText writes reads
    // back as a blank rather than a non-breaking space. Document and AuxData stay open here and
    // are closed by WriteFooter.
    out << "<?xml version=\"1.0\"?>\r\n<!DOCTYPE AuxData [<!ENTITY nbsp \"&#32;\">]>\r\n<AuxData>\r\n"
        << "<Document GUID=\"" << CWriterExXml::EscapeText(record->m_strGUID) << "\">\r\n\r\n";
    return out.ok();
}

bool CWriterExXml::WriteMetaData(const CPexAuxData* record, CXmlStream* sink) {
    const CPexAuxData& r = *record;
    Out out(sink);
    element(out, "Name", r.m_strName);
    out << "  <Description>";
    out.esc(r.m_strDescription) << "</Description>\r\n\r\n";
    out << "  <DataFormat>" << (r.m_bIsImage ? "Image" : "Text") << "</DataFormat>\r\n";
    // Any value other than 2, 3 or 4, including one out of range, is written as "Document".
    const char* type = r.m_nDataType == 2   ? "Pleading"
                       : r.m_nDataType == 3 ? "Research"
                       : r.m_nDataType == 4 ? "Outline"
                                            : "Document";
    out << "  <DataType>" << type << "</DataType>\r\n";
    out << "  <AuxDataVersion>";
    out.num(r.m_dwAuxDataVersion) << "</AuxDataVersion>\r\n";
    out << "  <Exhibit Prefix=" << Q;
    out.esc(r.m_strExhibitPrefix) << Q << " Number=" << Q;
    out.esc(r.m_strExhibitNumber) << Q << " />\r\n\r\n";
    out << "  <Bates Start=" << Q;
    out.esc(r.m_strBatesStart) << Q << " End=" << Q;
    out.esc(r.m_strBatesEnd) << Q << " />\r\n";
    element(out, "Type", r.m_strType);
    element(out, "Author", r.m_strAuthor);
    element(out, "Recipient", r.m_strRecipient);
    element(out, "CC", r.m_strCC);
    element(out, "BCC", r.m_strBCC);
    element(out, "Custodian", r.m_strCustodian);

    out << "  <DocLevelDates>";
    for (const CPexItemDate& date : r.m_DocLevelDates) {
        char head[64];
        // The fixed text and the widest integers come to 49 characters, so the 64-byte buffer
        // holds them.
        std::snprintf(head, sizeof head, "<Date Type = \"%d\" TimeSet = \"%d\" Date = \"", date.m_nType,
                      date.m_bTimeSet ? 1 : 0);
        out << head << formatDate("%d-%d-%d %d:%02d:%02d", date.m_Date, true) << "\" > </Date>\r\n";
    }
    out << "</DocLevelDates>\r\n";

    out << "  <Issues>";
    // The ID comes from the issue's own number, not the map key; number 7 gives "Iss007".
    // WriteAnnotations forms its IDREF in the same way, so a change here has to be made there too.
    for (const auto& [key, issue] : r.m_Issues) {
        out << "<Issue ID=" << Q << "Iss";
        out.num3(issue.m_nID) << Q << " Color=" << Q;
        out.esc(issue.m_strColor) << Q << " Number=" << Q;
        out.esc(issue.m_strNumber) << Q << ">";
        out.esc(issue.m_strText) << "</Issue>\r\n";
    }
    out << "</Issues>\r\n";

    out << "  <DocLevelIssues>";
    for (const std::string& issue : r.m_DocLevelIssues) {
        out << "<Issue>";
        out.esc(issue) << "</Issue>\r\n";
    }
    out << "</DocLevelIssues>\r\n";
    element(out, "Category", BuildCategory(r));

    out << "  <DocLevelNotes>";
    // Gathers the raw note texts, each followed by two spaces, for the Comments element after the
    // loop. Notes "A" and "B" give "A  B  ", and escaping happens once, in element().
    std::string comments;
    for (const auto& [key, note] : r.m_Notes) {
        out << "<Note CreateDate = \"" << formatDate("%d-%d-%d %d:%02d", note.m_Created, false)
            << "\" ModifyDate = \"" << formatDate("%d-%d-%d %d:%02d", note.m_Modified, false)
            << "\" Author = \"";
        // noteText has already escaped the text, so it is pushed as it is; a second pass through
        // esc() would turn "&amp;" into "&amp;amp;".
        out.esc(note.m_strAuthor) << "\" >\r\n" << noteText(note.m_strText) << "</Note>\r\n";
        comments += note.m_strText + "  ";
    }
    out << "</DocLevelNotes>\r\n";
    element(out, "Comments", comments);

    // Both the flag and a valid value are needed. Without them the element is left out rather than
    // filled with placeholder numbers.
    if (r.m_bHasDate && r.m_Date.IsValid()) {
        out << "  <DateTime ";
        dateAttributes(out, r.m_Date);
    }
    out << "  <IsDatesTimeSet>";
    out.num(r.m_bDatesTimeSet ? 1 : 0) << "</IsDatesTimeSet>\r\n";
    out << "  <IsVantor>";
    out.num(r.m_bIsVantor ? 1 : 0) << "</IsVantor>\r\n";
    // The VZ elements depend on this flag alone: when it is off, values held in those fields are
    // not written.
    if (r.m_bIsVantor) {
        out << "  <VZValdicId>";
        out.num(r.m_dwVZValdicId) << "</VZValdicId>\r\n";
        element(out, "VZResearchEvent", r.m_strVZResearchEvent);
        element(out, "VZDatabase", r.m_strVZDatabase);
        element(out, "VZResultType", r.m_strVZResultType);
        element(out, "VZXMLVersion", r.m_strVZXMLVersion);
        element(out, "VZMatterNumber", r.m_strVZMatterNumber);
        element(out, "VZCopyWithReferenceTitle", r.m_strVZCopyWithReferenceTitle);
        element(out, "VZCopyWithReferenceData", r.m_strVZCopyWithReferenceData);
        element(out, "VZValdicUpdateString", r.m_strVZValdicUpdateString);
        element(out, "VZPersistentURL", r.m_strVZPersistentURL);
        element(out, "VZValdicURL", r.m_strVZValdicURL);
        if (r.m_bHasVZRequestDate && r.m_VZRequestDate.IsValid()) {
            out << "  <VZRequestDate ";
            dateAttributes(out, r.m_VZRequestDate);
        }
        if (r.m_bHasVZValdicUpdateDate && r.m_VZValdicUpdateDate.IsValid()) {
            out << "  <VZValdicUpdateDate ";
            dateAttributes(out, r.m_VZValdicUpdateDate);
        }
    }
    out << "\r\n";
    return out.ok();
}

// A member the record does not have counts as success, so Write goes on to the next section.
// WritePageML and WriteRtf follow the same pattern.
bool CWriterExXml::WriteOcr(const CPexAuxData* record, CXmlStream* sink) {
    return !record->m_bHasOcr || memberBlock(sink, "Ocr", record->m_OcrFile);
}

bool CWriterExXml::WritePageML(const CPexAuxData* record, CXmlStream* sink) {
    return !record->m_bHasPageML || memberBlock(sink, "PageML", record->m_PageMLFile);
}

bool CWriterExXml::WriteRtf(const CPexAuxData* record, CXmlStream* sink) {
    return !record->m_bHasRtf || memberBlock(sink, "RTF", record->m_RtfFile);
}

bool CWriterExXml::WritePages(const CPexAuxData* record, CXmlStream* sink) {
    Out out(sink);
    out << "  <Pages Number=" << Q;
    out.num(record->GetPageEntryCount()) << Q << ">\r\n";
    for (std::size_t i = 0; i < record->m_Pages.size(); ++i) {
        // A null page slot is written as an element with default values instead of being skipped.
        // Skipping it would leave a gap in the page IDs and in the number of Page elements.
        static const CPexAuxDataPage kEmpty;
        const CPexAuxDataPage& page = record->m_Pages[i] ? *record->m_Pages[i] : kEmpty;
        out << "   <Page ID=" << Q << "p";
        // The ID is the zero-based position, "p0" for the first page, and is separate from the
        // Number attribute, which comes from the page itself. Annotations name their page in the
        // same "p" form.
        out.num(static_cast<long long>(i)) << Q << " Number=" << Q;
        out.num(page.m_nNumber) << Q << " Type=" << Q;
        out.esc(page.m_strType) << Q << " Pages=" << Q;
        out.num(page.m_nPages) << Q << ">\r\n";
        out << "    <Original>";
        out.esc(page.m_strOriginal) << "</Original>\r\n";
        out << "    <File ID=" << Q;
        out.esc(page.m_File.m_strID) << Q << ">";
        out.esc(page.m_File.m_strName) << "</File>\r\n";
        out << "    <NativeDPI>";
        out.num(page.m_nNativeDPI) << "</NativeDPI>\r\n";
        out << "   </Page>\r\n";
    }
    out << "  </Pages>\r\n\r\n";
    return out.ok();
}

bool CWriterExXml::WriteAttachments(const CPexAuxData* record, CXmlStream* sink) {
    // An empty list leaves the whole section out, while a list holding just null entries still
    // writes the enclosing element.
    if (record->m_Attachments.empty()) return true;
    Out out(sink);
    out << "  <Attachments>\r\n";
    for (const auto& file : record->m_Attachments) {
        if (file) fileLine(out, *file);
    }
    out << "  </Attachments>\r\n\r\n";
    return out.ok();
}

bool CWriterExXml::WriteLinks(const CPexAuxData* record, CXmlStream* sink) {
    if (record->m_Links.empty()) return true;
    Out out(sink);
    out << "  <Links>\r\n";
    for (const auto& link : record->m_Links) {
        if (!link) continue;
        out << "   <TranscriptLink ID=" << Q;
        out.esc(link->m_strID) << Q << " Action=" << Q;
        out.esc(link->m_strAction) << Q << ">\r\n";
        // Both ends of the link have the same attributes, so one loop writes them, start first.
        // The pairs hold copies of the points for the length of the loop.
        for (const auto& [name, point] :
             {std::pair{"StartPoint", link->m_Start}, std::pair{"EndPoint", link->m_End}}) {
            out << "    <" << name << " Page=" << Q;
            out.num(point.GetPage()) << Q << " Line=" << Q;
            out.num(point.GetLine()) << Q << " Pos=" << Q;
            out.num(point.GetPos()) << Q << "/>\r\n";
        }
        out << "    <Title>";
        out.esc(link->m_strTitle) << "</Title>\r\n";
        out << "    <Text>";
        out.esc(link->m_strText) << "</Text>\r\n";
        out << "   </TranscriptLink>\r\n";
    }
    out << "  </Links>\r\n\r\n";
    return out.ok();
}

bool CWriterExXml::WriteAnnotations(const CPexAuxData* record, CXmlStream* sink) {
    Out out(sink);
    out << "  <Annotations>\r\n";
    int index = 0;
    for (const auto& annotation : record->m_Annotations) {
        // Counted before the null test, so an ID reflects the position in the list: with a null
        // second entry the written IDs are "Ann000" and "Ann002".
        const int i = index++;
        if (!annotation) continue;
        const CPexAuxDataAnnotation& a = *annotation;
        out << "   <Annotation ID=" << Q << "Ann";
        out.num3(i) << Q << " Page=" << Q << "p";
        out.num(a.m_nPage) << Q << " X1=" << Q;
        out.num(a.m_nX1) << Q << " Y1=" << Q;
        out.num(a.m_nY1) << Q << " X2=" << Q;
        out.num(a.m_nX2) << Q << " Y2=" << Q;
        out.num(a.m_nY2) << Q << ">\r\n";
        if (a.m_bHasDate) {
            out << "    <DateTime ";
            dateAttributes(out, a.m_Date);
        }
        out << "    <IssueList>\r\n";
        // These pointers refer to issues by address, and just the number is written. The link
        // resolves in the document when an issue with the same number appears in the Issues
        // element.
        for (const CPexItemIssue* issue : a.m_Issues) {
            if (!issue) continue;
            out << "     <IssueID IDREF=" << Q << "Iss";
            out.num3(issue->m_nID) << Q << " />\r\n";
        }
        out << "    </IssueList>\r\n";
        out << "    <Flags FollowUp=" << Q << (a.m_bFollowUp ? "Yes" : "No") << Q << " Importance=" << Q;
        out.num(a.m_wImportance) << Q << " Weight=" << Q;
        out.num(a.m_wWeight) << Q << " />\r\n";
        out << "    <Comment>";
        out.esc(a.m_strComment) << "</Comment>\r\n";
        out << "    <Attachment><Locator>";
        out.esc(a.m_strLocator) << "</Locator></Attachment>\r\n";
        out << "   </Annotation>\r\n";
    }
    out << "  </Annotations>\r\n\r\n";
    return out.ok();
}

bool CWriterExXml::WriteReserved(const CPexAuxData*, CXmlStream*) {
    return true;
}

bool CWriterExXml::WriteKeyFacts(const CPexAuxData* record, CXmlStream* sink) {
    Out out(sink);
    // Written even when there are no key facts, unlike the attachments and links sections.
    out << "  <KeyFacts>\r\n";
    for (const auto& [id, title] : record->m_KeyFacts) {
        out << "    <KeyFact Title=" << Q;
        out.esc(title) << Q << " "
                       << "ID=" << Q;
        out.num(id) << Q << "></KeyFact>\r\n";
    }
    out << "  </KeyFacts>\r\n\r\n";
    return out.ok();
}

bool CWriterExXml::WriteFooter(const CPexAuxData*, CXmlStream* sink) {
    Out out(sink);
    out << "</Document>\r\n</AuxData>\r\n";
    return out.ok();
}

bool CWriterExXml::WriteText(CXmlStream* sink, const char* text, int length) {
    if (!sink || !text) return false;
    // With a length of zero or more, exactly that many characters are taken, so the text needs no
    // terminating zero but must be at least that long. A length of zero ends as false below.
    const std::string value =
        length < 0 ? std::string(text) : std::string(text, static_cast<std::size_t>(length));
    if (value.empty()) return false;
    return sink->PutText(EscapeText(value).c_str());
}

bool CWriterExXml::WriteNumber(CXmlStream* sink, unsigned long value) {
    Out out(sink);
    // num() keeps the low 32 bits, so values up to 4294967295 are written in full.
    out.num(static_cast<long long>(value));
    return out.ok();
}

bool CWriterExXml::WriteNumber3(CXmlStream* sink, int value) {
    Out out(sink);
    out.num3(value);
    return out.ok();
}
