/*
 * Opens one file for one kind of stream and turns its packets into decoded frames on demand. Open
 * picks the stream, sets up its decoder and starts the packet reader. Next then alternates between
 * taking frames from the decoder and feeding it packets, until the input has ended and the decoder
 * is drained. Next may be called only after an Open that left Present() true.
 */
#include "JoinStreamReader.h"

#include "FFError.h"
#include "PictureLimits.h"
#include "StreamPlan.h"

namespace ff {

bool TJoinStreamReader::Open(const TJoinFile& file, AVMediaType type, const std::atomic<bool>* stop,
                             std::string& error) {
    stop_ = stop;
    source_ = OpenPacketSource(file.FileName, file.ForcedFormat, stop, error);
    if (!source_)
        return false;
    const AVFormatContext& format = source_->Format();
    index_ = MainStream(format, type);
    // A file without this kind of stream is no failure: decoder_ stays null, which is what
    // Present() reports.
    if (index_ < 0)
        return true;
    // The demuxer skips what this reader does not decode, where the container lets it.
    for (unsigned i = 0; i < format.nb_streams; ++i)
        format.streams[i]->discard = static_cast<int>(i) == index_ ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    const AVStream& stream = *format.streams[index_];
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!codec) {
        error = std::string("No decoder is available for the ") +
                avcodec_get_name(stream.codecpar->codec_id) + " stream of \"" + file.FileName + "\"";
        return false;
    }
    CodecContextPtr decoder = MakeCodecContext(codec);
    int ret = decoder ? avcodec_parameters_to_context(decoder.get(), stream.codecpar) : AVERROR(ENOMEM);
    if (ret >= 0) {
        decoder->pkt_timebase = stream.time_base;
        LimitPictureSize(*decoder);
        AVDictionary* options = nullptr;
        av_dict_set(&options, "threads", "auto", 0);
        ret = avcodec_open2(decoder.get(), codec, &options);
        av_dict_free(&options);
    }
    packet_ = MakePacket();
    if (ret >= 0 && !packet_)
        ret = AVERROR(ENOMEM);
    if (ret < 0) {
        error = FFErrorText("Cannot open the decoder", ret, file.FileName, index_);
        return false;
    }
    reader_ =
        std::make_unique<TInputReader>(*source_, type == AVMEDIA_TYPE_VIDEO ? index_ : -1, file.FileName);
    if (reader_->Start(0, error) < 0)
        return false;
    // Handed over last, so Present() turns true only once every step above has succeeded.
    decoder_ = std::move(decoder);
    return true;
}

bool TJoinStreamReader::Next(AVFrame* frame) {
    av_frame_unref(frame);
    while (!ended_ && !stop_->load()) {
        const int ret = avcodec_receive_frame(decoder_.get(), frame);
        if (ret >= 0) {
            // A frame with both marks counts once, since the sum is a bool, and is still given
            // out.
            damaged_ += (frame->flags & AV_FRAME_FLAG_CORRUPT) || frame->decode_error_flags;
            return true;
        }
        // Once draining has begun, a request for more input also counts as the end; otherwise the
        // loop would read on past it.
        if (ret == AVERROR_EOF || (ret == AVERROR(EAGAIN) && draining_)) {
            ended_ = true;
            break;
        }
        if (ret != AVERROR(EAGAIN)) {
            ++damaged_; // a frame that cannot be decoded; the decoder goes on with the next
            continue;
        }
        // The decoder wants more: the next packet of this stream, or the end.
        for (;;) {
            const int read = reader_->Read(packet_.get());
            if (read < 0) {
                // A read that fails because of the stop is not recorded. Any other failure drains
                // the decoder just as the end does, so the frames it still holds come out first.
                if (read != AVERROR_EOF && !stop_->load())
                    readError_ = read;
                draining_ = true;
                avcodec_send_packet(decoder_.get(), nullptr);
                break;
            }
            PacketUnref release(packet_.get());
            // The discard setting is only a hint to the demuxer, so packets of other streams can
            // still arrive.
            if (packet_->stream_index != index_)
                continue;
            // A damaged packet is left out; the decoder picks up again at the next good one.
            if (avcodec_send_packet(decoder_.get(), packet_.get()) < 0) {
                ++damaged_;
                continue;
            }
            break;
        }
    }
    return false;
}

int64_t TJoinStreamReader::Micros(const AVFrame& frame) const {
    const int64_t ts = frame.best_effort_timestamp;
    return ts == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : av_rescale_q(ts, Stream().time_base, AV_TIME_BASE_Q);
}

int64_t TJoinStreamReader::DurationMicros(const AVFrame& frame) const {
    // For example, 1024 samples at 48000 Hz last 21333 µs.
    if (frame.nb_samples > 0 && frame.sample_rate > 0)
        return av_rescale(frame.nb_samples, AV_TIME_BASE, frame.sample_rate);
    return frame.pkt_duration > 0 ? av_rescale_q(frame.pkt_duration, Stream().time_base, AV_TIME_BASE_Q) : 0;
}

int64_t TJoinStreamReader::StatedEnd() const {
    const AVStream& stream = Stream();
    if (stream.start_time == AV_NOPTS_VALUE || stream.duration <= 0 ||
        source_->Format().duration_estimation_method == AVFMT_DURATION_FROM_BITRATE)
        return AV_NOPTS_VALUE;
    // The duration is a length, so the start is added: (500 + 10000) at 1/1000 s gives 10500000
    // µs.
    return av_rescale_q(stream.start_time + stream.duration, stream.time_base, AV_TIME_BASE_Q);
}

} // namespace ff
