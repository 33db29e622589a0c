// The cut run: the Cut button, the progress panel while the transcoder works through the tasks
// one after another, Pause/Resume, Cancel and the completion line.
#include "cut/UnitSelva.h"

#include "cut/CutOptions.h"
#include "cut/UnitSelvaQuery.h"
#include "lang/MessageTable.h"
#include "media/UnitSelvaFunction.h"
#include "widgets/BitmapButton.h"
#include "widgets/FlatPanel.h"
#include "widgets/GradientBar.h"
#include "widgets/Label.h"
#include "widgets/Seams.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

void TFrmSelva::ConnectJobHandlers() {
    connect(BtnCut, &QAbstractButton::clicked, this, &TFrmSelva::BtnCutClick);
    connect(BtnTaskPause, &QAbstractButton::clicked, this, &TFrmSelva::BtnTaskPauseClick);
    connect(BtnTaskCancel, &QAbstractButton::clicked, this, &TFrmSelva::BtnTaskCancelClick);
    FFEncoderDo.OnProgress = [this](const ff::TProgressInfo& info) { FFEncoderDoProgress(info); };
    FFEncoderDo.OnTerminate = [this](const ff::TTerminateInfo& info) { FFEncoderDoTerminate(info); };
}

void TFrmSelva::BtnCutClick() {
    if (MediaLength <= 0) {
        ShowMessage(Msg(MS_NeedVideo), Msg(MS_Info), TMsgIcon::Information);
        return;
    }
    if (jobEndPending_) {
        // A cancelled job has not reported its end yet: stop it for good and empty the list now;
        // its late events are left behind.
        jobEndPending_ = false;
        ++staleJobEnds_;
        FFEncoderDo.ClearTasks();
    }
    PausePreview();

    ff::IFFDecoder& source = FFPlayer.Decoder();
    const ff::TVideoStreamInfo video = source.GetVideoStreamInfo(source.VideoStreamIndex());
    const int frameRate = cut::RoundedFrameRate(video.FrameRateNum, video.FrameRateDen);
    const QString formatName = QString::fromStdString(source.FormatName());
    if (!FrmSelvaQuery)
        FrmSelvaQuery = std::make_unique<TFrmSelvaQuery>(this);
    QString folder = OutputFolder;
    TCutChoices choices;
    if (!FrmSelvaQuery->RunCutQuery(formatName, FFPlayer.FrameWidth(), FFPlayer.FrameHeight(), frameRate,
                                    folder, choices))
        return;
    OutputFolder = folder;

    if (!BuildCutJob(choices) || FFEncoderDo.TasksCount() <= 0)
        return;
    taskByteLengths_.clear();
    if (ByteMode && choices.StreamCopy)
        for (const TMyCutItem& clip : Items)
            taskByteLengths_ << clip.EndPos - clip.StartPos;

    BeginWork();
    FFEncoderDo.SetThreadPriority(ff::TThreadPriority::tpNormal);
    try {
        FFEncoderDo.StartTask(1);
        jobEndPending_ = true;
    } catch (const ff::EFFError&) {
        ShowMessage(QString::fromStdString(FFEncoderDo.LastErrMsg()), Msg(MS_Error), TMsgIcon::Warning);
        // Nothing runs, so no end event will empty the list: the next Cut must not find these.
        FFEncoderDo.ClearTasks();
    }
}

void TFrmSelva::BeginWork() {
    ErrorCount = 0;
    Working = true;
    PausePreview();
    ProgressBarTotal->SetPercent(0);
    SetWorking(false);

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

    // The counter of the job's first task rather than what the last job left there.
    LabelNum->SetText(
        ReplacePlaceholder(ReplacePlaceholder(Msg(MS_Process), QStringLiteral("1%"), QStringLiteral("1")),
                           QStringLiteral("2%"), QString::number(FFEncoderDo.TasksCount())));
    LabelOutPut->move(97, 59);
    LabelOutPut->SetText(QString());
    LabelOutPutTitle->show();
    LabelSpeedTitle->show();
    LabelSpeed->show();
    LabelSpeed->SetText(QString());
}

void TFrmSelva::FFEncoderDoProgress(const ff::TProgressInfo& info) {
    if (staleJobEnds_ > 0)
        return; // a left-behind job
    const int count = FFEncoderDo.TasksCount();
    if (count <= 0)
        return;
    int percent = cut::OverallPercent(info.TaskIndex, count, info.OutputTime, info.TotalTime);
    // A fast cut by byte offsets has no length in time; its copied bytes tell how far it is.
    if (info.TaskIndex >= 0 && info.TaskIndex < taskByteLengths_.size())
        percent =
            cut::OverallPercent(info.TaskIndex, count, info.OutputSize, taskByteLengths_[info.TaskIndex]);

    const QString counter = ReplacePlaceholder(
        ReplacePlaceholder(Msg(MS_Process), QStringLiteral("1%"), QString::number(info.TaskIndex + 1)),
        QStringLiteral("2%"), QString::number(count));
    const std::string outputFile = FFEncoderDo.GetOutputOptions(info.TaskIndex, 0).FileName;
    const QString output = QFileInfo(QFile::decodeName(QByteArray::fromStdString(outputFile))).fileName();
    const QString speed = QString::number(info.FramesPerSecond) + QStringLiteral("FPS");
    ShowProgress(percent, counter, speed, output);
    // Repaint, and let a click on Pause or Cancel through between two reports.
    QCoreApplication::processEvents();
}

void TFrmSelva::ShowProgress(int percent, const QString& counter, const QString& speed,
                             const QString& output) {
    ProgressBarTotal->SetPercent(percent);
    LabelNum->SetText(counter);
    LabelOutPut->SetText(output);
    LabelSpeed->SetText(speed);
}

void TFrmSelva::FFEncoderDoTerminate(const ff::TTerminateInfo& info) {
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
}

void TFrmSelva::ShowCompleted(int errors) {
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
    LabelOutPut->move(30, 72);
    BtnTaskPause->hide();
    BtnTaskCancel->setText(Msg(MS_Ok));
    BtnTaskCancel->setEnabled(true);
    BtnTaskCancel->SetTag(1);
}

void TFrmSelva::BtnTaskPauseClick() {
    if (FFEncoderDo.Paused())
        FFEncoderDo.Resume();
    else
        FFEncoderDo.Pause();
    BtnTaskPause->setText(Msg(FFEncoderDo.Paused() ? MS_BtnResume : MS_BtnPause));
}

void TFrmSelva::BtnTaskCancelClick() {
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

void TFrmSelva::EndWork() {
    PanelProcess->hide();
    SetWorking(true);
    Working = false;
}
