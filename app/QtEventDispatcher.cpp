#include "QtEventDispatcher.h"

#include <QCoreApplication>
#include <QMetaObject>

void TQtEventDispatcher::Post(std::function<void()> event) {
    // The application object lives on the GUI thread, so a queued call on it runs there.
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || !event)
        return;
    QMetaObject::invokeMethod(application, std::move(event), Qt::QueuedConnection);
}
