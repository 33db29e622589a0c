// Turns a decoded picture into what the screen shows: 32-bit B,G,R,A pixels at the screen's size,
// the picture scaled to fit with its display aspect ratio kept and black around it.
// The output image is reused from picture to picture; the bars are painted only when the layout
// changes. Used by the render thread only.
#pragma once

#include "FFEngine.h"
#include "FFPtr.h"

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

class TVideoScaler {
public:
    // Pictures stored on their side are shown turned by `turns` clockwise quarter turns.
    void SetTurns(int turns) { turns_ = turns; }

    // The picture at screenWidth×screenHeight; nullptr when the sizes are empty or the picture
    // cannot be converted. Valid until the next call.
    const TRGBImage* Scale(const AVFrame& frame, int screenWidth, int screenHeight);

private:
    SwsPtr sws_;
    int turns_ = 0;
    TRGBImage stored_; // a turned picture at the screen's scale, before it is turned
    TRGBImage image_;
    TRect placed_;
};

} // namespace ff
