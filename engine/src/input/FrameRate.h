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

// When a picture of `stream` is decoded, in the stream's time base: the packet's decoding time,
// else its showing time less the codec's reorder delay; AV_NOPTS_VALUE when neither is known.
int64_t DecodingTime(const AVStream& stream, const AVPacket& packet);

} // namespace ff
