#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Short clips written with libav's encoders: a picture in YUV 4:2:0 at a fixed frame rate and a
// sound, interleaved as the muxer wants them. The test clips and the sample video are made here.
namespace testsupport {

struct ClipEncoding {
    std::string muxer;         // libav's muxer name: "mpeg" (program stream), "asf"
    std::string videoEncoder;  // libav's encoder names: "mpeg1video", "wmv2"
    std::string audioEncoder;  // "mp2", "wmav2"
    int width = 160;           // even
    int height = 120;          // even
    int fps = 25;
    int gopSize = 12;  // pictures from one key picture to the next
    int videoBitRate = 400000;
    // A fixed quantiser for every picture instead of the bit rate's (0: none), which keeps a
    // still picture's text sharp and its file small.
    int fixedQuantiser = 0;
    int sampleRate = 44100;
    int channels = 2;
    int audioBitRate = 128000;
    std::vector<std::pair<std::string, std::string>> muxOptions;  // given to the muxer's header
    int frames = 0;            // pictures
    std::int64_t samples = 0;  // sound samples of each channel
};

// Fills picture `frame` (from 0): planes[0] is the luma plane, planes[1] and planes[2] the
// chroma planes of half the width and height; a plane's lines are lineSizes[i] bytes apart.
using DrawPicture = std::function<void(unsigned char* const planes[3], const int lineSizes[3], int frame)>;
// The sound at sample `n` (from 0), from -1 to 1, the same on every channel.
using SoundAt = std::function<double(std::int64_t n)>;

// Draws `number` into the top 16 rows of a picture at least 160 wide: 16 blocks of 10 pixels,
// black for 0 and white for 1, the lowest bit at the left, for checking where a cut clip
// starts and ends.
void drawFrameNumber(unsigned char* const planes[3], const int lineSizes[3], int number);
// Reads that number back from a decoded picture's luma plane.
int readFrameNumber(const unsigned char* luma, int lineSize);

// Writes the clip; false with the reason in `error` when libav refuses.
bool encodeClip(const std::string& path, const ClipEncoding& encoding, const DrawPicture& draw,
                const SoundAt& sound, std::string& error);

}  // namespace testsupport
