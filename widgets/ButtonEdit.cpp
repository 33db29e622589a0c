/*
 * Lays a tool button over the right end of a line edit and passes its clicks on as the edit's own
 * signal; each resize places the button anew.
 */
#include "widgets/ButtonEdit.h"

#include <QStyle>
#include <QToolButton>

TButtonEdit::TButtonEdit(QWidget* parent) : QLineEdit(parent), button_(new QToolButton(this)) {
    button_->setObjectName(QStringLiteral("Button"));
    button_->setIcon(style()->standardIcon(QStyle::SP_DirIcon));
    button_->setCursor(Qt::ArrowCursor);
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setAutoRaise(true);
    connect(button_, &QToolButton::clicked, this, &TButtonEdit::ButtonClicked);
}

void TButtonEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    // A square button inside the frame; the text stops short of it.
    const int side = height() - 2;
    // At a height of 22, side is 20, which leaves one pixel free above, below and to the right.
    button_->setGeometry(width() - side - 1, 1, side, side);
    button_->setIconSize(QSize(side - 5, side - 5));
    setTextMargins(0, 0, side, 0);
}
