/*
 * Turns a transcript's video synchronisation, an XML document, into sources with timed points, and
 * writes these as a binary file that starts with VIDEONOTE1. LoadVideoData combines the document
 * with the transcript file and fills a CCaseVideoData; WriteVideoFile then writes that data and
 * has BuildTimeTable open the transcript again to count the lines between points.
 * ReadCaseVideoSources is the lighter path that reads just labels, paths and the GUID, and
 * CopyCaseVideoFile fetches the video file itself. An absent or unloadable document gives false,
 * while a broken structure inside a loaded one makes LoadVideoData throw an invalid-data failure.
 */
#include "exchange/CaseVideoData.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundleTranscript.h"
#include "controllers/core/VideoLocationDoc.h"
#include "devkit/VXLogger.h"
#include "exchange/CaseExportException.h"
#include "exchange/PubCaseExportBase.h"
#include "foundation/xml/XMLDoc.h"
#include "platform/fs/FileSystem.h"
#include "transcript/container/NumberedLine.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "transcript/container/TranscriptPage.h"

namespace {

// The number of pages a layout may describe, and of points a source may hold: bounds on
// outside input before anything is allocated for it.
constexpr std::size_t kMaxLayoutPages = 65535;
// 4 << 20 is 4,194,304 points; the count is checked against it before the vector reserves room.
constexpr std::size_t kMaxSourcePoints = 4u << 20;

// Splits at either kind of slash, since the stored paths may use backslashes whatever the
// platform: "C:\Video\a.mpg" gives "a.mpg". A path without a separator is returned whole.
std::string FileNamePart(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A time offset (milliseconds, 32 bits) read as a decimal: a value beyond that range counts as
// its nearest end, so that differences of offsets stay within 64 bits.
std::int32_t Offset(const std::string& text) {
    // strtol gives 0 for text without a leading number, so a missing or unreadable offset counts
    // as time 0.
    return static_cast<std::int32_t>(std::clamp<long>(std::strtol(text.c_str(), nullptr, 10),
                                                      std::numeric_limits<std::int32_t>::min(),
                                                      std::numeric_limits<std::int32_t>::max()));
}

int CountLines(const CTranscriptPage* page) {
    int count = 0;
    for (CNumberedLine* line = page->GetFirstLine(); line; line = line->GetNext()) ++count;
    return count;
}

// An element with the given ID: through the document's declared IDs, else by a walk over the
// elements' "ID" attributes (documents without a DTD declare none).
XmlNodePtr FindById(XMLDoc& doc, const std::string& id) {
    // An empty ID has to stop here, because the walk below would match it with the first element
    // whose ID attribute reads as empty.
    if (id.empty()) return {};
    if (XmlNodePtr node = doc.GetNodeFromID(id)) return node;
    // The walk keeps its own stack, so deep nesting doesn't use up the call stack. Children are
    // pushed last to first and therefore popped in document order; with duplicate IDs the first
    // element in the document wins.
    std::vector<XmlNodePtr> stack;
    if (XmlNodePtr root = doc.GetDocumentElement()) stack.push_back(root);
    while (!stack.empty()) {
        XmlNodePtr node = stack.back();
        stack.pop_back();
        if (XMLDoc::GetAttributeValue(node, "ID") == id) return node;
        for (XmlNodePtr child = node.lastChild(); child; child = child.previousSibling())
            if (child.type() == plat::xml::NodeType::Element) stack.push_back(child);
    }
    return {};
}

// Looks at direct children only and returns the first element of that name, or a null node.
XmlNodePtr Child(const XmlNodePtr& node, const char* name) {
    for (XmlNodePtr child = node.firstChild(); child; child = child.nextSibling())
        if (child.type() == plat::xml::NodeType::Element && child.name() == name) return child;
    return {};
}

// The point's ID as the layout's Line nodes carry it: "Off-" removed, cut before the last "-".
std::string LineNodeId(const std::string& pointId) {
    // "Off-Line0312-1" becomes "Line0312". The prefix goes first, so that its own dash can't be
    // taken for the last one when the ID has no suffix.
    std::string id = pointId;
    if (id.rfind("Off-", 0) == 0) id.erase(0, 4);
    const std::size_t dash = id.rfind('-');
    if (dash != std::string::npos) id.erase(dash);
    return id;
}

// The transcript's GUID: the synchronisation this system writes has the summary root
// "BinderTranscriptInfo" itself, so its head is the root's own "Transcript/Head/GUID".
std::string TranscriptGuidOf(const XmlNodePtr& root) {
    XmlNodeListPtr guids = XMLDoc::SelectNodes(root, "BinderTranscriptInfo/Transcript/Head/GUID");
    if ((!guids || guids.length() == 0) && root.name() == "BinderTranscriptInfo")
        guids = XMLDoc::SelectNodes(root, "Transcript/Head/GUID");
    return guids && guids.length() > 0 ? XMLDoc::GetNodeText(guids.item(0)) : std::string();
}

// A source's label and file, and the transcript it plays.
void ReadSourceHead(const XmlNodePtr& node, const std::string& guid, CCaseVideo& video) {
    if (XmlNodePtr label = Child(node, "MediaLabel")) video.mediaLabel = XMLDoc::GetNodeText(label);
    // The video file's path is the source's "Source" attribute; a "Source" child element is
    // read when the attribute is missing.
    video.sourcePath = XMLDoc::GetAttributeValue(node, "Source");
    if (video.sourcePath.empty())
        if (XmlNodePtr source = Child(node, "Source")) video.sourcePath = XMLDoc::GetNodeText(source);
    video.transcriptGuid = guid;
}

}  // namespace

// The list is cleared first, so a false result never leaves sources of an earlier call behind.
// False also covers a readable document that lists no source. Points, offsets and durations are
// not read here and keep their defaults.
bool ReadCaseVideoSources(const std::string& documentPath, std::vector<CCaseVideo>& sources) {
    sources.clear();
    if (!plat::fs::exists(documentPath)) return false;
    XMLDoc doc;
    if (!doc.Load(documentPath)) return false;
    const XmlNodePtr root = doc.GetDocumentElement();
    if (!root) return false;
    const std::string guid = TranscriptGuidOf(root);
    const XmlNodeListPtr nodes = XMLDoc::SelectNodes(root, "VideoEx/VideoSources/VideoSource");
    for (std::size_t s = 0; nodes && s < nodes.length(); ++s) {
        const XmlNodePtr node = nodes.item(s);
        if (!node) continue;
        CCaseVideo video;
        ReadSourceHead(node, guid, video);
        sources.push_back(std::move(video));
    }
    return !sources.empty();
}

bool CopyCaseVideoFile(const CCaseVideo& source, const std::string& transcriptGuid,
                       const std::string& destination) {
    // A copyFile result of 0 means success. The path recorded in the source is tried first, and
    // the remembered folder only when that copy fails.
    if (plat::fs::copyFile(source.sourcePath, destination, false) == 0) return true;
    // The drive root of the program has no counterpart here; the folder remembered for the
    // transcript, where the player found the video, is tried next.
    std::string locations;
    if (CBundleManager* manager = GetBundleManager()) locations = manager->GetApplicationDataFolder();
    if (locations.empty()) return false;
    if (locations.back() != '/' && locations.back() != '\\') locations += "/";
    CVideoLocationDoc doc(locations + CVideoLocationDoc::kFileName);
    // The source's own GUID selects the folder; the transcriptGuid parameter counts only when the
    // source carries none.
    std::string folder = doc.GetLocation(source.transcriptGuid.empty() ? transcriptGuid : source.transcriptGuid);
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    // A folder made up of separators alone has been trimmed to nothing by now and is treated like
    // one that was not remembered.
    if (folder.empty()) return false;
    const std::string stored = folder + "/" + FileNamePart(source.sourcePath);
    return plat::fs::exists(stored) && plat::fs::copyFile(stored, destination, false) == 0;
}

bool ParseVideoLineId(const std::string& id, int& pageIndex, int& lineIndex) {
    pageIndex = 0;
    lineIndex = 0;
    std::string text = id;
    const std::size_t dash = text.rfind('-');
    if (dash != std::string::npos) text.erase(dash);
    // The argument is a set of characters, not a prefix: leading characters from it are skipped in
    // whatever order they come, up to the first digit.
    const std::size_t start = text.find_first_not_of("Off-Line");
    text = start == std::string::npos ? std::string() : text.substr(start);
    // Nine digits at most leave seven for the page index, so atoi stays within the range of int.
    if (text.size() < 2 || text.size() > 9) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    lineIndex = std::atoi(text.substr(text.size() - 2).c_str());
    pageIndex = text.size() > 2 ? std::atoi(text.substr(0, text.size() - 2).c_str()) : 0;
    return true;
}

// Returns true only when at least one source was read. Data is cleared at the start but filled
// step by step, so after a false result or an exception it may hold the page layout without all
// sources; callers should use it only on true.
bool CPubCaseExportBase::LoadVideoData(const CPubBundleTranscript& record, CCaseVideoData& data) {
    data.Clear();
    // The GUID becomes part of two file paths below, so it has to pass IsSafeExportId before
    // either is built.
    if (!m_bundle || !IsSafeExportId(record.m_strGUID)) return false;
    const std::string documentPath = BundlePath("Video", record.m_strGUID, ".xml");
    const std::string transcriptPath = BundlePath("Transcripts", record.m_strGUID, ".ptx");
    if (!plat::fs::exists(documentPath)) return false;
    XMLDoc doc;
    if (!doc.Load(documentPath)) return false;
    const XmlNodePtr root = doc.GetDocumentElement();
    if (!root) return false;

    if (!CTXSessionMgr::IsFileIntact(transcriptPath.c_str())) return false;
    CTXSessionMgr sessions;
    CTXFile* file = sessions.OpenSession(transcriptPath.c_str(), nullptr);
    if (!file) return false;
    // Closes the session on each way out of the function, including the invalid-data exceptions
    // thrown further down. It is declared after sessions and is thus destroyed before it, while
    // the manager still exists.
    struct Closer {
        CTXSessionMgr& sessions;
        CTXFile*& file;
        ~Closer() { sessions.CloseSession(file); }
    } closer{sessions, file};

    // The layout: lines per page, and the position of each Line node among all of them.
    std::map<std::string, int> linePositions;
    const XmlNodeListPtr pages = XMLDoc::SelectNodes(root, "Transcript/Body/Layout/Page");
    const std::size_t pageCount = pages ? pages.length() : 0;
    // Checked before linesPerPage is sized from the count.
    if (pageCount > kMaxLayoutPages) ThrowCaseExportInvalidData(__FILE__, __LINE__);
    data.pageCount = static_cast<std::int32_t>(pageCount);
    data.linesPerPage.assign(pageCount, 0);
    int position = 0;
    for (std::size_t i = 0; i < pageCount; ++i) {
        const XmlNodePtr page = pages.item(i);
        if (!page) ThrowCaseExportInvalidData(__FILE__, __LINE__);
        int lines = 0;
        for (XmlNodePtr child = page.firstChild(); child; child = child.nextSibling()) {
            if (child.type() != plat::xml::NodeType::Element || child.name() != "Line") continue;
            ++lines;
            // emplace keeps the first position when an ID occurs twice, but position++ is
            // evaluated either way, so later lines keep their true place. After a first page of 25
            // lines, the first line of the second page has position 25.
            linePositions.emplace(XMLDoc::GetAttributeValue(child, "ID"), position++);
        }
        // The file format gives each page one byte, so the count stops at 255; a page of 300 lines
        // would otherwise wrap to 44. The positions collected above are not capped.
        data.linesPerPage[i] = static_cast<std::uint8_t>(lines > 255 ? 255 : lines);
    }

    const std::string guid = TranscriptGuidOf(root);
    const XmlNodeListPtr sources = XMLDoc::SelectNodes(root, "VideoEx/VideoSources/VideoSource");
    const std::size_t sourceCount = sources ? sources.length() : 0;
    for (std::size_t s = 0; s < sourceCount; ++s) {
        const XmlNodePtr node = sources.item(s);
        if (!node) ThrowCaseExportInvalidData(__FILE__, __LINE__);
        CCaseVideo video;
        ReadSourceHead(node, guid, video);
        const XmlNodePtr offsets = Child(node, "Offsets");
        if (offsets) {
            // StartID and EndID name elements elsewhere in the document whose "Off" attributes
            // hold the times: 5000 and 65000 give a duration of 60000. An ID that finds no element
            // counts as time 0.
            const XmlNodePtr start = FindById(doc, XMLDoc::GetAttributeValue(offsets, "StartID"));
            const XmlNodePtr end = FindById(doc, XMLDoc::GetAttributeValue(offsets, "EndID"));
            video.startOffset = start ? Offset(XMLDoc::GetAttributeValue(start, "Off")) : 0;
            const std::int32_t endOffset = end ? Offset(XMLDoc::GetAttributeValue(end, "Off")) : 0;
            // The difference of two 32-bit offsets, kept within 32 bits.
            video.duration = static_cast<std::int32_t>(std::clamp<std::int64_t>(
                std::int64_t(endOffset) - video.startOffset, std::numeric_limits<std::int32_t>::min(),
                std::numeric_limits<std::int32_t>::max()));
        }
        const XmlNodeListPtr points =
            offsets ? XMLDoc::SelectNodes(node, "Offsets/Offset") : XmlNodeListPtr();
        // A source without an Offsets element still has the default, null list here, and that one
        // source ends the whole load.
        if (!points) ThrowCaseExportInvalidData(__FILE__, __LINE__);
        const std::size_t pointCount = points.length();
        if (pointCount > kMaxSourcePoints) ThrowCaseExportInvalidData(__FILE__, __LINE__);
        video.points.reserve(pointCount);
        for (std::size_t p = 0; p < pointCount; ++p) {
            const XmlNodePtr point = points.item(p);
            if (!point) ThrowCaseExportInvalidData(__FILE__, __LINE__);
            const std::string id = XMLDoc::GetAttributeValue(point, "ID");
            CCaseVideoPoint entry;
            entry.time = Offset(XMLDoc::GetAttributeValue(point, "Off"));
            // An ID that can't be parsed leaves both indexes at 0, which puts the point on the
            // first line of the page at index 0.
            ParseVideoLineId(id, entry.pageIndex, entry.lineIndex);
            entry.pageNumber =
                static_cast<std::int32_t>(file->GetPageNumber(static_cast<unsigned>(entry.pageIndex)));
            entry.lineNumber = entry.lineIndex + 1;
            if (p == 0) {
                // Only the first point places the source among all lines of the layout. If its
                // Line node is unknown, 25 lines per page are assumed: page index 3 and line index
                // 12 give 3 * 25 + 12 = 87.
                const auto found = linePositions.find(LineNodeId(id));
                video.firstLineIndex =
                    found != linePositions.end() ? found->second : entry.pageIndex * 25 + entry.lineIndex;
            }
            // Overwritten by each point, so it ends as the time of the last point in document
            // order, which need not be the largest.
            video.lastTime = entry.time;
            video.points.push_back(entry);
        }
        data.sources.push_back(std::move(video));
    }
    return !data.sources.empty();
}

// CCaseExportVID ---------------------------------------------------------------------------------

std::vector<std::uint32_t> CCaseExportVID::BuildTimeTable(const CCaseVideo& source,
                                                          const std::string& transcriptPath) {
    std::vector<std::uint32_t> table;
    CTXSessionMgr sessions;
    CTXFile* file = CTXSessionMgr::IsFileIntact(transcriptPath.c_str())
                        ? sessions.OpenSession(transcriptPath.c_str(), nullptr)
                        : nullptr;
    // The page of the previous point stays held between rounds, so its lines are counted once and
    // it is released only when a point moves to another page.
    CTranscriptPage* current = nullptr;
    int currentIndex = -1;
    int currentLines = 0;
    std::uint32_t previousTime = 0;
    int previousLine = 0;
    bool first = true;
    // The page a point stands on; a page the file cannot give ends the table where it is.
    auto pageOfPoint = [&](const CCaseVideoPoint& point) {
        CTranscriptPage* page = file->GetPage(static_cast<unsigned>(point.pageIndex));
        if (!page) {
            VXLogPPErrorF(
                "Averted an attempt to dereference a null pointer in "
                "CCaseExportVID::WriteVideoFilesSection\t%s %d %s",
                __FILE__, __LINE__, "BuildTimeTable");
        }
        return page;
    };
    for (const CCaseVideoPoint& point : source.points) {
        const std::uint32_t time = static_cast<std::uint32_t>(point.time);
        if (file) {
            long skipped = 0;
            if (!current) {
                current = pageOfPoint(point);
                if (!current) break;
                currentIndex = point.pageIndex;
                currentLines = CountLines(current);
                // The lines before the first point belong to no point.
                if (!first) skipped = point.lineIndex - previousLine - 1;
            } else if (point.pageIndex == currentIndex) {
                // Counts the lines strictly between the two points. Two points on the same line
                // give -1, which adds no filler.
                skipped = point.lineIndex - previousLine - 1;
            } else {
                file->ReleasePage(current);
                current = nullptr;
                skipped = std::max(0, currentLines - previousLine - 1);
                for (int between = currentIndex + 1; between < point.pageIndex; ++between) {
                    CTranscriptPage* page = file->GetPage(static_cast<unsigned>(between));
                    if (page) {
                        skipped += CountLines(page);
                        file->ReleasePage(page);
                    }
                }
                skipped += point.lineIndex;
                current = pageOfPoint(point);
                if (!current) break;
                currentIndex = point.pageIndex;
                currentLines = CountLines(current);
            }
            // One filler per line skipped since the previous point, before this point's time.
            if (!first && skipped > 0) {
                // Limits what a single gap can add to the table, however far apart the page
                // indexes in the document are.
                if (skipped > 65535) skipped = 65535;
                // The sum of two 32-bit times may exceed 32 bits, so it is formed in 64 bits
                // before halving. All fillers of one gap share this midpoint.
                const std::uint32_t filler =
                    static_cast<std::uint32_t>((static_cast<std::uint64_t>(time) + previousTime) / 2);
                table.insert(table.end(), static_cast<std::size_t>(skipped), filler);
            }
        }
        table.push_back(time);
        previousTime = time;
        previousLine = point.lineIndex;
        first = false;
    }
    // A page is still held unless there was no file, no point, or a page that couldn't be fetched.
    // It goes back before its session is closed.
    if (current) file->ReleasePage(current);
    if (file) sessions.CloseSession(file);
    // The closing entry lies 10000 milliseconds after the last time written. A source without
    // points thus gets a table with just the value 10000.
    table.push_back(previousTime + 10000);
    return table;
}

void CCaseExportVID::WriteVideoFile(const std::string& path, const CCaseVideoData& data,
                                    const std::string& transcriptPath) {
    // The order of the writes is the file format: marker, the value 1, page count, one byte per
    // page, source count, then for each source its label, file name, first line index, entry count
    // and times. There are no separators, so changing a width or the order shifts everything
    // behind it.
    CPubCaseExportBase::RunGuarded([&] {
        CExportFile file;
        file.Open(path);
        // Writes the low byte first whatever the machine's own byte order: 0x0102 becomes 02 01 00
        // 00.
        const auto u32 = [&file](std::uint32_t value) {
            const unsigned char bytes[4] = {
                static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
            file.Write(bytes, 4);
        };
        // Fixed-width text: at most width - 1 characters, filled up with zero bytes so that the
        // last byte is zero. A label in 80 bytes keeps up to 79 characters.
        const auto block = [&file](const std::string& text, std::size_t width) {
            std::string bytes = text.substr(0, width - 1);
            bytes.resize(width, '\0');
            file.Write(bytes);
        };
        file.Write("VIDEONOTE1", 11);  // with its terminating zero byte
        u32(1);
        u32(static_cast<std::uint32_t>(data.pageCount));
        // The page count just written tells how many bytes follow, so linesPerPage must have
        // exactly pageCount entries, as LoadVideoData leaves it.
        file.Write(data.linesPerPage.data(), data.linesPerPage.size());
        u32(static_cast<std::uint32_t>(data.sources.size()));
        for (const CCaseVideo& source : data.sources) {
            block(source.mediaLabel, 80);
            block(FileNamePart(source.sourcePath), 200);
            u32(static_cast<std::uint32_t>(source.firstLineIndex));
            const std::vector<std::uint32_t> table = BuildTimeTable(source, transcriptPath);
            // The count leaves out the closing entry, although the loop below writes it: a table
            // of five values is stored as 4 followed by five times.
            u32(static_cast<std::uint32_t>(table.size() - 1));
            for (std::uint32_t entry : table) u32(entry);
        }
        // Reached only after everything has been written; an exception before this point skips the
        // commit.
        file.Commit();
    });
}
