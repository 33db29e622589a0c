// Seek requests from the GUI thread to the reader thread. Requests are merged: one that arrives
// before the reader took the previous one replaces it, so dragging a marker (many requests a
// second) costs one seek per reader turn, always to the newest place.
//
// Threads: Post/WaitDone on the GUI thread, Take/Done on the reader thread, Pending and Abort
// from any.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

namespace ff {

struct TSeekRequest {
    int Flags = 0;      // 0 by time, 1 by time to the key frame at or before, 2 by byte offset
    int64_t Target = 0; // µs from the media start, or a byte offset
    uint64_t Ticket = 0;
};

class TSeekRequests {
public:
    uint64_t Post(int flags, int64_t target) {
        std::lock_guard lock(mutex_);
        pending_ = TSeekRequest{flags, target, ++lastTicket_};
        posted_ = lastTicket_;
        return lastTicket_;
    }
    // A request is posted and not yet carried out.
    bool Pending() const { return posted_.load() > done_.load(); }
    std::optional<TSeekRequest> Take() {
        std::lock_guard lock(mutex_);
        std::optional<TSeekRequest> request;
        request.swap(pending_);
        return request;
    }
    // The request with this ticket (and every one merged into it) has been carried out.
    void Done(uint64_t ticket) {
        std::lock_guard lock(mutex_);
        doneTicket_ = ticket;
        done_ = ticket;
        changed_.notify_all();
    }
    void WaitDone(uint64_t ticket) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return aborted_ || doneTicket_ >= ticket; });
    }
    void Abort() {
        std::lock_guard lock(mutex_);
        aborted_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<TSeekRequest> pending_;
    uint64_t lastTicket_ = 0;
    uint64_t doneTicket_ = 0;
    bool aborted_ = false;
    std::atomic<uint64_t> posted_{0};
    std::atomic<uint64_t> done_{0};
};

} // namespace ff
