// Turns a decoded picture into what the screen shows: 32-bit B,G,R,A pixels at the screen's size,
// the picture scaled to fit with its display aspect ratio kept and black around it.
// The output image is reused from picture to picture; the bars are painted only when the layout
// changes. Used by the render thread only.
#pragma once

#include "ConvertedPicture.h"
#include "FFEngine.h"
#include "FFPtr.h"
#include "PictureTurn.h"

namespace ff {

struct TRect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
};

// Where a width×height picture with sample aspect ratio `sar` ({0,1} when unknown) goes inside a
// screenWidth×screenHeight area: as large as fits, centred, even sizes.
TRect FitRect(int width, int height, AVRational sar, int screenWidth, int screenHeight);

// The width at which a `width`-pixel wide picture with sample aspect ratio `sar` is shown (its
// height stays): `width` itself for square or unknown samples, and for ratios that would make
// the picture wider than a picture may be.
int ShownWidth(int width, AVRational sar);

// The size at which a video stream's pictures are shown: widened by their sample aspect ratio,
// then turned upright (720x576 at 64:45 is shown 1024x576; turned a quarter, 576x1024).
void ShownSize(const AVFormatContext& format, const AVStream& stream, int& width, int& height);

class TVideoScaler {
public:
    // Pictures stored on their side (or mirrored) are shown turned by `turn`.
    void SetTurn(const TPictureTurn& turn) { turn_ = turn; }

    // The picture at screenWidth×screenHeight; nullptr when the sizes are empty or the picture
    // cannot be converted. Valid until the next call.
    const TRGBImage* Scale(const AVFrame& frame, int screenWidth, int screenHeight);

private:
    SwsPtr sws_;
    TPictureTurn turn_;
    TConvertedPicture scaled_; // the picture at the screen's scale, before it is placed (and turned)
    TRGBImage image_;
    TRect placed_;
};

} // namespace ff
