#pragma once
#include <atomic>
#include <cstdint>
#include <string>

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

// Copies the stretch [startMs, endMs) of the source (times from the beginning of the source)
// into the target, frame-accurate. When the start falls on a key frame the packets are copied;
// otherwise the video is decoded from the key frame before the start and encoded again with the
// source's codec, size and frame rate from the frame at the start on. The clip's times start at
// 0. The container is the source's (never guessed from the target's name). The clip is written
// to a temporary file beside the target and renamed over it only on success: a failure or a stop
// leaves the target as it was. `stop` may be null.
int cut(const std::string& source, const std::string& target, std::int64_t startMs, std::int64_t endMs,
        const std::atomic<bool>* stop = nullptr);

// Recompresses the samples from the first at or after the start to the last before the end to
// WMV2 video and WMA2 audio in ASF, times not shifted. Refuses a source whose duration reads 0.
// The same temporary-file rule as cut.
int transcode(const std::string& source, const std::string& target, std::int64_t startMs, std::int64_t endMs,
              const std::atomic<bool>* stop = nullptr);

// A text for a result code.
std::string describeResult(int result);

// True when libav here can read ASF and decode and encode WMV2 and WMA2 (checked once).
bool windowsMediaSupported();

// The versions of the libav libraries, for a log banner ("libavformat 60.16.100, ...").
std::string libraryVersions();

}  // namespace plat::media
