// The launcher and the join window through the real event loop, as the program runs them: the
// launcher hides while the join window runs modally, the window's message boxes come and go, and
// none of that ends the program (Qt quits when the last window closes).
#include "EventLoopSteps.h"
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

TEST(JoinEventLoop, ClosingTheJoinWindowAndItsMessageBoxesKeepsTheProgramRunning) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    UseProgramFolderWithShippedPacks(folder.path());
    if (HasFatalFailure())
        return;

    TFrmVanta launcher;
    launcher.show();
    QStringList seen;

    const bool endedByTest = WalkThroughEventLoop<TFrmBrisa>(
        launcher, launcher.BtnJoin,
        [&](TFrmBrisa* join) {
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
        },
        seen);

    EXPECT_TRUE(endedByTest) << "the program ended on its own";
    EXPECT_EQ(seen, QStringList({"launcher hidden: 1", "Please add and select videos in the list.",
                                 "join still up: 1", "Please add and select videos in the list.",
                                 "join still up: 1", "launcher back: 1"}));
}

} // namespace
