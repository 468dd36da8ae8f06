#pragma once
#include <optional>
#include <string>
#include <vector>

// Inputs of the Tvx and .trn readers, written from a description: a Tvx package's
// "transcript.xml" and a .trn annotation file. Used by the tests and the fuzz seeds.
namespace tvxgen {

// One child of "FrontMatter" or "Speech" (or of a "Para" between ParaStart and ParaEnd).
struct TvxItem {
    enum Kind { Line, Break, ParaStart, ParaEnd } kind = Line;
    // Line: "Number" (none: no attribute), "AbsNum", "TimeStamp" (none: no attribute), the
    // text and an "Empty" attribute. Break: "Number" and its "header"/"footer" children.
    std::optional<int> number;
    int absNum = 0;
    std::optional<std::string> timeStamp;
    std::string text;
    bool empty = false;
    std::optional<std::string> header;
    std::optional<std::string> footer;
    // Element name as written (to test names in another case).
    std::string name;
};

TvxItem line(std::optional<int> number, int absNum, std::string text,
             std::optional<std::string> timeStamp = {});
TvxItem emptyLine(std::optional<int> number, int absNum);
TvxItem pageBreak(int number, std::optional<std::string> header = {}, std::optional<std::string> footer = {});
TvxItem paraStart();
TvxItem paraEnd();

struct TvxVideo {
    std::string element = "Video";
    std::string filename;
    int startLine = 0, endLine = 0, startMs = 0, endMs = 0;
};

struct TvxExhibit {
    std::string filename;
    std::string name;
    std::vector<std::string> nameChildren;
};

struct TvxAnno {
    // "Position" text, or the four "iStartLineId", "iEndLineId", "iStartCol", "iEndCol".
    std::optional<std::string> position;
    std::optional<std::vector<int>> ids;
    std::optional<std::string> issuesAttribute;
    std::vector<std::string> issues;  // "Issues"/"Issue" children
    std::optional<std::string> comment;
};

struct TvxDocument {
    std::string root = "Transcript";
    std::optional<std::string> doctype;
    std::string date;
    std::string name;
    int totalPages = 1;
    std::optional<std::string> caseName;
    std::vector<TvxVideo> videos;
    std::vector<TvxExhibit> exhibits;
    bool hasBody = true;
    bool hasFrontMatter = true;
    bool hasProceedings = true;
    std::vector<TvxItem> frontMatter;
    std::vector<TvxItem> proceedings;  // inside the first "Speech"
    std::vector<TvxAnno> annotations;
    bool annotationsUnderInformation = false;
    std::optional<std::vector<std::pair<std::string, std::string>>> activeIssues;  // ID, Text
};

// The "transcript.xml" text (UTF-8, values escaped).
std::string makeTvxTranscriptXml(const TvxDocument& document);

// A document of `pages` proceedings pages of `lines` numbered lines with time stamps, every
// third line continued by an unnumbered piece, after a front-matter page of `frontLines`
// unnumbered lines; absolute line numbers run from 1.
TvxDocument makeTvxSample(int pages, int lines, int frontLines);

struct TrnNote {
    std::optional<std::string> range;
    std::optional<int> page, pline;
    std::string toe = "0";
    std::string author;
    std::string type;
    std::vector<std::string> issues;
    std::vector<std::string> textLines;  // raw, as the .trn holds them
};

struct TrnFile {
    std::string description;
    std::string sourceLocation;
    std::vector<std::string> transcriptLines;
    std::vector<TrnNote> notes;
    bool crlf = false;
};

// The .trn text: its nearly-XML markup ("<Transcript Info>" with a blank, "</Source_loc>"
// against "<Source_Loc>", raw note text) around the transcript lines.
std::string makeTrnFile(const TrnFile& file);

}  // namespace tvxgen
