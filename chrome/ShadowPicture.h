// The picture of a window's drop shadow: the window's outline filled white on black, softened by
// three in-place blur passes, the area under the window cleared, then coloured with the blurred
// brightness as alpha. Pure bitmap maths, no window involved.
//
// Pictures are QImage::Format_ARGB32_Premultiplied; the shadow margin is kShadowMargin pixels on
// every side of the window.
#pragma once

#include <QColor>
#include <QImage>
#include <QRegion>

#include <array>
#include <cstdint>

constexpr int kShadowMargin = 16;

// T[i][j] = i * j / 255 (integer division), built once: premultiplies a colour byte by an alpha.
using TPremulTable = std::array<std::array<uint8_t, 256>, 256>;
const TPremulTable& PremulTable();

// One blur pass of radius r, in place, rows from the top and pixels from the left: each of blue,
// green and red becomes the truncated mean of that byte in the four pixels at (x +- r, y +- r),
// coordinates clamped to the picture. Pixels already changed in this pass are read again by later
// ones. Alpha is left as it is.
void BlurPass(QImage& bitmap, int r);

// Colours the picture: alpha becomes the blue byte when alphaFromBlue (otherwise the alpha already
// there is kept), and each colour byte becomes the colour's byte premultiplied by that alpha.
void ApplyShadow(QImage& bitmap, const QColor& colour, bool alphaFromBlue);

// The shadow of a window of this size and outline (window coordinates; an empty or rectangular
// outline stands for the whole window): (size + 2 margins), coloured, transparent under the window.
QImage ShadowPicture(const QSize& windowSize, const QRegion& outline, const QColor& colour);
