/*
 * Pulls frames out of a codec and feeds it the next queued packet when it gives none. Decode loops
 * until it has a frame, a drained codec or an aborted queue, and throws away what belongs to an
 * older serial on the way. SkipToKeyFrame merely sets a flag, which the next Decode acts on before
 * it reads another frame.
 */
#include "StreamDecoder.h"

namespace ff {

// FFmpeg versions differ in where they keep this: a bit in flags, or a field of its own.
bool IsKeyFrame(const AVFrame& frame) {
#ifdef AV_FRAME_FLAG_KEY
    return frame.flags & AV_FRAME_FLAG_KEY;
#else
    return frame.key_frame;
#endif
}

TStreamDecoder::TStreamDecoder(CodecContextPtr codec, TPacketQueue& packets, std::function<void()> onStarved,
                               const std::atomic<bool>* skipNonKey)
    : codec_(std::move(codec)), packets_(packets), onStarved_(std::move(onStarved)), skipNonKey_(skipNonKey) {
}

TStreamDecoder::TResult TStreamDecoder::Decode(AVFrame* frame, int& serial, int64_t& seekTarget) {
    for (;;) {
        // A packet held back from before a seek must not reach the codec after it.
        if (pending_ && packets_.Serial() != serial_)
            pending_.reset();
        // Once the serial has moved on or a skip is wanted, the codec is left unread, since what
        // it holds is to be flushed.
        if (packets_.Serial() == serial_ && !skipToKey_) {
            // Frames first: the codec may hold several for one packet.
            const int ret = avcodec_receive_frame(codec_.get(), frame);
            if (ret >= 0) {
                if (frame->best_effort_timestamp != AV_NOPTS_VALUE)
                    lastOut_ = frame->best_effort_timestamp;
                serial = serial_;
                seekTarget = seekTarget_;
                return TResult::Frame;
            }
            if (ret == AVERROR_EOF) {
                // A drained codec takes no more packets until it is flushed.
                avcodec_flush_buffers(codec_.get());
                serial = serial_;
                return TResult::Ended;
            }
            // EAGAIN, or a frame the codec could not decode: on with the next packet.
        }

        TQueuedPacket queued;
        if (pending_) {
            queued.Packet = std::move(pending_);
            queued.Serial = serial_;
            queued.SeekTarget = seekTarget_;
        } else {
            if (packets_.Count() == 0 && onStarved_)
                onStarved_();
            if (packets_.Get(queued, true) == TPacketQueue::TGetResult::Aborted)
                return TResult::Aborted;
            if (queued.Serial != packets_.Serial())
                continue; // from before a seek
            if (queued.Serial != serial_) {
                avcodec_flush_buffers(codec_.get());
                serial_ = queued.Serial;
                seekTarget_ = queued.SeekTarget;
                skipNonRef_ = false;
                skipToKey_ = false;
                keySent_ = lastOut_ = AV_NOPTS_VALUE;
            }
        }

        AVPacket* packet = queued.Packet->data ? queued.Packet.get() : nullptr;
        if (skipToKey_) {
            // The end marker has no data and passes this test, so the end is still reported when
            // no key frame follows.
            if (packet && !(packet->flags & AV_PKT_FLAG_KEY))
                continue;
            avcodec_flush_buffers(codec_.get());
            skipToKey_ = false;
            lastOut_ = AV_NOPTS_VALUE;
        }
        AVDiscard skip = AVDISCARD_DEFAULT;
        // Key-frames-only outranks the milder non-reference skip. It is read for each packet, so a
        // change applies from the next one.
        if (skipNonKey_ && skipNonKey_->load())
            skip = AVDISCARD_NONKEY;
        else if (skipNonRef_)
            skip = AVDISCARD_NONREF;
        if (codec_->skip_frame != skip)
            codec_->skip_frame = skip;
        // An error other than EAGAIN loses just this packet; the loop goes on with the next.
        const int ret = avcodec_send_packet(codec_.get(), packet);
        if (ret == AVERROR(EAGAIN))
            pending_ = std::move(queued.Packet); // the codec wants its frames read first
        else if (ret >= 0 && packet) {
            ++sent_;
            if (packet->flags & AV_PKT_FLAG_KEY)
                keySent_ = packet->pts;
        }
    }
}

// With a key packet of pts 900 sent, a last frame at 600 means the key frame is still inside and
// nothing changes; a last frame at 900 or later sets the flag.
void TStreamDecoder::SkipToKeyFrame() {
    const bool keyInside = keySent_ != AV_NOPTS_VALUE && (lastOut_ == AV_NOPTS_VALUE || lastOut_ < keySent_);
    if (!keyInside)
        skipToKey_ = true;
}

} // namespace ff
