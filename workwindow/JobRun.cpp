// A job's run, the same in every work window: the progress panel while the transcoder works
// through its tasks one after another, Pause/Resume, Cancel with its question and the completion
// line. Only the task counter and the percentage are the window's own.
#include "workwindow/MediaWindow.h"

#include "lang/MessageTable.h"
#include "widgets/BitmapButton.h"
#include "widgets/FileNameBytes.h"
#include "widgets/FlatPanel.h"
#include "widgets/GradientBar.h"
#include "widgets/Label.h"
#include "widgets/Seams.h"

#include <QCoreApplication>
#include <QFileInfo>

void TMediaWindow::ConnectRunHandlers() {
    connect(BtnTaskPause, &QAbstractButton::clicked, this, &TMediaWindow::BtnTaskPauseClick);
    connect(BtnTaskCancel, &QAbstractButton::clicked, this, &TMediaWindow::BtnTaskCancelClick);
    FFEncoderDo.OnProgress = [this](const ff::TProgressInfo& info) { FFEncoderDoProgress(info); };
    FFEncoderDo.OnTerminate = [this](const ff::TTerminateInfo& info) { FFEncoderDoTerminate(info); };
}

void TMediaWindow::LeaveUnfinishedJob() {
    if (!jobEndPending_)
        return;
    // A cancelled job has not reported its end yet: stop it for good and empty the list now;
    // its late events are left behind.
    jobEndPending_ = false;
    ++staleJobEnds_;
    FFEncoderDo.ClearTasks();
}

void TMediaWindow::StartJob() {
    BeginWork();
    FFEncoderDo.SetThreadPriority(ff::TThreadPriority::tpNormal);
    try {
        FFEncoderDo.StartTask(1);
        jobEndPending_ = true;
    } catch (const ff::EFFError&) {
        ShowMessage(QString::fromStdString(FFEncoderDo.LastErrMsg()), Msg(MS_Error), TMsgIcon::Warning);
        // Nothing runs, so no end event will empty the list: the next job must not find these.
        FFEncoderDo.ClearTasks();
    }
}

void TMediaWindow::BeginWork() {
    ErrorCount = 0;
    JobNotes.clear();
    Working = true;
    PausePreview();
    ProgressBarTotal->SetPercent(0);
    ShowWorking(true);

    PanelProcess->move((width() - PanelProcess->width()) / 2, (height() - PanelProcess->height()) / 2);
    PanelProcess->show();
    PanelProcess->raise();

    BtnTaskPause->show();
    BtnTaskPause->setEnabled(true);
    BtnTaskPause->setText(Msg(MS_BtnPause));
    BtnTaskCancel->show();
    BtnTaskCancel->setEnabled(true);
    BtnTaskCancel->setText(Msg(MS_Cancel));
    BtnTaskCancel->SetTag(0);

    LabelNum->SetText(TaskCounter(-1, FFEncoderDo.TasksCount()));
    LabelOutPut->move(97, 59);
    LabelOutPut->SetText(QString());
    LabelOutPut->setToolTip(QString());
    LabelOutPutTitle->show();
    LabelSpeedTitle->show();
    LabelSpeed->show();
    LabelSpeed->SetText(QString());
}

void TMediaWindow::FFEncoderDoProgress(const ff::TProgressInfo& info) {
    if (staleJobEnds_ > 0)
        return; // a left-behind job
    const int count = FFEncoderDo.TasksCount();
    if (count <= 0)
        return;
    const QString outputPath = OutputPath(info.TaskIndex);
    const QString speed = QString::number(info.FramesPerSecond) + QStringLiteral("FPS");
    ShowProgress(ProgressPercent(info, count), TaskCounter(info.TaskIndex, count), speed,
                 QFileInfo(outputPath).fileName());
    LabelOutPut->setToolTip(outputPath);
    // Repaint, and let a click on Pause or Cancel through between two reports.
    QCoreApplication::processEvents();
}

void TMediaWindow::ShowProgress(int percent, const QString& counter, const QString& speed,
                                const QString& output) {
    ProgressBarTotal->SetPercent(percent);
    LabelNum->SetText(counter);
    // Within the panel, under the bar: a long name keeps its end, where the numbers are.
    LabelOutPut->SetElidedText(output, ProgressBarTotal->geometry().right() + 1 - LabelOutPut->x());
    LabelSpeed->SetText(speed);
}

void TMediaWindow::FFEncoderDoTerminate(const ff::TTerminateInfo& info) {
    if (staleJobEnds_ > 0) {
        if (info.TaskIndex < 0)
            --staleJobEnds_;
        return;
    }
    if (info.TaskIndex < 0) {
        jobEndPending_ = false;
        ShowCompleted(ErrorCount);
        FFEncoderDo.ClearTasks();
        return;
    }
    if (info.Failed)
        ++ErrorCount;
    else if (info.Completed && !info.ErrorText.empty())
        JobNotes << QFileInfo(OutputPath(info.TaskIndex)).fileName() + QStringLiteral(": ") +
                        QString::fromStdString(info.ErrorText);
}

QString TMediaWindow::OutputPath(int taskIndex) {
    const std::string outputFile = FFEncoderDo.GetOutputOptions(taskIndex, 0).FileName;
    return FileNameFromEngine(outputFile);
}

void TMediaWindow::ShowCompleted(int errors) {
    ProgressBarTotal->SetPercent(100);
    LabelOutPutTitle->hide();
    LabelSpeedTitle->hide();
    LabelSpeed->hide();
    LabelOutPut->show();
    QString text = Msg(MS_InfoComplet);
    if (errors >= 1)
        text += QStringLiteral(" (") + QString::number(errors) + QLatin1Char(' ') + Msg(MS_Error) +
                QLatin1Char(')');
    LabelOutPut->SetText(text);
    LabelOutPut->setToolTip(JobNotes.join(QLatin1Char('\n')));
    LabelOutPut->move(30, 72);
    BtnTaskPause->hide();
    BtnTaskCancel->setText(Msg(MS_Ok));
    BtnTaskCancel->setEnabled(true);
    BtnTaskCancel->SetTag(1);
}

void TMediaWindow::BtnTaskPauseClick() {
    if (FFEncoderDo.Paused())
        FFEncoderDo.Resume();
    else
        FFEncoderDo.Pause();
    BtnTaskPause->setText(Msg(FFEncoderDo.Paused() ? MS_BtnResume : MS_BtnPause));
}

void TMediaWindow::BtnTaskCancelClick() {
    if (BtnTaskCancel->Tag() == 1) {
        EndWork();
        return;
    }
    // The job holds still while the question is open.
    const bool wasPaused = FFEncoderDo.Paused();
    if (!wasPaused)
        BtnTaskPauseClick();
    if (ShowMessage(Msg(MS_InfoCancelTask), Msg(MS_Info), TMsgIcon::Question, TMsgButtons::YesNo) !=
        TMsgResult::Yes) {
        if (!wasPaused)
            BtnTaskPauseClick();
        return;
    }
    FFEncoderDo.Stop(false);
    EndWork();
}

void TMediaWindow::EndWork() {
    PanelProcess->hide();
    ShowWorking(false);
    Working = false;
}
