/*
 * Renders built-in SVG pictures into bitmaps sized for the screen's pixel ratio. Picture keeps its
 * results in a cache keyed by name, size and ratio, while SkinFace renders anew on each call; both
 * go through Render, which returns a null image for a missing or invalid picture.
 */
#include "resources/Pictures.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace {

QString PicturePath(const QString& name) {
    return QStringLiteral(":/images/%1.svg").arg(name);
}

QImage Render(const QString& name, QSize size, qreal scale, QImage::Format format) {
    if (!QFile::exists(PicturePath(name)))
        return {};
    QSvgRenderer renderer(PicturePath(name));
    if (!renderer.isValid())
        return {};
    // Rounded to whole device pixels: 15 at scale 1.25 is 18.75, so 19.
    QImage image(QSize(std::lround(size.width() * scale), std::lround(size.height() * scale)), format);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        renderer.render(&painter, QRectF(QPointF(0, 0), image.size()));
    }
    // Set after painting: with the ratio already in place the painter would scale its coordinates,
    // and the target rectangle, given in device pixels, would overrun the image.
    image.setDevicePixelRatio(scale);
    return image;
}

} // namespace

QPixmap Picture(const QString& name, QSize size) {
    const qreal scale = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    // Pictures are asked for once per button and window; the cache keeps each rendering.
    static QHash<QString, QPixmap> cache;
    const QString key =
        QStringLiteral("%1@%2x%3@%4").arg(name).arg(size.width()).arg(size.height()).arg(scale);
    auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    const QImage image = Render(name, size, scale, QImage::Format_ARGB32_Premultiplied);
    QPixmap pixmap = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
    // Failures are not cached, so an unknown name is looked up again each time.
    if (!pixmap.isNull())
        cache.insert(key, pixmap);
    return pixmap;
}

QImage SkinFace(qreal scale) {
    return Render(QStringLiteral("Face"), QSize(100, 100), scale, QImage::Format_RGB32);
}
