// Dragging a borderless window by its title strip.
#include "chrome/TitleStrip.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

void Send(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButton button,
          Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

TEST(TitleStrip, DraggingTheStripMovesItsWindow) {
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window.setGeometry(100, 100, 404, 232);
    QLabel strip(&window);
    strip.setGeometry(0, 0, 404, 31);
    AttachTitleStrip(&strip);
    window.show();
    const QPoint start = window.pos();

    // Any button starts the drag; the offscreen desktop offers no move of its own, so the window follows.
    Send(&strip, QEvent::MouseButtonPress, {50, 10}, Qt::RightButton, Qt::RightButton);
    QMouseEvent move(QEvent::MouseMove, QPointF(50, 10),
                     QPointF(strip.mapToGlobal(QPoint(50, 10)) + QPoint(30, 20)), Qt::NoButton,
                     Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&strip, &move);
    Send(&strip, QEvent::MouseButtonRelease, {80, 30}, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(window.pos(), start + QPoint(30, 20));

    // After the release, moving the mouse over the strip no longer drags.
    const QPoint afterDrag = window.pos();
    QApplication::sendEvent(&strip, &move);
    EXPECT_EQ(window.pos(), afterDrag);
}

} // namespace
