/*
 * Decodes a file's best video stream with libav and collects the stamped numbers, times and raw
 * packets that tests compare. One loop reads the packets: video ones are copied, sent to the
 * decoder and drained into frames, while audio ones are only counted. A file that cannot be opened
 * or analysed leaves opened false.
 */
#include "clipcutter/tests/MediaProbe.h"

#include "tools/testsupport/MediaClipFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace cliptest {

MediaProbe probeMedia(const std::string& path) {
    MediaProbe probe;
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) return probe;
    if (avformat_find_stream_info(input, nullptr) < 0) {
        avformat_close_input(&input);
        return probe;
    }
    probe.opened = true;
    probe.format = input->iformat->name;
    // An unknown duration is negative in libav, so it stays 0 here.
    if (input->duration > 0) probe.durationSeconds = input->duration / double(AV_TIME_BASE);
    const int video = av_find_best_stream(input, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    AVCodecContext* decoder = nullptr;
    if (video >= 0) {
        const AVCodec* codec = avcodec_find_decoder(input->streams[video]->codecpar->codec_id);
        decoder = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder, input->streams[video]->codecpar);
        decoder->pkt_timebase = input->streams[video]->time_base;
        avcodec_open2(decoder, codec, nullptr);
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    auto drain = [&] {
        while (avcodec_receive_frame(decoder, frame) >= 0) {
            probe.frameNumbers.push_back(testsupport::readFrameNumber(frame->data[0], frame->linesize[0]));
            // Timestamps count time base units: 1000 at 1/1000 is 1.0 s.
            probe.frameTimes.push_back(frame->best_effort_timestamp *
                                       av_q2d(input->streams[video]->time_base));
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(input, packet) >= 0) {
        // Without a video stream the index is negative and matches no packet, so the null decoder
        // is not touched.
        if (packet->stream_index == video) {
            probe.videoPackets.emplace_back(reinterpret_cast<const char*>(packet->data), packet->size);
            avcodec_send_packet(decoder, packet);
            drain();
        } else if (input->streams[packet->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            ++probe.audioPackets;
        }
        av_packet_unref(packet);
    }
    if (decoder) {
        // A null packet flushes the decoder; without it, frames still held back would be missing
        // from the end.
        avcodec_send_packet(decoder, nullptr);
        drain();
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&input);
    return probe;
}

}  // namespace cliptest
