#pragma once
#include <string>
#include <vector>

#include "platform/db/JetWriter.h"

namespace dbtest {

// One row of the transcript database's line table, as the tests write it.
struct LineRow {
    float timeCode;
    std::string timeStamp;  // empty: NULL
    std::string temp;
    int pageNum;
    int lineNum;
    std::string text;
};

// The transcript database (tables Info, Main and MPEGS with their columns and primary keys on
// "Index") with the given line rows, the Info row and two MPEGS rows; `lines` are written in
// the order given. The same content goes into a Jet file and into an SQLite file.
std::vector<plat::db::JetTableDef> transcriptTables();
bool writeTranscriptJet(const std::string& path, const std::vector<LineRow>& lines, std::string& error);
bool writeTranscriptSqlite(const std::string& path, const std::vector<LineRow>& lines, std::string& error);
// Lines that exercise ordering and values: out-of-order pages, a NULL time stamp, "é" and "€".
std::vector<LineRow> sampleLines();

}  // namespace dbtest
