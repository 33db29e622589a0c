/*
 * Draws a percentage as a vertical gradient inside a frame. The setters store a value and ask for
 * a repaint, and paintEvent takes the bar's length from FilledWidth.
 */
#include "widgets/GradientBar.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

TGradientBar::TGradientBar(QWidget* parent) : QWidget(parent) {}

void TGradientBar::SetPercent(int percent) {
    percent = std::clamp(percent, 0, 100);
    // Compared after clamping, so 150 set on a full bar neither repaints nor signals.
    if (percent == percent_)
        return;
    percent_ = percent;
    update();
    emit PercentChanged(percent_);
}

void TGradientBar::SetBarColor(const QColor& color) {
    barColor_ = color;
    update();
}

void TGradientBar::SetBackColor(const QColor& color) {
    backColor_ = color;
    update();
}

int TGradientBar::FilledWidth() const {
    const int inner = std::max(0, width() - 2);
    // The division rounds down: a width of 200 at 33 percent gives 198 * 33 / 100 = 65 pixels.
    return inner * percent_ / 100;
}

void TGradientBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), backColor_);
    const int filled = FilledWidth();
    if (filled > 0) {
        const QRect bar(1, 1, filled, height() - 2);
        QLinearGradient gradient(bar.topLeft(), bar.bottomLeft());
        gradient.setColorAt(0.0, barColor_.lighter(135));
        gradient.setColorAt(1.0, barColor_);
        painter.fillRect(bar, gradient);
    }
    painter.setPen(barColor_);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
