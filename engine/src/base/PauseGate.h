// Pause for the transcoder's worker: the GUI thread closes and opens the gate, the worker waits at
// it between two packets (so a paused task pulls no work), and a stop wakes the waiter.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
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
        passes_.fetch_add(1, std::memory_order_relaxed);
        if (!paused_.load())
            return;
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !paused_.load() || abort.load(); });
    }

    // How often the worker came by: it grows while the work goes on.
    uint64_t Passes() const { return passes_.load(std::memory_order_relaxed); }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::atomic<bool> paused_{false};
    std::atomic<uint64_t> passes_{0};
};

} // namespace ff
