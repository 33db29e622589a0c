// The mark of a fast cut's real start: a stream copy begins at the key frame at or before the
// clip's start tag, so the bar shows that key frame for the selected clip before anything is cut.
// An exact start begins at the tag itself: then there is nothing to mark.
// It is looked up as the cut job does, with a reader of the transcoder's kind, in the background:
// opening and seeking a large file must not hold the window up.
#include "cut/UnitSelva.h"

#include "cut/KeyFrameSearch.h"
#include "cut/UnitSelvaQuery.h"
#include "engine/FFComponents.h"
#include "widgets/FileNameBytes.h"

#include <memory>

bool TFrmSelva::FastCutChosen() {
    if (!TFrmSelvaQuery::FastCutAllowed(QString::fromStdString(FFPlayer.Decoder().FormatName())))
        return false;
    // Until the first Cut the options dialog starts with Fast cut; then with the last choice.
    return !FrmSelvaQuery || FrmSelvaQuery->FastCutChecked();
}

void TFrmSelva::UpdateKeyMark() {
    const bool wanted = !ByteMode && MediaLength > 0 && ItemIndex >= 0 && ItemIndex < Items.size() &&
                        ff::Engine() && FastCutChosen() && !ExactStart;
    const int64_t start = wanted ? Items[ItemIndex].StartPos : -1;
    const QString file = wanted ? FileNameFromEngine(FFPlayer.FileName()) : QString();
    if (start == keyMarkStart_ && file == keyMarkFile_)
        return; // asked already; the answer stands or is on its way
    keyMarkStart_ = start;
    keyMarkFile_ = file;
    const int request = ++keyMarkRequest_;
    KeyMark->hide();
    keyLookups_.clear(); // a lookup not yet begun is no longer wanted
    if (!wanted)
        return;

    std::shared_ptr<ff::IFFDecoder> reader = ff::Engine()->CreateDecoder();
    if (!reader)
        return;
    keyLookups_.start([this, reader, path = FFPlayer.FileName(), start, request] {
        int64_t keyTime = ff::kNoTime;
        if (reader->LoadFile(path)) {
            keyTime = cut::KeyFrameAtOrBefore(*reader, start).Time;
            reader->CloseFile();
        }
        // The window waits for this lookup before it goes, so it is there to take the answer.
        QMetaObject::invokeMethod(
            this, [this, request, keyTime] { ShowKeyMark(request, keyTime); }, Qt::QueuedConnection);
    });
}

void TFrmSelva::ShowKeyMark(int request, int64_t keyTime) {
    if (request != keyMarkRequest_ || keyTime == ff::kNoTime)
        return;
    KeyMark->move(StartTag.TrackLeft + BarOffset(keyTime) - KeyMark->width() / 2, KeyMark->y());
    KeyMark->show();
}
