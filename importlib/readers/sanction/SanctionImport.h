#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CTXAuxData;
class CTXFile;

// What the import makes of a Sanction database's rows, without any window: each transcript row
// becomes a line of the plain text that the text import then reads, each timed row an offset,
// and the video rows with those offsets the video synchronisation XML beside the transcript.
namespace sanctionimport {

// One row of the database's video table: a section of the time line.
struct SVideoSection {
    int index = 0;
    std::string mediaGroup;
    std::string label;
    std::string file;
    double duration = 0;  // seconds
    double offset = 0;    // the section's start on the time line, seconds
};

// A timed transcript row: its time code and where its line lies (page and line from 0).
struct SVideoOffset {
    float seconds = 0;
    int pageIndex = 0;
    int lineIndex = 0;
};

// "hh:mm:ss" of a time code in seconds, or 8 blanks for none (below a second, negative, not a
// number, or beyond what an int counts in seconds).
std::string TimeText(double seconds);

// Turns the transcript rows, in their order, into the lines of the import's text and gathers the
// offsets of the timed rows.
class CRowsToText {
public:
    // The text line of one row, ending in a line feed: its time text and its text, with a form
    // feed before a row marked "PG" unless it is the first row.
    std::string Add(double timecode, const std::string& temp, int pageNum, int lineNum,
                    const std::string& text);
    const std::vector<SVideoOffset>& Offsets() const { return m_offsets; }

private:
    std::vector<SVideoOffset> m_offsets;
    bool m_bFirst = true;
    int m_nCurrentPage = 0;
    int m_nPageIndex = 0;
    int m_nLineIndex = 0;
};

// Writes the video XML of `transcript` at `path`: one video source per section, each offset
// added to the section its time falls in; an offset past the last section ends the walk. The
// head data comes from `aux`. False when there is no section or the file cannot be written.
bool WriteVideoXml(CTXFile* transcript, const CTXAuxData& aux, const std::string& path,
                   const std::vector<SVideoSection>& sections, const std::vector<SVideoOffset>& offsets);

}  // namespace sanctionimport
