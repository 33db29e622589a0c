// The cut job builder: one transcoder task per clip, in list order, with its option texts and
// the next free numbered output name. Either every clip gets its task or none is left.
#include "cut/UnitSelva.h"

#include "cut/CutOptions.h"
#include "cut/KeyFrameSearch.h"
#include "cut/UnitSelvaQuery.h"
#include "lang/MessageTable.h"
#include "widgets/FileNameBytes.h"
#include "widgets/Seams.h"

#include <QStringList>

namespace {

cut::TClipRange Range(const TMyCutItem& clip) {
    return {clip.StartPos, clip.EndPos, clip.KeyPos};
}

} // namespace

bool TFrmSelva::BuildCutJob(const TCutChoices& choices) {
    const QString source = FileNameFromEngine(FFPlayer.FileName());
    const QStringList keyErrors = choices.StreamCopy ? QStringList() : FindKeyPositions();
    QStringList errors;
    for (qsizetype i = 0; i < Items.size(); ++i) {
        const QString error = i < keyErrors.size() && !keyErrors[i].isEmpty()
                                  ? keyErrors[i]
                                  : AddCutTask(Items[i], choices, source);
        if (!error.isEmpty())
            errors << error;
    }
    if (errors.isEmpty())
        return true;
    // Tasks of the clips that did succeed go too: a job runs whole or not at all.
    FFEncoderDo.ClearTasks();
    ShowMessage(errors.join(QLatin1Char('\n')), Msg(MS_Error), TMsgIcon::Error);
    return false;
}

QStringList TFrmSelva::FindKeyPositions() {
    // The transcoder's own reader, so the preview keeps its picture and position.
    ff::IFFDecoder& reader = FFEncoderDo.Decoder();
    reader.LoadFile(FFPlayer.FileName()); // a failure leaves every seek failing: KeyPos 0
    QStringList errors;
    for (TMyCutItem& clip : Items) {
        QString error;
        clip.KeyPos = KeyPosBefore(clip.StartPos, error);
        errors << error;
    }
    reader.CloseFile();
    return errors;
}

int64_t TFrmSelva::KeyPosBefore(int64_t position, QString& error) {
    if (ByteMode)
        return 0;
    ff::IFFDecoder& reader = FFEncoderDo.Decoder();
    const cut::TKeyFrameFound found = cut::KeyFrameAtOrBefore(reader, position);
    // Video whose pictures cannot be decoded there (the reader gave up on it) cannot be
    // re-encoded either: that clip fails with the reader's reason instead of a task that would.
    if (found.Undecodable)
        error = Msg(MS_Error) + QStringLiteral(": ") + QString::fromStdString(reader.LastErrMsg());
    return found.Time == ff::kNoTime ? 0 : found.Time;
}

QString TFrmSelva::AddCutTask(const TMyCutItem& clip, const TCutChoices& choices, const QString& sourcePath) {
    const ff::TInputOptions input = BuildInputOptions(clip, choices.StreamCopy, sourcePath);
    const ff::TOutputOptions output = BuildOutputOptions(clip, choices, sourcePath);
    const int task = FFEncoderDo.AddTask(input.FileName, input);
    if (task < 0)
        return Msg(MS_Error) + QStringLiteral(": ") + QString::fromStdString(FFEncoderDo.LastErrMsg());
    if (FFEncoderDo.SetOutput(task, output.FileName, output) < 0) {
        const QString error =
            Msg(MS_Error) + QStringLiteral(": ") + QString::fromStdString(FFEncoderDo.LastErrMsg());
        FFEncoderDo.RemoveTask(task);
        return error;
    }
    return {};
}

ff::TInputOptions TFrmSelva::BuildInputOptions(const TMyCutItem& clip, bool streamCopy,
                                               const QString& sourcePath) {
    ff::TInputOptions options;
    ff::InitInputOptions(options);
    options.FileName = EngineFileName(sourcePath);
    options.Options = cut::InputOptionsText(Range(clip), streamCopy, ByteMode).toStdString();
    return options;
}

ff::TOutputOptions TFrmSelva::BuildOutputOptions(const TMyCutItem& clip, const TCutChoices& choices,
                                                 const QString& sourcePath) {
    ff::TOutputOptions options;
    ff::InitOutputOptions(options);
    options.Options = cut::OutputOptionsText(Range(clip), choices, ProcessorCount(), ByteMode).toStdString();
    // A fast cut keeps the source's container by keeping its extension.
    const QString extension = choices.StreamCopy ? SourceExtension(sourcePath) : choices.Extension;
    options.FileName = EngineFileName(MakeOutputName(choices.Folder, sourcePath, extension));
    return options;
}

QString TFrmSelva::MakeOutputName(const QString& folder, const QString& sourcePath,
                                  const QString& extension) {
    return cut::MakeOutputName(folder, sourcePath, FileNameAddition, extension);
}

QString TFrmSelva::ThreeDigits(int n) {
    return cut::ThreeDigits(n);
}

int TFrmSelva::ProcessorCount() {
    return cut::ProcessorCount();
}
