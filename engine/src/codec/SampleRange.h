// Decoded sound as encoders can take it. A damaged stream decodes to garbage, and some encoder
// libraries assert (and end the process) on samples that are not numbers or far beyond full
// scale; the decoder's floating-point samples are mended before they go any further.
#pragma once

extern "C" {
#include <libavutil/frame.h>
}

namespace ff {

// Not-a-number and infinite samples become silence, samples beyond full scale (-1..1) are clipped.
// Integer formats are always in range. 0, or a negative AVERROR when the frame cannot be copied.
int KeepSamplesInRange(AVFrame& frame);

} // namespace ff
