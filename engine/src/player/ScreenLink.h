// The program's screen as a playback uses it. Detach() returns once no call into the screen is
// running and none can follow, so the program may destroy its screen right after closing the
// player, while the playback's threads are still winding down.
//
// Threads: Size/Present on the render and reader threads, Detach from any.
#pragma once

#include "FFEngine.h"

#include <mutex>

namespace ff {

class TScreenLink {
public:
    explicit TScreenLink(IVideoSink* screen) : screen_(screen) {}

    // The screen's size in pixels; 0×0 without a screen.
    void Size(int& width, int& height) {
        std::lock_guard lock(mutex_);
        width = 0;
        height = 0;
        if (screen_)
            screen_->Size(width, height);
    }
    void Present(const TRGBImage& image) {
        std::lock_guard lock(mutex_);
        if (screen_)
            screen_->Present(image);
    }
    void Detach() {
        std::lock_guard lock(mutex_);
        screen_ = nullptr;
    }

private:
    std::mutex mutex_;
    IVideoSink* screen_;
};

} // namespace ff
