/*
 * Builds the frame picture of a borderless window and cuts the window to shape. DrawSkin has
 * PaintSkin slice the face to the image label's size and sets RoundedWindowRegion as the mask, so
 * the label needs its final size and place before the call, and a resize needs another call.
 */
#include "chrome/Skin.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace {

// The face with its magenta ring made transparent, as the transparent background image shows it.
QImage KeyOutMagenta(const QImage& face) {
    // ARGB32 is not premultiplied, so colour bytes can be compared as stored; the face's own alpha
    // is ignored in the match.
    QImage keyed = face.convertToFormat(QImage::Format_ARGB32);
    const QRgb magenta = qRgb(255, 0, 255);
    for (int y = 0; y < keyed.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x)
            if ((line[x] | 0xFF000000u) == magenta)
                line[x] = 0;
    }
    keyed.setDevicePixelRatio(face.devicePixelRatio());
    return keyed;
}

} // namespace

QRegion RoundedWindowRegion(const QSize& size) {
    QPainterPath outline;
    outline.addRoundedRect(QRectF(1, 1, size.width() - 1, size.height() - 1), 4.5, 4.5);
    return QRegion(outline.toFillPolygon().toPolygon());
}

QPixmap PaintSkin(const QImage& face, const QSize& size) {
    const qreal scale = face.devicePixelRatio();
    const QImage source = KeyOutMagenta(face);
    const int bw = qRound(face.width() / scale);
    const int bh = qRound(face.height() / scale);
    const int w = size.width();
    const int h = size.height();

    // A 300 x 200 window at ratio 2 gets 600 x 400 device pixels, while the target rectangles
    // below stay in window pixels.
    QPixmap skin(size * scale);
    skin.setDevicePixelRatio(scale);
    skin.fill(Qt::transparent);
    QPainter painter(&skin);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Source mode copies alpha along with colour, so keyed pixels arrive transparent, and where
    // pieces overlap in a small window the later one replaces the earlier.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Source rectangles are in face pixels; the face may carry more device pixels per pixel.
    auto piece = [&](QRect from, QRect to) {
        const QRectF deviceFrom(from.x() * scale, from.y() * scale, from.width() * scale,
                                from.height() * scale);
        painter.drawImage(QRectF(to), source, deviceFrom);
    };
    auto box = [](int left, int top, int right, int bottom) {
        return QRect(left, top, right - left, bottom - top);
    };

    piece(box(0, 0, 40, 40), box(0, 0, 40, 40));
    piece(box(bw - 40, 0, bw, 40), box(w - 40, 0, w, 40));
    // Twenty face columns are stretched to w - 80, for example 320 pixels in a window 400 wide.
    piece(box(41, 0, 61, 40), box(40, 0, w - 40, 40));
    piece(box(0, bh - 20, 20, bh), box(0, h - 20, 20, h));
    piece(box(bw - 20, bh - 20, bw, bh), box(w - 20, h - 20, w, h));
    piece(box(0, 40, 20, 80), box(0, 40, 20, h - 20));
    piece(box(bw - 20, 40, bw, 80), box(w - 20, 40, w, h - 20));
    piece(box(20, bh - 20, bw - 20, bh), box(20, h - 20, w - 20, h));
    piece(box(20, 40, bw - 20, bh - 20), box(20, 40, w - 20, h - 20));
    return skin;
}

void DrawSkin(QWidget* window, QLabel* image, const QImage& face) {
    const QSize size = image->size();
    image->setPixmap(PaintSkin(face, size));
    // The region starts at the label's own origin, while setMask expects window coordinates.
    QRegion outline = RoundedWindowRegion(size).translated(image->pos());
    window->setMask(outline);
}
