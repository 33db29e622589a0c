#include "workwindow/PlayerScreen.h"

#include <QEvent>
#include <QPainter>

#include <cstring>

TPlayerScreen::TPlayerScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PlayerScreen"));
    // Every pixel is painted: black or the picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
    FitParent();
    parent->installEventFilter(this);
}

void TPlayerScreen::FitParent() {
    // The size is taken here, not from resize events, which a hidden widget gets only when shown:
    // the player may ask before the window appears.
    const QRect area = parentWidget()->rect();
    setGeometry(area);
    width_ = area.width();
    height_ = area.height();
}

bool TPlayerScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        FitParent();
    return QWidget::eventFilter(watched, event);
}

void TPlayerScreen::Size(int& width, int& height) {
    width = width_.load();
    height = height_.load();
}

void TPlayerScreen::Present(const ff::TRGBImage& image) {
    const size_t rowBytes = size_t(image.Width) * 4;
    if (image.Width <= 0 || image.Height <= 0 || size_t(image.Stride) < rowBytes ||
        image.Pixels.size() < size_t(image.Stride) * size_t(image.Height - 1) + rowBytes)
        return;
    QImage picture(image.Width, image.Height, QImage::Format_RGB32);
    for (int y = 0; y < image.Height; ++y)
        std::memcpy(picture.scanLine(y), image.Pixels.data() + size_t(y) * image.Stride, rowBytes);
    {
        std::lock_guard lock(mutex_);
        picture_.swap(picture);
    }
    // Pictures may come faster than the GUI thread paints; one queued request covers them all.
    if (!repaintQueued_.exchange(true))
        QMetaObject::invokeMethod(this, &TPlayerScreen::Repaint, Qt::QueuedConnection);
}

void TPlayerScreen::Repaint() {
    repaintQueued_ = false;
    update();
}

void TPlayerScreen::Clear() {
    {
        std::lock_guard lock(mutex_);
        picture_ = QImage();
    }
    update();
}

QImage TPlayerScreen::Picture() const {
    std::lock_guard lock(mutex_);
    return picture_.copy();
}

void TPlayerScreen::paintEvent(QPaintEvent*) {
    QImage shown;
    {
        std::lock_guard lock(mutex_);
        shown = picture_; // shared, not copied: the render thread swaps in a new image
    }
    QPainter painter(this);
    if (shown.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(rect(), shown); // a plain copy while the sizes agree
}
