/*
 * Turns plain descriptions of transcripts and annotation files into the text that the readers take
 * in, by appending strings in one pass. The item helpers fill single TvxItem values, a TvxDocument
 * gathers them, and makeTvxTranscriptXml writes it out, passing both body lists through
 * WriteItems. makeTvxSample stops at the description, so a caller can still alter it before having
 * it written. No state is kept between calls, and descriptions are not checked, so unbalanced
 * paragraphs or odd element names reach the output as given.
 */
#include "importlib/readers/tvx/tests/support/TvxGen.h"

#include <cstdio>

#include "foundation/xml/XMLDoc.h"

namespace tvxgen {

namespace {

std::string Esc(const std::string& text) {
    return XMLDoc::EscapeText(text);
}

// The leading blank lets calls be chained straight after an element name. Only the value is
// escaped; the name goes out as it is.
std::string Attr(const char* name, const std::string& value) {
    return std::string(" ") + name + "=\"" + Esc(value) + "\"";
}

// The list is flat: nesting exists only through the order of ParaStart and ParaEnd items, which
// nothing here pairs up.
void WriteItems(std::string& out, const std::vector<TvxItem>& items, const std::string& indent) {
    std::string in = indent;
    for (const TvxItem& item : items) {
        switch (item.kind) {
            case TvxItem::ParaStart:
                // An empty name means the usual one. The end tag takes its name from its own item,
                // so a paragraph with another name needs that name on both items.
                out += in + "<" + (item.name.empty() ? "Para" : item.name) + ">\n";
                in += "  ";
                break;
            case TvxItem::ParaEnd:
                // Shrinks before writing, so that the end tag lines up with its start tag. The
                // size test keeps surplus ParaEnd items from wrapping the unsigned length round to
                // a huge value.
                if (in.size() >= 2) in.resize(in.size() - 2);
                out += in + "</" + (item.name.empty() ? "Para" : item.name) + ">\n";
                break;
            case TvxItem::Break: {
                const std::string name = item.name.empty() ? "pbreak" : item.name;
                // A break without a number is written as 0, while a Line without one loses the
                // attribute altogether.
                out += in + "<" + name + Attr("Number", std::to_string(item.number.value_or(0))) + ">";
                // A header that is set but empty still gives an empty element; only an unset one
                // is left out. The footer follows the same rule.
                if (item.header) out += "<header>" + Esc(*item.header) + "</header>";
                if (item.footer) out += "<footer>" + Esc(*item.footer) + "</footer>";
                out += "</" + name + ">\n";
                break;
            }
            case TvxItem::Line: {
                out += in + "<Line";
                if (item.number) out += Attr("Number", std::to_string(*item.number));
                out += Attr("AbsNum", std::to_string(item.absNum));
                if (item.timeStamp) out += Attr("TimeStamp", *item.timeStamp);
                if (item.empty) out += Attr("Empty", "1");
                // No blanks or line feeds are put around the text, since they would become part of
                // the line's content.
                out += ">" + Esc(item.text) + "</Line>\n";
                break;
            }
        }
    }
}

}  // namespace

TvxItem line(std::optional<int> number, int absNum, std::string text, std::optional<std::string> timeStamp) {
    TvxItem item;
    item.number = number;
    item.absNum = absNum;
    item.text = std::move(text);
    item.timeStamp = std::move(timeStamp);
    return item;
}

// The "Empty" mark comes from the flag, not from the text: a line() with an empty text is written
// without it.
TvxItem emptyLine(std::optional<int> number, int absNum) {
    TvxItem item = line(number, absNum, "");
    item.empty = true;
    return item;
}

TvxItem pageBreak(int number, std::optional<std::string> header, std::optional<std::string> footer) {
    TvxItem item;
    item.kind = TvxItem::Break;
    item.number = number;
    item.header = std::move(header);
    item.footer = std::move(footer);
    return item;
}

TvxItem paraStart() {
    TvxItem item;
    item.kind = TvxItem::ParaStart;
    return item;
}

TvxItem paraEnd() {
    TvxItem item;
    item.kind = TvxItem::ParaEnd;
    return item;
}

std::string makeTvxTranscriptXml(const TvxDocument& d) {
    std::string out = "<?xml version=\"1.0\"?>\n";
    // Written unescaped, so the description can carry a whole declaration, markup included.
    if (d.doctype) out += "<!DOCTYPE " + *d.doctype + ">\n";
    out += "<" + d.root + Attr("Date", d.date) + Attr("Name", d.name) +
           Attr("TotalPages", std::to_string(d.totalPages)) + ">\n";
    out += "  <TranscriptInformation>\n";
    if (d.caseName) out += "    <CaseInfo" + Attr("Name", *d.caseName) + "/>\n";
    if (!d.videos.empty()) {
        out += "    <Videos>\n";
        for (const TvxVideo& v : d.videos)
            out += "      <" + v.element + Attr("Filename", v.filename) +
                   Attr("startLineNum", std::to_string(v.startLine)) +
                   Attr("endLineNum", std::to_string(v.endLine)) +
                   Attr("startMs", std::to_string(v.startMs)) + Attr("endMs", std::to_string(v.endMs)) +
                   "/>\n";
        out += "    </Videos>\n";
    }
    if (!d.exhibits.empty()) {
        out += "    <Exhibits>\n";
        for (const TvxExhibit& e : d.exhibits) {
            out += "      <Exhibit" + Attr("Filename", e.filename) + Attr("Name", e.name) + ">";
            for (const std::string& n : e.nameChildren) out += "<Name>" + Esc(n) + "</Name>";
            out += "</Exhibit>\n";
        }
        out += "    </Exhibits>\n";
    }
    // An engaged but empty list gives an "Issues" element without children, which differs from no
    // element at all; videos and exhibits cannot express that difference.
    if (d.activeIssues) {
        out += "    <Issues>\n";
        for (const auto& [id, text] : *d.activeIssues)
            out += "      <Issue" + Attr("ID", id) + Attr("Text", text) + "/>\n";
        out += "    </Issues>\n";
    }
    // Built apart because it has two possible places: last inside "TranscriptInformation" or right
    // after it. Its first line has no indentation, which is added where it is placed.
    std::string annotations;
    if (!d.annotations.empty()) {
        annotations = "<Annotations>\n";
        for (const TvxAnno& a : d.annotations) {
            annotations += "    <Anno";
            // The four values are written together or not at all: a list of any other length is
            // dropped silently. Their order is start line, end line, start column, end column.
            if (a.ids && a.ids->size() == 4)
                annotations += Attr("iStartLineId", std::to_string((*a.ids)[0])) +
                               Attr("iEndLineId", std::to_string((*a.ids)[1])) +
                               Attr("iStartCol", std::to_string((*a.ids)[2])) +
                               Attr("iEndCol", std::to_string((*a.ids)[3]));
            if (a.position) annotations += Attr("Position", *a.position);
            if (a.issuesAttribute) annotations += Attr("Issues", *a.issuesAttribute);
            annotations += ">";
            if (!a.issues.empty()) {
                annotations += "<Issues>";
                for (const std::string& i : a.issues) annotations += "<Issue>" + Esc(i) + "</Issue>";
                annotations += "</Issues>";
            }
            if (a.comment) annotations += "<Comment>" + Esc(*a.comment) + "</Comment>";
            annotations += "</Anno>\n";
        }
        annotations += "  </Annotations>\n";
    }
    if (d.annotationsUnderInformation) out += "    " + annotations;
    out += "  </TranscriptInformation>\n";
    if (!d.annotationsUnderInformation) out += annotations.empty() ? "" : "  " + annotations;
    // Without a body, both item lists are ignored, whatever their own flags say.
    if (d.hasBody) {
        out += "  <TranscriptBody>\n";
        if (d.hasFrontMatter) {
            out += "    <FrontMatter>\n";
            WriteItems(out, d.frontMatter, "      ");
            out += "    </FrontMatter>\n";
        }
        if (d.hasProceedings) {
            out += "    <Proceedings>\n      <Speech>\n";
            WriteItems(out, d.proceedings, "        ");
            out += "      </Speech>\n    </Proceedings>\n";
        }
        out += "  </TranscriptBody>\n";
    }
    out += "</" + d.root + ">\n";
    return out;
}

TvxDocument makeTvxSample(int pages, int lines, int frontLines) {
    TvxDocument d;
    d.date = "2014/3/5";
    d.name = "Sample deposition";
    d.totalPages = pages + 1;
    d.caseName = "Vesey v. Dale";
    // Runs on through front matter and all pages. With 2 pages, 3 lines and 1 front line, the
    // front line is 1, the first page takes 2 to 5 (its continuation included) and the second 6 to
    // 9.
    int abs = 1;
    for (int i = 0; i < frontLines; ++i)
        d.frontMatter.push_back(line(0, abs++, "FRONT LINE " + std::to_string(i + 1)));
    d.frontMatter.push_back(pageBreak(1, std::string("Header"), std::string("Footer")));
    int seconds = 0;
    for (int p = 0; p < pages; ++p) {
        d.proceedings.push_back(paraStart());
        for (int l = 1; l <= lines; ++l) {
            const int s = seconds++;
            char stamp[16];
            // Stamps start at 10:00:00 and advance one second per numbered line, across pages: s =
            // 3661 gives 11:01:01.
            std::snprintf(stamp, sizeof stamp, "%d:%02d:%02d", 10 + s / 3600, s / 60 % 60, s % 60);
            d.proceedings.push_back(
                line(l, abs++, (l % 2 ? "Q. Question " : "A. Answer ") + std::to_string(l), stamp));
            if (l % 3 == 0) d.proceedings.push_back(line(std::nullopt, abs++, "continued"));
        }
        d.proceedings.push_back(paraEnd());
        // The break follows the lines of its page. Number 1 closed the front matter, so the first
        // proceedings page ends with 2.
        d.proceedings.push_back(pageBreak(p + 2));
    }
    d.videos.push_back({"Video", "Deposition1.mpg", 1, abs - 1, 0, seconds * 1000});
    return d;
}

std::string makeTrnFile(const TrnFile& f) {
    const std::string nl = f.crlf ? "\r\n" : "\n";
    std::string out = "<?xml version=\"1.0\"?>" + nl + "<TrnFile>" + nl;
    out += "<Transcript_Description>" + Esc(f.description) + "</Transcript_Description>" + nl;
    out += "<Transcript Info>" + nl;
    out += "<Source_Loc>" + Esc(f.sourceLocation) + "</Source_loc>" + nl;
    out += "</Transcript Info>" + nl;
    out += "<Transcript>" + nl;
    // Transcript lines and note texts go out unescaped, unlike the description, the attributes and
    // the issue names.
    for (const std::string& l : f.transcriptLines) out += l + nl;
    out += "</Transcript>" + nl;
    out += "<Notes>" + nl;
    for (const TrnNote& n : f.notes) {
        out += "<Note";
        // Range, page and line are left out when unset; the three attributes after them are
        // written even when empty.
        if (n.range) out += Attr("Range", *n.range);
        if (n.page) out += Attr("Page", std::to_string(*n.page));
        if (n.pline) out += Attr("PLine", std::to_string(*n.pline));
        out += Attr("TOE", n.toe) + Attr("Author", n.author) + Attr("Type", n.type) + ">" + nl;
        if (!n.issues.empty()) {
            out += "<Issues>";
            for (const std::string& i : n.issues) out += "<Issue>" + Esc(i) + "</Issue>";
            out += "</Issues>" + nl;
        }
        out += "<Text>" + nl;
        for (const std::string& l : n.textLines) out += l + nl;
        out += "</Text>" + nl + "</Note>" + nl;
    }
    out += "</Notes>" + nl + "</TrnFile>" + nl;
    return out;
}

}  // namespace tvxgen
