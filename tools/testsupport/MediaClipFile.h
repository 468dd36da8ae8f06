#pragma once
#include <string>

namespace testsupport {

// Short test clips made with libav's encoders: a moving picture of 160x120 at 25 frames a
// second with a sine tone.
enum class ClipFormat {
    Mpeg,  // MPEG-1 video and MP2 audio in an MPEG program stream (.mpg)
    Wmv,   // WMV2 video and WMA2 audio in ASF (.wmv)
};

// Writes a clip of that many seconds; false with the reason in error when libav refuses.
bool writeMediaClip(const std::string& path, ClipFormat format, double seconds, std::string* error = nullptr);

}  // namespace testsupport
