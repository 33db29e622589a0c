/*
 * Fills its rectangle and outlines it on request; the colour and frame setters store their value
 * and ask for a repaint.
 */
#include "widgets/FlatPanel.h"

#include <QPainter>

TFlatPanel::TFlatPanel(QWidget* parent) : QWidget(parent) {
    // Qt no longer clears the background, so paintEvent must go on covering the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TFlatPanel::SetColor(const QColor& color) {
    color_ = color;
    update();
}

void TFlatPanel::SetFrameColor(const QColor& color) {
    frameColor_ = color;
    update();
}

void TFlatPanel::SetFrameVisible(bool visible) {
    frameVisible_ = visible;
    update();
}

void TFlatPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), color_);
    if (frameVisible_) {
        painter.setPen(frameColor_);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
