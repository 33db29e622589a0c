// A picture as swscale converts it: 32-bit B,G,R,A rows with room to spare. swscale writes whole
// blocks of pixels, so a row whose width is not a multiple of the block is written past its end: a
// damaged MPEG-4 stream that decodes at 89x64 overran an exact 356-byte row and corrupted the heap.
// So pictures are converted here and copied out at their exact size.
#pragma once

#include <cstdint>
#include <vector>

namespace ff {

class TConvertedPicture {
public:
    // Room for width×height pixels; the contents are undefined until converted into.
    void Resize(int width, int height);
    // sws_scale's target planes and strides (one plane).
    uint8_t* const* Planes() {
        planes_[0] = pixels_.data();
        return planes_;
    }
    const int* Strides() const { return strides_; }
    const uint8_t* Pixels() const { return pixels_.data(); }
    int Stride() const { return strides_[0]; }
    // The rows at their exact width into `target`, `targetStride` bytes apart.
    void CopyTo(uint8_t* target, int targetStride) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
    uint8_t* planes_[4] = {};
    int strides_[4] = {};
};

} // namespace ff
