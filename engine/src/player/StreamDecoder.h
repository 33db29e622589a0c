// Decodes the packets of one stream's queue into frames, following the queue's serial: packets
// of an old serial are skipped, and the codec is flushed when a new serial begins. A packet
// without data drains the codec; when it is drained, Decode reports the end of that serial.
//
// Threads: used by that stream's decoder thread only.
#pragma once

#include "FFPtr.h"
#include "PacketQueue.h"

#include <atomic>
#include <functional>

namespace ff {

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

private:
    CodecContextPtr codec_;
    TPacketQueue& packets_;
    std::function<void()> onStarved_;
    PacketPtr pending_; // a packet the codec refused (EAGAIN), sent again first
    int serial_ = 0;
    int64_t seekTarget_ = kNoTime;
    const std::atomic<bool>* skipNonKey_;
};

} // namespace ff
