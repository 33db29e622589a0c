/*
 * Checks a picture size against the engine's limits, once as a text for the user and once as a
 * setting inside the decoder.
 */
#include "PictureLimits.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace ff {

std::string PictureSizeRefusal(int width, int height, const std::string& fileName) {
    // Both limits are inclusive: 16384x16384 is exactly 2^28 pixels and passes, 16385x100 is
    // refused.
    if (width <= kMaxPictureSide && height <= kMaxPictureSide &&
        static_cast<int64_t>(width) * height <= kMaxPicturePixels)
        return {};
    return "The pictures of \"" + fileName + "\" are too large (" + std::to_string(width) + "x" +
           std::to_string(height) + "); the largest that can be opened is " +
           std::to_string(kMaxPictureSide) + "x" + std::to_string(kMaxPictureSide) + ".";
}

void LimitPictureSize(AVCodecContext& decoder) {
    decoder.max_pixels = kMaxPicturePixels;
}

} // namespace ff
