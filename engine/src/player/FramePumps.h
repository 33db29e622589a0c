// The decoder threads' work: frames from a stream decoder into that stream's frame queue, with
// their times in µs from the media start.
// - Pictures before an exact seek's target are not queued, except that the last one before it is
//   kept for the case that the stream ends first (a seek beyond the last picture shows the last).
// - While only key frames are wanted, other pictures are not queued.
// - Pictures that come late against the clock make the decoder pass over the next ones before
//   decoding them (CatchUp.h); a decoded picture is always queued.
// - When a serial's stream has ended, its Ended serial is published after the last frame.
//
// Threads: each function runs as one decoder thread until the session aborts.
#pragma once

#include "PlaybackState.h"
#include "StreamDecoder.h"

#include <functional>

namespace ff {

struct TStreamTiming {
    AVRational TimeBase{1, AV_TIME_BASE}; // of the stream's timestamps
    int64_t StartTime = 0;                // µs, subtracted from every time
    AVRational FrameRate{0, 1};           // video only; {0,1} when unknown
};

// Called on the decoder thread with each decoded picture's time (µs, kNoTime when unknown).
using TDecodedHook = std::function<void(int64_t pts)>;

void RunVideoPump(TStreamDecoder& decoder, TPlaybackState& state, const TStreamTiming& timing,
                  const TDecodedHook& onDecoded);
void RunAudioPump(TStreamDecoder& decoder, TPlaybackState& state, const TStreamTiming& timing);

} // namespace ff
