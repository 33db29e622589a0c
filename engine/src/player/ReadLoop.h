// The reader loop of a playback: reads packets into the stream queues while they have room,
// carries out the merged seek requests (flushing the queues, which starts a new serial), and
// marks the end of the file in each queue once.
//
// Threads: Run() is the session's reader thread.
#pragma once

#include "PlaybackInput.h"
#include "PlaybackState.h"

#include <functional>

namespace ff {

class TDemuxer {
public:
    // onSeekFailed: called when a seek cannot be made (the picture stays where it is).
    TDemuxer(TMediaInput& input, TPlaybackState& state, std::function<void()> onSeekFailed);
    void Run(); // until the session aborts

private:
    void Seek(const TSeekRequest& request);
    bool QueuesFull() const;

    TMediaInput& input_;
    TPlaybackState& state_;
    std::function<void()> onSeekFailed_;
    bool ended_ = false; // the end of the file is queued
    int readErrors_ = 0; // failed reads in a row
};

} // namespace ff
