/*
 * Keeps a label's size in step with its text: setting the text, turning AutoSize on and a font
 * change all end in FitToText.
 */
#include "widgets/Label.h"

#include <QEvent>

TLabel::TLabel(QWidget* parent) : QLabel(parent) {}

TLabel::TLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    SetText(text);
}

void TLabel::SetText(const QString& text) {
    setText(text);
    FitToText();
}

void TLabel::SetElidedText(const QString& text, int maxWidth) {
    SetText(fontMetrics().elidedText(text, Qt::ElideMiddle, maxWidth));
}

void TLabel::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    FitToText();
}

void TLabel::FitToText() {
    if (!autoSize_)
        return;
    const int right = geometry().right();
    const QSize size = sizeHint();
    // QRect's right() is x + width - 1, hence the + 1: a right edge of 99 and a new width of 40
    // give x = 60.
    if (alignment() & Qt::AlignRight)
        setGeometry(right - size.width() + 1, y(), size.width(), size.height());
    else
        resize(size);
}

void TLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // A new font (the language step sets one) changes the text's size.
    if (event->type() == QEvent::FontChange)
        FitToText();
}
