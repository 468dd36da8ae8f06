#include "tools/make-sample/SampleVideo.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>

#include "tools/make-sample/SampleTranscript.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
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
void DrawText(AVFrame* picture, const std::string& text, int top, int scale) {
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
                                picture->data[0][y * picture->linesize[0] + x] = kTextLuma;
                }
        }
        left += advance;
    }
}

constexpr int kNumberBlocks = 16;
constexpr int kBlockWidth = 10;
constexpr int kBlockHeight = 16;

void DrawFrameNumber(AVFrame* picture, int number) {
    for (int y = 0; y < kBlockHeight; ++y)
        for (int x = 0; x < kNumberBlocks * kBlockWidth; ++x)
            picture->data[0][y * picture->linesize[0] + x] = ((number >> (x / kBlockWidth)) & 1) ? 235 : 16;
    for (int y = 0; y < kBlockHeight / 2; ++y)
        for (int x = 0; x < kNumberBlocks * kBlockWidth / 2; ++x) {
            picture->data[1][y * picture->linesize[1] + x] = 128;
            picture->data[2][y * picture->linesize[2] + x] = 128;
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

void DrawPicture(AVFrame* picture, const SampleVideo& video, int frame) {
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) picture->data[0][y * picture->linesize[0] + x] = kBackgroundLuma;
    for (int y = 0; y < kHeight / 2; ++y)
        for (int x = 0; x < kWidth / 2; ++x) {
            picture->data[1][y * picture->linesize[1] + x] = 150;  // a dark blue ground
            picture->data[2][y * picture->linesize[2] + x] = 118;
        }
    DrawFrameNumber(picture, frame);
    const int ms = frame * 1000 / kFps;
    DrawText(picture, video.caption, 34, 2);
    DrawText(picture, ClockText(ms), 78, 6);
    if (const SampleVideoLine* line = LineAt(video, ms)) {
        // Pages are printed with their number, which is the page's index plus one.
        DrawText(picture,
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

struct CodecContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct OutputFree {
    void operator()(AVFormatContext* f) const {
        if (f->pb) avio_closep(&f->pb);
        avformat_free_context(f);
    }
};
struct InputClose {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

struct Stream {
    std::unique_ptr<AVCodecContext, CodecContextFree> codec;
    AVStream* stream = nullptr;
};

// Sends one frame (null: flush) and writes every packet the encoder gives back.
int Encode(AVFormatContext* output, Stream& s, AVFrame* frame) {
    int result = avcodec_send_frame(s.codec.get(), frame);
    if (result < 0) return result;
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    for (;;) {
        result = avcodec_receive_packet(s.codec.get(), packet.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return 0;
        if (result < 0) return result;
        av_packet_rescale_ts(packet.get(), s.codec->time_base, s.stream->time_base);
        packet->stream_index = s.stream->index;
        result = av_interleaved_write_frame(output, packet.get());
        if (result < 0) return result;
    }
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
    auto fail = [&](const std::string& why) {
        error = why;
        return false;
    };
    av_log_set_level(AV_LOG_ERROR);
    AVFormatContext* raw = nullptr;
    int result = avformat_alloc_output_context2(&raw, nullptr, "mpeg", path.c_str());
    if (result < 0 || !raw) return fail("no MPEG muxer: " + AvError(result));
    std::unique_ptr<AVFormatContext, OutputFree> output(raw);

    const AVCodec* videoCodec = avcodec_find_encoder(AV_CODEC_ID_MPEG1VIDEO);
    const AVCodec* audioCodec = avcodec_find_encoder(AV_CODEC_ID_MP2);
    if (!videoCodec || !audioCodec) return fail("the MPEG-1 video or MPEG audio encoder is missing");

    Stream picture, sound;
    picture.codec.reset(avcodec_alloc_context3(videoCodec));
    AVCodecContext& v = *picture.codec;
    v.width = kWidth;
    v.height = kHeight;
    v.time_base = AVRational{1, kFps};
    v.framerate = AVRational{kFps, 1};
    v.pix_fmt = AV_PIX_FMT_YUV420P;
    v.gop_size = 25;
    v.max_b_frames = 0;
    // A still picture whose text changes: a fixed quantiser keeps the file small and the text sharp.
    v.flags |= AV_CODEC_FLAG_QSCALE;
    v.global_quality = FF_QP2LAMBDA * 6;
    v.bit_rate = 2000000;  // what the program stream's mux rate is reckoned from
    if ((result = avcodec_open2(&v, videoCodec, nullptr)) < 0)
        return fail("video encoder: " + AvError(result));

    sound.codec.reset(avcodec_alloc_context3(audioCodec));
    AVCodecContext& a = *sound.codec;
    a.sample_fmt = AV_SAMPLE_FMT_S16;
    a.sample_rate = kSampleRate;
    av_channel_layout_default(&a.ch_layout, 1);
    a.bit_rate = 64000;
    a.time_base = AVRational{1, kSampleRate};
    if ((result = avcodec_open2(&a, audioCodec, nullptr)) < 0)
        return fail("audio encoder: " + AvError(result));

    for (Stream* s : {&picture, &sound}) {
        s->stream = avformat_new_stream(output.get(), nullptr);
        if (!s->stream) return fail("no stream");
        s->stream->time_base = s->codec->time_base;
        if ((result = avcodec_parameters_from_context(s->stream->codecpar, s->codec.get())) < 0)
            return fail("stream parameters: " + AvError(result));
    }
    if ((result = avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0)
        return fail("cannot write " + path + ": " + AvError(result));
    // The streams start a twentieth of a second in, just enough for the first picture to arrive,
    // instead of the muxer's half second: players that count the position from the streams' time
    // stamps then stay within two frames of the times the synchronisation gives.
    AVDictionary* muxOptions = nullptr;
    av_dict_set(&muxOptions, "preload", "50000", 0);
    result = avformat_write_header(output.get(), &muxOptions);
    av_dict_free(&muxOptions);
    if (result < 0) return fail("header: " + AvError(result));

    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = kWidth;
    frame->height = kHeight;
    if (av_frame_get_buffer(frame.get(), 0) < 0) return fail("no picture buffer");
    std::unique_ptr<AVFrame, FrameFree> samples(av_frame_alloc());
    const int perFrame = a.frame_size > 0 ? a.frame_size : 1152;
    samples->format = a.sample_fmt;
    samples->sample_rate = kSampleRate;
    samples->nb_samples = perFrame;
    av_channel_layout_copy(&samples->ch_layout, &a.ch_layout);
    if (av_frame_get_buffer(samples.get(), 0) < 0) return fail("no sound buffer");

    const int frames = video.durationMs * kFps / 1000;
    const std::int64_t totalSamples = static_cast<std::int64_t>(video.durationMs) * kSampleRate / 1000;
    std::int64_t written = 0;
    for (int f = 0; f < frames || written < totalSamples;) {
        // Whichever stream is behind gets the next frame.
        const bool pictureNext =
            f < frames && (written >= totalSamples ||
                           static_cast<double>(f) / kFps <= static_cast<double>(written) / kSampleRate);
        if (pictureNext) {
            if (av_frame_make_writable(frame.get()) < 0) return fail("picture busy");
            DrawPicture(frame.get(), video, f);
            frame->quality = v.global_quality;
            frame->pts = f++;
            if ((result = Encode(output.get(), picture, frame.get())) < 0)
                return fail("video: " + AvError(result));
        } else {
            if (av_frame_make_writable(samples.get()) < 0) return fail("sound busy");
            auto* data = reinterpret_cast<std::int16_t*>(samples->data[0]);
            for (int i = 0; i < perFrame; ++i)
                data[i] = static_cast<std::int16_t>(SoundAt(video, written + i) * 32767);
            samples->pts = written;
            written += perFrame;
            if ((result = Encode(output.get(), sound, samples.get())) < 0)
                return fail("audio: " + AvError(result));
        }
    }
    if ((result = Encode(output.get(), picture, nullptr)) < 0) return fail("video flush: " + AvError(result));
    if ((result = Encode(output.get(), sound, nullptr)) < 0) return fail("audio flush: " + AvError(result));
    if ((result = av_write_trailer(output.get())) < 0) return fail("trailer: " + AvError(result));
    return true;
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
