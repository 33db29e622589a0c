// The render thread: decides when each decoded picture is shown, converts it into the screen's
// size and presents it, drops pictures that come too late, follows pause and frame steps, and
// raises the position reports and the end of playback.
//
// Timing follows the master clock (the sound's, else the wall clock from the position's first
// picture): a picture is due when the previous one has stayed its duration, corrected by
// TargetDelay; of pictures decoded ahead, one already overdue when the next is due is dropped.
// While paused, a picture of a new position (after opening or a seek) and each requested step are
// shown at once.
//
// Threads: Run() is the render thread; it alone touches the members below.
#pragma once

#include "PlaybackState.h"
#include "ScreenLink.h"
#include "SessionEvents.h"
#include "SyncRules.h"
#include "VideoScaler.h"

namespace ff {

class TVideoRenderer {
public:
    TVideoRenderer(TPlaybackState& state, TScreenLink& screen, const TSessionEvents& events);
    void Run();                                                       // until the session aborts
    void SetTurn(const TPictureTurn& turn) { scaler_.SetTurn(turn); } // before Run

private:
    int64_t TickPictures(int64_t now); // µs until the next tick is due
    int64_t TickSoundOnly(int64_t now);
    // A position whose sound begins well before its first picture (a recording that starts
    // inside a group of pictures): the sound plays on its own and the position follows it until
    // the picture's time comes. True while the picture waits, with the time to the next tick.
    bool WaitsForItsTime(const TQueuedFrame& first, int64_t now, int64_t& wait);
    void FollowPause(int64_t now);
    void Show(TQueuedFrame& frame, int64_t now);
    void Report(int64_t now);
    void CheckEnd(int64_t now);

    TPlaybackState& state_;
    TScreenLink& screen_;
    const TSessionEvents& events_;
    TVideoScaler scaler_;
    TShownPicture last_;       // the picture on screen
    int64_t frameTimer_ = 0;   // µs system time at which the picture on screen was due
    int64_t lastShownAt_ = 0;  // µs system time it was presented
    bool paused_ = false;      // the pause state as this thread follows it
    int64_t pausedAt_ = 0;     // µs system time
    int64_t lastReportAt_ = 0; // µs system time
    int reportedSerial_ = -1;  // sound only: the position whose first report went out
    int soundSerial_ = -1;     // the position whose pictures are timed to its started sound
    int waitSerial_ = -1;      // the position whose first picture waits for the sound to reach it
    int endReportedSerial_ = -1;
};

} // namespace ff
