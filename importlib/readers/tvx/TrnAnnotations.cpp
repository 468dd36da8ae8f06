/*
 * Turns two kinds of annotation markup into a portable data record for the transcript import. A
 * .trn input first goes through PrepareTrnFiles, which routes it line by line into a text file and
 * a repaired XML file; CParseTrnAnnotations::Parse then loads that XML. CParseTzXmlAnnotations
 * loads a package's XML directly and replaces the steps that differ, while issue numbering,
 * failure handling and note conversion stay shared. In both readers one element fills one
 * _annotationElement, which is handed to the record, and the finished record is released to the
 * caller.
 */
#include "importlib/readers/tvx/TrnAnnotations.h"

#include <cstdio>
#include <ctime>

#include "devkit/VXException.h"
#include "devkit/VXLogger.h"
#include "foundation/files/XFileSys.h"
#include "importlib/readers/tvx/TvxText.h"
#include "importlib/readers/xml/XmlReadHelpers.h"
#include "platform/fs/FileSystem.h"
#include "transcript/auxdata/TxOleDate.h"

namespace {

// The longest piece of a .trn line taken at once; a longer line is read in pieces, each routed
// as a line of its own.
constexpr std::size_t kTrnLineRoom = 1998;

// One line of at most kTrnLineRoom characters with its line feed, a CR before the line feed
// dropped; false at the end of the input.
bool ReadTrnLine(std::FILE* file, std::string& line) {
    line.clear();
    int c = 0;
    // The length is tested before a character is fetched, so nothing is lost at the limit: a line
    // of 2000 characters with its line feed comes back as 1998 characters and then 2.
    while (line.size() < kTrnLineRoom && (c = std::getc(file)) != EOF) {
        line.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    if (line.size() >= 2 && line.back() == '\n' && line[line.size() - 2] == '\r')
        line.erase(line.size() - 2, 1);
    // A blank line still holds its line feed, so an empty result means the end of the input or a
    // read error; the caller tells them apart with ferror.
    return !line.empty();
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so the loop ends even if `to` contains `from`.
    // `from` must not be empty.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// A note as stored: each run of two line feeds becomes one CR LF pair, cut to the note limit.
std::string NoteText(std::string text) {
    // "one\n\ntwo" becomes "one\r\ntwo", while a single line feed stays as it is. Of three in a
    // row the first two are converted and the third remains.
    ReplaceAll(text, "\n\n", "\r\n");
    // The cut comes after the conversion, so the limit applies to the text as stored.
    if (text.size() > CParseTrnAnnotations::kNoteLimit) text.resize(CParseTrnAnnotations::kNoteLimit);
    return text;
}

}  // namespace

bool PrepareTrnFiles(const std::string& input, std::string& xmlPath, std::string& textPath,
                     std::string& error) {
    std::string xmlName, textName;
    if (!MakeTempFileName("~sm", xmlName)) {
        error = "Unable to create temp file.";
        return false;
    }
    if (!MakeTempFileName("~sm", textName)) {
        // The finish helper does not exist yet at this point, so the first name is removed here.
        plat::fs::removeFile(xmlName);
        error = "Unable to create temp file.";
        return false;
    }
    xmlPath = xmlName + ".xml";
    textPath = textName + ".txt";
    VXLogPPDebugF("Temporary file to hold corrected XML is '%s'", xmlPath.c_str());
    VXLogPPDebugF("Temporary file to hold ascii transcript is '%s'", textPath.c_str());

    std::FILE* in = nullptr;
    std::FILE* xml = nullptr;
    std::FILE* text = nullptr;
    // Closes what is open and, on failure, removes every file made here.
    const auto finish = [&](bool ok) {
        if (in) std::fclose(in);
        for (std::FILE* out : {xml, text})
            if (out && (std::ferror(out) != 0) + (std::fclose(out) != 0)) ok = false;
        if (!ok) {
            // The list is the same wherever the failure happened, so it can name files that were
            // not made yet; the outcome of a removal is not looked at.
            for (const std::string* path : {&xmlPath, &textPath, &xmlName, &textName})
                plat::fs::removeFile(*path);
        }
        return ok;
    };
    in = std::fopen(plat::fs::hostName(input).c_str(), "rb");
    if (!in) {
        error = "Unable to open input file: " + input;
        return finish(false);
    }
    xml = std::fopen(plat::fs::hostName(xmlPath).c_str(), "wb");
    if (!xml) {
        error = "Unable to open output XML file: " + xmlPath;
        return finish(false);
    }
    text = std::fopen(plat::fs::hostName(textPath).c_str(), "wb");
    if (!text) {
        error = "Unable to open output text file: " + textPath;
        return finish(false);
    }

    // The mode carries over from line to line and decides which output a line goes to. A tag
    // changes it for the lines that follow, not for the line being handled.
    enum class Mode { Markup, TranscriptText, NoteText } mode = Mode::Markup;
    std::string line;
    while (ReadTrnLine(in, line)) {
        switch (mode) {
            case Mode::TranscriptText:
                std::fputs(line.c_str(), text);
                // Tested after the write, so the line with the closing tag still goes to the text
                // file.
                if (Contains(line, "</Transcript>")) mode = Mode::Markup;
                break;
            case Mode::NoteText: {
                const std::size_t end = line.find("</Text>");
                // Without a closing tag `end` is npos and the piece is the whole line with its
                // line feed; the Line element keeps that line feed for ReadNoteText to join.
                const std::string piece = line.substr(0, end);
                // Note text is raw, and a bare ampersand or angle bracket in it would break the
                // XML, hence the escaping. The piece is empty when the closing tag starts the
                // line, and then no Line element is written.
                if (!piece.empty()) std::fprintf(xml, "<Line>%s</Line>\n", XMLDoc::EscapeText(piece).c_str());
                if (end != std::string::npos) {
                    // What follows the closing tag on its line stays markup.
                    std::string rest = line.substr(end + 7);
                    // The 7 above is the length of the closing tag. The added line feed keeps the
                    // next markup line from running on behind this one.
                    if (rest.empty() || rest.back() != '\n') rest += '\n';
                    std::fprintf(xml, "</Text>%s", rest.c_str());
                    mode = Mode::Markup;
                }
                break;
            }
            case Mode::Markup:
                // The line with the opening tag goes to neither output.
                if (Contains(line, "<Transcript>")) {
                    mode = Mode::TranscriptText;
                } else if (Contains(line, "Transcript Info>")) {
                    // An XML element name cannot contain a blank. Matching without the leading
                    // bracket catches the opening and the closing tag alike.
                    ReplaceAll(line, "Transcript Info>", "Transcript_Info>");
                    std::fputs(line.c_str(), xml);
                } else if (Contains(line, "</Source_loc>")) {
                    // XML names are case-sensitive, so the closing tag has to be spelled exactly
                    // like its opening tag.
                    ReplaceAll(line, "</Source_loc>", "</Source_Loc>");
                    std::fputs(line.c_str(), xml);
                } else if (Contains(line, "<Text>") && !Contains(line, "<Notes>")) {
                    std::fputs(line.c_str(), xml);
                    // A note text closed on its own line is complete already.
                    if (line.find("</Text>", line.find("<Text>")) == std::string::npos) mode = Mode::NoteText;
                } else {
                    std::fputs(line.c_str(), xml);
                }
                break;
        }
    }
    // The loop also ends on a read error. This has to be asked before finish closes the input.
    if (std::ferror(in)) {
        error = "Unable to read input file: " + input;
        return finish(false);
    }
    // The argument only says that reading went well. Buffered output may still fail to reach the
    // disk on closing, and finish then answers false with the files already removed.
    if (!finish(true)) {
        error = "Unable to write output files: " + xmlPath;
        return false;
    }
    return true;
}

CParseTrnAnnotations::CParseTrnAnnotations() : XMLDoc(1), m_pData(std::make_unique<CPtfData>()) {}

CParseTrnAnnotations::~CParseTrnAnnotations() = default;

CPtfData& CParseTrnAnnotations::Data() {
    // Only the record is renewed. The issue map and the next issue number carry on from an earlier
    // Parse, which is why a reader serves one file.
    if (!m_pData) m_pData = std::make_unique<CPtfData>();
    return *m_pData;
}

void CParseTrnAnnotations::Fail(const char* text) {
    m_pData.reset();
    // Does not return; the Parse methods rely on that and go on after a Fail call without a check
    // of their own.
    ThrowVXExceptionFn(0, text, nullptr, "ParseTrnAnnotations", 54, true);
}

CPtfData* CParseTrnAnnotations::Parse(const std::string& path, std::string& description) {
    Data();
    if (!Load(path, true)) Fail("Error opening XML Annotation file");
    // Both parts are required: a missing description element fails the parse before any note is
    // read.
    if (!GetTranscriptDescription(description) || !ReadAnnotationList())
        Fail("Error parsing XML Annotation file");
    return m_pData.release();
}

bool CParseTrnAnnotations::GetTranscriptDescription(std::string& description) {
    const XmlNodePtr node = FindChildNode(GetDocumentElement(), "Transcript_Description");
    if (!node) return false;
    description = GetChildText(node);
    return true;
}

bool CParseTrnAnnotations::ReadActiveIssues() {
    const XmlNodePtr info = FindChildNode(GetDocumentElement(), "TranscriptInformation");
    const XmlNodePtr issues = FindChildNode(info, "Issues");
    if (!info || !issues) return false;
    for (XmlNodePtr child = issues.firstChild(); child; child = child.nextSibling()) {
        if (GetNodeName(child) != "Issue") continue;
        const std::string text = GetAttributeValue(child, "Text");
        if (text.empty()) continue;
        SPtfIssue issue;
        issue.m_sName = text;
        // The number is taken from the file rather than the issue map, because annotations with an
        // "Issues" attribute refer to it directly.
        issue.m_nNumber = static_cast<std::uint32_t>(xmlimport::Decimal(GetAttributeValue(child, "ID")));
        Data().AddIssue(issue);
    }
    return true;
}

bool CParseTrnAnnotations::ReadAnnotationIssues(const XmlNodePtr& element, _annotationElement& annotation) {
    const XmlNodePtr issues = FindChildNode(element, "Issues");
    if (!issues) return false;
    bool any = false;
    for (XmlNodePtr child = issues.firstChild(); child; child = child.nextSibling()) {
        // Any child node counts for the answer, even one that is not an "Issue" or has no text.
        any = true;
        if (GetNodeName(child) != "Issue") continue;
        const std::string text = GetChildText(child);
        if (text.empty()) continue;
        // Texts must match exactly, including case. For "Fees", "Delay", "Fees" the annotations
        // get 0, 1 and 0, and the record gets two issues.
        const auto found = m_IssueMap.find(text);
        if (found == m_IssueMap.end()) {
            SPtfIssue issue;
            issue.m_sName = text;
            issue.m_nNumber = static_cast<std::uint32_t>(m_nNextIssue++);
            m_IssueMap.emplace(text, issue);
            annotation.m_Issues.push_back(static_cast<std::int32_t>(issue.m_nNumber));
            Data().AddIssue(issue);
            VXLogPPDebugF("create new issue in map: %d <- %s", static_cast<int>(issue.m_nNumber),
                          text.c_str());
        } else {
            annotation.m_Issues.push_back(static_cast<std::int32_t>(found->second.m_nNumber));
            VXLogPPDebugF("found Issue in map: %d <- %s", static_cast<int>(found->second.m_nNumber),
                          text.c_str());
        }
    }
    return any;
}

bool CParseTrnAnnotations::ReadAnnotationList() {
    const XmlNodePtr notes = FindChildNode(GetDocumentElement(), "Notes");
    // A missing or childless "Notes" element is a failure here, whereas the package reader accepts
    // a missing list.
    if (!notes || !notes.firstChild()) return false;
    for (XmlNodePtr child = notes.firstChild(); child; child = child.nextSibling()) {
        if (GetNodeName(child) != "Note") continue;
        // Held by a unique_ptr so that a failed or throwing ParseAnnotation frees it; release
        // gives it up to the record.
        auto annotation = std::make_unique<_annotationElement>();
        if (!ParseAnnotation(child, *annotation)) return false;
        Data().AddAnnotation(annotation.release());
    }
    return true;
}

bool CParseTrnAnnotations::ParseAnnotation(const XmlNodePtr& element, _annotationElement& annotation) {
    VXLogPPDebug("bool CParseTrnAnnotations::ParseAnnotation(const XmlNodePtr&, _annotationElement&)");
    std::string range = GetAttributeValue(element, "Range");
    if (range.empty()) {
        const int page = xmlimport::Decimal(GetAttributeValue(element, "Page"));
        const int line = xmlimport::Decimal(GetAttributeValue(element, "PLine"));
        range = std::to_string(page) + ":" + std::to_string(line) + "," + std::to_string(page) + ":" +
                std::to_string(line);
    }
    const std::string author = GetAttributeValue(element, "Author");
    const std::string toe = GetAttributeValue(element, "TOE");
    const std::string type = GetAttributeValue(element, "Type");

    // "TOE": seconds since 1 January 1970, kept as the local date and time.
    annotation.m_dtDateTime = 0;
    // The date counts as invalid until both conversions below have succeeded; only then does the
    // status become 0.
    annotation.m_nDateStatus = 1;
    const std::time_t seconds = static_cast<std::time_t>(tvxtext::Decimal64(toe));
    std::tm local{};
    double date = 0;
    // localtime_r counts years from 1900 and months from 0, so 99 and 0 become 1999 and 1. The
    // result depends on the time zone of the machine doing the import.
    if (localtime_r(&seconds, &local) &&
        CTxOleDate::FromFields(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                               local.tm_min, local.tm_sec, date)) {
        annotation.m_dtDateTime = date;
        annotation.m_nDateStatus = 0;
    }
    char shown[32] = "Invalid DateTime";
    if (annotation.m_nDateStatus == 0) CTxOleDate(date).FormatDateTime(shown);
    VXLogPPDebugF("Range: %s", range.c_str());
    VXLogPPDebugF("Author: %s", author.c_str());
    VXLogPPDebugF("Chron: %s; %s", toe.c_str(), shown);
    VXLogPPDebugF("Type: %s", type.c_str());

    // Seeded from the annotation, so a number the scan leaves unset keeps the member's present
    // value.
    int values[4] = {annotation.m_nStartPageIndex, annotation.m_nStartLine, annotation.m_nEndPageIndex,
                     annotation.m_nEndLine};
    xmlimport::ScanNumbers(range, "%d:%d,%d:%d", values, 4);
    annotation.m_nStartPageIndex = values[0];
    annotation.m_nStartLine = values[1];
    annotation.m_nEndPageIndex = values[2];
    annotation.m_nEndLine = values[3];
    // The range gives no columns, so the end column is fixed and the start column keeps its
    // default.
    annotation.m_nEndChar = 80;
    // The answers of both calls are ignored on purpose of the flow: a note without issues or
    // without text still yields an annotation.
    ReadAnnotationIssues(element, annotation);
    ReadNoteText(element, annotation);
    return true;
}

bool CParseTrnAnnotations::ReadNoteText(const XmlNodePtr& element, _annotationElement& annotation) {
    const XmlNodePtr textNode = FindChildNode(element, "Text");
    if (!textNode) return false;
    std::string text;
    for (XmlNodePtr child = textNode.firstChild(); child; child = child.nextSibling())
        if (GetNodeName(child) == "Line") text += GetNodeText(child);
    if (text.empty()) return false;
    // Converted only after joining, since a blank line in the note shows up as two adjacent line
    // feeds only across neighbouring Line elements.
    annotation.m_sNote = NoteText(std::move(text));
    return true;
}

CPtfData* CParseTzXmlAnnotations::Parse(const std::string& path, std::string& /*description*/) {
    Data();
    m_bIssuesSeen = false;
    if (!Load(path, true)) Fail("Unable to open XML Annotation file");
    if (!ReadAnnotationList()) Fail("Unable to parse XML Annotation file");
    // Must follow ReadAnnotationList, which sets the flag. Without the attribute,
    // ReadAnnotationIssues has already added the issues it met to the record.
    if (m_bIssuesSeen && !ReadActiveIssues()) Fail("Unable to parse XML Annotation file");
    return m_pData.release();
}

bool CParseTzXmlAnnotations::ReadAnnotationList() {
    const XmlNodePtr root = GetDocumentElement();
    XmlNodePtr list = FindChildNode(root, "Annotations");
    if (!list) list = FindChildNode(FindChildNode(root, "TranscriptInformation"), "Annotations");
    // No list under the root or under "TranscriptInformation" means a package without annotations,
    // which gives a record with none rather than a failure.
    if (!list) return true;
    for (XmlNodePtr child = list.firstChild(); child; child = child.nextSibling()) {
        if (GetNodeName(child) != "Anno") continue;
        auto annotation = std::make_unique<_annotationElement>();
        if (!ParseAnnotation(child, *annotation)) return false;
        Data().AddAnnotation(annotation.release());
    }
    return true;
}

bool CParseTzXmlAnnotations::ParseAnnotation(const XmlNodePtr& element, _annotationElement& annotation) {
    // This one attribute selects the form; its line ids are stored unchanged, unlike the lines of
    // "Position".
    if (HasAttribute(element, "iStartLineId")) {
        annotation.m_nStartAbsLine = xmlimport::Decimal(GetAttributeValue(element, "iStartLineId"));
        annotation.m_nEndAbsLine = xmlimport::Decimal(GetAttributeValue(element, "iEndLineId"));
        annotation.m_nStartChar = xmlimport::Decimal(GetAttributeValue(element, "iStartCol"));
        annotation.m_nEndChar = xmlimport::Decimal(GetAttributeValue(element, "iEndCol"));
    } else {
        // "start line, start column, end line, end column", lines counted from 1; a single
        // number is a whole line.
        int values[4] = {0, 0, 0, 0};
        const std::string position = GetAttributeValue(element, "Position");
        if (xmlimport::ScanNumbers(position, "%d %d %d %d", values, 4) < 4) {
            values[2] = values[0];
            values[3] = 99;
        }
        // The test keeps a line number of 0 from turning into -1.
        annotation.m_nStartAbsLine = values[0] > 0 ? values[0] - 1 : values[0];
        annotation.m_nStartChar = values[1];
        annotation.m_nEndAbsLine = values[2] > 0 ? values[2] - 1 : values[2];
        annotation.m_nEndChar = values[3];
    }
    VXLogPPDebugF("ParseAnnotation: absoluteStartLine: %d  absoluteEndLine: %d", annotation.m_nStartAbsLine,
                  annotation.m_nEndAbsLine);
    if (HasAttribute(element, "Issues")) {
        // Set even when the attribute is empty, so its mere presence makes the active issue list
        // compulsory.
        m_bIssuesSeen = true;
        for (const std::string& part : tvxtext::SplitAtBlanks(GetAttributeValue(element, "Issues")))
            annotation.m_Issues.push_back(xmlimport::Decimal(part));
    } else {
        ReadAnnotationIssues(element, annotation);
    }
    ReadNoteText(element, annotation);
    return true;
}

bool CParseTzXmlAnnotations::ReadNoteText(const XmlNodePtr& element, _annotationElement& annotation) {
    const XmlNodePtr comment = FindChildNode(element, "Comment");
    if (!comment) return false;
    // Unlike the base method, this takes the comment's text as a whole and stores it even when it
    // is empty.
    annotation.m_sNote = NoteText(GetNodeText(comment));
    return true;
}
