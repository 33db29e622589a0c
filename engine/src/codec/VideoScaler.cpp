/*
 * Fits a decoded picture into the screen area and paints it there. Scale asks FitRect for the
 * rectangle, repaints the black background if that rectangle or the screen size changed, converts
 * the frame into a padded scratch picture and then copies or turns it into place. The image, the
 * last rectangle and the swscale context are kept between calls, so an unchanged layout costs only
 * the conversion and the copy.
 */
#include "VideoScaler.h"

#include "PictureLimits.h"
#include "PictureTurn.h"

#include <algorithm>

namespace ff {

TRect FitRect(int width, int height, AVRational sar, int screenWidth, int screenHeight) {
    if (width <= 0 || height <= 0 || screenWidth <= 0 || screenHeight <= 0)
        return {};
    if (sar.num <= 0 || sar.den <= 0)
        sar = {1, 1};
    // Display aspect = width·sar / height, kept as a fraction to stay exact.
    const int64_t aspectNum = static_cast<int64_t>(width) * sar.num;
    const int64_t aspectDen = static_cast<int64_t>(height) * sar.den;
    int64_t h = screenHeight;
    // Full height is tried first, then full width if that is too wide. 1920x1080 on 800x600: 600
    // rows need 1067 pixels, made even 1066, which exceeds 800; so the width is 800, the height
    // 450, and the picture sits at Y = 75.
    int64_t w = av_rescale(h, aspectNum, aspectDen) & ~1;
    if (w > screenWidth) {
        w = screenWidth;
        h = av_rescale(w, aspectDen, aspectNum) & ~1;
    }
    // Clearing the low bit can turn a very thin picture's side into 0; one pixel is kept, so a
    // zero width from here only ever means empty input.
    w = std::max<int64_t>(w, 1);
    h = std::max<int64_t>(h, 1);
    return {static_cast<int>((screenWidth - w) / 2), static_cast<int>((screenHeight - h) / 2),
            static_cast<int>(w), static_cast<int>(h)};
}

int ShownWidth(int width, AVRational sar) {
    if (sar.num <= 0 || sar.den <= 0 || sar.num == sar.den)
        return width;
    const int64_t shown = av_rescale(width, sar.num, sar.den);
    return shown >= 1 && shown <= kMaxPictureSide ? static_cast<int>(shown) : width;
}

void ShownSize(const AVFormatContext& format, const AVStream& stream, int& width, int& height) {
    // Only reads what it is given: the stream's sample aspect, else the codec's.
    const AVRational sar = av_guess_sample_aspect_ratio(const_cast<AVFormatContext*>(&format),
                                                        const_cast<AVStream*>(&stream), nullptr);
    const int wide = ShownWidth(stream.codecpar->width, sar);
    const bool sideways = PictureTurnOf(stream).Sideways();
    width = sideways ? stream.codecpar->height : wide;
    height = sideways ? wide : stream.codecpar->height;
}

const TRGBImage* TVideoScaler::Scale(const AVFrame& frame, int screenWidth, int screenHeight) {
    const bool sideways = turn_.Sideways();
    const AVRational sar = frame.sample_aspect_ratio;
    // A quarter turn swaps the sides, so the sample aspect is inverted too: 720x576 at 64:45 is
    // fitted as 576x720 at 45:64, which is 9:16. An unknown {0,1} becomes {1,0}, which FitRect
    // also takes as square.
    const TRect place =
        sideways ? FitRect(frame.height, frame.width, {sar.den, sar.num}, screenWidth, screenHeight)
                 : FitRect(frame.width, frame.height, sar, screenWidth, screenHeight);
    if (place.Width <= 0)
        return nullptr;
    if (image_.Width != screenWidth || image_.Height != screenHeight) {
        image_.Width = screenWidth;
        image_.Height = screenHeight;
        image_.Stride = screenWidth * 4;
        image_.Pixels.assign(static_cast<size_t>(image_.Stride) * screenHeight, 0);
        // An empty rectangle never equals a fitted one, so the background below is painted again;
        // the fresh buffer is all zero and its alpha would otherwise stay 0.
        placed_ = {};
    }
    if (place.X != placed_.X || place.Y != placed_.Y || place.Width != placed_.Width ||
        place.Height != placed_.Height) {
        // Opaque black: B, G, R = 0, A = 255.
        for (size_t i = 3; i < image_.Pixels.size(); i += 4) {
            image_.Pixels[i - 3] = image_.Pixels[i - 2] = image_.Pixels[i - 1] = 0;
            image_.Pixels[i] = 255;
        }
        placed_ = place;
    }
    // Fast bilinear: a 1080p picture into the preview panel costs about half of plain bilinear
    // (1.0 against 1.8 ms), which is what lets playback keep pace with plain decoding.
    const int scaledWidth = sideways ? place.Height : place.Width;
    // Scaling comes before turning, so a sideways picture is scaled to the rectangle's swapped
    // sides.
    const int scaledHeight = sideways ? place.Width : place.Height;
    // The call reuses the old context or frees it, so ownership has to be released to it first.
    sws_.reset(sws_getCachedContext(sws_.release(), frame.width, frame.height,
                                    static_cast<AVPixelFormat>(frame.format), scaledWidth, scaledHeight,
                                    AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR, nullptr, nullptr, nullptr));
    if (!sws_)
        return nullptr;
    uint8_t* const placed = image_.Pixels.data() + static_cast<size_t>(place.Y) * image_.Stride + place.X * 4;
    scaled_.Resize(scaledWidth, scaledHeight);
    if (sws_scale(sws_.get(), frame.data, frame.linesize, 0, frame.height, scaled_.Planes(),
                  scaled_.Strides()) <= 0)
        return nullptr;
    if (turn_.None())
        scaled_.CopyTo(placed, image_.Stride);
    else
        TurnPixels(scaled_.Pixels(), scaledWidth, scaledHeight, scaled_.Stride(), turn_, placed,
                   image_.Stride);
    return &image_;
}

} // namespace ff
