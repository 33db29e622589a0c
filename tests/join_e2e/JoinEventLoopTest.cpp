// The launcher and the join window through the real event loop, as the program runs them: the
// launcher hides while the join window runs modally, the window's message boxes come and go, and
// none of that ends the program (Qt quits when the last window closes).
#include "app/UnitVanta.h"
#include "join/UnitBrisa.h"
#include "lang/Language.h"
#include "lang/MessageTable.h"
#include "media/UnitSelvaFunction.h"
#include "widgets/BitmapButton.h"
#include "widgets/Seams.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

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

TEST(JoinEventLoop, ClosingTheJoinWindowAndItsMessageBoxesKeepsTheProgramRunning) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    SetProgramFolder(folder.path() + "/");
    // The language packs shipped beside the test program, as the program finds them.
    const QDir shipped(QCoreApplication::applicationDirPath() + "/Languages");
    QDir(folder.path()).mkpath("Languages");
    for (const QString& name : shipped.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(shipped.filePath(name), LanguageFolder() + name));
    SetCurrentLanguage(QString());

    TFrmVanta launcher;
    launcher.show();
    QStringList seen;
    bool endedByTest = false;
    QTimer watchdog; // never the expected end
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] { QApplication::quit(); });
    watchdog.start(60'000);

    QTimer::singleShot(0, [&] {
        WhenUp<TFrmBrisa>([&](TFrmBrisa* join) {
            seen << QString("launcher hidden: %1").arg(!launcher.isVisible());
            // Two boxes, one after the other: the notice for a move without a selection, and the
            // same for removing.
            for (QAbstractButton* button : {static_cast<QAbstractButton*>(join->BtnMoveUp),
                                            static_cast<QAbstractButton*>(join->BtnDelItem)}) {
                WhenUp<QMessageBox>([&](QMessageBox* box) {
                    seen << box->text();
                    box->button(QMessageBox::Ok)->click();
                });
                button->click(); // returns once the box is closed
                seen << QString("join still up: %1").arg(join->isVisible());
            }
            join->BtnSysClose->click();
        });
        launcher.BtnJoin->click(); // returns once the join window has closed
        seen << QString("launcher back: %1").arg(launcher.isVisible());
        QTimer::singleShot(100, [&] {
            endedByTest = true;
            QApplication::quit();
        });
    });
    QApplication::exec();

    EXPECT_TRUE(endedByTest) << "the program ended on its own";
    EXPECT_EQ(seen, QStringList({"launcher hidden: 1", "Please add and select videos in the list.",
                                 "join still up: 1", "Please add and select videos in the list.",
                                 "join still up: 1", "launcher back: 1"}));
}

} // namespace
