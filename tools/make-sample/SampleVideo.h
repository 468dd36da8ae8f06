#pragma once
#include <optional>
#include <string>
#include <vector>

// The sample case's video deposition: which deposition was recorded, when each of its lines is
// spoken, and the video file itself, made here over libav.
namespace sample {

// One synchronised line: its page's index (the page's position in the transcript, from 0), its
// number in the margin and when it is spoken, in milliseconds from the start of the video.
struct SampleVideoLine {
    unsigned pageIndex = 0;
    unsigned line = 0;
    int positionMs = 0;
};

struct SampleVideo {
    std::string fileName;    // the video file beside the package, e.g. "Vesey-Deposition.mpg"
    std::string source;      // the path the synchronisation records (only its name is looked for)
    std::string mediaLabel;  // the label of the disc the video came on
    std::string caption;     // the witness's name, shown in the picture
    int durationMs = 0;
    std::vector<SampleVideoLine> lines;
};

// The video of deposition `index` (as numbered by DescribeDeposition), or nothing for a
// deposition that was not recorded on video. One sample deposition is: the plaintiff's.
std::optional<SampleVideo> DescribeSampleVideo(int index);

// Writes the video: MPEG-1 video of 320 x 240 at 25 frames a second and MPEG audio in an MPEG
// program stream. The picture shows the witness's name, a running clock (minutes, seconds,
// tenths) and the page and line being spoken, as printed in the transcript; its top 16 rows at
// the left hold the frame's number as 16 blocks of 10 pixels (black 0, white 1, the lowest bit at
// the left), as clip checks read it. The sound is a quiet tone with a short higher beep where
// each line begins. False with the reason in `error` when libav refuses.
bool WriteSampleVideo(const std::string& path, const SampleVideo& video, std::string& error);

// Writes the video of deposition `index` as `video.fileName` into `folder` and, beside the
// transcript "<base>.ptx", "<base>.video", which bundle-pack reads to give the transcript its
// synchronisation: tab-separated lines "Video <file name> <source> <media label>" and, for each
// synchronised line, "Line <page index> <line> <milliseconds>". True without writing anything
// for a deposition without video.
bool WriteSampleVideoFiles(int index, const std::string& folder, const std::string& base, std::string& error);

// What a look at a video file finds.
struct VideoFileInfo {
    bool opened = false;
    bool hasVideo = false;
    bool hasAudio = false;
    int width = 0, height = 0;
    double seconds = 0;  // the container's duration
    std::string error;   // why it did not open
};
VideoFileInfo InspectVideoFile(const std::string& path);

}  // namespace sample
