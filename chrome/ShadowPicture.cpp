/*
 * Makes a window's shadow as a grey mask first and a coloured image last. ShadowPicture draws the
 * mask, BlurPass softens its edge, and ApplyShadow turns brightness into alpha with PremulTable's
 * products. The order matters: blurring needs the mask in grey, and colouring overwrites the bytes
 * that hold it.
 */
#include "chrome/ShadowPicture.h"

#include <QPainter>

#include <algorithm>

const TPremulTable& PremulTable() {
    static const TPremulTable table = [] {
        TPremulTable t{};
        for (int i = 0; i < 256; ++i)
            for (int j = 0; j < 256; ++j)
                t[i][j] = static_cast<uint8_t>(i * j / 255);
        return t;
    }();
    return table;
}

// Along a straight lower edge with r = 1 the last white row becomes 127 and the rows below it 63,
// 31, 15, 7, 3, 1 and 0, because each row reads the changed one above. Upwards the softening
// reaches just r rows, so reversing the row order would alter the picture.
void BlurPass(QImage& bitmap, int r) {
    const int w = bitmap.width();
    const int h = bitmap.height();
    auto at = [&](int x, int y) {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return reinterpret_cast<const QRgb*>(bitmap.constScanLine(y))[x];
    };
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb a = at(x - r, y - r);
            const QRgb b = at(x + r, y - r);
            const QRgb c = at(x - r, y + r);
            const QRgb d = at(x + r, y + r);
            const int red = (qRed(a) + qRed(b) + qRed(c) + qRed(d)) / 4;
            const int green = (qGreen(a) + qGreen(b) + qGreen(c) + qGreen(d)) / 4;
            const int blue = (qBlue(a) + qBlue(b) + qBlue(c) + qBlue(d)) / 4;
            line[x] = qRgba(red, green, blue, qAlpha(line[x]));
        }
    }
}

// With colour (74, 121, 161) a mask byte of 63 gives (18, 29, 39) at alpha 63. Once coloured, blue
// no longer holds the mask, so a recolouring must pass alphaFromBlue as false.
void ApplyShadow(QImage& bitmap, const QColor& colour, bool alphaFromBlue) {
    const TPremulTable& t = PremulTable();
    const QRgb c = colour.rgb();
    for (int y = 0; y < bitmap.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
        for (int x = 0; x < bitmap.width(); ++x) {
            const int alpha = alphaFromBlue ? qBlue(line[x]) : qAlpha(line[x]);
            line[x] = qRgba(t[qRed(c)][alpha], t[qGreen(c)][alpha], t[qBlue(c)][alpha], alpha);
        }
    }
}

QImage ShadowPicture(const QSize& windowSize, const QRegion& outline, const QColor& colour) {
    QImage bitmap(windowSize + QSize(2 * kShadowMargin, 2 * kShadowMargin),
                  QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::black);
    // A plain rectangle is no outline of its own: the shadow then follows the whole window.
    const QRegion shape = outline.rectCount() > 1 ? outline : QRegion(QRect(QPoint(0, 0), windowSize));
    const QRegion under = shape.translated(kShadowMargin, kShadowMargin);
    {
        QPainter painter(&bitmap);
        // The clip holds the rectangle fill inside the outline, so rounded corners stay black.
        painter.setClipRegion(under);
        painter.fillRect(under.boundingRect(), Qt::white);
    }
    BlurPass(bitmap, 1);
    BlurPass(bitmap, 2);
    BlurPass(bitmap, 3);
    {
        // Only the fringe outside the window stays; under the window the shadow is clear.
        QPainter painter(&bitmap);
        painter.setClipRegion(under);
        painter.fillRect(under.boundingRect(), Qt::black);
    }
    ApplyShadow(bitmap, colour, true);
    return bitmap;
}
