// Pictures shown the way they were filmed. A phone stores its portrait recordings lying on their
// side with a display matrix that says how to turn them; every picture a user sees is turned by
// it: quarter turns, mirrored pictures and other angles, read from the matrix as the ffmpeg
// command reads it, so our pictures and the command's agree.
#pragma once

#include "FFPtr.h"

#include <string>

namespace ff {

// Mirror left to right first (when Mirror), then turn clockwise by Quarters quarter turns; or, for
// an angle that is no quarter turn, turn by Degrees clockwise about the centre at the same size.
struct TPictureTurn {
    int Quarters = 0; // 0..3
    bool Mirror = false;
    double Degrees = 0; // 0 unless the angle is no quarter turn

    bool None() const { return Quarters == 0 && !Mirror && Degrees == 0; }
    bool Sideways() const { return Quarters % 2 == 1; }
};

TPictureTurn PictureTurnOf(const AVStream& stream);

// Clockwise quarter turns (0..3) the stream's pictures need: odd ones swap the shown size.
int QuarterTurns(const AVStream& stream);

// The filters that turn pictures by `turn`, ending in "," (empty for none).
std::string TurnFilters(const TPictureTurn& turn);

// Copies a width×height image of 4-byte pixels turned by `turn`; the target is height×width
// when the turn is sideways. Corners a free angle leaves empty are opaque black.
void TurnPixels(const uint8_t* source, int width, int height, int sourceStride, const TPictureTurn& turn,
                uint8_t* target, int targetStride);

} // namespace ff
