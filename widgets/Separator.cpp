/*
 * Paints a one-pixel horizontal line at mid-height; both setters only store a value and schedule a
 * repaint, so the paint handler works from the current fields.
 */
#include "widgets/Separator.h"

#include <QLinearGradient>
#include <QPainter>

TSeparator::TSeparator(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(100, 2);
}

void TSeparator::SetColor(const QColor& color) {
    color_ = color;
    update();
}

void TSeparator::SetGradient(bool gradient) {
    gradient_ = gradient;
    update();
}

void TSeparator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The default height of 2 gives row 0, a height of 5 the middle row 2.
    const QRect line(0, (height() - 1) / 2, width(), 1);
    if (!gradient_) {
        painter.fillRect(line, color_);
        return;
    }
    QColor faded = color_;
    faded.setAlpha(0);
    QLinearGradient fade(line.topLeft(), line.topRight());
    fade.setColorAt(0, color_);
    fade.setColorAt(1, faded);
    painter.fillRect(line, fade);
}
