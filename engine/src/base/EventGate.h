// Hands a component's events to the program's dispatcher and drops those still queued when the
// component goes away. Post() is called from engine threads; Close() from the thread that owns
// the component (the GUI thread), which is also where the dispatcher runs the events, so an
// event checks the gate and runs without racing Close().
#pragma once

#include "FFEngine.h"

#include <atomic>
#include <functional>
#include <memory>

namespace ff {

// The dispatcher the program installed; nullptr in tools and engine tests that install none,
// in which case events run on the engine thread that raised them.
IEventDispatcher* CurrentDispatcher();
void SetCurrentDispatcher(IEventDispatcher* dispatcher);

class TEventGate {
public:
    TEventGate() : open_(std::make_shared<std::atomic<bool>>(true)) {}
    ~TEventGate() { Close(); }
    TEventGate(const TEventGate&) = delete;
    TEventGate& operator=(const TEventGate&) = delete;

    void Post(std::function<void()> event) const {
        auto open = open_;
        auto guarded = [open, event = std::move(event)] {
            if (open->load())
                event();
        };
        if (IEventDispatcher* d = CurrentDispatcher())
            d->Post(std::move(guarded));
        else
            guarded();
    }
    void Close() { open_->store(false); }
    bool IsOpen() const { return open_->load(); }

private:
    std::shared_ptr<std::atomic<bool>> open_;
};

}  // namespace ff
