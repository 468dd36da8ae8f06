#include "clipcutter/cut/ClipCut.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "devkit/VXLogger.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace plat::media {

namespace {

constexpr int kDebug = 0;
constexpr int kError = 3;

void logAt(int level, const std::string& text) {
    CVXLogger* logger = CVXLogger::GetLogger();
    if (logger && logger->LoggingAtLevel(level)) logger->Log(level, text.c_str());
}

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

struct InputClose {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct OutputFree {
    void operator()(AVFormatContext* f) const {
        if (f->pb) avio_closep(&f->pb);
        avformat_free_context(f);
    }
};
struct CodecFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct SwrFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct FifoFree {
    void operator()(AVAudioFifo* f) const { av_audio_fifo_free(f); }
};
using Input = std::unique_ptr<AVFormatContext, InputClose>;
using Output = std::unique_ptr<AVFormatContext, OutputFree>;
using Codec = std::unique_ptr<AVCodecContext, CodecFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;

bool stopped(const std::atomic<bool>* stop) {
    return stop && stop->load();
}

std::int64_t timeOf(const AVPacket* p) {
    return p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
}

int openInput(const std::string& source, Input& input) {
    input.reset();
    AVFormatContext* raw = nullptr;
    int result = avformat_open_input(&raw, source.c_str(), nullptr, nullptr);
    if (result < 0) return result;
    input.reset(raw);
    result = avformat_find_stream_info(raw, nullptr);
    return result < 0 ? result : 0;
}

// The clip is written here and renamed over the target on success; removed otherwise.
class TemporaryTarget {
public:
    explicit TemporaryTarget(const std::string& target) : m_target(target) {}
    ~TemporaryTarget() {
        if (!m_path.empty()) std::remove(m_path.c_str());
    }
    int create() {
        const std::filesystem::path t(m_target);
        std::string pattern = (t.parent_path().empty() ? std::filesystem::path(".") : t.parent_path()) /
                              ("." + t.filename().string() + ".XXXXXX");
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = mkstemp(name.data());
        if (fd < 0) return AVERROR(errno);
        ::close(fd);
        m_path = name.data();
        return 0;
    }
    int commit() {
        std::error_code error;
        std::filesystem::rename(m_path, m_target, error);
        if (error) return AVERROR(error.value());
        m_path.clear();
        return 0;
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_target;
    std::string m_path;
};

// The output muxer is the source's own container; the target's name does not count.
int openOutput(const AVFormatContext* input, const char* formatName, TemporaryTarget& temporary,
               Output& output) {
    std::string name = formatName ? formatName : input->iformat->name;
    if (const auto comma = name.find(','); comma != std::string::npos) name.resize(comma);
    const AVOutputFormat* format = av_guess_format(name.c_str(), nullptr, nullptr);
    if (!format) return AVERROR_MUXER_NOT_FOUND;
    int result = temporary.create();
    if (result < 0) return result;
    AVFormatContext* raw = nullptr;
    result = avformat_alloc_output_context2(&raw, format, nullptr, temporary.path().c_str());
    if (result < 0) return result;
    output.reset(raw);
    raw->avoid_negative_ts = AVFMT_AVOID_NEG_TS_MAKE_NON_NEGATIVE;
    return avio_open(&raw->pb, temporary.path().c_str(), AVIO_FLAG_WRITE);
}

void logFailure(const std::string& source, const std::string& target, int result) {
    logAt(kError, "OnError :\n-----\nError\n-----\n" + describeResult(result) +
                      "\nTask#:\t\t 0\nInFile:\t\t " + source + "\nOutFile:\t " + target + "\n");
}

AVRational frameRateOf(const AVStream* s) {
    if (s->avg_frame_rate.num > 0 && s->avg_frame_rate.den > 0) return s->avg_frame_rate;
    if (s->r_frame_rate.num > 0 && s->r_frame_rate.den > 0) return s->r_frame_rate;
    return AVRational{25, 1};
}

class Cutter {
public:
    Cutter(const std::string& source, const std::string& target, std::int64_t startMs, std::int64_t endMs,
           const std::atomic<bool>* stop)
        : m_source(source),
          m_target(target),
          m_startMs(startMs),
          m_endMs(endMs),
          m_stop(stop),
          m_temporary(target) {}

    int run();

private:
    int reposition(std::int64_t seekTs);
    int locateKeyFrame();
    int prepareOutput();
    int writePacket(AVPacket* packet, int outIndex, AVRational from);
    int encodeFrame(AVFrame* frame);
    int handleVideoFrame(AVFrame* frame);
    int copyRange();

    std::string m_source, m_target;
    std::int64_t m_startMs, m_endMs;
    const std::atomic<bool>* m_stop;
    TemporaryTarget m_temporary;
    Input m_input;
    Output m_output;
    int m_video = -1;
    AVRational m_tb{1, 1};
    std::int64_t m_startTs = 0, m_endTs = 0, m_half = 0, m_seekTs = 0, m_keyTs = 0;
    bool m_copy = false, m_videoDone = false;
    std::vector<int> m_outIndex;  // per input stream: output stream, or -1
    Codec m_decoder, m_encoder;
    AVRational m_encoderTb{1, 25};
};

int Cutter::reposition(std::int64_t seekTs) {
    if (seekTs > m_input->streams[m_video]->start_time || seekTs > 0) {
        if (av_seek_frame(m_input.get(), m_video, seekTs, AVSEEK_FLAG_BACKWARD) >= 0) return 0;
    }
    // At (or before) the beginning: read from the start again.
    return openInput(m_source, m_input);
}

// Finds the last key frame at or before the start, stepping the seek back until one is seen.
int Cutter::locateKeyFrame() {
    const AVStream* vs = m_input->streams[m_video];
    const std::int64_t origin = vs->start_time != AV_NOPTS_VALUE ? vs->start_time : 0;
    const std::int64_t step = av_rescale_q(2000, AVRational{1, 1000}, m_tb);
    Packet packet(av_packet_alloc());
    for (m_seekTs = m_startTs;; m_seekTs = std::max(origin, m_seekTs - step)) {
        int result = reposition(m_seekTs);
        if (result < 0) return result;
        bool found = false;
        while ((result = av_read_frame(m_input.get(), packet.get())) >= 0) {
            const bool video = packet->stream_index == m_video;
            const std::int64_t ts = timeOf(packet.get());
            const bool key = packet->flags & AV_PKT_FLAG_KEY;
            av_packet_unref(packet.get());
            if (!video || ts == AV_NOPTS_VALUE) continue;
            if (ts > m_startTs + m_half) break;
            if (key) {
                m_keyTs = ts;
                found = true;
            }
        }
        if (result < 0 && result != AVERROR_EOF) return result;
        if (found) return 0;
        if (m_seekTs <= origin) return kCutNoKeyFrame;
    }
}

int Cutter::prepareOutput() {
    int result = openOutput(m_input.get(), nullptr, m_temporary, m_output);
    if (result < 0) {
        logAt(kError, "Error: \t Output file name setting has been failed : " + std::to_string(result));
        return result;
    }
    m_outIndex.assign(m_input->nb_streams, -1);
    for (unsigned i = 0; i < m_input->nb_streams; ++i) {
        const AVStream* is = m_input->streams[i];
        const bool video = static_cast<int>(i) == m_video;
        if (!video && is->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
        AVStream* os = avformat_new_stream(m_output.get(), nullptr);
        if (!os) return AVERROR(ENOMEM);
        m_outIndex[i] = os->index;
        if (video && !m_copy) {
            const AVCodec* decoder = avcodec_find_decoder(is->codecpar->codec_id);
            const AVCodec* encoder = avcodec_find_encoder(is->codecpar->codec_id);
            if (!decoder || !encoder) return kCutMissingCodec;
            m_decoder.reset(avcodec_alloc_context3(decoder));
            if ((result = avcodec_parameters_to_context(m_decoder.get(), is->codecpar)) < 0) return result;
            m_decoder->pkt_timebase = is->time_base;
            if ((result = avcodec_open2(m_decoder.get(), decoder, nullptr)) < 0) return result;
            const AVRational rate = frameRateOf(is);
            m_encoderTb = av_inv_q(rate);
            m_encoder.reset(avcodec_alloc_context3(encoder));
            m_encoder->width = is->codecpar->width;
            m_encoder->height = is->codecpar->height;
            m_encoder->pix_fmt = static_cast<AVPixelFormat>(is->codecpar->format);
            m_encoder->sample_aspect_ratio = is->codecpar->sample_aspect_ratio;
            m_encoder->time_base = m_encoderTb;
            m_encoder->framerate = rate;
            m_encoder->gop_size = 12;
            m_encoder->max_b_frames = 0;
            m_encoder->bit_rate = is->codecpar->bit_rate > 0 ? is->codecpar->bit_rate : 2000000;
            if (m_output->oformat->flags & AVFMT_GLOBALHEADER)
                m_encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
            if ((result = avcodec_open2(m_encoder.get(), encoder, nullptr)) < 0) return result;
            if ((result = avcodec_parameters_from_context(os->codecpar, m_encoder.get())) < 0) return result;
            os->time_base = m_encoderTb;
        } else {
            if ((result = avcodec_parameters_copy(os->codecpar, is->codecpar)) < 0) return result;
            os->time_base = is->time_base;
        }
    }
    return avformat_write_header(m_output.get(), nullptr);
}

int Cutter::writePacket(AVPacket* packet, int outIndex, AVRational from) {
    packet->stream_index = outIndex;
    packet->pos = -1;
    av_packet_rescale_ts(packet, from, m_output->streams[outIndex]->time_base);
    return av_interleaved_write_frame(m_output.get(), packet);
}

int Cutter::encodeFrame(AVFrame* frame) {
    int result = avcodec_send_frame(m_encoder.get(), frame);
    if (result < 0) return result;
    Packet packet(av_packet_alloc());
    for (;;) {
        result = avcodec_receive_packet(m_encoder.get(), packet.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return 0;
        if (result < 0) return result;
        if ((result = writePacket(packet.get(), m_outIndex[m_video], m_encoderTb)) < 0) return result;
    }
}

int Cutter::handleVideoFrame(AVFrame* frame) {
    const std::int64_t ts =
        frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    if (m_videoDone || ts == AV_NOPTS_VALUE || ts < m_startTs - m_half) return 0;
    if (ts >= m_endTs - m_half) {
        m_videoDone = true;
        return 0;
    }
    frame->pts = av_rescale_q(ts - m_startTs, m_tb, m_encoderTb);
    frame->pict_type = AV_PICTURE_TYPE_NONE;
    return encodeFrame(frame);
}

int Cutter::copyRange() {
    int result = reposition(m_seekTs);
    if (result < 0) return result;
    const std::int64_t shiftTs = m_copy ? m_keyTs : m_startTs;
    Packet packet(av_packet_alloc());
    Frame frame(av_frame_alloc());
    bool started = false, audioPastEnd = false;
    const bool hasAudio = m_output->nb_streams > 1;
    auto drainDecoder = [&]() -> int {
        for (;;) {
            int r = avcodec_receive_frame(m_decoder.get(), frame.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return 0;
            if (r < 0) return r;
            r = handleVideoFrame(frame.get());
            av_frame_unref(frame.get());
            if (r < 0) return r;
        }
    };
    while ((result = av_read_frame(m_input.get(), packet.get())) >= 0) {
        if (stopped(m_stop)) return kCutStopped;
        const int index = packet->stream_index;
        const int out = index < static_cast<int>(m_outIndex.size()) ? m_outIndex[index] : -1;
        const std::int64_t ts = timeOf(packet.get());
        if (out < 0 || ts == AV_NOPTS_VALUE) {
            av_packet_unref(packet.get());
            continue;
        }
        const AVRational tb = m_input->streams[index]->time_base;
        if (index == m_video) {
            if (!started && !(ts == m_keyTs && (packet->flags & AV_PKT_FLAG_KEY))) {
                av_packet_unref(packet.get());
                continue;
            }
            started = true;
            if (m_copy) {
                if (ts >= m_endTs - m_half) {
                    m_videoDone = true;
                } else if (!m_videoDone) {
                    packet->pts = packet->pts != AV_NOPTS_VALUE ? packet->pts - shiftTs : AV_NOPTS_VALUE;
                    packet->dts = packet->dts != AV_NOPTS_VALUE ? packet->dts - shiftTs : AV_NOPTS_VALUE;
                    if ((result = writePacket(packet.get(), out, tb)) < 0) return result;
                }
            } else if (!m_videoDone) {
                if ((result = avcodec_send_packet(m_decoder.get(), packet.get())) < 0 &&
                    result != AVERROR_INVALIDDATA)
                    return result;
                if ((result = drainDecoder()) < 0) return result;
            }
        } else {
            const std::int64_t start = av_rescale_q(m_startTs, m_tb, tb);
            const std::int64_t end = av_rescale_q(m_endTs, m_tb, tb);
            if (ts >= end) {
                audioPastEnd = true;
            } else if (ts >= start) {
                const std::int64_t shift = av_rescale_q(shiftTs, m_tb, tb);
                packet->pts = packet->pts != AV_NOPTS_VALUE ? packet->pts - shift : AV_NOPTS_VALUE;
                packet->dts = packet->dts != AV_NOPTS_VALUE ? packet->dts - shift : AV_NOPTS_VALUE;
                if ((result = writePacket(packet.get(), out, tb)) < 0) return result;
            }
        }
        av_packet_unref(packet.get());
        if (m_videoDone && (!hasAudio || audioPastEnd)) break;
    }
    if (result < 0 && result != AVERROR_EOF) return result;
    if (!m_copy) {
        if (!m_videoDone) {
            avcodec_send_packet(m_decoder.get(), nullptr);
            if ((result = drainDecoder()) < 0) return result;
        }
        if ((result = encodeFrame(nullptr)) < 0) return result;
    }
    return 0;
}

int Cutter::run() {
    logAt(kDebug, "InputFile: " + m_source);
    logAt(kDebug, "OutputFile: " + m_target);
    char times[96];
    std::snprintf(times, sizeof times, "Start Time: %lld  End: %lld", static_cast<long long>(m_startMs),
                  static_cast<long long>(m_endMs));
    logAt(kDebug, times);
    int result = openInput(m_source, m_input);
    if (result < 0) {
        logAt(kError, "Error: \t Input file name setting  failed : " + std::to_string(result));
        return result;
    }
    if (m_startMs < 0 || m_endMs <= m_startMs) return kCutBadRange;
    m_video = av_find_best_stream(m_input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m_video < 0) return kCutNoVideo;
    const AVStream* vs = m_input->streams[m_video];
    m_tb = vs->time_base;
    const std::int64_t origin = vs->start_time != AV_NOPTS_VALUE ? vs->start_time : 0;
    m_startTs = origin + av_rescale_q(m_startMs, AVRational{1, 1000}, m_tb);
    m_endTs = origin + av_rescale_q(m_endMs, AVRational{1, 1000}, m_tb);
    m_half = std::max<std::int64_t>(1, av_rescale_q(1, av_inv_q(frameRateOf(vs)), m_tb) / 2);
    if ((result = locateKeyFrame()) < 0) return result;
    m_copy = m_keyTs >= m_startTs - m_half;
    if (stopped(m_stop)) return kCutStopped;
    if ((result = prepareOutput()) < 0) return result;
    if ((result = copyRange()) < 0) return result;
    if ((result = av_write_trailer(m_output.get())) < 0) return result;
    if ((result = avio_closep(&m_output->pb)) < 0) return result;
    if (stopped(m_stop)) return kCutStopped;
    return m_temporary.commit();
}

}  // namespace

int cut(const std::string& source, const std::string& target, std::int64_t startMs, std::int64_t endMs,
        const std::atomic<bool>* stop) {
    av_log_set_level(AV_LOG_ERROR);
    Cutter cutter(source, target, startMs, endMs, stop);
    const int result = cutter.run();
    if (result < 0) logFailure(source, target, result);
    return result;
}

std::string describeResult(int result) {
    switch (result) {
        case 0:
            return "success";
        case kCutStopped:
            return "stopped on request";
        case kCutNoVideo:
            return "the source has no video stream";
        case kCutNoKeyFrame:
            return "no key frame at or before the start";
        case kCutBadRange:
            return "the start is negative or the end is not after it";
        case kCutMissingCodec:
            return "Missing Codec!";
        case kCutZeroDuration:
            return "the source's duration is 0";
        case kCutNoMappedStream:
            return "no stream of the source can be written";
        default:
            return avError(result);
    }
}

bool windowsMediaSupported() {
    static const bool supported =
        av_find_input_format("asf") && av_guess_format("asf", nullptr, nullptr) &&
        avcodec_find_decoder(AV_CODEC_ID_WMV2) && avcodec_find_encoder(AV_CODEC_ID_WMV2) &&
        avcodec_find_decoder(AV_CODEC_ID_WMAV2) && avcodec_find_encoder(AV_CODEC_ID_WMAV2);
    return supported;
}

std::string libraryVersions() {
    auto version = [](const char* name, unsigned v) {
        return std::string(name) + " " + std::to_string(AV_VERSION_MAJOR(v)) + "." +
               std::to_string(AV_VERSION_MINOR(v)) + "." + std::to_string(AV_VERSION_MICRO(v));
    };
    return version("libavformat", avformat_version()) + ", " + version("libavcodec", avcodec_version()) +
           ", " + version("libswresample", swresample_version());
}

}  // namespace plat::media
