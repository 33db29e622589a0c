/*
 * Draws a flat button from up to three pictures and an optional caption. Setters and mouse events
 * store state and request a repaint; paintEvent then chooses the picture, places it, and places
 * the caption relative to it. The layout is measured from the normal picture whichever one is
 * shown, so the button does not shift between states.
 */
#include "widgets/BitmapButton.h"

#include <QEnterEvent>
#include <QPainter>

TBitmapButton::TBitmapButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover, false);
}

void TBitmapButton::SetPictures(const QPixmap& normal, const QPixmap& hot) {
    normal_ = normal;
    hot_ = hot;
    update();
}

void TBitmapButton::SetNormalPicture(const QPixmap& picture) {
    normal_ = picture;
    update();
}

void TBitmapButton::SetHotPicture(const QPixmap& picture) {
    hot_ = picture;
    update();
}

void TBitmapButton::SetDisabledPicture(const QPixmap& picture) {
    disabled_ = picture;
    update();
}

void TBitmapButton::SetCaptionOffset(int pixels) {
    captionOffset_ = pixels;
    update();
}

void TBitmapButton::SetCaptionIndent(int pixels) {
    captionIndent_ = pixels;
    update();
}

// The caption adds height only when it sits below the picture: offset 40 with a 15 pixel font
// gives 55. Its width is not counted, so a long caption needs a wider button set by the caller.
QSize TBitmapButton::sizeHint() const {
    QSize size = normal_.isNull() ? QSize(24, 24) : normal_.deviceIndependentSize().toSize();
    if (captionOffset_ >= 0 && !text().isEmpty())
        size.setHeight(captionOffset_ + fontMetrics().height());
    return size;
}

// Disabled is tested first, so it wins over hot and pressed. A missing picture falls back to the
// normal one, which may itself be null.
const QPixmap& TBitmapButton::CurrentPicture() const {
    if (!isEnabled())
        return disabled_.isNull() ? normal_ : disabled_;
    if ((hotState_ || isDown()) && !hot_.isNull())
        return hot_;
    return normal_;
}

QRect TBitmapButton::PictureRect() const {
    const QSize size = normal_.deviceIndependentSize().toSize();
    int top = (height() - size.height()) / 2;
    // Centres picture and caption as one block: height 80, offset 40 and font height 16 give (80 -
    // 56) / 2 = 12. When the block is too tall, the top stays at 0 and the excess runs off the
    // bottom.
    if (captionOffset_ >= 0 && !text().isEmpty())
        top = std::max(0, (height() - captionOffset_ - fontMetrics().height()) / 2);
    return QRect(QPoint((width() - size.width()) / 2, top), size);
}

QRect TBitmapButton::CaptionRect(const QRect& pictureRect) const {
    if (captionOffset_ >= 0)
        return QRect(0, pictureRect.top() + captionOffset_, width(), fontMetrics().height());
    // Without a normal picture the rectangle is empty, and the caption uses the whole button.
    QRect area = pictureRect.isEmpty() ? rect() : pictureRect;
    return area.adjusted(captionIndent_, 0, 0, 0);
}

void TBitmapButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect pictureRect = PictureRect();
    // A pressed button sinks by one pixel: the only feedback a flat picture can give.
    const QPoint pressShift = isDown() ? QPoint(0, 1) : QPoint(0, 0);
    const QPixmap& picture = CurrentPicture();
    if (!picture.isNull()) {
        if (!isEnabled() && disabled_.isNull())
            painter.setOpacity(0.45);
        painter.drawPixmap(pictureRect.translated(pressShift), picture);
        painter.setOpacity(1.0);
    }
    if (text().isEmpty())
        return;
    painter.setFont(font());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(CaptionRect(pictureRect).translated(pressShift), Qt::AlignCenter | Qt::TextSingleLine,
                     text());
}

void TBitmapButton::enterEvent(QEnterEvent* event) {
    // Set before the signal, so a slot that asks IsHot() gets the new state.
    hotState_ = true;
    update();
    emit MouseEntered();
    QAbstractButton::enterEvent(event);
}

void TBitmapButton::leaveEvent(QEvent* event) {
    hotState_ = false;
    update();
    emit MouseLeft();
    QAbstractButton::leaveEvent(event);
}

void TBitmapButton::changeEvent(QEvent* event) {
    // A button hidden or disabled under the mouse gets no leave event; it must not stay hot.
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        hotState_ = false;
    QAbstractButton::changeEvent(event);
}

void TBitmapButton::hideEvent(QHideEvent* event) {
    hotState_ = false;
    QAbstractButton::hideEvent(event);
}
