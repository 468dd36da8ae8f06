#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Test sources made by ffmpeg, and what ffprobe reads back from clips, for the tests of clip
// cutting. Without ffmpeg or ffprobe the functions give empty results and the tests skip.
namespace cliptest {

// Sources of 4 seconds at 30000/1001 frames a second (one at 25), 160x120, a key frame every 12
// frames, each
// picture carrying its frame number in its top rows as testsupport's numbered clips do
// (testsupport::readFrameNumber reads it), and a rising tone, so that no two audio packets hold
// the same bytes.
enum class MadeSource {
    Wmv,      // WMV2 and WMA2 in ASF
    Mpeg,     // MPEG-2 video and MP2 audio in an MPEG-2 program stream
    Mp4,      // H.264 and AAC in MP4
    Mp4At25,  // the same at 25 frames a second
};

// The source's path: made on the first call of a build and kept in the build tree, so that test
// processes after the first reuse it. Empty (with the reason in error) when ffmpeg is missing or
// refuses.
std::string madeSource(MadeSource which, std::string* error = nullptr);

// The path of a program on PATH; empty when it is not installed.
std::string programPath(const std::string& name);

// The code runProgram gives for a program that did not end within the hang bound (and was stopped).
inline constexpr std::uint32_t kHung = 0xFFFFFFFEu;

// Runs a program with host arguments to its end and returns its exit code; its standard output
// and error together in output when given.
std::uint32_t runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         std::string* output = nullptr);

// ffprobe's view of a file with one video and one audio stream: the picture times in
// presentation order, and the audio packets as (time, MD5 of the data), all in seconds.
struct ProbedTimes {
    std::vector<double> pictures;
    std::vector<std::pair<double, std::string>> audio;
};
ProbedTimes probeTimes(const std::string& path);

// How far a clip's sound moved against its pictures, in milliseconds: the distance from the
// clip's first picture (source frame `firstFrame`) to its first audio packet, less the distance
// between the same two in the source, where that packet is found by its data. A huge value when
// the packet is not found.
double audioShiftMs(const ProbedTimes& source, const ProbedTimes& clip, int firstFrame);

}  // namespace cliptest
