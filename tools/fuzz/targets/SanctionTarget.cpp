// A Sanction database as the import reads it: the file opened through the Sanction reader, its
// transcript lines, particulars and video rows walked through their query sets and written out
// as the import's text lines. Whatever the file holds, a walk visits as many rows as the set
// counts, ends, and every text comes from the file's own bytes.
#include <cmath>
#include <cstdio>
#include <string>

#include "bundle/model/OleDateTime.h"
#include "foundation/files/XErrHandler.h"
#include "importlib/readers/sanction/SanctionDB.h"
#include "search/db/MardaneDB.h"
#include "tools/fuzz/targets/FuzzTargets.h"
#include "tools/fuzz/targets/FuzzWorkspace.h"

namespace fuzz {

namespace {

// A text read from the file: Jet texts are at most twice their stored bytes (compressed
// Unicode), and the file holds them all.
void checkText(const std::string& text, std::size_t fileSize) {
    FUZZ_CHECK(text.size() <= 2 * fileSize + 64);
}

// Walks the set from its first row to its end; the rows visited.
template <class Set, class Check>
unsigned long walk(Set& set, Check check) {
    unsigned long rows = 0;
    if (!set.EnsureOpen() || !set.MoveFirst()) return 0;
    const unsigned long size = set.GetSize();
    do {
        ++rows;
        FUZZ_CHECK(rows <= size);
        check(set);
    } while (set.MoveNext());
    FUZZ_CHECK(rows == size);
    FUZZ_CHECK(!set.MoveNext());
    return rows;
}

}  // namespace

void fuzzSanction(const std::uint8_t* data, std::size_t size) {
    // Files are whole pages; larger inputs only repeat what smaller ones reach.
    if (size > (std::size_t(4) << 20)) return;
    // A file that does not open is tried again after pauses of a second, as a database on a
    // share may be busy; the retries stay, the pauses would only slow the run.
    static const bool noPauses = [] {
        CMardaneDB::SetSleepFunction([](unsigned) {});
        return true;
    }();
    (void)noPauses;
    Workspace workspace;
    const std::string path = workspace.writeInput("deposition.mdb", data, size);
    CSanctionDB database;
    if (!database.OpenFile(path.c_str())) {
        XErrClearError();
        return;
    }
    {
        // The transcript lines as the import writes them: the time code's text, a page break
        // before a line marked "PG", the line's text.
        std::string text;
        CSanctionTranscriptDataQS lines(&database, nullptr);
        const unsigned long rows = walk(lines, [&](CSanctionTranscriptDataQS& row) {
            checkText(row.m_strText, size);
            checkText(row.m_strTemp, size);
            checkText(row.m_strTimeStamp, size);
            char time[48];
            const double code = row.m_dTimecode;
            if (std::isfinite(code) && std::fabs(code) < 1e9)
                std::snprintf(time, sizeof time, "%02d", static_cast<int>(code));
            else
                time[0] = '\0';
            text += row.m_strTemp == "PG" ? "\f" : "";
            text += time;
            text += ' ' + row.m_strText + '\n';
        });
        FUZZ_CHECK(rows == 0 || !text.empty());
        if (rows > 0) {
            // Moving about the set stays inside it.
            FUZZ_CHECK(lines.MoveLast());
            FUZZ_CHECK(!lines.Move(1));
            FUZZ_CHECK(lines.MoveTo(0));
            FUZZ_CHECK(!lines.MovePrevious());
            FUZZ_CHECK(!lines.MoveTo(static_cast<long>(rows)));
            lines.FindNum(CSanctionDB::kMain, 4, 2);
            lines.FindString(CSanctionDB::kMain, 3, "PG", false);
        }
        lines.Close();
    }
    {
        CMetaDataQS info(&database, nullptr);
        walk(info, [&](CMetaDataQS& row) {
            checkText(row.m_strSourceCase, size);
            checkText(row.m_strFirstName, size);
            checkText(row.m_strLastName, size);
            OleDateTime date;
            row.GetDate(date);
            if (date.IsValid()) FUZZ_CHECK(date.GetMonth() >= 1 && date.GetMonth() <= 12);
        });
        info.Close();
    }
    {
        CMpegDataQS videos(&database, nullptr);
        walk(videos, [&](CMpegDataQS& row) {
            checkText(row.m_strFullPath, size);
            checkText(row.m_strID, size);
        });
        videos.Close();
    }
    XErrClearError();
}

}  // namespace fuzz
