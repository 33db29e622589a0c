/*
 * Reads a stream's display matrix into a TPictureTurn and applies that turn in two ways: as filter
 * text for a graph, or directly on 4-byte pixels in memory. TurnFilters and TurnPixels must give
 * the same picture for the same turn, so a change to the order of mirror and turn has to be made
 * in both.
 */
#include "PictureTurn.h"

#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/display.h>
}

namespace ff {
namespace {

constexpr int kPixel = 4;
constexpr double kPi = 3.14159265358979323846;

// The bound is exclusive and the caller passes whole degrees, so 89 is not near 90 and is handled
// as a free angle.
bool Near(double angle, double quarter) {
    return std::fabs(angle - quarter) < 1.0;
}

// Where the pixel (x, y) of a width×height picture lands after the quarter turns and mirror.
void TurnedPlace(int x, int y, int width, int height, const TPictureTurn& turn, int& tx, int& ty) {
    // The mirror must come before the turn, as the filter tables in TurnFilters assume. With
    // Quarters 3 the two together send (x, y) to (y, x), a plain transposition.
    if (turn.Mirror)
        x = width - 1 - x;
    switch (turn.Quarters) {
    case 1: // the left column becomes the top row
        tx = height - 1 - y;
        ty = x;
        break;
    case 2:
        tx = width - 1 - x;
        ty = height - 1 - y;
        break;
    case 3:
        tx = y;
        ty = width - 1 - x;
        break;
    default:
        tx = x;
        ty = y;
        break;
    }
}

// Walks the target and looks up the nearest stored pixel for each place, so rounding leaves no
// holes as it could when walking the source. The turn is about the centre between the outer
// pixels, 1.5 for a width of 4.
void RotatePixels(const uint8_t* source, int width, int height, int sourceStride, double degrees,
                  uint8_t* target, int targetStride) {
    const double radians = degrees * kPi / 180;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const double cx = (width - 1) / 2.0;
    const double cy = (height - 1) / 2.0;
    for (int ty = 0; ty < height; ++ty) {
        uint8_t* out = target + static_cast<size_t>(ty) * targetStride;
        for (int tx = 0; tx < width; ++tx, out += kPixel) {
            // Back from the turned place to the stored one (y runs down, so clockwise is +angle).
            const double dx = tx - cx;
            const double dy = ty - cy;
            const long sx = std::lround(cx + dx * c + dy * s);
            const long sy = std::lround(cy - dx * s + dy * c);
            if (sx < 0 || sy < 0 || sx >= width || sy >= height) {
                out[0] = out[1] = out[2] = 0;
                out[3] = 255;
                continue;
            }
            std::memcpy(out,
                        source + static_cast<size_t>(sy) * sourceStride + static_cast<size_t>(sx) * kPixel,
                        kPixel);
        }
    }
}

} // namespace

TPictureTurn PictureTurnOf(const AVStream& stream) {
    const auto* matrix = reinterpret_cast<const int32_t*>(
        av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (!matrix)
        return {};
    const double rotation = av_display_rotation_get(matrix);
    // A matrix with no usable scale has no angle and counts as no turn.
    if (std::isnan(rotation))
        return {};
    // The matrix gives the counter-clockwise angle; whole degrees, folded into [0, 360).
    double angle = -std::round(rotation);
    // A rotation of 90 becomes -90 above and 270 here, which ends as three clockwise quarter
    // turns.
    angle -= 360 * std::floor(angle / 360 + 0.9 / 360);
    TPictureTurn turn;
    // The angle alone cannot show a mirrored picture. A pure clockwise quarter turn has a negative
    // matrix[3]; a positive one means the picture is mirrored as well, which is written as mirror,
    // then three quarter turns.
    if (Near(angle, 90)) {
        turn.Quarters = matrix[3] > 0 ? 3 : 1;
        turn.Mirror = matrix[3] > 0;
    } else if (Near(angle, 180)) {
        // A half turn flips both axes. When just one sign is negative the picture is only
        // mirrored: left to right is the mirror alone, top to bottom is the mirror plus a half
        // turn.
        const bool horizontal = matrix[0] < 0;
        const bool vertical = matrix[4] < 0;
        if (horizontal && vertical)
            turn.Quarters = 2;
        else if (horizontal || vertical)
            turn = {vertical ? 2 : 0, true, 0};
    } else if (Near(angle, 270)) {
        turn.Quarters = matrix[3] < 0 ? 1 : 3;
        turn.Mirror = matrix[3] < 0;
    } else if (std::fabs(angle) > 1.0) {
        turn.Degrees = angle;
    } else if (matrix[4] < 0) {
        turn = {2, true, 0}; // flipped upside down
    }
    return turn;
}

int QuarterTurns(const AVStream& stream) {
    return PictureTurnOf(stream).Quarters;
}

// The trailing comma lets the caller put its own filter straight after the text. Ten degrees gives
// "rotate=10.000000*PI/180,".
std::string TurnFilters(const TPictureTurn& turn) {
    if (turn.Degrees != 0) {
        char text[64];
        std::snprintf(text, sizeof text, "rotate=%f*PI/180,", turn.Degrees);
        return text;
    }
    static const char* const kPlain[] = {"", "transpose=clock,", "hflip,vflip,", "transpose=cclock,"};
    // Indexed by Quarters after a left-to-right mirror: mirror plus a half turn equals one
    // vertical flip, and the odd entries are single transpositions.
    static const char* const kMirrored[] = {"hflip,", "transpose=clock_flip,", "vflip,",
                                            "transpose=cclock_flip,"};
    return (turn.Mirror ? kMirrored : kPlain)[turn.Quarters & 3];
}

// Source and target must not overlap, since pixels are written to their new places while others
// are still to be read. For quarter turns each source pixel has exactly one place, so the whole
// target picture is filled.
void TurnPixels(const uint8_t* source, int width, int height, int sourceStride, const TPictureTurn& turn,
                uint8_t* target, int targetStride) {
    if (turn.Degrees != 0)
        return RotatePixels(source, width, height, sourceStride, turn.Degrees, target, targetStride);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = source + static_cast<size_t>(y) * sourceStride;
        for (int x = 0; x < width; ++x) {
            int tx;
            int ty;
            TurnedPlace(x, y, width, height, turn, tx, ty);
            std::memcpy(target + static_cast<size_t>(ty) * targetStride + static_cast<size_t>(tx) * kPixel,
                        row + static_cast<size_t>(x) * kPixel, kPixel);
        }
    }
}

} // namespace ff
