#pragma once
#include <string>
#include <vector>

namespace cliptest {

// What a media file holds, read back through libav.
struct MediaProbe {
    bool opened = false;
    std::string format;                     // the demuxer's name
    double durationSeconds = 0;             // the container's duration
    std::vector<int> frameNumbers;          // numbers stamped into the decoded pictures, in order
    std::vector<double> frameTimes;         // their times in seconds
    std::vector<std::string> videoPackets;  // the video packets' data, in order
    int audioPackets = 0;
};

MediaProbe probeMedia(const std::string& path);

}  // namespace cliptest
