// The program's event dispatcher: the engine raises its events on its own threads, and this
// hands each one to the GUI thread's event loop, where window code may run without locks.
#pragma once

#include "engine/FFEngine.h"

class TQtEventDispatcher final : public ff::IEventDispatcher {
public:
    // Thread-safe. Runs the event later on the GUI thread, never inside this call; an event
    // still queued when the application object goes away is dropped.
    void Post(std::function<void()> event) override;
};
