/*
 * Builds small PTF files for tests, in memory or on disk. MakePtf writes the head, the transcript
 * information, the caller's own sections and the text in that fixed order, and WritePtf puts the
 * same bytes into a file.
 */
#include "importlib/readers/ptf/tests/support/PtfGen.h"

#include <fstream>

namespace ptftest {

std::vector<PtfTextLine> NumberedLines(int count, int breakEvery) {
    std::vector<PtfTextLine> lines;
    for (int i = 1; i <= count; ++i) {
        lines.push_back({std::to_string(i), "Line " + std::to_string(i) + " of the text", false});
        if (breakEvery > 0 && i % breakEvery == 0 && i < count) lines.push_back({"", "", true});
    }
    return lines;
}

std::string MakePtf(const PtfDocument& d) {
    std::string out;
    const auto line = [&](const std::string& text) { out += text + d.eol; };
    line("begin=Head");
    line("type=" + d.type);
    if (d.version) line("version=" + *d.version);
    line("end=Head");
    line("begin=TranscriptInfo");
    if (d.title) line("name=" + *d.title);
    if (d.dateTime) line("datetime=" + *d.dateTime);
    if (d.firstPage) line("firstpage=" + std::to_string(*d.firstPage));
    if (d.pageLength) line("pagelen=" + std::to_string(*d.pageLength));
    if (d.pageNames) line("pagenames=" + *d.pageNames);
    if (d.lineNames) line("linenames=" + *d.lineNames);
    if (d.lineTimestamps) line("linetimestamps=" + *d.lineTimestamps);
    if (d.comments) {
        line("begin=comments");
        line("c=" + *d.comments);
        line("end=comments");
    }
    line("end=TranscriptInfo");
    out += d.sections;
    if (d.hasText) {
        line("begin=Text");
        for (const PtfTextLine& t : d.text) line(t.pageBreak ? std::string("fmt=pb") : t.key + "=" + t.text);
        line("end=Text");
    }
    return out;
}

void WritePtf(const std::filesystem::path& path, const PtfDocument& document) {
    // Binary mode keeps the document's line ends as they are; text mode would turn "\n" into
    // "\r\n" on Windows.
    std::ofstream(path, std::ios::binary) << MakePtf(document);
}

}  // namespace ptftest
