/*
 * Encodes a clip from two callbacks, one that draws picture f and one that gives the sound's value
 * at sample n, and muxes both streams into one file over libav. encodeClip opens the encoders,
 * then the file, writes the header, feeds whichever stream is behind in time, flushes both
 * encoders and writes the trailer; that order is needed. Separately, drawFrameNumber and
 * readFrameNumber put a frame's number into the picture as black and white blocks and get it back
 * from the luma plane, so they must agree on the block layout.
 */
#include "tools/testsupport/ClipEncoder.h"

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace testsupport {

namespace {

struct CodecContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
// Freeing the format context does not close its file, so the file is closed first. `pb` is still
// null when encodeClip fails before opening it.
struct OutputFree {
    void operator()(AVFormatContext* f) const {
        if (f->pb) avio_closep(&f->pb);
        avformat_free_context(f);
    }
};
using Frame = std::unique_ptr<AVFrame, FrameFree>;

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Owns the encoder only; `stream` belongs to the output context and is freed with it.
struct Stream {
    std::unique_ptr<AVCodecContext, CodecContextFree> codec;
    AVStream* stream = nullptr;
};

// Sends one frame (null: flush) and writes every packet the encoder gives back.
int encode(AVFormatContext* output, Stream& s, AVFrame* frame) {
    int result = avcodec_send_frame(s.codec.get(), frame);
    if (result < 0) return result;
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    for (;;) {
        result = avcodec_receive_packet(s.codec.get(), packet.get());
        // EAGAIN means the encoder wants another frame before it gives more, EOF that a flush is
        // complete. Both are the normal end of this loop.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return 0;
        if (result < 0) return result;
        // The encoder counts in its own time base, but the muxer may have chosen another for the
        // stream. At 25 frames a second, frame 1 becomes 3600 in units of 1/90000 second.
        av_packet_rescale_ts(packet.get(), s.codec->time_base, s.stream->time_base);
        packet->stream_index = s.stream->index;
        // This call takes over the packet's data and leaves the packet blank, so the same one can
        // be filled again in the next round.
        result = av_interleaved_write_frame(output, packet.get());
        if (result < 0) return result;
    }
}

// Sixteen blocks hold numbers up to 65535; higher bits are not drawn. The strip is 160 x 16
// pixels, and the picture must be at least that large, as drawing does not check the bounds.
constexpr int kNumberBlocks = 16;
constexpr int kBlockWidth = 10;
constexpr int kBlockHeight = 16;

}  // namespace

// Block b shows bit b, the lowest at the left: number 5 makes blocks 0 and 2 white (235) and the
// others black (16).
void drawFrameNumber(unsigned char* const planes[3], const int lineSizes[3], int number) {
    for (int y = 0; y < kBlockHeight; ++y)
        for (int x = 0; x < kNumberBlocks * kBlockWidth; ++x)
            planes[0][y * lineSizes[0] + x] = ((number >> (x / kBlockWidth)) & 1) ? 235 : 16;
    // The chroma planes have half the width and height in 4:2:0, and 128 is neutral, so the strip
    // carries no colour.
    for (int y = 0; y < kBlockHeight / 2; ++y)
        for (int x = 0; x < kNumberBlocks * kBlockWidth / 2; ++x) {
            planes[1][y * lineSizes[1] + x] = 128;
            planes[2][y * lineSizes[2] + x] = 128;
        }
}

// Reads one pixel in the middle of each block, for block 3 row 8 and column 35. Staying away from
// the edges and splitting at 128 lets the number survive lossy compression.
int readFrameNumber(const unsigned char* luma, int lineSize) {
    int number = 0;
    for (int b = 0; b < kNumberBlocks; ++b)
        if (luma[(kBlockHeight / 2) * lineSize + b * kBlockWidth + kBlockWidth / 2] > 128) number |= 1 << b;
    return number;
}

bool encodeClip(const std::string& path, const ClipEncoding& encoding, const DrawPicture& draw,
                const SoundAt& sound, std::string& error) {
    auto fail = [&](const std::string& why) {
        error = why;
        return false;
    };
    av_log_set_level(AV_LOG_ERROR);  // the encoders' notes on made-up pictures are no news
    AVFormatContext* raw = nullptr;
    int result = avformat_alloc_output_context2(&raw, nullptr, encoding.muxer.c_str(), path.c_str());
    if (result < 0 || !raw) return fail("no " + encoding.muxer + " muxer: " + avError(result));
    std::unique_ptr<AVFormatContext, OutputFree> output(raw);
    // Some containers keep the codec headers in the file header. The encoders must be told before
    // they are opened, so the flag is fetched here.
    const bool globalHeader = output->oformat->flags & AVFMT_GLOBALHEADER;

    const AVCodec* videoCodec = avcodec_find_encoder_by_name(encoding.videoEncoder.c_str());
    const AVCodec* audioCodec = avcodec_find_encoder_by_name(encoding.audioEncoder.c_str());
    if (!videoCodec || !audioCodec)
        return fail("the " + encoding.videoEncoder + " or the " + encoding.audioEncoder + " encoder is missing");

    Stream video, audio;
    video.codec.reset(avcodec_alloc_context3(videoCodec));
    AVCodecContext& v = *video.codec;
    v.width = encoding.width;
    v.height = encoding.height;
    // With one tick a frame, a picture's time stamp is simply its index.
    v.time_base = AVRational{1, encoding.fps};
    v.framerate = AVRational{encoding.fps, 1};
    v.pix_fmt = AV_PIX_FMT_YUV420P;
    v.gop_size = encoding.gopSize;
    // Without B-frames the pictures are coded in the order they are shown.
    v.max_b_frames = 0;
    if (encoding.fixedQuantiser > 0) {
        v.flags |= AV_CODEC_FLAG_QSCALE;
        // libav takes the quality in lambda units, 118 to a quantiser step, so a quantiser of 6
        // becomes 708. Each picture is given the same value before it is sent.
        v.global_quality = FF_QP2LAMBDA * encoding.fixedQuantiser;
    }
    v.bit_rate = encoding.videoBitRate;  // with a fixed quantiser, what a program stream's mux rate is reckoned from
    if (globalHeader) v.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((result = avcodec_open2(&v, videoCodec, nullptr)) < 0) return fail("video encoder: " + avError(result));

    audio.codec.reset(avcodec_alloc_context3(audioCodec));
    AVCodecContext& a = *audio.codec;
    // Takes the first format the encoder lists. The sample loop can fill only planar float and
    // interleaved 16-bit, so anything else is refused once the encoder is open.
    a.sample_fmt = audioCodec->sample_fmts ? audioCodec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    a.sample_rate = encoding.sampleRate;
    av_channel_layout_default(&a.ch_layout, encoding.channels);
    a.bit_rate = encoding.audioBitRate;
    a.time_base = AVRational{1, encoding.sampleRate};
    if (globalHeader) a.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((result = avcodec_open2(&a, audioCodec, nullptr)) < 0) return fail("audio encoder: " + avError(result));
    if (a.sample_fmt != AV_SAMPLE_FMT_FLTP && a.sample_fmt != AV_SAMPLE_FMT_S16)
        return fail("unexpected sample format");

    // Comes after both encoders are opened, because opening settles the parameters and header data
    // copied here.
    for (Stream* s : {&video, &audio}) {
        s->stream = avformat_new_stream(output.get(), nullptr);
        if (!s->stream) return fail("no stream");
        s->stream->time_base = s->codec->time_base;
        if ((result = avcodec_parameters_from_context(s->stream->codecpar, s->codec.get())) < 0)
            return fail("stream parameters: " + avError(result));
    }
    // The file is created only now, so a missing encoder or a refused setting leaves nothing at
    // `path`.
    if ((result = avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0)
        return fail("cannot write " + path + ": " + avError(result));
    AVDictionary* muxOptions = nullptr;
    for (const auto& [name, value] : encoding.muxOptions) av_dict_set(&muxOptions, name.c_str(), value.c_str(), 0);
    // The call replaces the dictionary with the options nobody used, which is why it is freed
    // afterwards even on failure.
    result = avformat_write_header(output.get(), &muxOptions);
    av_dict_free(&muxOptions);
    if (result < 0) return fail("header: " + avError(result));

    Frame picture(av_frame_alloc());
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = encoding.width;
    picture->height = encoding.height;
    if (av_frame_get_buffer(picture.get(), 0) < 0) return fail("no picture buffer");
    Frame samples(av_frame_alloc());
    // A frame size of 0 means the encoder accepts any number of samples, so 1024 is used.
    const int perFrame = a.frame_size > 0 ? a.frame_size : 1024;
    samples->format = a.sample_fmt;
    samples->sample_rate = encoding.sampleRate;
    samples->nb_samples = perFrame;
    av_channel_layout_copy(&samples->ch_layout, &a.ch_layout);
    if (av_frame_get_buffer(samples.get(), 0) < 0) return fail("no sound buffer");

    const int channels = a.ch_layout.nb_channels;
    std::int64_t written = 0;
    // Sound goes out in whole frames and may pass the requested length: 44100 samples at 1152 a
    // frame become 39 frames, or 44928 samples.
    for (int f = 0; f < encoding.frames || written < encoding.samples;) {
        // Whichever stream is behind gets the next frame.
        const bool pictureNext =
            f < encoding.frames &&
            (written >= encoding.samples ||
             static_cast<double>(f) / encoding.fps <= static_cast<double>(written) / encoding.sampleRate);
        // At 25 pictures and 44100 samples a second, with 1152 samples a frame, picture 0 goes
        // first, then two sound frames (up to 0.052 s), then picture 1, due at 0.04 s.
        if (pictureNext) {
            // The encoder may still hold a reference to the last picture's buffer; this gives the
            // frame a buffer of its own before it is drawn over.
            if (av_frame_make_writable(picture.get()) < 0) return fail("picture busy");
            draw(picture->data, picture->linesize, f);
            if (encoding.fixedQuantiser > 0) picture->quality = v.global_quality;
            picture->pts = f++;
            if ((result = encode(output.get(), video, picture.get())) < 0) return fail("video: " + avError(result));
        } else {
            if (av_frame_make_writable(samples.get()) < 0) return fail("sound busy");
            for (int i = 0; i < perFrame; ++i) {
                const double value = sound(written + i);
                for (int c = 0; c < channels; ++c) {
                    // Planar float has one plane per channel. The 16-bit format interleaves them
                    // in plane 0, so in stereo sample 3 of channel 1 lands at index 7; its values
                    // must stay within -1 to 1 to fit.
                    if (a.sample_fmt == AV_SAMPLE_FMT_FLTP)
                        reinterpret_cast<float*>(samples->data[c])[i] = static_cast<float>(value);
                    else
                        reinterpret_cast<std::int16_t*>(samples->data[0])[channels * i + c] =
                            static_cast<std::int16_t>(value * 32767);
                }
            }
            // The audio time base is one sample, so the stamp is the count of samples sent before
            // this frame.
            samples->pts = written;
            written += perFrame;
            if ((result = encode(output.get(), audio, samples.get())) < 0) return fail("audio: " + avError(result));
        }
    }
    // A null frame makes the encoder give up the packets it still holds. Both streams must be
    // drained before the trailer closes the container.
    if ((result = encode(output.get(), video, nullptr)) < 0) return fail("video flush: " + avError(result));
    if ((result = encode(output.get(), audio, nullptr)) < 0) return fail("audio flush: " + avError(result));
    if ((result = av_write_trailer(output.get())) < 0) return fail("trailer: " + avError(result));
    return true;
}

}  // namespace testsupport
