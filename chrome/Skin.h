// The painted frame of the borderless windows: the skin picture nine-sliced over the whole
// window, and the rounded outline that cuts the window's corners.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QRegion>

class QLabel;
class QWidget;

// The window outline for a client of this size: a rounded rectangle from (1, 1) to (W, H)
// (right and bottom exclusive) with a 9 x 9 corner ellipse.
QRegion RoundedWindowRegion(const QSize& size);

// The skin face sliced to a picture of the given size: corners copied (40 x 40 at the top,
// 20 x 20 at the bottom), edges and centre stretched without filtering. The face's magenta key
// colour comes out transparent. A face with a devicePixelRatio above 1 gives a picture at that ratio.
QPixmap PaintSkin(const QImage& face, const QSize& size);

// Paints the skin into the window's background picture and gives the window its rounded outline.
void DrawSkin(QWidget* window, QLabel* image, const QImage& face);
