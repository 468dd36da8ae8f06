#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One synchronisation point of a video source.
struct CCaseVideoPoint {
    std::int32_t time = 0;        // milliseconds
    std::int32_t pageNumber = 0;  // printed page number
    std::int32_t pageIndex = 0;
    std::int32_t lineNumber = 0;  // within the page, from 1
    std::int32_t lineIndex = 0;   // within the page, from 0
};

// One video source of a transcript.
struct CCaseVideo {
    std::string mediaLabel;
    std::string sourcePath;
    std::int32_t firstLineIndex = 0;
    std::vector<CCaseVideoPoint> points;
    std::int32_t lastTime = 0;
    std::int32_t duration = 0;  // milliseconds
    std::int32_t startOffset = 0;
    std::string transcriptGuid;
};

// A transcript's video synchronisation in the shape the exporters write.
class CCaseVideoData {
public:
    virtual ~CCaseVideoData() = default;
    // Store the printed page number in each point; count lines from 1.
    virtual bool StorePrintedPageNumbers() const { return true; }
    virtual bool CountLinesFromOne() const { return true; }
    void Clear() {
        pageCount = 0;
        linesPerPage.clear();
        sources.clear();
    }

    std::int32_t pageCount = 0;
    std::vector<std::uint8_t> linesPerPage;
    std::vector<CCaseVideo> sources;
};

// Parses a point's line ID ("Off-Line01207-1"): page index 12, line index 7. False when the
// text holds no digits for a line.
bool ParseVideoLineId(const std::string& id, int& pageIndex, int& lineIndex);

// The video sources a synchronisation document names (label, file path, transcript GUID), read
// without the transcript; false when the document does not load or names none.
bool ReadCaseVideoSources(const std::string& documentPath, std::vector<CCaseVideo>& sources);

// Copies a video source's file to the destination, replacing a file there: the file at the path
// the synchronisation names, else the file of that name in the folder remembered for the
// transcript (the source's GUID, else transcriptGuid) in VideoLocations.xml of the bundle
// manager's application-data folder. False when neither holds it or the copy fails.
bool CopyCaseVideoFile(const CCaseVideo& source, const std::string& transcriptGuid,
                       const std::string& destination);

// Writes the binary VID file of a transcript's video data.
class CCaseExportVID {
public:
    // Written through a temporary name beside the target; failures raise CCaseExportException.
    void WriteVideoFile(const std::string& path, const CCaseVideoData& data,
                        const std::string& transcriptPath);
    // The line time table of one source, one entry per line from its first point, plus the
    // closing entry ten seconds after the last point. Stops at a page that cannot be fetched.
    static std::vector<std::uint32_t> BuildTimeTable(const CCaseVideo& source,
                                                     const std::string& transcriptPath);
};
