/*
 * Supplies the names by which the database tests address the transcript tables. CScrivexDB does
 * the range checks and lookups, and this class hands it three static arrays and the row width. The
 * arrays depend on one shared order: a table's number picks its name, its alias and its row of
 * columns, so a change to one of them must be made in the others.
 */
#pragma once
#include "search/db/ScrivexDB.h"

namespace dbtest {

// The transcript database's schema as a case database names it: Info, Main and MPEGS with
// eleven column slots each. "Index" stands in brackets: SQLite reserves the word.
class CTranscriptSchemaDB : public CScrivexDB {
public:
    enum { kInfo = 0, kMain = 1, kMpegs = 2 };
    const char* const* GetTableNames() override {
        // Three entries to match the inherited GetTableCount, which is not overridden here.
        static const char* const names[] = {"Info", "Main", "MPEGS"};
        return names;
    }
    const char* const* GetColumnNames() override {
        // Rows of 11 cells, 33 in all: ten names and a filler for Info, eleven names for Main, six
        // names and five fillers for MPEGS. "Text" is cell 1 * 11 + 7 = 18. Dropping a filler
        // would shift the rows behind it.
        static const char* const names[] = {"[Index]",
                                            "MediaGroup",
                                            "SourceCase",
                                            "FirstName",
                                            "LastName",
                                            "Date",
                                            "StartPage",
                                            "EndPage",
                                            "LinesPerPage",
                                            "Complete",
                                            "",  //
                                            "[Index]",
                                            "Timecode",
                                            "TimeStamp",
                                            "Temp",
                                            "PageNum",
                                            "LineNum",
                                            "NoDisplay",
                                            "Text",
                                            "Native",
                                            "Encrypted",
                                            "Redact",  //
                                            "[Index]",
                                            "MediaGroup",
                                            "ID",
                                            "FullPath",
                                            "Duration",
                                            "Offset",
                                            "",
                                            "",
                                            "",
                                            "",
                                            ""};
        return names;
    }
    // The width of Main, the widest table; the shorter rows are padded to it.
    int GetColumnCount() override { return 11; }

protected:
    const char* const* GetTableAliases() override {
        static const char* const aliases[] = {"Inf", "Mn", "Mp"};
        return aliases;
    }
};

}  // namespace dbtest
