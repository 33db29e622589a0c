#include "ConvertedPicture.h"

#include <cstring>

namespace ff {
namespace {

// FFmpeg's own pictures leave rows room up to a whole 64 pixels, and the buffer 64 bytes more.
constexpr int kRowBlock = 64;
constexpr int kBytesPerPixel = 4;
constexpr size_t kTail = 64;

} // namespace

void TConvertedPicture::Resize(int width, int height) {
    width_ = width;
    height_ = height;
    strides_[0] = (width + kRowBlock - 1) / kRowBlock * kRowBlock * kBytesPerPixel;
    pixels_.resize(static_cast<size_t>(strides_[0]) * height + kTail);
}

void TConvertedPicture::CopyTo(uint8_t* target, int targetStride) const {
    const size_t row = static_cast<size_t>(width_) * kBytesPerPixel;
    for (int y = 0; y < height_; ++y)
        std::memcpy(target + static_cast<size_t>(y) * targetStride,
                    Pixels() + static_cast<size_t>(y) * Stride(), row);
}

} // namespace ff
