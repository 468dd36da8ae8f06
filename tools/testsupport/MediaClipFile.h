#pragma once
#include <string>

#include "tools/testsupport/ClipEncoder.h"

namespace testsupport {

// Short test clips made with libav's encoders: a moving picture (160x120 unless asked otherwise) at
// 25 frames a second with a sine tone.
enum class ClipFormat {
    Mpeg,  // MPEG-1 video and MP2 audio in an MPEG program stream (.mpg)
    Wmv,   // WMV2 video and WMA2 audio in ASF (.wmv)
};

// Writes a clip of that many seconds; false with the reason in error when libav refuses.
bool writeMediaClip(const std::string& path, ClipFormat format, double seconds, std::string* error = nullptr);

// The picture size and video bit rate of a clip (even sizes, at least 160x120 for the numbers).
struct MediaClipSize {
    int width = 160;
    int height = 120;
    int videoBitRate = 400000;
};

// As writeMediaClip, at that size.
bool writeMediaClip(const std::string& path, ClipFormat format, double seconds, const MediaClipSize& size,
                    std::string* error = nullptr);

// Clips whose frames carry their number, for checking where a cut clip starts and ends.
struct NumberedClipOptions {
    int gopSize = 12;  // frames from one key frame to the next
};

// As writeMediaClip, but the top 16 rows of each picture hold the frame's number (counted from
// 0) as 16 blocks of 10 pixels, black for 0 and white for 1, the lowest bit at the left.
bool writeNumberedClip(const std::string& path, ClipFormat format, double seconds,
                       const NumberedClipOptions& options, std::string* error = nullptr);

// readFrameNumber (ClipEncoder.h) reads that number back from a decoded picture.

}  // namespace testsupport
