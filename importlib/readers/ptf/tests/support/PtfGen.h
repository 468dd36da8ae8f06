#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ptftest {

// One line of a text section: a key (a line name or number) and its text; a page break line
// ("fmt=pb") when `pageBreak` is set.
struct PtfTextLine {
    std::string key;
    std::string text;
    bool pageBreak = false;
};

// A portable transcript file as the tests need it. Unset optional fields leave their line out;
// `sections` is copied as it stands between the transcript information and the text.
struct PtfDocument {
    std::optional<std::string> version = "1.2";
    std::string type = "ptf";
    std::optional<int> firstPage = 1;
    std::optional<int> pageLength = 25;
    std::optional<std::string> title;
    std::optional<std::string> dateTime;
    std::optional<std::string> comments;
    std::optional<std::string> pageNames;
    std::optional<std::string> lineNames;
    std::optional<std::string> lineTimestamps;
    std::string sections;
    std::vector<PtfTextLine> text;
    bool hasText = true;
    std::string eol = "\n";
};

// Text lines "<n>=Line <n> of the text" for `count` lines, keys from 1; a page break after every
// `breakEvery` lines when it is above 0.
std::vector<PtfTextLine> NumberedLines(int count, int breakEvery = 0);

// The file's bytes, every line ended by the document's line end.
std::string MakePtf(const PtfDocument& document);
void WritePtf(const std::filesystem::path& path, const PtfDocument& document);

}  // namespace ptftest
