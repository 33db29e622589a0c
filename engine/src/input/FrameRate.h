// The one rule for a video stream's frame rate, used wherever the engine needs it: the stream's
// average rate, else its base rate, and only a real one. Containers write absurd rates (90000 for
// a time base taken for a rate, rates of raw streams without timing): those count as unknown.
#pragma once

#include "FFPtr.h"

namespace ff {

// {0, 1} when the stream tells no usable rate.
AVRational StreamFrameRate(const AVStream& stream);

// The rate to count pictures by: the stream's, else 25 a second (what FFmpeg assumes).
AVRational CountingFrameRate(const AVStream& stream);

} // namespace ff
