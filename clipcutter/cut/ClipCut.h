#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Cutting clips out of media files over libav, without windows or Qt, for the clip utility and
// the viewer's clip jobs.
namespace plat::media {

// Results: 0 success, otherwise a negative code (a libav error code, or one of these).
inline constexpr int kCutStopped = -1001;         // the stop request was seen
inline constexpr int kCutNoVideo = -1002;         // the source has no video stream
inline constexpr int kCutNoKeyFrame = -1003;      // no key frame at or before the start
inline constexpr int kCutBadRange = -1004;        // start negative or end not after the start
inline constexpr int kCutMissingCodec = -1005;    // a stream has no decoder or encoder here
inline constexpr int kCutZeroDuration = -1006;    // the source's duration reads 0
inline constexpr int kCutNoMappedStream = -1007;  // no stream of the source can be written
inline constexpr int kCutTargetIsSource = -1008;  // the target is the source file itself
inline constexpr int kCutStartPastEnd = -1009;    // the start is at or past the end of the source
inline constexpr int kCutNoFrame = -1010;         // no frame of the source falls in the range

// What a cut tells beyond its result code, for a person reading a console or a log.
struct CutReport {
    std::string error;  // a failure in words, naming the file or the times concerned; empty on success
    std::string note;   // set when the source ended before the clip's end and the clip was cut there
};

// Copies the stretch [startMs, endMs) of the source (times from the beginning of the source)
// into the target, frame-accurate. When the start falls on a key frame the packets are copied;
// otherwise the video is decoded from the key frame before the start and encoded again with the
// source's codec, size and frame rate from the frame at the start on. The clip's times start at
// 0 at its first frame, and its audio keeps its place against the pictures. The container is the
// source's (never guessed from the target's name). The clip is written to a temporary file
// beside the target and renamed over it only on success: a failure or a stop leaves the target
// as it was. A clip without a frame is a failure (kCutStartPastEnd when the source's data end
// before the start, kCutNoFrame otherwise); a range that runs past the end of the source's data
// is cut to that end, which the log and the report's note say. A target that is the source file
// (by any name or link) is refused. `stop` and `report` may be null.
int cut(const std::string& source, const std::string& target, std::int64_t startMs, std::int64_t endMs,
        const std::atomic<bool>* stop = nullptr, CutReport* report = nullptr);

// Recompresses the samples from the first at or after the start to the last before the end to
// WMV2 video and WMA2 audio in ASF, times not shifted. Refuses a source whose duration reads 0.
// A Windows Media stream address ("mms:...") is read over MMS through HTTP, else over TCP. The
// same rules as cut for the temporary file, empty clips, ranges past the end and the target.
int transcode(const std::string& source, const std::string& target, std::int64_t startMs, std::int64_t endMs,
              const std::atomic<bool>* stop = nullptr, CutReport* report = nullptr);

// The addresses libav is asked to open for a source, in order: a Windows Media stream address
// "mms:..." (the scheme in any letter case) as "mmsh:..." and then "mmst:...", for libav has no
// "mms" protocol of its own; anything else as it is.
std::vector<std::string> openableAddresses(const std::string& source);

// Where to ask a player to seek so that it starts at the last key frame at or before `ms`, for a
// player that seeks as Qt's FFmpeg back end does (libav's seek, then pictures from the first key
// frame read after it, those before the place asked for left out). A source sought by its bytes
// (an MPEG program or transport stream) lands inside a group of pictures, so that the first key
// frame read lies after `ms`, up to a whole group later: the place given lies a few frames before
// the key frame at or before `ms`. Any other source, one without a key frame at or before `ms`
// and one that cannot be read get `ms` itself. Times are the source's own, in milliseconds. The
// last source stays open for the next call (opened again when its file changes). Safe from any
// thread.
std::int64_t seekPlace(const std::string& source, std::int64_t ms);

// A text for a result code.
std::string describeResult(int result);

// True when libav here can read ASF and decode and encode WMV2 and WMA2 (checked once).
bool windowsMediaSupported();

// The versions of the libav libraries, for a log banner ("libavformat 60.16.100, ...").
std::string libraryVersions();

}  // namespace plat::media
