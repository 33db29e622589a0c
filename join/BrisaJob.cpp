// The join job: the Join button loads every listed file into the joiner, in list order, and
// builds one transcoder task that reads the joiner and writes the re-encoded file; the shared
// run shows it with a blank task counter.
#include "join/UnitBrisa.h"

#include "join/JoinOptions.h"
#include "join/UnitBrisaQuery.h"
#include "lang/MessageTable.h"
#include "widgets/BitmapButton.h"
#include "widgets/FileNameBytes.h"
#include "widgets/Label.h"
#include "widgets/Seams.h"

#include <algorithm>

void TFrmBrisa::BtnJoinClick() {
    if (Items.size() < 2) {
        ShowMessage(Msg(MS_NeedMore), Msg(MS_Info), TMsgIcon::Information);
        return;
    }
    // The picture facts come from the first file that has pictures: a sound-only file listed
    // first would give the output no size, rate or bit rate.
    const auto pictures = std::find_if(Items.cbegin(), Items.cend(), HasPictures);
    if (pictures == Items.cend()) {
        ShowMessage(Msg(MS_NeedVideo), Msg(MS_Info), TMsgIcon::Information);
        return;
    }
    const TMyJoinItem picture = *pictures;
    LeaveUnfinishedJob();
    PausePreview();

    QString folder = OutputFolder;
    QString name = SourceBaseName(Items.first().FileName) + FileNameAddition;
    if (!FrmBrisaQuery)
        FrmBrisaQuery = std::make_unique<TFrmBrisaQuery>(this);
    TEncodeChoices choices;
    if (!FrmBrisaQuery->RunJoinQuery(picture.Width, picture.Height, picture.FrameRate, name, folder, choices))
        return;
    OutputFolder = folder;

    if (!LoadJoiner())
        return;
    int width = picture.Width;
    int height = picture.Height;
    if (!choices.FrameSize.isEmpty())
        ParseFrameSize(choices.FrameSize, width, height);
    // After the files: clearing the joiner resets these.
    FFJoinerDo.SetDesireVideoWidth(width);
    FFJoinerDo.SetDesireVideoHeight(height);
    FFJoinerDo.SetPadColor("black");

    if (!AddJoinTask(JoinOptionsText(choices, picture.Width, picture.Height, LogicalProcessors()),
                     folder + name))
        return;
    if (FFEncoderDo.TasksCount() > 0)
        StartJob();
}

bool TFrmBrisa::LoadJoiner() {
    FFJoinerDo.ClearFiles();
    QString failed;
    for (const TMyJoinItem& item : Items)
        if (FFJoinerDo.AddFile(EngineFileName(item.FileName)) < 0)
            failed += QLatin1Char('\n') + item.FileName;
    if (failed.isEmpty())
        return true;
    // One path a line; the list stays as it is, so the user can remove them or try again.
    ShowMessage(Msg(MS_Error) + QLatin1Char(':') + failed, Msg(MS_Error), TMsgIcon::Error);
    FFJoinerDo.ClearFiles();
    return false;
}

bool TFrmBrisa::AddJoinTask(const QString& outputOptions, const QString& outputPath) {
    ff::TInputOptions input;
    ff::InitInputOptions(input);
    input.Options = "-f ffjoin";
    const int task = FFEncoderDo.AddTask(FFJoinerDo.Id(), input);
    ff::TOutputOptions output;
    ff::InitOutputOptions(output);
    output.Options = outputOptions.toStdString();
    if (task < 0 || FFEncoderDo.SetOutput(task, EngineFileName(outputPath), output) < 0) {
        ShowMessage(Msg(MS_Error) + QStringLiteral(": ") + QString::fromStdString(FFEncoderDo.LastErrMsg()),
                    Msg(MS_Error), TMsgIcon::Error);
        FFEncoderDo.ClearTasks();
        return false;
    }
    return true;
}

void TFrmBrisa::ShowWorking(bool working) {
    SetWorking(working);
}

QString TFrmBrisa::TaskCounter(int taskIndex, int) const {
    // The one task needs no counter: the design caption stays until the first report, then it goes.
    return taskIndex < 0 ? LabelNum->text() : QString();
}

int TFrmBrisa::ProgressPercent(const ff::TProgressInfo& info, int) const {
    if (info.TotalTime <= 0)
        return 100;
    return static_cast<int>(std::clamp<int64_t>(info.OutputTime, 0, info.TotalTime) * 100 / info.TotalTime);
}
