#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

// Transcript XML and binder XML documents made for the XML reader's tests and fuzz seeds. The
// document is written as text, so that tests can also make what no writer of the system makes:
// missing attributes, ids of any form, references to nothing, odd DOCTYPEs.
namespace xmltest {

struct SpanXml {
    std::string id;
    std::string text;                  // escaped when written
    std::optional<std::string> begin;  // the "Begin" attribute (a line's label)
};

struct LineXml {
    std::string id;
    std::optional<std::string> number;  // the "Number" attribute; none: a piece of a wrapped line
    std::optional<std::string> indent;
    std::vector<std::string> spanRefs;  // IDREF of each SpanRef child, in order
    std::string extra;                  // raw XML appended inside the element
};

struct PageXml {
    std::string id;
    std::optional<std::string> number;
    std::vector<LineXml> lines;
};

enum class DocKind {
    Transcript,  // DOCTYPE Transcript, Head and Body under the document element
    Binder,      // DOCTYPE BinderTranscriptInfo, the case data and a Transcript element
    Named,       // DOCTYPE `doctypeName` with the Transcript element as document element
    NoDoctype,   // no DOCTYPE line
};

struct TranscriptXmlLayout {
    DocKind kind = DocKind::Transcript;
    std::string doctypeName;  // for DocKind::Named
    // The DTD file named in the DOCTYPE line; empty: the one of the kind.
    std::string dtd;

    bool head = true;
    std::optional<std::string> title = std::string("Transcript of SMITH");
    std::optional<std::string> date = std::string("2003-7-4");
    std::map<std::string, std::string> flags = {{"IsDraft", "No"}, {"IsSealed", "No"}};
    std::optional<std::string> guid;

    bool body = true;
    bool layout = true;
    bool text = true;
    std::vector<PageXml> pages;
    std::vector<SpanXml> spans;

    // Binder documents: raw XML of the case data before the Transcript element (StructureEntries,
    // Issues, Annotations, ...) and after it (VideoEx). Without a Transcript element when
    // `binderTranscript` is false.
    std::string caseData =
        "<StructureEntries></StructureEntries><Issues></Issues><Annotations></Annotations>";
    std::string afterTranscript;
    bool binderTranscript = true;
};

// The document text.
std::string MakeTranscriptXml(const TranscriptXmlLayout& gen);

// The text of numbered line `line` (1-based) of page number `page`.
std::string LineText(int page, int line);

// Pages laid out as this system's writer does: page i has ID "Page<i>" and Number firstPage + i,
// its lines IDs "Line<i><nn>" (nn the line's place on the page from 00) with Numbers from 1, each
// line one span "Span<n>" holding LineText.
void AddSimplePages(TranscriptXmlLayout& gen, int pages, int linesPerPage, int firstPage = 1);

// XML escaping of a text (markup characters only).
std::string Escape(const std::string& text);

// A binder document's case data with every kind of element filled: issues, annotations (a ranged
// one with issues, note, attachment and video; a quick mark), summaries, document-level issues
// and notes, designation types and designations, key facts, and structure entries nested two
// deep. Its ranges name lines of AddSimplePages pages.
std::string SampleCaseData();

// A VideoEx element with one source.
std::string SampleVideoEx();

}  // namespace xmltest
