/*
 * Maps a range of integers onto the pixels between two margins and back again. Mouse and keyboard
 * handlers turn their input into a value and pass it to SetPosition, the one place that clamps,
 * stores, repaints and emits Changed. Painting uses the same mapping as hit testing, so the thumb
 * is drawn where a click on it would put it.
 */
#include "widgets/TrackBar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {
const QColor kGroove(0xFF, 0xFF, 0xFF);
const QColor kGrooveFrame(0xAF, 0xC4, 0xD8);
const QColor kThumbFrame(0x28, 0x77, 0xA2);
const QColor kThumbFill(0xFF, 0xFF, 0xFF);
const QColor kThumbFillActive(0x32, 0x98, 0xCC);
const QColor kDisabled(0xB8, 0xC6, 0xD3);
} // namespace

TTrackBar::TTrackBar(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::ClickFocus);
}

void TTrackBar::SetMin(int value) {
    min_ = value;
    // Max gives way before SetPosition runs, because std::clamp needs min_ <= max_. SetMin(20) on
    // 0..10 makes the range 20..20 and moves the position to 20, with a Changed signal.
    max_ = std::max(max_, min_);
    SetPosition(position_);
    update();
}

void TTrackBar::SetMax(int value) {
    max_ = std::max(value, min_);
    SetPosition(position_);
    update();
}

void TTrackBar::SetPosition(int value) {
    value = std::clamp(value, min_, max_);
    // An unchanged value emits nothing, so a Changed handler that sets the same position again
    // does not loop.
    if (value == position_)
        return;
    position_ = value;
    update();
    emit Changed(position_);
}

void TTrackBar::SetSelStart(int value) {
    selStart_ = value;
    update();
}

void TTrackBar::SetSelEnd(int value) {
    selEnd_ = value;
    update();
}

void TTrackBar::SetSelColor(const QColor& color) {
    selColor_ = color;
    update();
}

int TTrackBar::ValueToX(int value) const {
    if (Span() <= 0)
        return kMarginLeft;
    // The product is taken in 64 bits, before the division, so that large ranges do not overflow.
    // At a width of 169 the track is 150 pixels: value 3 of 0..10 gives 3 * 150 / 10 = 45, hence x
    // = 55.
    const int64_t offset = int64_t(std::clamp(value, min_, max_) - min_) * TrackWidth() / Span();
    return kMarginLeft + int(offset);
}

int TTrackBar::XToValue(int x) const {
    if (Span() <= 0)
        return min_;
    const double fraction = double(x - kMarginLeft) / TrackWidth();
    // Rounds to the nearest value, where ValueToX rounds down: on that 150-pixel track x = 62
    // gives 3.47, so 3. An x in a margin lands outside the range and is clamped.
    return std::clamp(min_ + int(std::lround(fraction * Span())), min_, max_);
}

void TTrackBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int midY = height() / 2;
    const int right = width() - kMarginRight;

    const QRectF groove(kMarginLeft - 2, midY - 2, right - kMarginLeft + 4, 4);
    painter.setPen(QPen(kGrooveFrame, 1));
    painter.setBrush(kGroove);
    painter.drawRoundedRect(groove.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);

    const int selLeft = ValueToX(std::min(selStart_, selEnd_));
    // The two ends may be set in either order; a selection narrower than a pixel is not drawn.
    const int selRight = ValueToX(std::max(selStart_, selEnd_));
    if (selRight > selLeft) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(isEnabled() ? selColor_ : kDisabled);
        painter.drawRect(QRectF(selLeft, midY - 2, selRight - selLeft, 4));
    }

    const int thumbX = ValueToX(position_);
    const int thumbHeight = std::min(height() - 2, 16);
    const QRectF thumb(thumbX - kThumbWidth / 2.0, midY - thumbHeight / 2.0, kThumbWidth, thumbHeight);
    painter.setPen(QPen(isEnabled() ? kThumbFrame : kDisabled, 1));
    painter.setBrush(dragging_ ? kThumbFillActive : kThumbFill);
    painter.drawRoundedRect(thumb.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
}

void TTrackBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A click anywhere on the bar takes the thumb there and keeps it under the mouse.
    dragging_ = true;
    SetPosition(XToValue(int(event->position().x())));
    // SetPosition repaints only on a change, but a press on the current value must still show the
    // active thumb fill.
    update();
}

void TTrackBar::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_)
        SetPosition(XToValue(int(event->position().x())));
}

void TTrackBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && dragging_) {
        SetPosition(XToValue(int(event->position().x())));
        dragging_ = false;
        update();
    }
}

void TTrackBar::keyPressEvent(QKeyEvent* event) {
    // The keys step as the platform's own track bars do: left, up and page up go towards Min.
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        SetPosition(position_ - 1);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        SetPosition(position_ + 1);
        break;
    case Qt::Key_PageUp:
        SetPosition(position_ - pageSize_);
        break;
    case Qt::Key_PageDown:
        SetPosition(position_ + pageSize_);
        break;
    case Qt::Key_Home:
        SetPosition(min_);
        break;
    case Qt::Key_End:
        SetPosition(max_);
        break;
    default:
        // Other keys go to the base class, which ignores them, so that they travel on to the
        // parent window.
        QWidget::keyPressEvent(event);
    }
}
