// A wake-up call for a thread that otherwise sleeps in short steps (the reader waiting for room in
// its queues): Notify() from any thread ends the current or the next wait early.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace ff {

class TWakeSignal {
public:
    void Notify() {
        std::lock_guard lock(mutex_);
        raised_ = true;
        changed_.notify_all();
    }
    void WaitFor(std::chrono::microseconds timeout) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, timeout, [this] { return raised_; });
        raised_ = false;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool raised_ = false;
};

} // namespace ff
