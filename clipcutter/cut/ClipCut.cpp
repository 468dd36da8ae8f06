#include "clipcutter/cut/ClipCut.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "devkit/VXLogger.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace plat::media {

namespace {

constexpr int kDebug = 0;
constexpr int kError = 3;

void logAt(int level, const std::string& text) {
    CVXLogger* logger = CVXLogger::GetLogger();
    if (logger && logger->LoggingAtLevel(level)) logger->Log(level, text.c_str());
}

// A clip cut shorter than asked is logged as an error, the level the logs keep by default: the
// clip is not the one asked for, and the person who asked finds why in the log.
void logCutShort(const std::string& text) {
    logAt(kError, text);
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
struct SwsFree {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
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

std::int64_t millisecondsOf(std::int64_t ts, AVRational tb) {
    return av_rescale_q(ts, tb, AVRational{1, 1000});
}

// libav asks this while it waits on a file or a network stream: a stop request ends the wait.
int interrupted(void* stop) {
    return static_cast<const std::atomic<bool>*>(stop)->load() ? 1 : 0;
}

// Opens a source address; `stop` (may be null) interrupts the opening and every later read.
int openInput(const std::string& address, Input& input, const std::atomic<bool>* stop) {
    input.reset();
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) return AVERROR(ENOMEM);
    if (stop) raw->interrupt_callback = AVIOInterruptCB{interrupted, const_cast<std::atomic<bool>*>(stop)};
    AVDictionary* options = nullptr;
    av_dict_set(&options, "rw_timeout", "30000000", 0);  // a stream that sends nothing for 30 s fails
    int result = avformat_open_input(&raw, address.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (result < 0) return result;  // the context was freed
    input.reset(raw);
    result = avformat_find_stream_info(raw, nullptr);
    return result < 0 ? result : 0;
}

// True when both names lead to one file, through symbolic or hard links too.
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

// The clip is written here and renamed over the target on success; removed otherwise.
class TemporaryTarget {
public:
    explicit TemporaryTarget(const std::string& target) : m_target(target) {}
    ~TemporaryTarget() {
        if (!m_path.empty()) std::remove(m_path.c_str());
    }
    // A new file beside the target, with the permissions a new target would get.
    int create() {
        const std::filesystem::path t(m_target);
        const std::filesystem::path folder =
            t.parent_path().empty() ? std::filesystem::path(".") : t.parent_path();
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string name =
                (folder / ("." + t.filename().string() + "." + std::to_string(::getpid()) + "-" +
                           std::to_string(attempt) + ".part"))
                    .string();
            const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                ::close(fd);
                m_path = name;
                return 0;
            }
            if (errno != EEXIST) return AVERROR(errno);
        }
        return AVERROR(EEXIST);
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

void logFailure(const std::string& source, const std::string& target, const std::string& error) {
    logAt(kError, "OnError :\n-----\nError\n-----\n" + error + "\nTask#:\t\t 0\nInFile:\t\t " + source +
                      "\nOutFile:\t " + target + "\n");
}

// The words of the failures that name a file or the clip's times.
std::string openFailure(const std::string& source, int result) {
    return "cannot open the source " + source + ": " + describeResult(result);
}
std::string writeFailure(const std::string& target, int result) {
    return "cannot write the target " + target + ": " + describeResult(result);
}
std::string targetIsSource(const std::string& target) {
    return "the target " + target + " is the source itself; a clip never replaces its source";
}
// No frame made it into the clip: the source's data end before the start (dataEndMs, negative
// when no frame was read at all), or the range holds no frame time.
std::pair<int, std::string> emptyClip(const std::string& source, std::int64_t dataEndMs, std::int64_t startMs,
                                      std::int64_t endMs) {
    if (dataEndMs <= startMs)
        return {kCutStartPastEnd,
                "the clip's start (" + std::to_string(startMs) + " ms) is at or past the end of " + source +
                    " (" + std::to_string(std::max<std::int64_t>(0, dataEndMs)) + " ms): no clip was made"};
    return {kCutNoFrame, "no frame of " + source + " lies between " + std::to_string(startMs) + " and " +
                             std::to_string(endMs) + " ms: no clip was made"};
}
std::string cutShort(const std::string& source, std::int64_t dataEndMs, std::int64_t endMs) {
    return "the source " + source + " ends at " + std::to_string(dataEndMs) +
           " ms: the clip was cut to there "
           "instead of " +
           std::to_string(endMs) + " ms";
}

AVRational frameRateOf(const AVStream* s) {
    if (s->avg_frame_rate.num > 0 && s->avg_frame_rate.den > 0) return s->avg_frame_rate;
    if (s->r_frame_rate.num > 0 && s->r_frame_rate.den > 0) return s->r_frame_rate;
    return AVRational{25, 1};
}

// Moves the reading to the last place at or before seekTs of the video stream; at or before the
// stream's beginning the source is opened again instead, since not every demuxer seeks there.
int seekTo(const std::string& address, Input& input, int video, std::int64_t seekTs,
           const std::atomic<bool>* stop) {
    const AVStream* vs = input->streams[video];
    const std::int64_t origin = vs->start_time != AV_NOPTS_VALUE ? vs->start_time : 0;
    if (seekTs > origin && av_seek_frame(input.get(), video, seekTs, AVSEEK_FLAG_BACKWARD) >= 0) return 0;
    return openInput(address, input, stop);
}

// Reads on from where the input stands up to the first video packet after `upTo` (at most
// `packetBound` packets) and gives the time of the last video key frame read at or after `from`,
// none when there was none. The result is libav's read error, or 0 (also at the end of the data).
int lastKeyFrameUpTo(Input& input, int video, std::int64_t from, std::int64_t upTo, int packetBound,
                     std::optional<std::int64_t>& keyTs) {
    Packet packet(av_packet_alloc());
    int result = 0;
    for (int read = 0; read < packetBound && (result = av_read_frame(input.get(), packet.get())) >= 0;
         ++read) {
        const bool isVideo = packet->stream_index == video;
        const std::int64_t ts = timeOf(packet.get());
        const bool key = packet->flags & AV_PKT_FLAG_KEY;
        av_packet_unref(packet.get());
        if (!isVideo || ts == AV_NOPTS_VALUE) continue;
        if (ts > upTo) break;
        if (key && ts >= from) keyTs = ts;
    }
    return result < 0 && result != AVERROR_EOF ? result : 0;
}

// Finds the last key frame at or before startTs (within half a frame), stepping the seek back two
// seconds at a time until one is seen: seekTs is where reading must start to reach it.
int findKeyFrame(const std::string& address, Input& input, int video, std::int64_t startTs, std::int64_t half,
                 std::int64_t& seekTs, std::int64_t& keyTs, const std::atomic<bool>* stop) {
    const AVStream* vs = input->streams[video];
    const std::int64_t origin = vs->start_time != AV_NOPTS_VALUE ? vs->start_time : 0;
    const std::int64_t step = av_rescale_q(2000, AVRational{1, 1000}, vs->time_base);
    for (seekTs = startTs;; seekTs = std::max(origin, seekTs - step)) {
        int result = seekTo(address, input, video, seekTs, stop);
        if (result < 0) return result;
        std::optional<std::int64_t> found;
        if ((result = lastKeyFrameUpTo(input, video, std::numeric_limits<std::int64_t>::min(), startTs + half,
                                       std::numeric_limits<int>::max(), found)) < 0)
            return result;
        if (found) {
            keyTs = *found;
            return 0;
        }
        if (seekTs <= origin) return kCutNoKeyFrame;
    }
}

// Copied packets keep their times where the source gave usable ones; a packet without a decoding
// time, or with one not after its predecessor's, gets the next tick, and no presentation time
// comes before the decoding time: the muxer refuses packets otherwise.
void settleTimes(AVPacket* packet, std::int64_t& lastDts) {
    if (packet->dts == AV_NOPTS_VALUE) packet->dts = packet->pts;
    if (lastDts != AV_NOPTS_VALUE && (packet->dts == AV_NOPTS_VALUE || packet->dts <= lastDts))
        packet->dts = lastDts + 1;
    if (packet->dts == AV_NOPTS_VALUE) packet->dts = 0;
    if (packet->pts == AV_NOPTS_VALUE || packet->pts < packet->dts) packet->pts = packet->dts;
    lastDts = packet->dts;
}

// Audio read before the clip's first picture is known waits here; what lies more than this
// before the newest waiting packet cannot belong to the clip (the picture would have come by
// then), so the wait never holds more than a few seconds of audio.
constexpr std::int64_t kAudioWaitMs = 5000;

class Cutter {
public:
    Cutter(const std::string& source, const std::string& target, std::int64_t startMs, std::int64_t endMs,
           const std::atomic<bool>* stop, CutReport& report)
        : m_source(source),
          m_target(target),
          m_startMs(startMs),
          m_endMs(endMs),
          m_stop(stop),
          m_report(report),
          m_temporary(target) {}

    int run();

private:
    struct WaitingAudio {
        Packet packet;
        int out;
        std::int64_t ms;
    };

    int fail(int result, std::string text) {
        m_report.error = std::move(text);
        return result;
    }
    int reposition(std::int64_t seekTs);
    int locateKeyFrame();
    int prepareOutput();
    int writePacket(AVPacket* packet, int outIndex, AVRational from);
    int writeAudio(AVPacket* packet, int outIndex);
    int releaseWaitingAudio();
    int encodeFrame(AVFrame* frame);
    int handleVideoFrame(AVFrame* frame);
    int copyRange();

    std::string m_source, m_target;
    std::int64_t m_startMs, m_endMs;
    const std::atomic<bool>* m_stop;
    CutReport& m_report;
    TemporaryTarget m_temporary;
    Input m_input;
    Output m_output;
    int m_video = -1;
    AVRational m_tb{1, 1};
    std::int64_t m_startTs = 0, m_endTs = 0, m_half = 0, m_seekTs = 0, m_keyTs = 0;
    bool m_copy = false, m_videoDone = false;
    std::vector<int> m_outIndex;          // per input stream: output stream, or -1
    std::vector<int> m_inIndex;           // per output stream: its input stream
    std::vector<std::int64_t> m_lastDts;  // per output stream
    Codec m_decoder, m_encoder;
    AVRational m_encoderTb{1, 25};
    std::int64_t m_lastPts = -1;
    std::int64_t m_frame = 2;  // one frame's duration in the video's time base
    // The source time of the clip's first picture: the clip's time 0, for the audio too.
    std::int64_t m_originTs = AV_NOPTS_VALUE;
    std::vector<WaitingAudio> m_waitingAudio;
    std::int64_t m_frames = 0;                          // pictures in the clip
    std::int64_t m_lastFrameTs = AV_NOPTS_VALUE;        // source time of its last picture
    std::int64_t m_lastSourceFrameTs = AV_NOPTS_VALUE;  // of the last picture read from the source
    std::int64_t m_lastDecodedTs = AV_NOPTS_VALUE;      // of the last picture decoded
};

int Cutter::reposition(std::int64_t seekTs) {
    return seekTo(m_source, m_input, m_video, seekTs, m_stop);
}

int Cutter::locateKeyFrame() {
    return findKeyFrame(m_source, m_input, m_video, m_startTs, m_half, m_seekTs, m_keyTs, m_stop);
}

int Cutter::prepareOutput() {
    int result = openOutput(m_input.get(), nullptr, m_temporary, m_output);
    if (result < 0) {
        logAt(kError, "Error: \t Output file name setting has been failed : " + std::to_string(result));
        return fail(result, writeFailure(m_target, result));
    }
    m_outIndex.assign(m_input->nb_streams, -1);
    for (unsigned i = 0; i < m_input->nb_streams; ++i) {
        const AVStream* is = m_input->streams[i];
        const bool video = static_cast<int>(i) == m_video;
        if (!video && is->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) continue;
        AVStream* os = avformat_new_stream(m_output.get(), nullptr);
        if (!os) return AVERROR(ENOMEM);
        m_outIndex[i] = os->index;
        m_inIndex.push_back(static_cast<int>(i));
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
            // A stream's own rate may be the header's "variable" maximum: the file's rate bounds it.
            std::int64_t bitRate = is->codecpar->bit_rate;
            if (m_input->bit_rate > 0 && (bitRate <= 0 || bitRate > m_input->bit_rate))
                bitRate = m_input->bit_rate;
            m_encoder->bit_rate = bitRate > 0 ? bitRate : 2000000;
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
    m_lastDts.assign(m_output->nb_streams, AV_NOPTS_VALUE);
    if ((result = avformat_write_header(m_output.get(), nullptr)) < 0)
        return fail(result, writeFailure(m_target, result));
    return 0;
}

int Cutter::writePacket(AVPacket* packet, int outIndex, AVRational from) {
    packet->stream_index = outIndex;
    packet->pos = -1;
    av_packet_rescale_ts(packet, from, m_output->streams[outIndex]->time_base);
    return av_interleaved_write_frame(m_output.get(), packet);
}

// Audio keeps its distance to the pictures: it is moved by the first picture's time, and what
// comes before that picture is left out.
int Cutter::writeAudio(AVPacket* packet, int outIndex) {
    const AVRational tb = m_input->streams[m_inIndex[outIndex]]->time_base;
    const std::int64_t shift = av_rescale_q(m_originTs, m_tb, tb);
    if (timeOf(packet) < shift) return 0;
    if (packet->pts != AV_NOPTS_VALUE) packet->pts -= shift;
    if (packet->dts != AV_NOPTS_VALUE) packet->dts -= shift;
    settleTimes(packet, m_lastDts[outIndex]);
    return writePacket(packet, outIndex, tb);
}

int Cutter::releaseWaitingAudio() {
    for (WaitingAudio& waiting : m_waitingAudio) {
        if (const int result = writeAudio(waiting.packet.get(), waiting.out); result < 0) return result;
    }
    m_waitingAudio.clear();
    return 0;
}

int Cutter::encodeFrame(AVFrame* frame) {
    int result = avcodec_send_frame(m_encoder.get(), frame);
    if (result < 0) return result;
    Packet packet(av_packet_alloc());
    for (;;) {
        result = avcodec_receive_packet(m_encoder.get(), packet.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return 0;
        if (result < 0) return result;
        // Every picture lasts one frame: containers that end a track at its last packet's end
        // (MP4's edit list) would otherwise drop the last picture.
        if (packet->duration <= 0) packet->duration = 1;
        if ((result = writePacket(packet.get(), m_outIndex[m_video], m_encoderTb)) < 0) return result;
    }
}

int Cutter::handleVideoFrame(AVFrame* frame) {
    std::int64_t ts =
        frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    // A picture without a time follows its predecessor by one frame (a program stream's last
    // picture, which the decoder gives up only when flushed, comes without one).
    if (ts == AV_NOPTS_VALUE && m_lastDecodedTs != AV_NOPTS_VALUE) ts = m_lastDecodedTs + m_frame;
    if (ts != AV_NOPTS_VALUE) m_lastDecodedTs = ts;
    if (m_videoDone || ts == AV_NOPTS_VALUE || ts < m_startTs - m_half) return 0;
    if (ts >= m_endTs - m_half) {
        m_videoDone = true;
        return 0;
    }
    if (m_originTs == AV_NOPTS_VALUE) {
        // The clip starts with this picture, also where the start fell between two frame times.
        m_originTs = ts;
        if (const int result = releaseWaitingAudio(); result < 0) return result;
    }
    // Frame times that round to the same frame slot move on by one, as the encoder requires.
    frame->pts = std::max(av_rescale_q(ts - m_originTs, m_tb, m_encoderTb), m_lastPts + 1);
    m_lastPts = frame->pts;
    frame->pict_type = AV_PICTURE_TYPE_NONE;
    ++m_frames;
    m_lastFrameTs = ts;
    return encodeFrame(frame);
}

int Cutter::copyRange() {
    int result = reposition(m_seekTs);
    if (result < 0) return result;
    if (m_copy) m_originTs = m_keyTs;
    Packet packet(av_packet_alloc());
    Frame frame(av_frame_alloc());
    bool started = false, audioPastEnd = false;
    std::int64_t lastVideoTs = m_keyTs;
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
        // A video packet without times inside the clip still belongs to it (a frame whose
        // stream header carried none); elsewhere such packets cannot be placed.
        if (out < 0 || (ts == AV_NOPTS_VALUE && !(index == m_video && started))) {
            av_packet_unref(packet.get());
            continue;
        }
        const AVRational tb = m_input->streams[index]->time_base;
        if (index == m_video) {
            // A packet without a presentation time follows its predecessor by one frame (its
            // decoding time, when it has one, lies a frame earlier in program streams).
            const std::int64_t videoTs = packet->pts != AV_NOPTS_VALUE ? packet->pts : lastVideoTs + m_frame;
            lastVideoTs = videoTs;
            if (m_lastSourceFrameTs == AV_NOPTS_VALUE || videoTs > m_lastSourceFrameTs)
                m_lastSourceFrameTs = videoTs;
            if (!started && !(ts == m_keyTs && (packet->flags & AV_PKT_FLAG_KEY))) {
                av_packet_unref(packet.get());
                continue;
            }
            started = true;
            if (m_copy) {
                if (videoTs >= m_endTs - m_half) {
                    m_videoDone = true;
                } else if (!m_videoDone) {
                    packet->pts = packet->pts != AV_NOPTS_VALUE ? packet->pts - m_originTs : AV_NOPTS_VALUE;
                    packet->dts = packet->dts != AV_NOPTS_VALUE ? packet->dts - m_originTs : AV_NOPTS_VALUE;
                    settleTimes(packet.get(), m_lastDts[out]);
                    ++m_frames;
                    m_lastFrameTs = videoTs;
                    if ((result = writePacket(packet.get(), out, tb)) < 0) return result;
                }
            } else if (!m_videoDone) {
                if ((result = avcodec_send_packet(m_decoder.get(), packet.get())) < 0 &&
                    result != AVERROR_INVALIDDATA)
                    return result;
                if ((result = drainDecoder()) < 0) return result;
            }
        } else {
            const std::int64_t end = av_rescale_q(m_endTs, m_tb, tb);
            if (ts >= end) {
                audioPastEnd = true;
            } else if (m_originTs != AV_NOPTS_VALUE) {
                if ((result = writeAudio(packet.get(), out)) < 0) return result;
            } else if (ts >= av_rescale_q(m_startTs - m_half, m_tb, tb)) {
                // The first picture is still in the decoder: its time decides where audio begins.
                const std::int64_t ms = millisecondsOf(ts, tb);
                std::erase_if(m_waitingAudio,
                              [&](const WaitingAudio& w) { return w.ms < ms - kAudioWaitMs; });
                m_waitingAudio.push_back({Packet(av_packet_clone(packet.get())), out, ms});
                if (!m_waitingAudio.back().packet) return AVERROR(ENOMEM);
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
    if (sameFile(m_source, m_target)) return fail(kCutTargetIsSource, targetIsSource(m_target));
    int result = openInput(m_source, m_input, m_stop);
    if (stopped(m_stop)) return kCutStopped;
    if (result < 0) {
        logAt(kError, "Error: \t Input file name setting  failed : " + std::to_string(result));
        return fail(result, openFailure(m_source, result));
    }
    if (m_startMs < 0 || m_endMs <= m_startMs) return kCutBadRange;
    m_video = av_find_best_stream(m_input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m_video < 0) return kCutNoVideo;
    const AVStream* vs = m_input->streams[m_video];
    m_tb = vs->time_base;
    const std::int64_t origin = vs->start_time != AV_NOPTS_VALUE ? vs->start_time : 0;
    m_startTs = origin + av_rescale_q(m_startMs, AVRational{1, 1000}, m_tb);
    m_endTs = origin + av_rescale_q(m_endMs, AVRational{1, 1000}, m_tb);
    m_frame = std::max<std::int64_t>(2, av_rescale_q(1, av_inv_q(frameRateOf(vs)), m_tb));
    m_half = m_frame / 2;
    if ((result = locateKeyFrame()) < 0) return result;
    m_copy = m_keyTs >= m_startTs - m_half;
    if (stopped(m_stop)) return kCutStopped;
    if ((result = prepareOutput()) < 0) return result;
    if ((result = copyRange()) < 0) return result;
    // Where the source's pictures end, in milliseconds from its beginning.
    const auto dataEndMs = [&](std::int64_t lastTs) {
        return lastTs == AV_NOPTS_VALUE ? -1 : millisecondsOf(lastTs + m_frame - origin, m_tb);
    };
    if (m_frames == 0) {
        const auto [code, text] = emptyClip(m_source, dataEndMs(m_lastSourceFrameTs), m_startMs, m_endMs);
        return fail(code, text);
    }
    if ((result = av_write_trailer(m_output.get())) < 0) return fail(result, writeFailure(m_target, result));
    if ((result = avio_closep(&m_output->pb)) < 0) return fail(result, writeFailure(m_target, result));
    if (stopped(m_stop)) return kCutStopped;
    if ((result = m_temporary.commit()) < 0) return fail(result, writeFailure(m_target, result));
    if (!m_videoDone && m_lastFrameTs + m_frame < m_endTs - m_half) {
        m_report.note = cutShort(m_source, dataEndMs(m_lastFrameTs), m_endMs);
        logCutShort(m_report.note);
    }
    return 0;
}

// One stream of the source decoded and encoded again for the ASF writer.
struct Recoder {
    int input = -1;
    AVStream* out = nullptr;
    Codec decoder, encoder;
    std::unique_ptr<SwsContext, SwsFree> scaler;
    std::unique_ptr<SwrContext, SwrFree> resampler;
    std::unique_ptr<AVAudioFifo, FifoFree> fifo;
    std::int64_t nextSample = AV_NOPTS_VALUE;  // audio: time of the fifo's first sample
    bool done = false;
    std::int64_t frames = 0;         // frames written
    std::int64_t writtenEndMs = -1;  // where the last frame written ends
    std::int64_t sourceEndMs = -1;   // where the last frame decoded ends
};

class Transcoder {
public:
    Transcoder(const std::string& source, const std::string& target, std::int64_t startMs, std::int64_t endMs,
               const std::atomic<bool>* stop, CutReport& report)
        : m_source(source),
          m_target(target),
          m_startMs(startMs),
          m_endMs(endMs),
          m_stop(stop),
          m_report(report),
          m_temporary(target) {}
    int run();

private:
    int fail(int result, std::string text) {
        m_report.error = std::move(text);
        return result;
    }
    int open();
    int openRecoder(int index, Recoder& r);
    int encode(Recoder& r, AVFrame* frame);
    int audioOut(Recoder& r, bool flush);
    int handleFrame(Recoder& r, AVFrame* frame);
    int drain(Recoder& r);

    std::string m_source, m_target;
    std::string m_address;  // the address of the source that libav opened
    std::int64_t m_startMs, m_endMs;
    const std::atomic<bool>* m_stop;
    CutReport& m_report;
    TemporaryTarget m_temporary;
    Input m_input;
    Output m_output;
    std::vector<Recoder> m_recoders;
    Frame m_frame{av_frame_alloc()};
};

int Transcoder::openRecoder(int index, Recoder& r) {
    const AVStream* is = m_input->streams[index];
    const bool video = is->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
    const AVCodec* decoder = avcodec_find_decoder(is->codecpar->codec_id);
    const AVCodec* encoder = avcodec_find_encoder(video ? AV_CODEC_ID_WMV2 : AV_CODEC_ID_WMAV2);
    if (!decoder || !encoder) {
        logAt(kError, "Missing Codec!");
        return kCutMissingCodec;
    }
    r.input = index;
    r.decoder.reset(avcodec_alloc_context3(decoder));
    int result = avcodec_parameters_to_context(r.decoder.get(), is->codecpar);
    if (result < 0) return result;
    r.decoder->pkt_timebase = is->time_base;
    if ((result = avcodec_open2(r.decoder.get(), decoder, nullptr)) < 0) return result;
    r.encoder.reset(avcodec_alloc_context3(encoder));
    AVCodecContext* e = r.encoder.get();
    if (video) {
        e->width = (std::max(16, is->codecpar->width) + 1) & ~1;
        e->height = (std::max(16, is->codecpar->height) + 1) & ~1;
        e->pix_fmt = AV_PIX_FMT_YUV420P;
        e->time_base = av_inv_q(frameRateOf(is));
        e->framerate = frameRateOf(is);
        e->gop_size = 12;
        e->max_b_frames = 0;
        e->bit_rate = 1000000;
    } else {
        e->sample_fmt = AV_SAMPLE_FMT_FLTP;
        e->sample_rate = r.decoder->sample_rate > 0 ? r.decoder->sample_rate : 44100;
        av_channel_layout_default(&e->ch_layout, std::clamp(r.decoder->ch_layout.nb_channels, 1, 2));
        e->time_base = AVRational{1, e->sample_rate};
        e->bit_rate = 128000;
    }
    if (m_output->oformat->flags & AVFMT_GLOBALHEADER) e->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((result = avcodec_open2(e, encoder, nullptr)) < 0) return result;
    if (!video) {
        SwrContext* swr = nullptr;
        if ((result = swr_alloc_set_opts2(&swr, &e->ch_layout, e->sample_fmt, e->sample_rate,
                                          &r.decoder->ch_layout, r.decoder->sample_fmt,
                                          r.decoder->sample_rate, 0, nullptr)) < 0)
            return result;
        r.resampler.reset(swr);
        if ((result = swr_init(swr)) < 0) return result;
        r.fifo.reset(av_audio_fifo_alloc(e->sample_fmt, e->ch_layout.nb_channels, 4096));
        if (!r.fifo) return AVERROR(ENOMEM);
    }
    r.out = avformat_new_stream(m_output.get(), nullptr);
    if (!r.out) return AVERROR(ENOMEM);
    r.out->time_base = e->time_base;
    return avcodec_parameters_from_context(r.out->codecpar, e);
}

int Transcoder::encode(Recoder& r, AVFrame* frame) {
    int result = avcodec_send_frame(r.encoder.get(), frame);
    if (result < 0) return result;
    Packet packet(av_packet_alloc());
    for (;;) {
        result = avcodec_receive_packet(r.encoder.get(), packet.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return 0;
        if (result < 0) return result;
        packet->stream_index = r.out->index;
        av_packet_rescale_ts(packet.get(), r.encoder->time_base, r.out->time_base);
        if ((result = av_interleaved_write_frame(m_output.get(), packet.get())) < 0) return result;
    }
}

// Encodes whole encoder frames from the fifo (and the rest when flushing).
int Transcoder::audioOut(Recoder& r, bool flush) {
    AVCodecContext* e = r.encoder.get();
    const int size = e->frame_size > 0 ? e->frame_size : 1024;
    while (av_audio_fifo_size(r.fifo.get()) >= size || (flush && av_audio_fifo_size(r.fifo.get()) > 0)) {
        Frame out(av_frame_alloc());
        out->nb_samples = std::min(size, av_audio_fifo_size(r.fifo.get()));
        out->format = e->sample_fmt;
        out->sample_rate = e->sample_rate;
        av_channel_layout_copy(&out->ch_layout, &e->ch_layout);
        if (av_frame_get_buffer(out.get(), 0) < 0) return AVERROR(ENOMEM);
        av_audio_fifo_read(r.fifo.get(), reinterpret_cast<void**>(out->data), out->nb_samples);
        out->pts = r.nextSample;
        r.nextSample += out->nb_samples;
        const int result = encode(r, out.get());
        if (result < 0) return result;
    }
    return 0;
}

int Transcoder::handleFrame(Recoder& r, AVFrame* frame) {
    const AVStream* is = m_input->streams[r.input];
    const std::int64_t ts =
        frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    if (r.done || ts == AV_NOPTS_VALUE) return 0;
    const std::int64_t ms = av_rescale_q(ts - (is->start_time != AV_NOPTS_VALUE ? is->start_time : 0),
                                         is->time_base, AVRational{1, 1000});
    AVCodecContext* e = r.encoder.get();
    const bool video = e->codec_type == AVMEDIA_TYPE_VIDEO;
    const std::int64_t endMs =
        ms + (video ? av_rescale_q(1, e->time_base, AVRational{1, 1000})
                    : av_rescale(frame->nb_samples, 1000, std::max(1, frame->sample_rate)));
    r.sourceEndMs = std::max(r.sourceEndMs, endMs);
    if (ms < m_startMs) return 0;
    if (ms >= m_endMs) {  // the first sample after the clip ends this stream, unwritten
        r.done = true;
        return 0;
    }
    ++r.frames;
    r.writtenEndMs = endMs;
    if (video) {
        Frame out(av_frame_alloc());
        out->format = e->pix_fmt;
        out->width = e->width;
        out->height = e->height;
        if (av_frame_get_buffer(out.get(), 0) < 0) return AVERROR(ENOMEM);
        if (!r.scaler)
            r.scaler.reset(sws_getContext(frame->width, frame->height,
                                          static_cast<AVPixelFormat>(frame->format), e->width, e->height,
                                          e->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!r.scaler) return AVERROR(EINVAL);
        sws_scale(r.scaler.get(), frame->data, frame->linesize, 0, frame->height, out->data, out->linesize);
        out->pts = av_rescale_q(ms, AVRational{1, 1000}, e->time_base);  // source times, not shifted
        return encode(r, out.get());
    }
    if (r.nextSample == AV_NOPTS_VALUE) r.nextSample = av_rescale_q(ms, AVRational{1, 1000}, e->time_base);
    const int room = swr_get_out_samples(r.resampler.get(), frame->nb_samples);
    if (room < 0) return room;
    Frame converted(av_frame_alloc());
    converted->nb_samples = room;
    converted->format = e->sample_fmt;
    converted->sample_rate = e->sample_rate;
    av_channel_layout_copy(&converted->ch_layout, &e->ch_layout);
    if (av_frame_get_buffer(converted.get(), 0) < 0) return AVERROR(ENOMEM);
    const int got = swr_convert(r.resampler.get(), converted->data, room,
                                const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
    if (got < 0) return got;
    if (av_audio_fifo_write(r.fifo.get(), reinterpret_cast<void**>(converted->data), got) < got)
        return AVERROR(ENOMEM);
    return audioOut(r, false);
}

int Transcoder::drain(Recoder& r) {
    for (;;) {
        int result = avcodec_receive_frame(r.decoder.get(), m_frame.get());
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return 0;
        if (result < 0) return result;
        result = handleFrame(r, m_frame.get());
        av_frame_unref(m_frame.get());
        if (result < 0) return result;
    }
}

// Opens the first address of the source that libav can open.
int Transcoder::open() {
    int result = AVERROR(EINVAL);
    for (const std::string& address : openableAddresses(m_source)) {
        if ((result = openInput(address, m_input, m_stop)) >= 0) {
            m_address = address;
            if (address != m_source) logAt(kDebug, "Reading " + m_source + " as " + address);
            return 0;
        }
        logAt(kDebug, "Cannot open " + address + ": " + describeResult(result));
        if (stopped(m_stop)) return kCutStopped;
    }
    return result;
}

int Transcoder::run() {
    logAt(kDebug, "InputFile: " + m_source);
    logAt(kDebug, "OutputFile: " + m_target);
    if (sameFile(m_source, m_target)) return fail(kCutTargetIsSource, targetIsSource(m_target));
    int result = open();
    if (stopped(m_stop)) return kCutStopped;
    if (result < 0) {
        logAt(kError, "Error: \t Input file name setting  failed : " + std::to_string(result));
        return fail(result, openFailure(m_source, result));
    }
    if (m_startMs < 0 || m_endMs <= m_startMs) return kCutBadRange;
    if (m_input->duration == 0) return kCutZeroDuration;
    if ((result = openOutput(m_input.get(), "asf", m_temporary, m_output)) < 0) {
        logAt(kError, "Error: \t Output file name setting has been failed : " + std::to_string(result));
        return fail(result, writeFailure(m_target, result));
    }
    // Each writer input (one video, one audio) takes the first source stream of its kind.
    std::vector<int> recoderOf(m_input->nb_streams, -1);
    m_recoders.reserve(2);
    for (AVMediaType type : {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO}) {
        for (unsigned i = 0; i < m_input->nb_streams; ++i) {
            if (m_input->streams[i]->codecpar->codec_type != type) continue;
            m_recoders.emplace_back();
            if ((result = openRecoder(static_cast<int>(i), m_recoders.back())) < 0) return result;
            recoderOf[i] = static_cast<int>(m_recoders.size()) - 1;
            break;
        }
    }
    if (m_recoders.empty()) return kCutNoMappedStream;
    if ((result = avformat_write_header(m_output.get(), nullptr)) < 0)
        return fail(result, writeFailure(m_target, result));
    // Decoding starts at the key frame before the start (of the video; of the stream otherwise).
    const int video = av_find_best_stream(m_input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const int lead = video >= 0 ? video : m_recoders.front().input;
    const AVStream* ls = m_input->streams[lead];
    const std::int64_t startTs = (ls->start_time != AV_NOPTS_VALUE ? ls->start_time : 0) +
                                 av_rescale_q(m_startMs, AVRational{1, 1000}, ls->time_base);
    std::int64_t seekTs = startTs, keyTs = 0;
    if (video >= 0) {
        if ((result = findKeyFrame(m_address, m_input, video, startTs, 0, seekTs, keyTs, m_stop)) < 0 &&
            result != kCutNoKeyFrame)
            return result;
    }
    if ((result = seekTo(m_address, m_input, lead, seekTs, m_stop)) < 0) return result;
    Packet packet(av_packet_alloc());
    auto allDone = [&] {
        for (const Recoder& r : m_recoders)
            if (!r.done) return false;
        return true;
    };
    while (!allDone() && (result = av_read_frame(m_input.get(), packet.get())) >= 0) {
        if (stopped(m_stop)) return kCutStopped;
        const int index = packet->stream_index;
        if (index < static_cast<int>(recoderOf.size()) && recoderOf[index] >= 0) {
            Recoder& r = m_recoders[recoderOf[index]];
            if (!r.done) {
                result = avcodec_send_packet(r.decoder.get(), packet.get());
                if (result < 0 && result != AVERROR_INVALIDDATA) return result;
                if ((result = drain(r)) < 0) return result;
            }
        }
        av_packet_unref(packet.get());
    }
    if (result < 0 && result != AVERROR_EOF) return result;
    for (Recoder& r : m_recoders) {
        if (!r.done) {
            avcodec_send_packet(r.decoder.get(), nullptr);
            if ((result = drain(r)) < 0) return result;
        }
        if (r.fifo && (result = audioOut(r, true)) < 0) return result;
        if ((result = encode(r, nullptr)) < 0) return result;
    }
    // The pictures decide whether there is a clip and where it ends (the sound without them).
    const Recoder& first = m_recoders.front();
    if (first.frames == 0) {
        const auto [code, text] = emptyClip(m_source, first.sourceEndMs, m_startMs, m_endMs);
        return fail(code, text);
    }
    if ((result = av_write_trailer(m_output.get())) < 0) return fail(result, writeFailure(m_target, result));
    if ((result = avio_closep(&m_output->pb)) < 0) return fail(result, writeFailure(m_target, result));
    if (stopped(m_stop)) return kCutStopped;
    if ((result = m_temporary.commit()) < 0) return fail(result, writeFailure(m_target, result));
    const std::int64_t slack = first.encoder->codec_type == AVMEDIA_TYPE_VIDEO
                                   ? av_rescale_q(1, first.encoder->time_base, AVRational{1, 1000}) / 2
                                   : 0;
    if (!first.done && first.writtenEndMs < m_endMs - slack) {
        m_report.note = cutShort(m_source, first.writtenEndMs, m_endMs);
        logCutShort(m_report.note);
    }
    return 0;
}

// A failure's words default to the result's own text; they go to the log. A read that a stop
// request interrupted counts as the stop.
int finish(int result, const std::string& source, const std::string& target, const std::atomic<bool>* stop,
           CutReport& report) {
    if (result < 0 && stopped(stop)) {
        result = kCutStopped;
        report.error.clear();
    }
    if (result < 0) {
        if (report.error.empty()) report.error = describeResult(result);
        logFailure(source, target, report.error);
    }
    return result;
}

}  // namespace

std::vector<std::string> openableAddresses(const std::string& source) {
    if (source.size() > 4 && strncasecmp(source.c_str(), "mms:", 4) == 0)
        return {"mmsh:" + source.substr(4), "mmst:" + source.substr(4)};
    return {source};
}

int transcode(const std::string& source, const std::string& target, std::int64_t startMs, std::int64_t endMs,
              const std::atomic<bool>* stop, CutReport* report) {
    av_log_set_level(AV_LOG_FATAL);  // failures are reported through the result
    CutReport own;
    CutReport& r = report ? *report : own;
    r = {};
    Transcoder transcoder(source, target, startMs, endMs, stop, r);
    return finish(transcoder.run(), source, target, stop, r);
}

int cut(const std::string& source, const std::string& target, std::int64_t startMs, std::int64_t endMs,
        const std::atomic<bool>* stop, CutReport* report) {
    av_log_set_level(AV_LOG_FATAL);  // failures are reported through the result
    CutReport own;
    CutReport& r = report ? *report : own;
    r = {};
    Cutter cutter(source, target, startMs, endMs, stop, r);
    return finish(cutter.run(), source, target, stop, r);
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
        case kCutTargetIsSource:
            return "the target is the source itself";
        case kCutStartPastEnd:
            return "the start is at or past the end of the source";
        case kCutNoFrame:
            return "no frame of the source lies in the range";
        default:
            return avError(result);
    }
}

namespace {

// The source seekPlace read last, kept open for the next seek of the same file.
struct SeekSource {
    std::mutex lock;
    std::string path;
    std::filesystem::file_time_type modified;
    std::uintmax_t size = 0;
    Input input;
    int video = -1;
    bool byBytes = false;  // an MPEG program or transport stream, or bare MPEG video
};

// How far before the key frame the player is sent, in frames: more than the seek can overshoot
// (it lands on a pack of a couple of kilobytes, a few frames' worth at a low bit rate).
constexpr int kSeekLeadFrames = 4;
// A key frame is looked for this far before the place, reading at most this many packets: a
// longer group of pictures is left to the player.
constexpr std::int64_t kKeySearchMs = 10000;
constexpr int kKeySearchPackets = 200000;

std::int64_t seekPlaceIn(SeekSource& s, std::int64_t ms) {
    const AVStream* vs = s.input->streams[s.video];
    const AVRational tb = vs->time_base;
    const AVRational rate = frameRateOf(vs);
    const std::int64_t frameMs = std::max<std::int64_t>(1, av_rescale(1000, rate.den, rate.num));
    const std::int64_t origin = vs->start_time != AV_NOPTS_VALUE ? vs->start_time : 0;
    const AVRational msBase{1, 1000};
    const std::int64_t target = av_rescale_q(ms, msBase, tb);
    const std::int64_t half = av_rescale_q(frameMs / 2, msBase, tb);
    // A place at or past the end is left to the player, which ends the media there.
    const AVFormatContext* f = s.input.get();
    if (f->duration > 0) {
        const std::int64_t start = f->start_time != AV_NOPTS_VALUE ? f->start_time : 0;
        if (ms >= av_rescale(start + f->duration, 1000, AV_TIME_BASE)) return ms;
    }
    // (Seeking may open the source again: nothing of the old context is used after it.)
    const std::int64_t from = target - av_rescale_q(kKeySearchMs, msBase, tb);
    if (seekTo(s.path, s.input, s.video, std::max(origin, from), nullptr) < 0) return ms;
    std::optional<std::int64_t> keyTs;
    if (lastKeyFrameUpTo(s.input, s.video, from, target + half, kKeySearchPackets, keyTs) < 0 || !keyTs)
        return ms;
    return std::min(ms, millisecondsOf(*keyTs, tb) - kSeekLeadFrames * frameMs);
}

}  // namespace

std::int64_t seekPlace(const std::string& source, std::int64_t ms) {
    static SeekSource kept;
    std::lock_guard<std::mutex> hold(kept.lock);
    std::error_code error;
    const auto modified = std::filesystem::last_write_time(source, error);
    const std::uintmax_t size = error ? 0 : std::filesystem::file_size(source, error);
    if (error) return ms;
    if (!kept.input || kept.path != source || kept.modified != modified || kept.size != size) {
        kept.input.reset();
        kept.path = source;
        kept.modified = modified;
        kept.size = size;
        if (openInput(source, kept.input, nullptr) < 0) {
            kept.input.reset();
            return ms;
        }
        kept.video = av_find_best_stream(kept.input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (kept.video < 0) {
            kept.input.reset();
            return ms;
        }
        const std::string format = kept.input->iformat->name;
        kept.byBytes = format == "mpeg" || format == "mpegts" || format == "mpegvideo";
    }
    return kept.byBytes ? seekPlaceIn(kept, ms) : ms;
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
