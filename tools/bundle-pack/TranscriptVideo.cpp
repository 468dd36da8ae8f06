/*
 * Carries a deposition's video synchronisation into a bundle and verifies it there. Adding parses
 * a tab-separated list beside the transcript, writes it through the summary writer as a
 * synchronisation document, and only then sets the media flag on the transcript's record. Checking
 * walks the records, reopens each document, compares its lines with the transcript and looks for
 * the video files next to the package. The two halves share no variables; they meet in the
 * document and the flag, which must agree. Adding needs the transcript to be in the current bundle
 * already.
 */
#include "tools/bundle-pack/TranscriptVideo.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "bundle/manager/BundleManager.h"
#include "bundle/model/PubBundle.h"
#include "exchange/SancTxToXml.h"
#include "printstyles/ThemeManager.h"
#include "transcript/auxdata/AuxDataStream.h"
#include "transcript/auxdata/TXAuxData.h"
#include "transcript/container/TXFile.h"
#include "transcript/container/TXSessionMgr.h"
#include "video/document/HistoricalVideoDocument.h"
#ifdef TESSALY_SAMPLE_VIDEO
#include "tools/make-sample/SampleVideo.h"
#endif

namespace bundlepack {
namespace {

namespace fs = std::filesystem;

// Bounds of a video list: more lines than any deposition has, pages the transcript format can
// hold, and two digits for a line's index in an offset's identifier.
constexpr std::size_t kMaxLines = 100000;
constexpr unsigned long kMaxPageIndex = 65535;
constexpr unsigned long kMaxLine = 100;

// Lines stay in the order of the list file and are passed to the writer in that order, without
// sorting.
struct VideoList {
    std::string source, mediaLabel;
    struct Line {
        std::uint32_t key;  // page index * 100 + the line's index (its number less one)
        std::uint32_t positionMs;
    };
    std::vector<Line> lines;
};

// Keeps empty fields, so callers can rely on the field count: "a", two tabs and "b" give three
// fields, the middle one empty. An empty line would give one empty field.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    for (std::size_t at = 0;;) {
        const std::size_t tab = line.find('\t', at);
        fields.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos) return fields;
        at = tab + 1;
    }
}

// A leading minus is refused because strtoul would wrap it to a large positive value. Empty text
// needs its own test, since it would otherwise pass as 0. A number too big for the type comes back
// as ULONG_MAX and fails the limit. `value` is overwritten even when the result is false.
bool ToNumber(const std::string& text, unsigned long limit, unsigned long& value) {
    char* end = nullptr;
    value = std::strtoul(text.c_str(), &end, 10);
    return !text.empty() && text[0] != '-' && *end == '\0' && value <= limit;
}

// Strict: an unknown word, a wrong field count, a second "Video" line or a line beyond kMaxLines
// stops the reading. "Line" entries may come before the "Video" one. On failure `list` may be
// partly filled.
bool ReadVideoList(const std::string& path, VideoList& list, std::string& error) {
    std::ifstream in(path);
    std::string line;
    bool video = false;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        const std::vector<std::string> fields = SplitTabs(line);
        unsigned long page = 0, number = 0, ms = 0;
        if (fields.size() == 4 && fields[0] == "Video" && !video && !fields[2].empty()) {
            list.source = fields[2];
            list.mediaLabel = fields[3];
            video = true;
        } else if (fields.size() == 4 && fields[0] == "Line" && list.lines.size() < kMaxLines &&
                   ToNumber(fields[1], kMaxPageIndex, page) && ToNumber(fields[2], kMaxLine, number) &&
                   number >= 1 && ToNumber(fields[3], 0x7FFFFFFF, ms)) {
            list.lines.push_back(
                {static_cast<std::uint32_t>(page * 100 + number - 1), static_cast<std::uint32_t>(ms)});
        } else {
            error = path + ": cannot read \"" + line + "\"";
            return false;
        }
    }
    // A file that could not be opened also ends here, as the loop then reads nothing.
    if (!video || list.lines.empty()) {
        error = path + ": no video or no synchronised line";
        return false;
    }
    return true;
}

// Accepts both separators, because the recorded source may be a Windows path: "C:\video\day1.mpg"
// gives "day1.mpg".
std::string FileNameOf(const std::string& source) {
    const std::size_t at = source.find_last_of("\\/");
    return at == std::string::npos ? source : source.substr(at + 1);
}

// `format` must take exactly two strings. Messages with one value end in a spare %s, which prints
// the empty default of `b`. The constant false lets callers report and return in one statement.
bool Fail(const char* format, const std::string& a, const std::string& b = std::string()) {
    std::fprintf(stderr, "bundle-pack: ");
    std::fprintf(stderr, format, a.c_str(), b.c_str());
    std::fprintf(stderr, "\n");
    return false;
}

}  // namespace

bool AddTranscriptVideo(CBundleManager& manager, const std::string& ptx, const std::string& guid,
                        std::string& error) {
    const std::size_t dot = ptx.rfind('.');
    const std::string listPath = (dot == std::string::npos ? ptx : ptx.substr(0, dot)) + ".video";
    if (!fs::exists(listPath)) return true;
    VideoList list;
    // The list is read in full before the bundle is touched, so a bad list leaves no half-written
    // document.
    if (!ReadVideoList(listPath, list, error)) return false;

    const CContentId id(CContentId::kindTranscript, guid);
    CPubBundle* bundle = manager.GetCurrentBundle();
    CPubBundleTranscript record;
    const std::string syncPath = manager.GetTranscriptVideoFile(id);
    if (!bundle || !bundle->GetTranscript(id, record) || syncPath.empty()) {
        error = "the bundle has no transcript " + guid;
        return false;
    }
    // The error_code overload keeps a file system failure from throwing.
    std::error_code ignored;
    fs::create_directories(fs::path(syncPath).parent_path(), ignored);

    CTXSessionMgr sessions;
    CTXFile* tx = sessions.OpenSession(manager.GetTranscriptPath(id).c_str(), nullptr);
    if (!tx) {
        error = "cannot open the bundle's copy of " + ptx;
        return false;
    }
    CTXAuxData aux;
    std::uint16_t mark = 0;
    CAuxDataReader(*tx, *CThemeManager::GetThemeMgr(0)).ReadAuxData(aux, mark, {});
    CSancTxToXmlSuper writer(tx, guid, record.m_strTitle, aux.m_dwTxDate, 0, false);
    bool ok = writer.BeginSummary(syncPath) && writer.AddVideoSource(list.source, 1, list.mediaLabel);
    // After the first failure the remaining offsets are skipped.
    for (const VideoList::Line& line : list.lines) ok = ok && writer.AddOffset(line.key, line.positionMs);
    // The call stands before `&& ok` here and on the next statement so that both closing steps run
    // even after an earlier failure. The session is closed after them because the writer was built
    // on `tx`.
    ok = writer.EndVideoSource() && ok;
    ok = writer.EndSummary() && ok;
    sessions.CloseSession(tx);
    if (!ok) {
        error = "cannot write the synchronisation " + syncPath;
        return false;
    }
    // Set only once the document is complete, since the check rejects a flag without a document.
    // `record` is a local object, so the change reaches the bundle through UpdateTranscript.
    record.m_bIsMediaPresent = true;
    if (!bundle->UpdateTranscript(record)) {
        error = "cannot mark " + guid + " as recorded on video";
        return false;
    }
    return true;
}

bool CheckTranscriptVideos(CBundleManager& manager, const std::string& package, bool sample) {
    CPubBundle* bundle = manager.GetCurrentBundle();
    if (!bundle) return false;
    // Made absolute first because a bare name such as "a.ptz" has an empty parent path.
    const fs::path beside = fs::absolute(package).parent_path();
    int videos = 0;
    // This count and `videoFile` are overwritten by each transcript, which is enough because the
    // sample comparison also demands exactly one transcript with video.
    std::size_t synchronisedLines = 0;
    std::string videoFile;
    for (const auto& [guid, record] : bundle->GetTranscriptMap()) {
        const CContentId id(CContentId::kindTranscript, guid);
        const std::string syncPath = manager.GetTranscriptVideoFile(id);
        const bool synchronised = !syncPath.empty() && fs::is_regular_file(syncPath);
        if (!synchronised && !record.m_bIsMediaPresent) continue;
        if (synchronised != record.m_bIsMediaPresent)
            return Fail(record.m_bIsMediaPresent
                            ? "transcript %s is marked as recorded on video but has no "
                              "synchronisation document%s"
                            : "transcript %s has a synchronisation document but is not marked "
                              "as recorded on video%s",
                        guid);
        CHistoricalVideoDocument document;
        if (!document.Open(id))
            return Fail("the synchronisation of transcript %s (%s) does not read", guid, syncPath);
        // The last location is not counted as a synchronised line, so one line needs two
        // locations, and 8 locations mean 7 lines.
        const std::vector<CVideoLocation>& locations = document.GetVideoLocations();
        if (locations.size() < 2)
            return Fail("the synchronisation of transcript %s has no synchronised line%s", guid);

        CTXSessionMgr sessions;
        CTXFile* tx = sessions.OpenSession(manager.GetTranscriptPath(id).c_str(), nullptr);
        if (!tx) return Fail("transcript %s does not open%s", guid);
        // Equal positions are accepted: 5000 followed by 5000 passes, 5000 followed by 4999 fails.
        // As positions cannot go back, the stored value is also the highest, which the test of the
        // video's length relies on.
        std::map<int, int> lastPosition;  // per video file: the latest position so far
        bool linesOk = true;
        std::string problem;
        for (std::size_t i = 0; i + 1 < locations.size() && linesOk; ++i) {
            const CVideoLocation& location = locations[i];
            std::string text;
            int start = 0;
            // Negative values are caught before the cast to unsigned. The location's line counts
            // from 0 while GetLineText is given a number from 1, hence the + 1.
            if (location.m_nPage < 0 || location.m_nLine < 0 ||
                !tx->GetLineText(static_cast<unsigned>(location.m_nPage), location.m_nLine + 1, text, 256, 0,
                                 start)) {
                problem = "page index " + std::to_string(location.m_nPage) + ", line " +
                          std::to_string(location.m_nLine + 1) + " is not a line of the transcript";
                linesOk = false;
            } else if (lastPosition.count(location.m_nSourceIndex) &&
                       location.m_nPosition < lastPosition[location.m_nSourceIndex]) {
                problem = "the position of page index " + std::to_string(location.m_nPage) + ", line " +
                          std::to_string(location.m_nLine + 1) + " goes back";
                linesOk = false;
            }
            lastPosition[location.m_nSourceIndex] = location.m_nPosition;
        }
        // A bad line ends the loop instead of returning from it, so the session is closed on both
        // outcomes.
        sessions.CloseSession(tx);
        if (!linesOk) return Fail("the synchronisation of transcript %s: %s", guid, problem);

        std::vector<CVideoSource>& sources = document.GetVideoSources();
        for (std::size_t s = 0; s < sources.size(); ++s) {
            const std::string name = FileNameOf(sources[s].m_strSource);
            const fs::path file = beside / name;
            if (!fs::is_regular_file(file)) {
                // A missing video is an error for the sample alone; other packages get a notice
                // and the next source is tried.
                if (sample) return Fail("the video %s is not beside the package (%s)", name, beside.string());
                std::printf("video %s of transcript %s is not beside the package\n", name.c_str(),
                            guid.c_str());
                continue;
            }
#ifdef TESSALY_SAMPLE_VIDEO
            const sample::VideoFileInfo info = sample::InspectVideoFile(file.string());
            if (!info.opened) return Fail("the video %s does not open: %s", file.string(), info.error);
            if (!info.hasVideo || !info.hasAudio)
                return Fail("the video %s lacks its picture or its sound%s", file.string());
            // The source's position in the list is the key used for `lastPosition`. A source
            // without lines has no entry and skips the length test. Seconds are scaled to
            // milliseconds: a 61.5 s video gives 61500 and fails if its last line is at 62000.
            const auto last = lastPosition.find(static_cast<int>(s));
            if (last != lastPosition.end() && info.seconds * 1000 < last->second)
                return Fail("the video %s ends before its last synchronised line%s", file.string());
            std::printf("video %s: %dx%d, %.1f s\n", name.c_str(), info.width, info.height, info.seconds);
#endif
            videoFile = name;
        }
        std::printf("transcript %s: %s, %zu synchronised lines in %zu video files\n", guid.c_str(),
                    record.m_strTitle.c_str(), locations.size() - 1, sources.size());
        ++videos;
        synchronisedLines = locations.size() - 1;
    }
    if (!sample) return true;
#ifdef TESSALY_SAMPLE_VIDEO
    // `expected` may be empty, so it is tested before its lines and file name are compared.
    const std::optional<sample::SampleVideo> expected = sample::DescribeSampleVideo(0);
    if (videos != 1 || !expected || synchronisedLines != expected->lines.size() ||
        videoFile != expected->fileName) {
        std::fprintf(
            stderr,
            "bundle-pack: %d transcripts with video, %zu synchronised lines, video \"%s\"; the sample has "
            "one, %zu lines, \"%s\"\n",
            videos, synchronisedLines, videoFile.c_str(), expected ? expected->lines.size() : 0u,
            expected ? expected->fileName.c_str() : "");
        return false;
    }
#else
    // A build without the sample video code expects a sample that has no transcript with video at
    // all.
    if (videos != 0) return Fail("transcripts with video in a sample made without video%s%s", "");
#endif
    return true;
}

}  // namespace bundlepack
