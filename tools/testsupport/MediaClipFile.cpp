/*
 * Fills a ClipEncoding from a format, a length and a size, and hands encodeClip two callbacks that
 * compute each picture and sound sample from its index alone, so no state is carried between
 * calls. The public writers differ only in the arguments they pass to one shared helper, and the
 * overload that takes a size checks it first.
 */
#include "tools/testsupport/MediaClipFile.h"

#include <cmath>
#include <cstdint>

#include "tools/testsupport/ClipEncoder.h"

namespace testsupport {

namespace {

constexpr int kFps = 25;
constexpr int kSampleRate = 44100;

bool writeClip(const std::string& path, ClipFormat format, double seconds, int gopSize, bool numbered,
               const MediaClipSize& size, std::string* error) {
    const bool mpeg = format == ClipFormat::Mpeg;
    ClipEncoding encoding;
    encoding.muxer = mpeg ? "mpeg" : "asf";
    encoding.videoEncoder = mpeg ? "mpeg1video" : "wmv2";
    encoding.audioEncoder = mpeg ? "mp2" : "wmav2";
    encoding.width = size.width;
    encoding.height = size.height;
    encoding.fps = kFps;
    encoding.gopSize = gopSize;
    encoding.videoBitRate = size.videoBitRate;
    encoding.sampleRate = kSampleRate;
    // Pictures are rounded but samples cut off, so the two lengths can differ slightly: 0.5
    // seconds gives lround(12.5) = 13 pictures (0.52 seconds) and 22050 samples.
    encoding.frames = static_cast<int>(std::lround(seconds * kFps));
    encoding.samples = static_cast<std::int64_t>(seconds * kSampleRate);
    // A moving gradient, with the frame's number on top where asked.
    const auto draw = [&](unsigned char* const planes[3], const int lineSizes[3], int f) {
        // The cast wraps at 256, so the gradient repeats: x 159, y 119 in frame 0 is 278, stored
        // as 22.
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                planes[0][y * lineSizes[0] + x] = static_cast<std::uint8_t>(x + y + f * 3);
        for (int y = 0; y < size.height / 2; ++y)
            for (int x = 0; x < size.width / 2; ++x) {
                planes[1][y * lineSizes[1] + x] = static_cast<std::uint8_t>(128 + y + f * 2);
                planes[2][y * lineSizes[2] + x] = static_cast<std::uint8_t>(64 + x + f * 5);
            }
        // Comes after the gradient, which fills the whole luma plane and would paint over the
        // number.
        if (numbered) drawFrameNumber(planes, lineSizes, f);
    };
    const auto tone = [](std::int64_t n) {
        return 0.2 * std::sin(2 * M_PI * 440.0 * static_cast<double>(n) / kSampleRate);
    };
    std::string why;
    if (encodeClip(path, encoding, draw, tone, why)) return true;
    // Callers may pass no error string, while encodeClip needs one to refer to, hence the local.
    if (error) *error = why;
    return false;
}

}  // namespace

bool writeMediaClip(const std::string& path, ClipFormat format, double seconds, std::string* error) {
    return writeClip(path, format, seconds, 12, false, MediaClipSize{}, error);
}

bool writeMediaClip(const std::string& path, ClipFormat format, double seconds, const MediaClipSize& size,
                    std::string* error) {
    // Odd sizes are refused because the chroma planes have half the width and height.
    if (size.width < 160 || size.height < 120 || size.width % 2 || size.height % 2 ||
        size.videoBitRate <= 0) {
        if (error) *error = "unusable picture size or bit rate";
        return false;
    }
    return writeClip(path, format, seconds, 12, false, size, error);
}

bool writeNumberedClip(const std::string& path, ClipFormat format, double seconds,
                       const NumberedClipOptions& options, std::string* error) {
    return writeClip(path, format, seconds, options.gopSize, true, MediaClipSize{}, error);
}

}  // namespace testsupport
