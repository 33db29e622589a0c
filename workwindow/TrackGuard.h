// Moving a track bar on the program's behalf: its Tag is 1 meanwhile, so the window's change
// handler does not take the move for the user's. The Tag goes back to 0 whatever happens.
#pragma once

#include "widgets/TrackBar.h"

class TTrackGuard {
public:
    explicit TTrackGuard(TTrackBar* bar) : bar_(bar) { bar_->SetTag(1); }
    ~TTrackGuard() { bar_->SetTag(0); }
    TTrackGuard(const TTrackGuard&) = delete;
    TTrackGuard& operator=(const TTrackGuard&) = delete;

private:
    TTrackBar* bar_;
};
