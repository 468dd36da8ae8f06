// The import proper of a Sanction database, after its rows are read: each transcript row made a
// line of the text the text import reads (its time text, a page break before a "PG" row), the
// timed rows made offsets, and the video sections with those offsets written as the video XML
// beside a transcript of the rows. The input is the rows themselves, one a line, fields split by
// tabs:
//   S <label> <file> <duration> <offset>          a video section (seconds)
//   R <timecode> <temp> <page> <line> <text>      a transcript row
// Numbers are read as the database layer hands them over: any double (also not a number or
// infinite) and any int.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "importlib/readers/sanction/SanctionImport.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/tests/support/ContainerBuilder.h"

namespace fuzz {

namespace {

struct Row {
    double timecode = 0;
    std::string temp;
    int page = 0;
    int line = 0;
    std::string text;
};

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        out.push_back(line.substr(start, tab - start));
    out.push_back(line.substr(start));
    return out;
}

double number(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

int integer(const std::string& text) {
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// A time text is eight blanks, or hours of two or more digits, minutes and seconds below 60.
void checkTimeText(const std::string& time) {
    if (time == std::string(8, ' ')) return;
    const std::size_t colon = time.find(':');
    FUZZ_CHECK(colon != std::string::npos && colon >= 2);
    for (std::size_t i = 0; i < colon; ++i) FUZZ_CHECK(isDigit(time[i]));
    FUZZ_CHECK(time.size() == colon + 6 && time[colon + 3] == ':');
    for (std::size_t i : {colon + 1, colon + 2, colon + 4, colon + 5}) FUZZ_CHECK(isDigit(time[i]));
    FUZZ_CHECK(time[colon + 1] < '6' && time[colon + 4] < '6');
}

}  // namespace

void fuzzSanctionImport(const std::uint8_t* data, std::size_t size) {
    // A database row is short; a few thousand of them reach every path.
    if (size > (std::size_t(1) << 20)) return;
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<sanctionimport::SVideoSection> sections;
    std::vector<Row> rows;
    std::size_t start = 0;
    while (start < input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        const std::vector<std::string> f = fields(input.substr(start, end - start));
        start = end + 1;
        if (f[0] == "S" && f.size() >= 5) {
            sanctionimport::SVideoSection section;
            section.index = static_cast<int>(sections.size()) + 1;
            section.label = f[1];
            section.file = f[2];
            section.duration = number(f[3]);
            section.offset = number(f[4]);
            sections.push_back(section);
        } else if (f[0] == "R" && f.size() >= 6) {
            rows.push_back({number(f[1]), f[2], integer(f[3]), integer(f[4]), f[5]});
        }
    }

    // Rows to lines: one line each, in order; the page index and line index of an offset never
    // run ahead of the rows.
    sanctionimport::CRowsToText toText;
    std::size_t timed = 0;
    std::vector<txtest::PageRecord> pages(1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const std::string time = sanctionimport::TimeText(row.timecode);
        checkTimeText(time);
        const std::string line = toText.Add(row.timecode, row.temp, row.page, row.line, row.text);
        const bool pageBreak = row.temp == "PG" && i > 0;
        FUZZ_CHECK(!line.empty() && line.back() == '\n');
        FUZZ_CHECK((line.front() == '\f') == pageBreak);
        const std::string body = line.substr(pageBreak ? 1 : 0);
        // The time text stands first, unless a numbered row without a time leaves it out.
        FUZZ_CHECK(body.compare(0, time.size(), time) == 0 || body.compare(0, 1, " ") == 0);
        FUZZ_CHECK(body.size() >= row.text.size() + 2);
        FUZZ_CHECK(body.compare(body.size() - 1 - row.text.size(), row.text.size(), row.text) == 0);
        if (row.timecode > 0) ++timed;
        FUZZ_CHECK(toText.Offsets().size() == timed);
        if (!toText.Offsets().empty()) {
            const sanctionimport::SVideoOffset& last = toText.Offsets().back();
            FUZZ_CHECK(last.pageIndex >= 0 && static_cast<std::size_t>(last.pageIndex) <= i);
            FUZZ_CHECK(last.lineIndex >= 0 && static_cast<std::size_t>(last.lineIndex) <= i);
        }
        // The transcript the video XML describes: a page per page number (at most 1,000 pages, the
        // later rows stay on the last), at most 255 lines each.
        if (i > 0 && row.page != rows[i - 1].page && pages.size() < 1000) pages.emplace_back();
        if (pages.back().lines.size() < 255)
            pages.back().lines.push_back(
                {static_cast<int>(pages.back().lines.size()) + 1, row.text.substr(0, 200), {}});
    }
    for (std::size_t i = 1; i < toText.Offsets().size(); ++i)
        FUZZ_CHECK(toText.Offsets()[i].pageIndex >= toText.Offsets()[i - 1].pageIndex);

    // The video XML over the rows' transcript: well formed, a source per section reached.
    Workspace workspace;
    const std::filesystem::path folder = workspace.inputFolder();
    const std::string transcriptPath = (folder / "rows.ptx").string();
    {
        const std::string bytes = txtest::buildTranscript(pages, 1);
        std::ofstream out(transcriptPath, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    CTXSessionMgr sessions;
    CTXFile* transcript = sessions.OpenSession(transcriptPath.c_str(), nullptr);
    FUZZ_CHECK(transcript != nullptr);
    CTXAuxData aux;
    aux.m_strTxTitle = rows.empty() ? std::string("Rows") : rows.front().text.substr(0, 254);
    const std::string xmlPath = (folder / "rows.xml").string();
    const bool written = sanctionimport::WriteVideoXml(transcript, aux, xmlPath, sections, toText.Offsets());
    sessions.CloseSession(transcript);
    FUZZ_CHECK(written == !sections.empty());
    if (!written) return;
    std::ifstream in(xmlPath, std::ios::binary);
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Texts, paths and labels are escaped: these tags are the writer's own.
    const auto count = [&](const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = xml.find(what); at != std::string::npos; at = xml.find(what, at + 1)) ++n;
        return n;
    };
    const std::size_t sources = count("<VideoSource ");
    FUZZ_CHECK(sources >= 1 && sources <= sections.size());
    FUZZ_CHECK(count("</VideoSource>") == sources);
    FUZZ_CHECK(count("</BinderTranscriptInfo>") == 1);
    // Each source with points lists them and one more "-end" point.
    const std::size_t points = count("-0\" Off=\"");
    FUZZ_CHECK(count("-end\" Off=\"") <= sources);
    FUZZ_CHECK(points <= toText.Offsets().size());
}

}  // namespace fuzz
