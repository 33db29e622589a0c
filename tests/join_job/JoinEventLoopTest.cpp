// A join through the real event loop, as the program runs it: the launcher hidden behind the
// join window, the options dialog and the message boxes over it coming and going, the job
// started, its cancel question answered No and its notice dismissed. None of it ends the program.
#include "EventLoopSteps.h"
#include "FakeEngine.h"
#include "app/UnitVanta.h"
#include "engine/FFComponents.h"
#include "join/UnitBrisa.h"
#include "join/UnitBrisaQuery.h"
#include "lang/Language.h"
#include "media/UnitSelvaFunction.h"
#include "widgets/BitmapButton.h"
#include "widgets/FlatPanel.h"
#include "widgets/Label.h"
#include "widgets/Seams.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void Press(QWidget* window, const char* button) {
    window->findChild<QAbstractButton*>(QLatin1String(button))->click();
}

TEST(JoinEventLoop, AJoinWithItsDialogAndMessageBoxesKeepsTheProgramRunning) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    UseProgramFolderWithShippedPacks(folder.path());
    if (HasFatalFailure())
        return;
    fake::TFakeEngine engine;
    ff::InstallEngine(&engine);
    QStringList files;
    for (const char* name : {"/trip.mp4", "/beach.mp4"}) {
        QFile file(folder.path() + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        files << file.fileName();
    }
    SetOpenFilesHandler([&](const TOpenFileRequest&) { return files; });

    TFrmVanta launcher;
    launcher.show();
    QStringList seen;

    const bool endedByTest = WalkThroughEventLoop<TFrmBrisa>(
        launcher, launcher.BtnJoin,
        [&](TFrmBrisa* join) {
            seen << QString("launcher hidden: %1").arg(!launcher.isVisible());
            join->OutputFolder = folder.path() + "/";
            join->BtnOpen->click();
            // The dialog cancelled.
            WhenUp<TFrmBrisaQuery>([&](TFrmBrisaQuery* query) {
                seen << query->windowTitle() + ": " + query->findChild<QLineEdit*>("EditName")->text();
                Press(query, "BtnCancel");
            });
            join->BtnJoin->click(); // returns once the dialog has closed
            seen << QString("join still up: %1").arg(join->isVisible());
            // OK without a name: a box says so over the dialog; then OK with a name.
            WhenUp<TFrmBrisaQuery>([&](TFrmBrisaQuery* query) {
                query->findChild<QLineEdit*>("EditName")->clear();
                WhenUp<QMessageBox>([&](QMessageBox* box) {
                    seen << box->text();
                    box->button(QMessageBox::Ok)->click();
                });
                Press(query, "BtnOk");
                seen << QString("dialog still up: %1").arg(query->isVisible());
                query->findChild<QLineEdit*>("EditName")->setText("joined");
                Press(query, "BtnOk");
            });
            join->BtnJoin->click(); // returns once the job has started
            seen << QString("running: %1").arg(join->PanelProcess->isVisible());
            // Cancel answered No: the job goes on.
            WhenUp<QMessageBox>([&](QMessageBox* box) {
                seen << box->text();
                box->button(QMessageBox::No)->click();
            });
            join->BtnTaskCancel->click();
            seen << QString("running: %1").arg(join->PanelProcess->isVisible());
            engine.Encoder()->FireTaskEnd(0, false);
            engine.Encoder()->FireEndOfAll();
            seen << join->LabelOutPut->text();
            join->BtnTaskCancel->click(); // Ok
            seen << QString("running: %1").arg(join->PanelProcess->isVisible());
            join->BtnSysClose->click();
        },
        seen);
    SetOpenFilesHandler(nullptr);
    ff::InstallEngine(nullptr);

    EXPECT_TRUE(endedByTest) << "the program ended on its own";
    EXPECT_EQ(seen, QStringList({"launcher hidden: 1", "Join: trip_join", "join still up: 1",
                                 "Please fill in the file name.", "dialog still up: 1", "running: 1",
                                 "Are you sure you want to cancel?", "running: 1", "Task has been completed",
                                 "running: 0", "launcher back: 1"}));
    EXPECT_TRUE(QFile::exists(folder.path() + "/joined.mp4"));
}

} // namespace
