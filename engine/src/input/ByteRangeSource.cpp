/*
 * Cuts a byte range out of another packet source. ReadPacket drops packets until the first key
 * picture, takes the time shift from it, applies that shift to this and later packets, and stops
 * at the end offset. The shift is fixed once, so the streams stay in step with each other.
 */
#include "ByteRangeSource.h"

#include "FFError.h"
#include "StreamPlan.h"

namespace ff {

TByteRangeSource::TByteRangeSource(std::unique_ptr<TPacketSource> inner, int64_t endByte)
    : inner_(std::move(inner)), endByte_(endByte) {
    keyStream_ = MainStream(inner_->Format(), AVMEDIA_TYPE_VIDEO);
}

int64_t TByteRangeSource::TimeOf(const AVPacket& packet) const {
    const int64_t ts = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    if (ts == AV_NOPTS_VALUE)
        return AV_NOPTS_VALUE;
    return av_rescale_q(ts, inner_->Format().streams[packet.stream_index]->time_base, AV_TIME_BASE_Q);
}

void TByteRangeSource::Shift(AVPacket& packet) const {
    if (shift_ == 0)
        return;
    // The shift is held in µs and converted for each packet's stream: 60 s is 5400000 ticks at
    // 1/90000.
    const int64_t by =
        av_rescale_q(shift_, AV_TIME_BASE_Q, inner_->Format().streams[packet.stream_index]->time_base);
    if (packet.pts != AV_NOPTS_VALUE)
        packet.pts -= by;
    if (packet.dts != AV_NOPTS_VALUE)
        packet.dts -= by;
}

int TByteRangeSource::ReadPacket(AVPacket* packet) {
    const int64_t start = inner_->Format().start_time;
    const int64_t mediaStart = start == AV_NOPTS_VALUE ? 0 : start;
    while (!ended_) {
        const int ret = inner_->ReadPacket(packet);
        if (ret < 0)
            return ret;
        // FFmpeg sets pos to -1 when the position is unknown; such a packet does not end the
        // range.
        if (endByte_ != kNoByte && packet->pos >= endByte_) {
            av_packet_unref(packet);
            // Remembered, so later calls return end of file without reading the inner source
            // again.
            ended_ = true;
            break;
        }
        if (!started_) {
            const bool key = packet->stream_index == keyStream_ && (packet->flags & AV_PKT_FLAG_KEY);
            // Without a video stream the very first packet starts the range.
            if (keyStream_ >= 0 && !key) {
                av_packet_unref(packet);
                continue;
            }
            started_ = true;
            const int64_t time = TimeOf(*packet);
            // With the media start at 2 s and the key picture at 62 s the shift is 60 s, and the
            // picture comes out at 2 s. Sound from 61.9 s would land at 1.9 s and is dropped
            // below.
            shift_ = time == AV_NOPTS_VALUE ? 0 : time - mediaStart;
        }
        Shift(*packet);
        // Sound of the moment before the first picture would start the output early.
        const int64_t time = TimeOf(*packet);
        if (packet->stream_index != keyStream_ && time != AV_NOPTS_VALUE && time < mediaStart) {
            av_packet_unref(packet);
            continue;
        }
        return 0;
    }
    return AVERROR_EOF;
}

std::unique_ptr<TPacketSource> OpenByteRange(std::unique_ptr<TPacketSource> source, int64_t startByte,
                                             int64_t endByte, const std::string& fileName,
                                             std::string& error) {
    // Byte 0 needs no seek: the packets read while probing come first.
    if (startByte > 0) {
        // An open start (kNoByte, -1) does not get here either.
        const int ret = source->SeekToByte(startByte);
        if (ret < 0) {
            error =
                FFErrorText("Cannot read the input from byte " + std::to_string(startByte), ret, fileName);
            return nullptr;
        }
    }
    return std::make_unique<TByteRangeSource>(std::move(source), endByte);
}

} // namespace ff
