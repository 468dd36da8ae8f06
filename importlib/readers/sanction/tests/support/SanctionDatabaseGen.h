#pragma once
#include <optional>
#include <string>
#include <vector>

namespace sanctiontest {

// Rows of a Sanction database as the tests write them; an unset value is stored as NULL.
struct SanctionInfoRow {
    int index = 1;
    std::optional<std::string> mediaGroup = "MG1";
    std::optional<std::string> sourceCase = "Smith v. Jones";
    std::optional<std::string> firstName = "Ann";
    std::optional<std::string> lastName = "Walker";
    std::optional<std::string> date = "3/5/2014";
    std::optional<int> startPage = 1;
    std::optional<int> endPage = 2;
    std::optional<int> linesPerPage = 25;
    std::optional<bool> complete = true;
};

struct SanctionLineRow {
    int index = 1;
    std::optional<float> timecode;
    std::optional<std::string> timeStamp;
    std::optional<std::string> temp;
    std::optional<int> pageNum;
    std::optional<int> lineNum;
    std::optional<std::string> text;
};

struct SanctionMpegRow {
    int index = 1;
    std::optional<std::string> mediaGroup;
    std::optional<std::string> id;
    std::optional<std::string> fullPath;
    std::optional<float> duration;
    std::optional<float> offset;
};

struct SanctionContent {
    std::vector<SanctionInfoRow> info;
    std::vector<SanctionLineRow> lines;
    std::vector<SanctionMpegRow> mpegs;
    // "Main" with its columns "NoDisplay", "Native", "Encrypted" and "Redact", which the reader
    // does not select.
    bool unreadColumns = true;
};

// Rows holding only their "Index": every other value NULL.
SanctionInfoRow NullInfoRow(int index);
SanctionLineRow NullLineRow(int index);
SanctionMpegRow NullMpegRow(int index);

// One deposition: an Info row, lines with "Index" 3, 1, 2 stored in that order (the first of
// each page marked "PG") and two video files.
SanctionContent SampleSanction();

// Writes a Jet 4 file with the tables "Info", "Main" and "MPEGS" holding the rows in the order
// given; false with a description when the writer refuses.
bool WriteSanctionDatabase(const std::string& path, const SanctionContent& content, std::string& error);

// The same tables in a Jet 3 file, as older Sanction versions kept them (written byte by byte by
// the database layer's test writer; rows of at most 255 bytes).
bool WriteSanctionDatabaseJet3(const std::string& path, const SanctionContent& content, std::string& error);

}  // namespace sanctiontest
