// Whether a stream-copy clip can start exactly at its start tag (output option -exact_start 1),
// and how: the source's picture stream is looked at once, from the key frame at or before the tag
// to the first key frame after it that later pictures do not reach behind (no leading pictures
// of an open group). The pictures in between become a re-encoded head (TExactHead); from that key
// frame on every packet is copied. Where that cannot be done the task does the plain fast cut,
// and `Fallback` says where its clip starts. Runs where the task's output is set.
#pragma once

#include "ExactHead.h"
#include "OutputStream.h"

#include <string>

namespace ff {

struct TExactStart {
    int VideoStream = -1;   // the copied picture stream that starts exactly
    bool NeedsHead = false; // false when the tag lies on a key frame
    THeadSpan Head;
    int64_t FirstPicture = 0; // µs on the source clock: where the sound starts too
    TBytes CodecHeader;       // avcC listing the head's sets beside the source's; empty in-band
    std::string Fallback;     // for the task's end text when the clip cannot start exactly
    bool Exact() const { return VideoStream >= 0 && Fallback.empty(); }
};

// `fileName`: the input the task reads; `videoStream`: its copied main picture stream;
// `window`: the clip on the source's clock; `mediaStart`: µs of the input's first time.
TExactStart PlanExactStart(const std::string& fileName, const AVStream& video,
                           const AVOutputFormat& container, const TTimeWindow& window, int64_t mediaStart);

} // namespace ff
