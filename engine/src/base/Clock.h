// A media clock: the media time (µs) that was current at a moment of the system's monotonic
// clock, running on with it unless paused. The audio clock is set by the sound callback, the
// video clock by the render thread. A clock whose serial is not its packet queue's serial
// belongs to a position before a seek and tells no time.
//
// Threads: Set from one thread, Get from any; a mutex keeps pts and time consistent.
#pragma once

#include "FFEngine.h"

#include <atomic>
#include <mutex>

namespace ff {

// Microseconds of the system's monotonic clock.
int64_t NowUs();

class TClock {
public:
    // queueSerial: the serial of the packets this clock follows; nullptr for none.
    explicit TClock(const std::atomic<int>* queueSerial = nullptr) : queueSerial_(queueSerial) {}

    int64_t Get() const; // µs from the media start, kNoTime when unknown or outdated
    void Set(int64_t pts, int serial) { SetAt(pts, serial, NowUs()); }
    void SetAt(int64_t pts, int serial, int64_t time);
    // Holds the time while paused; on resume the clock runs on from where it stopped.
    void SetPaused(bool paused);
    int Serial() const;

private:
    mutable std::mutex mutex_;
    int64_t pts_ = kNoTime;   // µs media time at lastUpdated_
    int64_t lastUpdated_ = 0; // µs system time
    int serial_ = -1;
    bool paused_ = false;
    const std::atomic<int>* queueSerial_;
};

} // namespace ff
