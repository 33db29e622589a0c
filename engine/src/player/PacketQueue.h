// Compressed packets of one stream on their way from the reader thread to that stream's decoder
// thread. Bounded by the reader, which stops reading while HasEnough() says so (and the total size
// of all queues is capped there). A seek calls Flush(): the queue empties and its serial grows,
// so the decoder knows that everything it holds from before belongs to the old position.
//
// Threads: Put/PutEnd/Flush from the reader thread, Get from the decoder thread, Abort from any.
#pragma once

#include "FFEngine.h"
#include "FFPtr.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace ff {

struct TQueuedPacket {
    PacketPtr Packet; // a packet without data asks the decoder to drain (end of stream)
    int Serial = 0;
    int64_t SeekTarget = kNoTime; // µs from the media start; frames ending before it are not shown
};

class TPacketQueue {
public:
    enum class TGetResult { Packet, Empty, Aborted };

    // timeBase: the stream's, for the duration held.
    explicit TPacketQueue(AVRational timeBase = {1, AV_TIME_BASE});
    // The stream's time base; set before the queue is used.
    void SetTimeBase(AVRational timeBase) { timeBase_ = timeBase; }

    void Put(PacketPtr packet);
    void PutEnd();
    // Drops every packet and starts a new serial; seekTarget (µs or kNoTime) travels with the
    // packets of the new serial.
    void Flush(int64_t seekTarget);
    TGetResult Get(TQueuedPacket& out, bool block);
    void Abort();

    int Serial() const { return serial_.load(); }
    const std::atomic<int>& SerialRef() const { return serial_; }
    int64_t Bytes() const;
    int Count() const;
    // Enough packets buffered: more than 25 and over a second, as far as durations are known.
    bool HasEnough() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<TQueuedPacket> packets_;
    AVRational timeBase_;
    int64_t bytes_ = 0;    // payload plus bookkeeping, bytes
    int64_t duration_ = 0; // in timeBase_ units
    int64_t seekTarget_ = kNoTime;
    bool aborted_ = false;
    std::atomic<int> serial_{1};
};

} // namespace ff
