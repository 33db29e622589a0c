// A listed file's thumbnail: its first picture, fitted into the square and centred on black.
#include "join/UnitBrisa.h"

#include "workwindow/WindowParts.h"

#include <QImage>

void TFrmBrisa::DrawThumb(QLabel* image) {
    // Works on the file still loaded in the reader; without a picture the square stays black.
    ff::IFFDecoder& reader = FFEncoderDo.Decoder();
    ff::TRGBImage frame;
    if (!reader.DecodeVideo(-1) || !reader.CopyToBitmap(frame) || frame.Width <= 0 || frame.Height <= 0)
        return;
    QImage picture(frame.Pixels.data(), frame.Width, frame.Height, frame.Stride, QImage::Format_RGB32);
    parts::DrawIntoThumbnail(image, picture, picture.size());
}
