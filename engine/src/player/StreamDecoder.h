// Decodes the packets of one stream's queue into frames, following the queue's serial: packets
// of an old serial are skipped, and the codec is flushed when a new serial begins. A packet
// without data drains the codec; when it is drained, Decode reports the end of that serial.
// To catch up with the clock its owner may have it pass over pictures before they are decoded:
// the non-reference ones (in the codec), or every packet up to the next key frame (before the
// codec, which is flushed there, so what it still held is not given late). A new serial ends both.
//
// Threads: used by that stream's decoder thread only.
#pragma once

#include "FFPtr.h"
#include "PacketQueue.h"

#include <atomic>
#include <functional>

namespace ff {

bool IsKeyFrame(const AVFrame& frame);

class TStreamDecoder {
public:
    enum class TResult { Frame, Ended, Aborted };

    // onStarved: called when the queue has run empty, to wake the reader. skipNonKey (may be
    // null): while true, the codec discards all but key frames (AVDISCARD_NONKEY).
    TStreamDecoder(CodecContextPtr codec, TPacketQueue& packets, std::function<void()> onStarved,
                   const std::atomic<bool>* skipNonKey = nullptr);

    // The next frame, with the serial and seek target of its packets.
    TResult Decode(AVFrame* frame, int& serial, int64_t& seekTarget);
    AVCodecContext* Codec() const { return codec_.get(); }

    void SetSkipNonRef(bool on) { skipNonRef_ = on; }
    // Unless a key frame is inside the codec already (frame threads take several packets ahead):
    // its group is the one to go on with.
    void SkipToKeyFrame();
    // Packets with data the codec took.
    int64_t Sent() const { return sent_; }

private:
    CodecContextPtr codec_;
    TPacketQueue& packets_;
    std::function<void()> onStarved_;
    PacketPtr pending_; // a packet the codec refused (EAGAIN), sent again first
    int serial_ = 0;
    int64_t seekTarget_ = kNoTime;
    const std::atomic<bool>* skipNonKey_;
    bool skipNonRef_ = false;
    bool skipToKey_ = false;
    // In the stream's time base: of the last key packet the codec took, and the last frame it gave.
    int64_t keySent_ = AV_NOPTS_VALUE;
    int64_t lastOut_ = AV_NOPTS_VALUE;
    int64_t sent_ = 0;
};

} // namespace ff
