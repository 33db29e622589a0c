// Pictures shown the way they were filmed. A phone stores its portrait recordings lying on their
// side with a display matrix that says how to turn them; every picture a user sees is turned by
// it. Only quarter turns are followed (other angles are left as stored).
#pragma once

#include "FFPtr.h"

#include <string>

namespace ff {

// Clockwise quarter turns (0..3) the stream's pictures need to be upright.
int QuarterTurns(const AVStream& stream);

// The filters that turn pictures by `turns` quarter turns, ending in "," (empty for none).
std::string TurnFilters(int turns);

// Copies a width×height image of 4-byte pixels turned by `turns` quarter turns clockwise; the
// target is height×width for odd turns.
void TurnPixels(const uint8_t* source, int width, int height, int sourceStride, int turns, uint8_t* target,
                int targetStride);

} // namespace ff
