// swscale writes whole blocks of pixels: rows of a picture whose width is not a multiple of the
// block are written past their end. A damaged MPEG-4 stream that decoded at 89x64 made the reader
// write past an exact 356-byte row and corrupted the heap; the rows it converts into have room.
#include "engine/src/codec/ConvertedPicture.h"
#include "engine/src/base/FFPtr.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr uint8_t kUntouched = 0xA5;

// A grey-ramp yuv420p picture of width×height.
ff::FramePtr RampPicture(int width, int height) {
    ff::FramePtr frame(av_frame_alloc());
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    EXPECT_GE(av_frame_get_buffer(frame.get(), 0), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            frame->data[0][y * frame->linesize[0] + x] = static_cast<uint8_t>(16 + (x + y) % 200);
    for (int plane = 1; plane <= 2; ++plane)
        for (int y = 0; y < (height + 1) / 2; ++y)
            std::fill_n(frame->data[plane] + y * frame->linesize[plane], (width + 1) / 2, 128);
    return frame;
}

class OddWidth : public ::testing::TestWithParam<int> {};

TEST_P(OddWidth, ConversionStaysInsideThePictureAndCopiesExactRows) {
    const int width = GetParam();
    const int height = 64;
    const ff::FramePtr frame = RampPicture(width, height);
    ff::SwsPtr sws(sws_getContext(width, height, AV_PIX_FMT_YUV420P, width, height, AV_PIX_FMT_BGRA,
                                  SWS_BICUBIC, nullptr, nullptr, nullptr));
    ASSERT_TRUE(sws);

    ff::TConvertedPicture converted;
    converted.Resize(width, height);
    const size_t rowBytes = size_t(width) * 4;
    ASSERT_GE(size_t(converted.Stride()), rowBytes);
    uint8_t* pixels = converted.Planes()[0];
    std::fill_n(pixels, size_t(converted.Stride()) * height, kUntouched);
    ASSERT_EQ(sws_scale(sws.get(), frame->data, frame->linesize, 0, height, converted.Planes(),
                        converted.Strides()),
              height);

    // swscale did write past the rows' ends: an exact buffer would have been overrun.
    bool pastTheRow = false;
    for (size_t i = rowBytes; i < size_t(converted.Stride()); ++i)
        pastTheRow |= pixels[size_t(height - 1) * converted.Stride() + i] != kUntouched;
    EXPECT_EQ(pastTheRow, width % 16 != 0) << "width " << width;

    std::vector<uint8_t> exact(rowBytes * height + 1, kUntouched);
    converted.CopyTo(exact.data(), int(rowBytes));
    EXPECT_EQ(exact.back(), kUntouched);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* pixel = exact.data() + y * rowBytes + x * 4;
            ASSERT_EQ(pixel[3], 255) << x << "," << y;
            ASSERT_NEAR(pixel[1], (16 + (x + y) % 200 - 16) * 255 / 219, 3) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Widths, OddWidth, ::testing::Values(89, 90, 95, 160, 321));

} // namespace
