/*
 * Loads a transcript's video synchronisation XML and answers which place in which video belongs to
 * a page and line. Opening by content id finds the path, opening by path clears the old data, and
 * ReadFile then fills three linked containers: the sources, one flat list of locations across
 * them, and an index from page to its first and last location. Lookups go from the page index to a
 * position in the list. A complete read closes the list with an extra end record, which also
 * answers for positions outside it. Returned references point into these containers, so a later
 * load invalidates them.
 */
#include "video/document/HistoricalVideoDocument.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <exception>

#include "bundle/manager/BundleManager.h"
#include "devkit/VXLogger.h"
#include "foundation/text/LogLocation.h"
#include "foundation/xml/XMLDoc.h"

namespace {

// Limits instead of wrapping: 9999999999 becomes 2147483647, the largest 32-bit int.
int ClampToInt(long long value) {
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// A decimal attribute: leading white space and a sign allowed, reading stops at the first
// non-digit; anything that is not a number reads as 0.
int DecimalValue(const std::string& text) {
    return ClampToInt(std::strtoll(text.c_str(), nullptr, 10));
}

void LogLocated(const std::string& text, const char* file, int line, const char* function) {
    VXLogPPDebug(WithLogLocation(text, file, line, function).c_str());
}

#define VIDEO_LOG_LOCATED(text) LogLocated((text), __FILE__, __LINE__, __PRETTY_FUNCTION__)

}  // namespace

CHistoricalVideoDocument::~CHistoricalVideoDocument() = default;

std::string CHistoricalVideoDocument::GetSynchronisationPath(const CContentId& id) {
    CBundleManager* manager = GetBundleManager();
    return manager ? manager->GetTranscriptVideoFile(id) : std::string();
}

// Leaves m_contentId alone. Whoever clears must reset the id too, as opening by path does, or
// opening by id would take the emptied document for the loaded transcript.
void CHistoricalVideoDocument::Clear() {
    m_sources.clear();
    m_locations.clear();
    m_pageIndex.clear();
}

bool CHistoricalVideoDocument::Open(const CContentId& id) {
    VXLogPPDebug("bool CHistoricalVideoDocument::Open(const CContentId&)");
    // The same transcript is not read again, so references handed out earlier stay valid, and a
    // change of the file on disk is not picked up.
    if (m_contentId == id) return true;
    // The members are replaced whatever the outcome; the id names them only once they hold the
    // whole file, so that opening the same transcript again after a failure reads it again.
    if (!Open(GetSynchronisationPath(id))) return false;
    m_contentId = id;
    return true;
}

bool CHistoricalVideoDocument::Open(const std::string& path) {
    VXLogPPDebug("bool CHistoricalVideoDocument::Open(const std::string&)");
    // What was loaded before is replaced, and no longer belongs to the transcript it came from.
    m_contentId = CContentId();
    Clear();
    try {
        // A failure part-way leaves the sources and locations read so far, without the end record,
        // so callers must heed the result.
        return ReadFile(path);
    } catch (...) {
        VIDEO_LOG_LOCATED("Detected unexpected exception");
        return false;
    }
}

bool CHistoricalVideoDocument::ReadFile(const std::string& path) {
    XMLDoc xml(3);
    if (!xml.Load(path)) {
        VXLogPPDebugF("Unable to open video xml source %s", path.c_str());
        return false;
    }
    VXLogPPDebugF("Successfully opened video xml source %s", path.c_str());

    const XmlNodePtr root = xml.GetDocumentElement();
    if (!root) {
        VIDEO_LOG_LOCATED("Unable to get video xml root node");
        return false;
    }
    const XmlNodePtr videoEx = XMLDoc::FindChildNode(root, "VideoEx");
    if (!videoEx) {
        VIDEO_LOG_LOCATED("Unable to get VideoEx xml node");
        return false;
    }
    const XmlNodePtr videoSources = XMLDoc::FindChildNode(videoEx, "VideoSources");
    if (!videoSources) {
        VIDEO_LOG_LOCATED("Unable to get VideoSources xml node");
        return false;
    }
    const XmlNodeListPtr sourceNodes = XMLDoc::SelectNodes(videoSources, "VideoSource");
    if (!sourceNodes) {
        VIDEO_LOG_LOCATED("Unable to get xml node list of VideoSources");
        return false;
    }

    const std::size_t sourceCount = sourceNodes.length();
    VXLogPPDebugF("Processing %d VideoSources", static_cast<int>(sourceCount));
    // Equals m_locations.size() at the top of each pass, since both grow together;
    // GetNextVideoLocation relies on m_nIndex being the position in the list.
    int counter = 0;  // running location index over the whole document
    for (std::size_t i = 0; i < sourceCount; ++i) {
        const XmlNodePtr sourceNode = sourceNodes.item(i);
        m_sources.emplace_back();
        const int sourceIndex = static_cast<int>(m_sources.size()) - 1;
        CVideoSource& source = m_sources.back();
        if (const XmlNodePtr label = XMLDoc::FindChildNode(sourceNode, "MediaLabel"))
            source.m_strMediaLabel = XMLDoc::GetNodeText(label);
        source.m_strSource = XMLDoc::GetAttributeValue(sourceNode, "Source");
        if (source.m_strSource.empty()) {
            VIDEO_LOG_LOCATED("Unable to get Source attribute");
            return false;
        }
        const std::string duration = XMLDoc::GetAttributeValue(sourceNode, "MediaSourceDuration");
        if (!duration.empty()) source.m_nDuration = DecimalValue(duration);

        // Covers an absent, zero, negative or unreadable duration. The EndID node is tried first,
        // then the last Offset: if that has Off="754000", the duration becomes 754000; with no
        // Offset at all it is 0.
        if (source.m_nDuration < 1) {
            // No usable duration: the position of the source's last synchronised line.
            const XmlNodePtr offsets = XMLDoc::FindChildNode(sourceNode, "Offsets");
            if (!offsets) {
                VIDEO_LOG_LOCATED("Unable to get xml node list of Offsets");
                return false;
            }
            XmlNodePtr last = xml.GetNodeFromID(XMLDoc::GetAttributeValue(offsets, "EndID"));
            if (!last) {
                const XmlNodeListPtr all = XMLDoc::SelectNodes(offsets, "Offset");
                if (all && all.length() > 0) last = all.item(all.length() - 1);
            }
            source.m_nDuration = last ? DecimalValue(XMLDoc::GetAttributeValue(last, "Off")) : 0;
        }
        VXLogPPDebugF("\nVideo Source %d: Source = %s, Duration = %d", sourceIndex,
                      source.m_strSource.c_str(), source.m_nDuration);

        const XmlNodePtr offsets = XMLDoc::FindChildNode(sourceNode, "Offsets");
        if (!offsets) {
            VIDEO_LOG_LOCATED("Unable to get xml node list of Offsets");
            return false;
        }
        // An identifier without "Line" leaves -1, which no location matches.
        long beginPage = -1, beginLine = -1, endPage = -1, endLine = -1;
        const std::string startId = XMLDoc::GetAttributeValue(offsets, "StartID");
        if (startId.empty()) {
            VIDEO_LOG_LOCATED("Unable to get StartID attribute");
            return false;
        }
        DecodeOffset(startId, beginPage, beginLine);
        VXLogPPDebugF("Source Begin page = %ld, line = %ld", beginPage, beginLine);
        const std::string endId = XMLDoc::GetAttributeValue(offsets, "EndID");
        if (endId.empty()) {
            VIDEO_LOG_LOCATED("Unable to get EndID attribute");
            return false;
        }
        DecodeOffset(endId, endPage, endLine);
        VXLogPPDebugF("Source end page = %ld, line = %ld", endPage, endLine);

        const XmlNodeListPtr offsetNodes = XMLDoc::SelectNodes(offsets, "Offset");
        if (!offsetNodes) {
            VIDEO_LOG_LOCATED("Unable to get xml node list of Offsets");
            return false;
        }
        const std::size_t offsetCount = offsetNodes.length();
        VXLogPPDebugF("Processing %d Offsets", static_cast<int>(offsetCount));
        for (std::size_t k = 0; k < offsetCount; ++k) {
            const XmlNodePtr offsetNode = offsetNodes.item(k);
            CVideoLocation location;
            location.m_nIndex = counter;
            location.m_nSourceIndex = sourceIndex;
            const std::string id = XMLDoc::GetAttributeValue(offsetNode, "ID");
            if (id.empty()) {
                VIDEO_LOG_LOCATED("Unable to get ID attribute");
                return false;
            }
            long page = -1, line = -1;
            DecodeOffset(id, page, line);
            location.m_nPage = ClampToInt(page);
            location.m_nLine = ClampToInt(line);
            const std::string off = XMLDoc::GetAttributeValue(offsetNode, "Off");
            if (off.empty()) {
                VIDEO_LOG_LOCATED("Unable to get Off attribute");
                return false;
            }
            location.m_nPosition = DecimalValue(off);
            VXLogPPDebugF("Offset source index = %d, page = %d, line = %d, pos = %d", sourceIndex,
                          location.m_nPage, location.m_nLine, location.m_nPosition);

            if (page == beginPage && line == beginLine) {
                VIDEO_LOG_LOCATED("Begin location found");
                source.m_nBeginLocation = counter;
                location.m_bSourceBegin = 1;
            }
            bool duplicate = false;
            if (page == endPage && line == endLine) {
                // The last line first stores its own index here. If its "-end" repeat follows,
                // counter has moved on and the value becomes the next index: with lines at 0, 1
                // and 2 it ends as 3, which in the last source is the end record.
                source.m_nEndLocation = counter;
                location.m_bSourceEnd = 1;
                duplicate = id.find("-end") != std::string::npos;
                VXLogPPDebugF("End location found - Is duplicate = %d", duplicate ? 1 : 0);
            }
            // The writers repeat a source's last line as "-end": it marks the end and is not
            // a location of its own.
            if (duplicate) continue;
            m_locations.push_back(location);
            // A new page starts as (-1, -1): its first location sets both numbers, later ones move
            // only the second. Locations 4, 5 and 6 on page 12 give (4, 6). A page that continues
            // in the next source keeps its one entry.
            std::pair<int, int>& pageEntry = m_pageIndex.try_emplace(location.m_nPage, -1, -1).first->second;
            if (pageEntry.first == -1) pageEntry.first = counter;
            pageEntry.second = counter;
            ++counter;
        }
    }

    // The end record copies the last location, so it still leads to that location's source. With
    // three locations it gets index 3 and the list has size 4. It is not entered in m_pageIndex.
    CVideoLocation end = m_locations.empty() ? CVideoLocation() : m_locations.back();
    end.m_nIndex = static_cast<int>(m_locations.size());
    end.m_bEnd = 1;
    end.m_bSourceEnd = 1;
    m_locations.push_back(end);
    // Marked after the copy, so the end record does not inherit the flag. If no location was read,
    // the end record is at the front and is both first and end.
    m_locations.front().m_bFirst = 1;
    if (!m_sources.empty()) {
        m_sources.front().m_bFirstSource = true;
        m_sources.back().m_bLastSource = true;
    }
    return true;
}

bool CHistoricalVideoDocument::DecodeOffset(const std::string& id, long& page, long& line) {
    VXLogPPDebug("bool CHistoricalVideoDocument::DecodeOffset(const std::string&, long&, long&)");
    const std::size_t at = id.find("Line");
    if (at == std::string::npos) {
        VXLogPPDebugF("Invalid CHistoricalVideoDocument::DecodeOffset input %s", id.c_str());
        return false;
    }
    const long number = std::strtol(id.c_str() + at + 4, nullptr, 10);
    page = number / 100;
    line = number % 100;
    return true;
}

long CHistoricalVideoDocument::FindVideoLocationIndex(long page, long line) const {
    VXLogPPDebug("long CHistoricalVideoDocument::FindVideoLocationIndex(long, long)");
    const long endIndex = m_locations.empty() ? 0 : static_cast<long>(m_locations.size()) - 1;
    const auto found = m_pageIndex.lower_bound(ClampToInt(page));
    if (found == m_pageIndex.end()) {
        VXLogPPDebugF("Page %ld, line %ld outside of video range. Returning Offset to last video location.",
                      page, line);
        return endIndex;
    }
    const auto [first, last] = found->second;
    VXLogPPDebugF("Searching page %d, Begin index %d, End index %d", found->first, first, last);
    long result = first;
    for (long i = first; i <= last && i < endIndex; ++i) {
        const CVideoLocation& location = m_locations[static_cast<std::size_t>(i)];
        // Entries at position 0 are passed over, though the page's first one remains the starting
        // answer.
        if (location.m_nPosition == 0) continue;
        if (location.m_nLine >= line) break;
        result = i;
    }
    result = std::min(result, endIndex);
    // A page without an entry was matched to a later page above; the answer is then the start of
    // the list. With pages 5 and 9 known, asking for 7 gives index 0.
    if (result >= 0 && m_locations[static_cast<std::size_t>(result)].m_nPage > page) result = 0;
    VXLogPPDebugF("Found index = %ld", result);
    return result;
}

CVideoLocation& CHistoricalVideoDocument::GetVideoLocation(long page, long line, long /*offset*/) {
    VXLogPPDebug("CVideoLocation& CHistoricalVideoDocument::GetVideoLocation(long, long, long)");
    return GetVideoLocationByOffset(FindVideoLocationIndex(page, line));
}

// An index outside the list gives the last element, which after a complete load is the end record,
// so callers need no range check of their own.
CVideoLocation& CHistoricalVideoDocument::GetVideoLocationByOffset(long index) {
    VXLogPPDebug("CVideoLocation& CHistoricalVideoDocument::GetVideoLocationByOffset(long)");
    if (m_locations.empty()) {
        m_nullLocation = CVideoLocation();
        return m_nullLocation;
    }
    if (index < 0 || index >= static_cast<long>(m_locations.size())) return m_locations.back();
    return m_locations[static_cast<std::size_t>(index)];
}

CVideoLocation& CHistoricalVideoDocument::GetFirstVideoLocation() {
    VXLogPPDebug("CVideoLocation& CHistoricalVideoDocument::GetFirstVideoLocation()");
    return GetVideoLocationByOffset(0);
}

CVideoLocation& CHistoricalVideoDocument::GetLastVideoLocation() {
    VXLogPPDebug("CVideoLocation& CHistoricalVideoDocument::GetLastVideoLocation()");
    // After a complete load this is the end record, not the last synchronised line. An empty list
    // passes -1, which the callee catches.
    return GetVideoLocationByOffset(static_cast<long>(m_locations.size()) - 1);
}

CVideoLocation& CHistoricalVideoDocument::GetNextVideoLocation(const CVideoLocation& location) {
    VXLogPPDebug("CVideoLocation& CHistoricalVideoDocument::GetNextVideoLocation(const CVideoLocation&)");
    // The end record follows itself, so a loop over locations has to stop on m_bEnd. From index 2
    // of three locations the next is 3, the end record.
    if (location.m_bEnd) return GetLastVideoLocation();
    return GetVideoLocationByOffset(static_cast<long>(location.m_nIndex) + 1);
}

CVideoSource& CHistoricalVideoDocument::GetVideoSource(const CVideoLocation& location) {
    VXLogPPDebug("CVideoSource& CHistoricalVideoDocument::GetVideoSource(const CVideoLocation&)");
    if (location.m_nSourceIndex < 0 || location.m_nSourceIndex >= static_cast<int>(m_sources.size())) {
        m_nullSource = CVideoSource();
        return m_nullSource;
    }
    return m_sources[static_cast<std::size_t>(location.m_nSourceIndex)];
}

CVideoLocation& CHistoricalVideoDocument::GetVideoSourceEndLocation(const CVideoSource& source) {
    VXLogPPDebug("CVideoLocation& CHistoricalVideoDocument::GetVideoSourceEndLocation(const CVideoSource&)");
    // An m_nEndLocation outside the list yields the last element through the callee's range check.
    return GetVideoLocationByOffset(source.m_nEndLocation);
}
