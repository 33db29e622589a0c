#include "PictureTurn.h"

#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/display.h>
}

namespace ff {

int QuarterTurns(const AVStream& stream) {
    const uint8_t* matrix = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (!matrix)
        return 0;
    // The matrix gives the counter-clockwise angle that undoes the stored turn.
    const double angle = -av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    if (std::isnan(angle))
        return 0;
    const long quarters = std::lround(angle / 90);
    if (std::fabs(angle - quarters * 90.0) > 1)
        return 0;
    return static_cast<int>(((quarters % 4) + 4) % 4);
}

std::string TurnFilters(int turns) {
    switch (turns) {
    case 1:
        return "transpose=clock,";
    case 2:
        return "hflip,vflip,";
    case 3:
        return "transpose=cclock,";
    default:
        return {};
    }
}

void TurnPixels(const uint8_t* source, int width, int height, int sourceStride, int turns, uint8_t* target,
                int targetStride) {
    constexpr int kPixel = 4;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = source + static_cast<size_t>(y) * sourceStride;
        for (int x = 0; x < width; ++x) {
            int tx = x;
            int ty = y;
            switch (turns) {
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
                break;
            }
            std::memcpy(target + static_cast<size_t>(ty) * targetStride + static_cast<size_t>(tx) * kPixel,
                        row + static_cast<size_t>(x) * kPixel, kPixel);
        }
    }
}

} // namespace ff
