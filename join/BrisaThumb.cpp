// A listed file's thumbnail: its first picture, fitted into the square and centred on black.
#include "join/UnitBrisa.h"

#include "workwindow/WindowParts.h"

#include <QImage>
#include <QTransform>

void TFrmBrisa::DrawThumb(QLabel* image) {
    // Works on the file still loaded in the reader; without a picture the square stays black.
    ff::IFFDecoder& reader = FFEncoderDo.Decoder();
    ff::TRGBImage frame;
    if (!reader.DecodeVideo(-1) || !reader.CopyToBitmap(frame) || frame.Width <= 0 || frame.Height <= 0)
        return;
    QImage picture(frame.Pixels.data(), frame.Width, frame.Height, frame.Stride, QImage::Format_RGB32);
    // Upright, as a player shows it.
    if (const int rotation = reader.GetVideoStreamInfo(reader.VideoStreamIndex()).Rotation; rotation != 0)
        picture = picture.transformed(QTransform().rotate(rotation));
    parts::DrawIntoThumbnail(image, picture, picture.size());
}
