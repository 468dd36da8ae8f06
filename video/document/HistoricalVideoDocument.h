#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bundle/model/ContentId.h"

// One video file of a transcript's synchronisation.
struct CVideoSource {
    std::string m_strMediaLabel;  // label of the removable medium the file came on; may be empty
    std::string m_strSource;      // the file's path as written; only its name and extension are used
    int m_nDuration = -1;         // milliseconds; -1 until known
    int m_nBeginLocation = -1;    // index of the location matching the source's StartID
    int m_nEndLocation = -1;      // index set when the source's EndID is met
    bool m_bFirstSource = false;
    bool m_bLastSource = false;
};

// One synchronised transcript line: where in which video file it was spoken.
struct CVideoLocation {
    std::int32_t m_nIndex = -1;        // own index in the locations; the end entry: number of real ones
    std::int32_t m_nSourceIndex = -1;  // index of its CVideoSource
    std::int32_t m_nPage = -1;
    std::int32_t m_nLine = -1;      // one below the transcript's line numbering
    std::int32_t m_nOffset = -1;    // always -1; carried into the location-change event
    std::int32_t m_nPosition = -1;  // milliseconds into the source's file
    std::uint8_t m_bFirst = 0;
    std::uint8_t m_bEnd = 0;
    std::uint8_t m_bSourceBegin = 0;
    std::uint8_t m_bSourceEnd = 0;
};

// A transcript's video synchronisation, read from its XML file: maps transcript places to
// positions in the video files and gives the synchronised line that follows another.
// Read-only. The get operations never fail: an index outside the data gives the end entry, and
// a document with nothing read gives an all -1 location and an empty source.
class CHistoricalVideoDocument {
public:
    CHistoricalVideoDocument() = default;
    virtual ~CHistoricalVideoDocument();

    // Loads the synchronisation of a transcript; true at once when that transcript is loaded.
    // The id is kept only when the file was read completely, so a failed open is retried.
    bool Open(const CContentId& id);
    // Replaces the members with one synchronisation file; false on the first fault, keeping what
    // was read up to it. The data then belongs to no transcript.
    bool Open(const std::string& path);

    // "...Line<n>...": page = n / 100, line = n % 100. False (page and line untouched) without "Line".
    static bool DecodeOffset(const std::string& id, long& page, long& line);

    // The location a transcript place maps to: the nearest synchronised line at or before it on
    // its page; 0 for a page without locations before the last synchronised page, the end entry
    // after it.
    long FindVideoLocationIndex(long page, long line) const;

    CVideoLocation& GetVideoLocation(long page, long line, long offset);
    CVideoLocation& GetVideoLocationByOffset(long index);
    CVideoLocation& GetFirstVideoLocation();
    CVideoLocation& GetLastVideoLocation();
    CVideoLocation& GetNextVideoLocation(const CVideoLocation& location);
    CVideoSource& GetVideoSource(const CVideoLocation& location);
    CVideoLocation& GetVideoSourceEndLocation(const CVideoSource& source);

    const CContentId& GetContentId() const { return m_contentId; }
    std::vector<CVideoSource>& GetVideoSources() { return m_sources; }
    const std::vector<CVideoLocation>& GetVideoLocations() const { return m_locations; }
    // Page → (first, last) location index of that page.
    const std::map<int, std::pair<int, int>>& GetPageIndex() const { return m_pageIndex; }

protected:
    // The synchronisation file of a transcript, from the bundle manager.
    virtual std::string GetSynchronisationPath(const CContentId& id);

private:
    bool ReadFile(const std::string& path);
    void Clear();

    CContentId m_contentId;
    std::vector<CVideoSource> m_sources;
    std::vector<CVideoLocation> m_locations;
    std::map<int, std::pair<int, int>> m_pageIndex;
    // Handed out when there is nothing to point at (before anything was read).
    CVideoLocation m_nullLocation;
    CVideoSource m_nullSource;
};
