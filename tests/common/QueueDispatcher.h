// Holds engine events until the test thread runs them, as the program's GUI thread would.
// Installs itself as the engine's dispatcher for its lifetime.
#pragma once

#include "src/base/EventGate.h"

#include <functional>
#include <mutex>
#include <vector>

class TQueueDispatcher final : public ff::IEventDispatcher {
public:
    TQueueDispatcher() { ff::SetCurrentDispatcher(this); }
    ~TQueueDispatcher() override { ff::SetCurrentDispatcher(nullptr); }
    void Post(std::function<void()> event) override {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(event));
    }
    // Runs what was queued so far; events posted meanwhile wait for the next call.
    size_t RunAll() {
        std::vector<std::function<void()>> events;
        {
            std::lock_guard lock(mutex_);
            events.swap(queue_);
        }
        for (auto& event : events)
            event();
        return events.size();
    }

private:
    std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
};
