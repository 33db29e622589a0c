// Pause for the transcoder's worker: the GUI thread closes and opens the gate, the worker waits at
// it between two packets (so a paused task pulls no work), and a stop wakes the waiter.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace ff {

class TPauseGate {
public:
    void Pause() {
        std::lock_guard lock(mutex_);
        paused_ = true;
    }
    void Resume() {
        {
            std::lock_guard lock(mutex_);
            paused_ = false;
        }
        changed_.notify_all();
    }
    bool Paused() const { return paused_.load(); }
    // Wakes a waiting worker so it can look at its abort flag.
    void Wake() {
        { std::lock_guard lock(mutex_); }
        changed_.notify_all();
    }
    // Blocks while paused, until resumed or `abort` is set (followed by Wake()).
    void WaitWhilePaused(const std::atomic<bool>& abort) {
        if (!paused_.load())
            return;
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !paused_.load() || abort.load(); });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<bool> paused_{false};
};

} // namespace ff
