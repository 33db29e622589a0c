// What one playback session tells its player, from the session's threads. The player turns these
// into IFFPlayerEvents through its event gate; the session knows nothing of the program.
#pragma once

#include "FFEngine.h"
#include "MediaFacts.h"

#include <functional>

namespace ff {

struct TOpenedFacts {
    int64_t Duration = -1; // µs, negative when unknown
    int Width = 0;         // pixels of the video's pictures, 0 without video
    int Height = 0;
    int ScreenWidth = 0; // pixels of the screen, 0 without one
    int ScreenHeight = 0;
    TMediaFacts File; // what the player's Decoder() tells
};

struct TSessionEvents {
    std::function<void(const TOpenedFacts&)> Opened;
    std::function<void()> OpenFailed;
    std::function<void(int64_t pts, int64_t bytes)> Position; // -1 for what is unknown
    std::function<void(TPlayState)> State;
};

} // namespace ff
