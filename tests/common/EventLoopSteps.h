// For tests that walk the program through the real event loop, as a person would.
#pragma once

#include "lang/Language.h"
#include "media/UnitSelvaFunction.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

#include <QStringList>

#include <functional>

// Runs `step` once the modal widget of the given kind is up (polling, as a person would wait).
template <class T> void WhenUp(std::function<void(T*)> step) {
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, step] {
        if (auto* widget = qobject_cast<T*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            step(widget);
        }
    });
    poll->start();
}

// The program in a folder of its own, with the language packs shipped beside the test program,
// as the program finds them; no language chosen yet.
inline void UseProgramFolderWithShippedPacks(const QString& folder) {
    SetProgramFolder(folder + "/");
    const QDir shipped(QCoreApplication::applicationDirPath() + "/Languages");
    QDir(folder).mkpath("Languages");
    for (const QString& name : shipped.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(shipped.filePath(name), LanguageFolder() + name));
    SetCurrentLanguage(QString());
}

// Ends a walk that got stuck: quits the event loop after a minute.
class TWalkWatchdog {
public:
    TWalkWatchdog() {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [] { QApplication::quit(); });
        timer_.start(60'000);
    }

private:
    QTimer timer_;
};

// Presses `open` (a launcher button that runs a window modally), walks that window with `walk`
// once it is up, and runs the event loop until the launcher is back (noted in `seen`) and the test
// ends the loop. False when the program ended on its own or the walk got stuck.
template <class Window>
bool WalkThroughEventLoop(QWidget& launcher, QAbstractButton* open, std::function<void(Window*)> walk,
                          QStringList& seen) {
    bool endedByTest = false;
    TWalkWatchdog watchdog; // never the expected end
    QTimer::singleShot(0, [&] {
        WhenUp<Window>(walk);
        open->click(); // returns once the window has closed
        seen << QString("launcher back: %1").arg(launcher.isVisible());
        QTimer::singleShot(100, [&] {
            endedByTest = true;
            QApplication::quit();
        });
    });
    QApplication::exec();
    return endedByTest;
}
