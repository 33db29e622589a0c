// The program's built-in pictures, by name (the file name in resources/images without extension),
// rendered at the requested size in device-independent pixels and at the screen's pixel ratio.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

// A null pixmap when there is no picture of that name.
QPixmap Picture(const QString& name, QSize size);
// The skin picture "Face" as the 100 x 100 bitmap the skin painter slices; with a scale above 1
// the same picture with that many device pixels per pixel (its devicePixelRatio says so).
QImage SkinFace(qreal scale = 1.0);
