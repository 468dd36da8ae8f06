#include "tools/make-sample/SampleVideo.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>

#include "tools/make-sample/SampleTranscript.h"
#include "tools/testsupport/ClipEncoder.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace sample {

namespace {

constexpr int kVideoDeposition = 0;  // the plaintiff's
constexpr int kLeadInMs = 1500;      // the video starts before the first question
constexpr int kTailMs = 2000;        // and runs on after the last line

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kFps = 25;
constexpr int kSampleRate = 44100;

// When a line is spoken: half a second plus 7 ms a character, so a long line takes longer.
int SpeakingTimeMs(const std::string& text) {
    return 500 + 7 * static_cast<int>(text.size());
}

// Glyphs of 5 x 7 pixels, one byte a row, the leftmost pixel in bit 4.
struct Glyph {
    char c;
    std::uint8_t rows[7];
};
constexpr Glyph kFont[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}}, {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}}, {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}}, {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}}, {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}}, {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}}, {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}}, {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}}, {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}}, {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}}, {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}}, {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}}, {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
};

const Glyph* GlyphOf(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const Glyph& glyph : kFont)
        if (glyph.c == c) return &glyph;
    return nullptr;  // a blank
}

constexpr std::uint8_t kBackgroundLuma = 36;
constexpr std::uint8_t kTextLuma = 235;

// Text in the luma plane, each font pixel a square of `scale` pixels, a pixel of space after
// each glyph, centred on the picture's width.
void DrawText(unsigned char* luma, int lineSize, const std::string& text, int top, int scale) {
    const int advance = 6 * scale;
    const int width = static_cast<int>(text.size()) * advance - scale;
    int left = (kWidth - width) / 2;
    for (char c : text) {
        if (const Glyph* glyph = GlyphOf(c)) {
            for (int row = 0; row < 7; ++row)
                for (int column = 0; column < 5; ++column) {
                    if (!(glyph->rows[row] & (0x10 >> column))) continue;
                    for (int y = top + row * scale; y < top + (row + 1) * scale; ++y)
                        for (int x = left + column * scale; x < left + (column + 1) * scale; ++x)
                            if (x >= 0 && x < kWidth && y >= 0 && y < kHeight)
                                luma[y * lineSize + x] = kTextLuma;
                }
        }
        left += advance;
    }
}

std::string ClockText(int ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d.%d", ms / 60000, ms / 1000 % 60, ms / 100 % 10);
    return text;
}

// The line being spoken at `ms`: the last one that has begun, or null before the first.
const SampleVideoLine* LineAt(const SampleVideo& video, int ms) {
    const SampleVideoLine* spoken = nullptr;
    for (const SampleVideoLine& line : video.lines) {
        if (line.positionMs > ms) break;
        spoken = &line;
    }
    return spoken;
}

void DrawPicture(unsigned char* const planes[3], const int lineSizes[3], const SampleVideo& video, int frame) {
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) planes[0][y * lineSizes[0] + x] = kBackgroundLuma;
    for (int y = 0; y < kHeight / 2; ++y)
        for (int x = 0; x < kWidth / 2; ++x) {
            planes[1][y * lineSizes[1] + x] = 150;  // a dark blue ground
            planes[2][y * lineSizes[2] + x] = 118;
        }
    testsupport::drawFrameNumber(planes, lineSizes, frame);
    const int ms = frame * 1000 / kFps;
    DrawText(planes[0], lineSizes[0], video.caption, 34, 2);
    DrawText(planes[0], lineSizes[0], ClockText(ms), 78, 6);
    if (const SampleVideoLine* line = LineAt(video, ms)) {
        // Pages are printed with their number, which is the page's index plus one.
        DrawText(planes[0], lineSizes[0],
                 "PAGE " + std::to_string(line->pageIndex + 1) + "  LINE " + std::to_string(line->line), 164,
                 3);
    }
}

// The sound at sample `n`: a quiet 440 Hz tone, and 880 Hz louder for 120 ms from the start of
// each line, so that one hears where the lines begin.
double SoundAt(const SampleVideo& video, std::int64_t n) {
    const double t = static_cast<double>(n) / kSampleRate;
    double value = 0.05 * std::sin(2 * M_PI * 440.0 * t);
    const SampleVideoLine* line = LineAt(video, static_cast<int>(t * 1000));
    if (line && t * 1000 - line->positionMs < 120) value += 0.25 * std::sin(2 * M_PI * 880.0 * t);
    return value;
}

struct InputClose {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

}  // namespace

std::optional<SampleVideo> DescribeSampleVideo(int index) {
    if (index != kVideoDeposition) return std::nullopt;
    const SampleDeposition deposition = DescribeDeposition(index);
    SampleVideo video;
    video.fileName = deposition.fileStem + ".mpg";
    video.source = "E:\\VESEY\\" + video.fileName;
    video.mediaLabel = "Vesey deposition, April 10, 2023, disc 1 of 1";
    video.caption = deposition.witness;
    int at = kLeadInMs;
    for (const SampleLine& line : ExaminationLines(index)) {
        video.lines.push_back({line.pageIndex, line.line, at});
        at += SpeakingTimeMs(line.text);
    }
    video.durationMs = at + kTailMs;
    return video;
}

bool WriteSampleVideo(const std::string& path, const SampleVideo& video, std::string& error) {
    testsupport::ClipEncoding encoding;
    encoding.muxer = "mpeg";
    encoding.videoEncoder = "mpeg1video";
    encoding.audioEncoder = "mp2";
    encoding.width = kWidth;
    encoding.height = kHeight;
    encoding.fps = kFps;
    encoding.gopSize = 25;
    // A still picture whose text changes: a fixed quantiser keeps the file small and the text sharp.
    encoding.fixedQuantiser = 6;
    encoding.videoBitRate = 2000000;  // what the program stream's mux rate is reckoned from
    encoding.sampleRate = kSampleRate;
    encoding.channels = 1;
    encoding.audioBitRate = 64000;
    // The streams start a twentieth of a second in, just enough for the first picture to arrive,
    // instead of the muxer's half second: players that count the position from the streams' time
    // stamps then stay within two frames of the times the synchronisation gives.
    encoding.muxOptions = {{"preload", "50000"}};
    encoding.frames = video.durationMs * kFps / 1000;
    encoding.samples = static_cast<std::int64_t>(video.durationMs) * kSampleRate / 1000;
    return testsupport::encodeClip(
        path, encoding,
        [&](unsigned char* const planes[3], const int lineSizes[3], int frame) {
            DrawPicture(planes, lineSizes, video, frame);
        },
        [&](std::int64_t n) { return SoundAt(video, n); }, error);
}

bool WriteSampleVideoFiles(int index, const std::string& folder, const std::string& base,
                           std::string& error) {
    const std::optional<SampleVideo> video = DescribeSampleVideo(index);
    if (!video) return true;
    const std::string path = folder + "/" + video->fileName;
    if (!WriteSampleVideo(path, *video, error)) {
        error = path + ": " + error;
        return false;
    }
    std::ofstream out(base + ".video", std::ios::binary | std::ios::trunc);
    out << "Video\t" << video->fileName << '\t' << video->source << '\t' << video->mediaLabel << "\n";
    for (const SampleVideoLine& line : video->lines)
        out << "Line\t" << line.pageIndex << '\t' << line.line << '\t' << line.positionMs << "\n";
    out.close();
    if (!out) {
        error = "cannot write " + base + ".video";
        return false;
    }
    return true;
}

VideoFileInfo InspectVideoFile(const std::string& path) {
    VideoFileInfo info;
    av_log_set_level(AV_LOG_ERROR);
    AVFormatContext* raw = nullptr;
    int result = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
    if (result < 0) {
        info.error = AvError(result);
        return info;
    }
    std::unique_ptr<AVFormatContext, InputClose> input(raw);
    if ((result = avformat_find_stream_info(input.get(), nullptr)) < 0) {
        info.error = AvError(result);
        return info;
    }
    info.opened = true;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVCodecParameters* codec = input->streams[i]->codecpar;
        if (codec->codec_type == AVMEDIA_TYPE_VIDEO && !info.hasVideo) {
            info.hasVideo = true;
            info.width = codec->width;
            info.height = codec->height;
        } else if (codec->codec_type == AVMEDIA_TYPE_AUDIO) {
            info.hasAudio = true;
        }
    }
    if (input->duration > 0) info.seconds = static_cast<double>(input->duration) / AV_TIME_BASE;
    return info;
}

}  // namespace sample
