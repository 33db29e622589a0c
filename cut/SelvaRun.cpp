// The cut run: the Cut button, and what the shared progress panel shows of a cut job: the
// counter of its tasks and the percentage over all clips.
#include "cut/UnitSelva.h"

#include "cut/CutOptions.h"
#include "cut/UnitSelvaQuery.h"
#include "lang/MessageTable.h"
#include "media/UnitSelvaFunction.h"
#include "widgets/BitmapButton.h"
#include "widgets/Seams.h"

void TFrmSelva::ConnectJobHandlers() {
    connect(BtnCut, &QAbstractButton::clicked, this, &TFrmSelva::BtnCutClick);
    ConnectRunHandlers();
}

void TFrmSelva::BtnCutClick() {
    if (MediaLength <= 0) {
        ShowMessage(Msg(MS_NeedVideo), Msg(MS_Info), TMsgIcon::Information);
        return;
    }
    LeaveUnfinishedJob();
    PausePreview();

    ff::IFFDecoder& source = FFPlayer.Decoder();
    const ff::TVideoStreamInfo video = source.GetVideoStreamInfo(source.VideoStreamIndex());
    const int frameRate = cut::RoundedFrameRate(video.FrameRateNum, video.FrameRateDen);
    const QString formatName = QString::fromStdString(source.FormatName());
    if (!FrmSelvaQuery) {
        FrmSelvaQuery = std::make_unique<TFrmSelvaQuery>(this);
        FrmSelvaQuery->SetExactStart(ExactStart);
    }
    QString folder = OutputFolder;
    TCutChoices choices;
    const bool confirmed = FrmSelvaQuery->RunCutQuery(formatName, FFPlayer.FrameWidth(),
                                                      FFPlayer.FrameHeight(), frameRate, folder, choices);
    ExactStart = FrmSelvaQuery->ExactStartChecked();
    UpdateKeyMark(); // the mark follows the choice, kept also when cancelled
    if (!confirmed)
        return;
    OutputFolder = folder;

    if (!BuildCutJob(choices) || FFEncoderDo.TasksCount() <= 0)
        return;
    taskByteLengths_.clear();
    if (ByteMode && choices.StreamCopy)
        for (const TMyCutItem& clip : Items)
            taskByteLengths_ << clip.EndPos - clip.StartPos;
    StartJob();
}

void TFrmSelva::ShowWorking(bool working) {
    SetWorking(!working);
}

QString TFrmSelva::TaskCounter(int taskIndex, int tasksCount) const {
    // Before the first report: the job's first task rather than what the last job left there.
    const int task = taskIndex < 0 ? 1 : taskIndex + 1;
    return ReplacePlaceholder(
        ReplacePlaceholder(Msg(MS_Process), QStringLiteral("1%"), QString::number(task)),
        QStringLiteral("2%"), QString::number(tasksCount));
}

int TFrmSelva::ProgressPercent(const ff::TProgressInfo& info, int tasksCount) const {
    // A fast cut by byte offsets has no length in time; its copied bytes tell how far it is.
    if (info.TaskIndex >= 0 && info.TaskIndex < taskByteLengths_.size())
        return cut::OverallPercent(info.TaskIndex, tasksCount, info.OutputSize,
                                   taskByteLengths_[info.TaskIndex]);
    return cut::OverallPercent(info.TaskIndex, tasksCount, info.OutputTime, info.TotalTime);
}
