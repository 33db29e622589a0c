// A small ring of decoded frames between one decoder thread (the producer) and the thread that
// shows or plays them (the consumer). The producer blocks while the ring is full (all its slots
// taken, or its frames holding the byte budget), which is what bounds decoding ahead; the consumer
// peeks without blocking and waits with a timeout.
// Frames keep the serial of their packets, so the consumer drops those of an old position.
//
// Threads: PeekWritable/Push on the producer, Peek/PeekNext/Pop/WaitReadable on the consumer,
// Abort/Remaining from any thread. A slot handed out by a Peek stays untouched by the
// producer until Pop.
#pragma once

#include "FFEngine.h"
#include "FFPtr.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace ff {

struct TQueuedFrame {
    FramePtr Frame;
    int Serial = 0;
    int64_t Pts = kNoTime; // µs from the media start, kNoTime when unknown
    int64_t Duration = 0;  // µs
    int64_t Pos = -1;      // byte offset of the frame's packet, -1 when unknown
    bool KeyFrame = false;
};

class TFrameQueue {
public:
    // byteBudget: the frames' buffers may hold this many bytes (0: no limit); two frames are
    // always let in, so a picture larger than the budget still flows.
    explicit TFrameQueue(int capacity, int64_t byteBudget = 0);

    // A free slot to fill, or nullptr once aborted. Blocks while the ring is full.
    TQueuedFrame* PeekWritable();
    void Push();

    TQueuedFrame* Peek();     // the oldest frame, nullptr when none
    TQueuedFrame* PeekNext(); // the one after it, nullptr when none
    void Pop();
    int Remaining() const;

    // Returns when a frame is readable, the queue was aborted or the timeout passed; true when a
    // frame is readable.
    bool WaitReadable(std::chrono::microseconds timeout);
    void Abort();

private:
    bool Full() const; // under mutex_

    std::vector<TQueuedFrame> slots_;
    int readIndex_ = 0;  // consumer's
    int writeIndex_ = 0; // producer's
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int size_ = 0;
    const int64_t byteBudget_;
    int64_t bytes_ = 0; // held by the queued frames' buffers
    bool aborted_ = false;
};

} // namespace ff
