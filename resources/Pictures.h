// The program's built-in pictures, by name (the file name in resources/images without extension),
// rendered at the requested size in device-independent pixels and at the screen's pixel ratio.
#pragma once

#include <QPixmap>
#include <QString>

QPixmap Picture(const QString& name, QSize size);
// The skin picture "Face" as the 100 x 100 bitmap the skin painter slices.
QImage SkinFace();
