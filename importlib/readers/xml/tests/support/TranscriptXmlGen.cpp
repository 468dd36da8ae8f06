/*
 * Builds transcript and binder XML as text from a layout that tests fill in. AddSimplePages
 * appends matching pages, lines and spans to the layout, and MakeTranscriptXml then writes it out
 * in one pass, leaving out the parts that are switched off or unset. Ids and references are
 * written without being checked, so broken documents can be made on purpose. Ordinary values pass
 * through Escape, while the DOCTYPE parts, the case data, the text after the transcript and a
 * line's extra content go in raw and must already be valid markup if the document is to be.
 */
#include "importlib/readers/xml/tests/support/TranscriptXmlGen.h"

#include <cstdio>

namespace xmltest {

namespace {

// An unset value writes nothing, whereas a set but empty one still writes the attribute with empty
// quotes. The leading space lets the result follow an element name or another attribute directly.
std::string attribute(const char* name, const std::optional<std::string>& value) {
    return value ? std::string(" ") + name + "=\"" + Escape(*value) + "\"" : std::string();
}

// Two is the minimum width, not a limit: 7 gives "07" and 100 gives "100".
std::string twoDigits(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

}  // namespace

// Reads only the input and writes to a separate string, so the ampersands it adds are not escaped
// again; text that is already escaped does get escaped a second time. Both quote characters are
// replaced, which makes the result fit attribute values as well as element text. Other bytes,
// control characters included, pass unchanged.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string LineText(int page, int line) {
    return "Text of page " + std::to_string(page) + " line " + std::to_string(line) + ".";
}

void AddSimplePages(TranscriptXmlLayout& gen, int pages, int linesPerPage, int firstPage) {
    // Continues from the spans already in the layout, so with three present the first new one is
    // "Span3". Page and line ids start from 0 on each call, so a second call on the same layout
    // repeats them.
    int span = static_cast<int>(gen.spans.size());
    for (int p = 0; p < pages; ++p) {
        PageXml page;
        page.id = "Page" + std::to_string(p);
        page.number = std::to_string(firstPage + p);
        for (int l = 0; l < linesPerPage; ++l) {
            LineXml line;
            // The page index comes first, then the line index, both from 0: the fourth line of the
            // second page is "Line103". Ids stay distinct as long as a page has no more than 100
            // lines.
            line.id = "Line" + std::to_string(p) + twoDigits(l);
            line.number = std::to_string(l + 1);
            const std::string spanId = "Span" + std::to_string(span++);
            line.spanRefs.push_back(spanId);
            page.lines.push_back(line);
            gen.spans.push_back({spanId, LineText(firstPage + p, l + 1), std::nullopt});
        }
        gen.pages.push_back(page);
    }
}

std::string MakeTranscriptXml(const TranscriptXmlLayout& gen) {
    std::string out = "<?xml version=\"1.0\" standalone=\"no\" ?>\r\n";
    const bool binder = gen.kind == DocKind::Binder;
    std::string doctype;
    std::string dtd = gen.dtd;
    // A DTD set by the test wins over the default of its kind. NoDoctype leaves the name empty,
    // which drops the whole DOCTYPE line below, along with any DTD that was set.
    switch (gen.kind) {
        case DocKind::Transcript:
            doctype = "Transcript";
            if (dtd.empty()) dtd = "scriv2001_02_12.dtd";
            break;
        case DocKind::Binder:
            doctype = "BinderTranscriptInfo";
            if (dtd.empty()) dtd = "bndr2001_02_12.dtd";
            break;
        case DocKind::Named:
            doctype = gen.doctypeName;
            if (dtd.empty()) dtd = "scriv2001_02_12.dtd";
            break;
        case DocKind::NoDoctype:
            break;
    }
    if (!doctype.empty()) out += "<!DOCTYPE " + doctype + " SYSTEM \"" + dtd + "\" >\r\n";

    if (binder) out += "<BinderTranscriptInfo>\r\n" + gen.caseData + "\r\n";
    // Only a binder can go without the Transcript element; for the other kinds binderTranscript
    // has no effect.
    if (!binder || gen.binderTranscript) {
        out += "<Transcript>\r\n";
        if (gen.head) {
            out += "  <Head>\r\n";
            if (gen.title) out += "    <Title>" + Escape(*gen.title) + "</Title>\r\n";
            if (gen.date) out += "    <Date>" + Escape(*gen.date) + "</Date>\r\n";
            // An empty map drops the element itself. The attributes come out in name order,
            // because std::map iterates by key, not in the order a test added them.
            if (!gen.flags.empty()) {
                out += "    <Flags";
                for (const auto& [name, value] : gen.flags) out += " " + name + "=\"" + Escape(value) + "\"";
                out += "/>\r\n";
            }
            if (gen.guid) out += "    <GUID>" + Escape(*gen.guid) + "</GUID>\r\n";
            out += "  </Head>\r\n";
        }
        if (gen.body) {
            out += "  <Body>\r\n";
            // Layout and Text are switched separately, so a test can have lines whose references
            // lead nowhere, or spans that no line uses.
            if (gen.layout) {
                out += "    <Layout>\r\n";
                for (const PageXml& page : gen.pages) {
                    out += "      <Page ID=\"" + Escape(page.id) + "\"" + attribute("Number", page.number) +
                           ">\r\n";
                    for (const LineXml& line : page.lines) {
                        out += "        <Line ID=\"" + Escape(line.id) + "\"" +
                               attribute("Number", line.number) + attribute("Indent", line.indent) + ">";
                        // References are written without whitespace between them, so the element
                        // holds no stray text unless the extra content brings some.
                        for (const std::string& ref : line.spanRefs)
                            out += "<SpanRef IDREF=\"" + Escape(ref) + "\"/>";
                        out += line.extra + "</Line>\r\n";
                    }
                    out += "      </Page>\r\n";
                }
                out += "    </Layout>\r\n";
            }
            if (gen.text) {
                out += "    <Text>\r\n";
                // Spans follow their own list order, whatever order the lines refer to them in;
                // unused or repeated ones are written too.
                for (const SpanXml& span : gen.spans)
                    out += "      <Span ID=\"" + Escape(span.id) + "\"" + attribute("Begin", span.begin) +
                           ">" + Escape(span.text) + "</Span>\r\n";
                out += "    </Text>\r\n";
            }
            out += "  </Body>\r\n";
        }
        out += "</Transcript>\r\n";
    }
    if (binder) out += gen.afterTranscript + "</BinderTranscriptInfo>\r\n";
    return out;
}

// The line ids reach from "Line001" to "Line104", so resolving all of them with AddSimplePages
// takes at least two pages of five lines. Change the id format there and these ranges must follow.
std::string SampleCaseData() {
    // Some values are irregular and should stay so: an entry of type "Surprise", an issue with
    // empty color, number and text, 30 February as a date, a month 13, and a type with only an ID.
    // The annotation's issue references and the designation's TypeID match elements defined here,
    // so change both ends together. The break in the comment is escaped, so a parser sees it as
    // text, not as a child element.
    return "<StructureEntries>"
           "<StructureEntry Type=\"Witness\"><EntryTitle>JOHN SMITH</EntryTitle><EntryText>Sworn</EntryText>"
           "<TranscriptRange><StartPoint LineID=\"Line001\" Pos=\"0\"/><EndPoint LineID=\"Line001\" "
           "Pos=\"5\"/>"
           "</TranscriptRange>"
           "<StructureEntry Type=\"Examiner\"><EntryTitle>Direct by MR. JONES</EntryTitle>"
           "<TranscriptRange><StartPoint LineID=\"Line103\" Pos=\"0\"/><EndPoint LineID=\"Line103\" "
           "Pos=\"0\"/>"
           "</TranscriptRange>"
           "<StructureEntry Type=\"Exhibit\"><EntryTitle>Exhibit 4</EntryTitle></StructureEntry>"
           "</StructureEntry></StructureEntry>"
           "<StructureEntry Type=\"Surprise\"><EntryTitle>Recess</EntryTitle></StructureEntry>"
           "</StructureEntries>\r\n"
           "<Issues><Issue ID=\"Iss012\" Color=\"255\" Number=\"A.1\">Damages</Issue>"
           "<Issue ID=\"Iss003\" Color=\"\" Number=\"\"></Issue></Issues>\r\n"
           "<Annotations>"
           "<Annotation ID=\"Ann1\" FollowUpFlag=\"YES\"><DateTime Year=\"2004\" Month=\"2\" Day=\"29\"/>"
           "<TranscriptRange><StartPoint LineID=\"Line002\" Pos=\"4\"/><EndPoint LineID=\"Line104\" "
           "Pos=\"9\"/>"
           "</TranscriptRange>"
           "<IssueList><IssueID IDREF=\"Iss012\"/><IssueID IDREF=\"Iss003\"/></IssueList>"
           "<Comment>First&lt;BR/&gt;second</Comment><Attachment><Locator>C:\\docs\\a.pdf</Locator></"
           "Attachment>"
           "<Video BeginSourceIndex=\"1\" BeginMediaPosition=\"1500\" EndSourceIndex=\"2\" "
           "EndMediaPosition=\"99\"/>"
           "</Annotation>"
           "<Annotation FollowUpFlag=\"No\"><QuickMark Line=\"17\"/>"
           "<DateTime Year=\"2001\" Month=\"2\" Day=\"30\"/></Annotation>"
           "</Annotations>\r\n"
           "<Summaries><Summary><Subject>  Liability  </Subject><SummaryText>Admits fault</SummaryText>"
           "<SummaryRange><StartLocation LineID=\"Line001\"/><EndLocation LineID=\"Line102\"/></SummaryRange>"
           "</Summary></Summaries>\r\n"
           "<DocLevelIssues><Issue>Credibility</Issue></DocLevelIssues>\r\n"
           "<DocLevelNotes><Note Author=\"kim\" CreateDate=\"2005-3-4 9:07\" ModifyDate=\"2005-13-4 9:07\">"
           "Check this</Note></DocLevelNotes>\r\n"
           "<DesignationTypes><Type ID=\"2\" Pattern=\"3\" Color=\"65280\" Order=\"4\">Plaintiff</Type>"
           "<Type ID=\"5\">Defense</Type></DesignationTypes>\r\n"
           "<Designations><Designation ID=\"Des007\" TypeID=\"2\"><DesignationRange>"
           "<Location Start=\"101\" End=\"210\"/><DisplayLocation Start=\"102\" End=\"209\"/>"
           "<VideoBegin Source=\"1\" Position=\"500\"/><VideoEnd Source=\"1\" Position=\"900\"/>"
           "</DesignationRange><Notes>Read at trial</Notes></Designation></Designations>\r\n"
           "<KeyFacts><KeyFact ID=\"7\" Title=\"Signed the lease\"/></KeyFacts>";
}

// StartID and EndID repeat the ids of the two Offset elements, so rename them together. The text
// belongs in afterTranscript, which is written only for binder documents.
std::string SampleVideoEx() {
    return "<VideoEx><VideoSources><VideoSource ID=\"vs001\" Type=\"file\" Format=\"Mpeg2\" Source=\"a.mpg\">"
           "<MediaLabel>Tape 1</MediaLabel><Offsets StartID=\"Off-Line000-0\" EndID=\"Off-Line001-end\">"
           "<Offset ID=\"Off-Line000-0\" Off=\"0\"/><Offset ID=\"Off-Line001-end\" Off=\"900\"/></Offsets>"
           "</VideoSource></VideoSources></VideoEx>\r\n";
}

}  // namespace xmltest
