#include "tools/testsupport/MediaClipFile.h"

#include <cmath>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace testsupport {

namespace {

constexpr int kFps = 25;
constexpr int kSampleRate = 44100;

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
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

struct Stream {
    CodecContext codec;
    AVStream* stream = nullptr;
};

// Sends one frame (null: flush) and writes every packet the encoder gives back.
int encode(AVFormatContext* output, Stream& s, AVFrame* frame) {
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

namespace {

constexpr int kNumberBlocks = 16;
constexpr int kBlockWidth = 10;
constexpr int kBlockHeight = 16;

void stampNumber(AVFrame* picture, int number) {
    for (int y = 0; y < kBlockHeight; ++y)
        for (int x = 0; x < kNumberBlocks * kBlockWidth; ++x)
            picture->data[0][y * picture->linesize[0] + x] = ((number >> (x / kBlockWidth)) & 1) ? 235 : 16;
    for (int y = 0; y < kBlockHeight / 2; ++y)
        for (int x = 0; x < kNumberBlocks * kBlockWidth / 2; ++x) {
            picture->data[1][y * picture->linesize[1] + x] = 128;
            picture->data[2][y * picture->linesize[2] + x] = 128;
        }
}

bool writeClip(const std::string& path, ClipFormat format, double seconds, int gopSize, bool numbered,
               const MediaClipSize& size, std::string* error);

}  // namespace

int readFrameNumber(const unsigned char* luma, int lineSize) {
    int number = 0;
    for (int b = 0; b < kNumberBlocks; ++b)
        if (luma[(kBlockHeight / 2) * lineSize + b * kBlockWidth + kBlockWidth / 2] > 128) number |= 1 << b;
    return number;
}

bool writeMediaClip(const std::string& path, ClipFormat format, double seconds, std::string* error) {
    return writeClip(path, format, seconds, 12, false, MediaClipSize{}, error);
}

bool writeMediaClip(const std::string& path, ClipFormat format, double seconds, const MediaClipSize& size,
                    std::string* error) {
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

namespace {

bool writeClip(const std::string& path, ClipFormat format, double seconds, int gopSize, bool numbered,
               const MediaClipSize& size, std::string* error) {
    const int width = size.width;
    const int height = size.height;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    av_log_set_level(AV_LOG_ERROR);  // the encoders' notes on test pictures are no news
    const bool mpeg = format == ClipFormat::Mpeg;
    AVFormatContext* raw = nullptr;
    int result = avformat_alloc_output_context2(&raw, nullptr, mpeg ? "mpeg" : "asf", path.c_str());
    if (result < 0 || !raw) return fail("no muxer: " + avError(result));
    std::unique_ptr<AVFormatContext, OutputFree> output(raw);

    Stream video, audio;
    const AVCodec* videoCodec = avcodec_find_encoder(mpeg ? AV_CODEC_ID_MPEG1VIDEO : AV_CODEC_ID_WMV2);
    const AVCodec* audioCodec = avcodec_find_encoder(mpeg ? AV_CODEC_ID_MP2 : AV_CODEC_ID_WMAV2);
    if (!videoCodec || !audioCodec) return fail("encoder missing");

    video.codec.reset(avcodec_alloc_context3(videoCodec));
    video.codec->width = width;
    video.codec->height = height;
    video.codec->time_base = AVRational{1, kFps};
    video.codec->framerate = AVRational{kFps, 1};
    video.codec->pix_fmt = AV_PIX_FMT_YUV420P;
    video.codec->gop_size = gopSize;
    video.codec->max_b_frames = 0;
    video.codec->bit_rate = size.videoBitRate;
    if (output->oformat->flags & AVFMT_GLOBALHEADER) video.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((result = avcodec_open2(video.codec.get(), videoCodec, nullptr)) < 0)
        return fail("video encoder: " + avError(result));

    audio.codec.reset(avcodec_alloc_context3(audioCodec));
    audio.codec->sample_fmt = audioCodec->sample_fmts ? audioCodec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    audio.codec->sample_rate = kSampleRate;
    av_channel_layout_default(&audio.codec->ch_layout, 2);
    audio.codec->bit_rate = 128000;
    audio.codec->time_base = AVRational{1, kSampleRate};
    if (output->oformat->flags & AVFMT_GLOBALHEADER) audio.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((result = avcodec_open2(audio.codec.get(), audioCodec, nullptr)) < 0)
        return fail("audio encoder: " + avError(result));

    for (Stream* s : {&video, &audio}) {
        s->stream = avformat_new_stream(output.get(), nullptr);
        if (!s->stream) return fail("no stream");
        s->stream->time_base = s->codec->time_base;
        if ((result = avcodec_parameters_from_context(s->stream->codecpar, s->codec.get())) < 0)
            return fail("stream parameters: " + avError(result));
    }
    if ((result = avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0)
        return fail("cannot write " + path + ": " + avError(result));
    if ((result = avformat_write_header(output.get(), nullptr)) < 0)
        return fail("header: " + avError(result));

    Frame picture(av_frame_alloc());
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = width;
    picture->height = height;
    if (av_frame_get_buffer(picture.get(), 0) < 0) return fail("no picture buffer");
    Frame sound(av_frame_alloc());
    const int samplesPerFrame = audio.codec->frame_size > 0 ? audio.codec->frame_size : 1024;
    sound->format = audio.codec->sample_fmt;
    sound->sample_rate = kSampleRate;
    sound->nb_samples = samplesPerFrame;
    av_channel_layout_copy(&sound->ch_layout, &audio.codec->ch_layout);
    if (av_frame_get_buffer(sound.get(), 0) < 0) return fail("no sound buffer");

    const int frames = static_cast<int>(std::lround(seconds * kFps));
    const std::int64_t totalSamples = static_cast<std::int64_t>(seconds * kSampleRate);
    std::int64_t samples = 0;
    for (int f = 0; f < frames || samples < totalSamples;) {
        // Whichever stream is behind gets the next frame.
        const bool videoNext =
            f < frames && (samples >= totalSamples ||
                           static_cast<double>(f) / kFps <= static_cast<double>(samples) / kSampleRate);
        if (videoNext) {
            if (av_frame_make_writable(picture.get()) < 0) return fail("picture busy");
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    picture->data[0][y * picture->linesize[0] + x] = static_cast<std::uint8_t>(x + y + f * 3);
            for (int y = 0; y < height / 2; ++y)
                for (int x = 0; x < width / 2; ++x) {
                    picture->data[1][y * picture->linesize[1] + x] =
                        static_cast<std::uint8_t>(128 + y + f * 2);
                    picture->data[2][y * picture->linesize[2] + x] =
                        static_cast<std::uint8_t>(64 + x + f * 5);
                }
            if (numbered) stampNumber(picture.get(), f);
            picture->pts = f++;
            if ((result = encode(output.get(), video, picture.get())) < 0)
                return fail("video: " + avError(result));
        } else {
            if (av_frame_make_writable(sound.get()) < 0) return fail("sound busy");
            for (int i = 0; i < samplesPerFrame; ++i) {
                const double value =
                    0.2 * std::sin(2 * M_PI * 440.0 * static_cast<double>(samples + i) / kSampleRate);
                for (int c = 0; c < 2; ++c) {
                    if (sound->format == AV_SAMPLE_FMT_FLTP)
                        reinterpret_cast<float*>(sound->data[c])[i] = static_cast<float>(value);
                    else if (sound->format == AV_SAMPLE_FMT_S16)
                        reinterpret_cast<std::int16_t*>(sound->data[0])[2 * i + c] =
                            static_cast<std::int16_t>(value * 32767);
                    else
                        return fail("unexpected sample format");
                }
            }
            sound->pts = samples;
            samples += samplesPerFrame;
            if ((result = encode(output.get(), audio, sound.get())) < 0)
                return fail("audio: " + avError(result));
        }
    }
    if ((result = encode(output.get(), video, nullptr)) < 0) return fail("video flush: " + avError(result));
    if ((result = encode(output.get(), audio, nullptr)) < 0) return fail("audio flush: " + avError(result));
    if ((result = av_write_trailer(output.get())) < 0) return fail("trailer: " + avError(result));
    return true;
}

}  // namespace

}  // namespace testsupport
