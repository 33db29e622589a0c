// Where a clip really starts when its source is read from a key frame: the key frame at or
// before a position, as the transcoder's reader finds it. Any thread; the reader is the caller's.
#pragma once

#include "engine/FFEngine.h"

#include <cstdint>

namespace cut {

struct TKeyFrameFound {
    int64_t Time = ff::kNoTime; // µs; kNoTime when no picture at or before was found
    bool Undecodable = false;   // seeks landed but no picture there could be decoded
};

// Seeks by time, by time backward, then to any frame: the first that gives a picture at or
// before `position` wins. The reader has the source loaded.
TKeyFrameFound KeyFrameAtOrBefore(ff::IFFDecoder& reader, int64_t position);

} // namespace cut
