/*
 * Lets a strip widget drag its window through an event filter that first offers the press to the
 * desktop and otherwise moves the window itself; a separate function minimises the visible
 * top-level windows.
 */
#include "chrome/TitleStrip.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace {

class TTitleStripFilter : public QObject {
public:
    explicit TTitleStripFilter(QWidget* strip) : QObject(strip), strip_(strip) {}

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            return Press(static_cast<QMouseEvent*>(event));
        case QEvent::MouseMove:
            if (!manualDrag_)
                return false;
            // Both points are global, since strip coordinates shift as the window moves. Window
            // start (100, 80), press (500, 90) and mouse (530, 70) give (130, 60).
            strip_->window()->move(
                windowStart_ + (static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - mouseStart_));
            return true;
        case QEvent::MouseButtonRelease:
            manualDrag_ = false;
            return false;
        default:
            return false;
        }
    }

private:
    bool Press(QMouseEvent* event) {
        QWidget* window = strip_->window();
        // Null while no native window exists, in which case the manual drag takes over.
        QWindow* handle = window->windowHandle();
        if (handle && handle->startSystemMove())
            return true;
        manualDrag_ = true;
        mouseStart_ = event->globalPosition().toPoint();
        windowStart_ = window->pos();
        return true;
    }

    QWidget* strip_;
    bool manualDrag_ = false;
    QPoint mouseStart_;
    QPoint windowStart_;
};

} // namespace

void AttachTitleStrip(QWidget* strip) {
    // The filter is a child of the strip and is freed with it.
    strip->installEventFilter(new TTitleStripFilter(strip));
}

void MinimizeApplication() {
    // Hidden windows are skipped because showMinimized would count them as shown.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            window->showMinimized();
}
