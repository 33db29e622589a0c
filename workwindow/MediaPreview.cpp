// The preview logic the cut and join windows share: the player's buttons, its end mark, sound, the
// position text and bar, and the steps of opening and of the empty state.
//
// The player works in the background: opening and seeking are requests, and what the window
// shows follows the player's events, which arrive on the GUI thread.
#include "workwindow/MediaWindow.h"

#include "lang/MessageTable.h"
#include "media/UnitSelvaFunction.h"
#include "widgets/BitmapButton.h"
#include "widgets/FlatPanel.h"
#include "widgets/Label.h"
#include "widgets/Seams.h"
#include "widgets/TrackBar.h"
#include "workwindow/PlayerScreen.h"
#include "workwindow/TrackGuard.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSeekByTime = 0;
constexpr int kSeekByByte = 2;

} // namespace

void TMediaWindow::ShowCannotOpen(const QStringList& reasons) {
    QString text = Msg(MS_ErrorOpen);
    // The engine may give no reason or only blanks; then the message is shown without a dangling
    // colon.
    if (const QString why = reasons.join(QLatin1Char('\n')); !why.trimmed().isEmpty())
        text += QStringLiteral(": ") + why;
    ShowMessage(text, Msg(MS_Error), TMsgIcon::Error);
}

void TMediaWindow::ShowPlayerOpenFailure() {
    ShowCannotOpen({QString::fromStdString(FFPlayer.LastErrMsg())});
}

QString TMediaWindow::PositionText(int64_t value) const {
    if (ByteMode)
        return CountToText(value);
    // Negative only where the length is unknown (a file with neither duration nor size).
    return MediaTimeToText(value < 0 ? kNoMediaTime : value);
}

void TMediaWindow::ShowPositionText(int64_t length, int64_t position) {
    LabelVideoLenInfo->SetText(PositionText(position) + QStringLiteral(" / ") + PositionText(length));
}

void TMediaWindow::MoveTrackBar(int position) {
    // SetPosition emits Changed for the program's moves too. The guard marks them, so SeekToBar
    // refuses them instead of seeking to a position that was only being shown.
    TTrackGuard guard(TrackBarPos);
    TrackBarPos->SetPosition(position);
}

void TMediaWindow::ShowBarAt(int64_t position) {
    if (MediaLength <= 0)
        return;
    const int64_t bounded = std::clamp<int64_t>(position, 0, MediaLength);
    // Multiplied before dividing, in 64 bits; dividing first would give 0 everywhere but at the
    // end. With a length of 10,000,000 µs and Max 500, position 2,500,000 puts the bar at 125.
    MoveTrackBar(int(int64_t(TrackBarPos->Max()) * bounded / MediaLength));
}

bool TMediaWindow::EnsureLibraries() {
    if (ff::AVLibLoaded() || ff::LoadAVLib((ProgramFolder() + QStringLiteral("LibAV/")).toStdString()))
        return true;
    ShowMessage(Msg(MS_ErrorLib), Msg(MS_Error), TMsgIcon::Error);
    return false;
}

void TMediaWindow::ClearPlayerView() {
    // A length of 0 makes AcceptPosition, ShowBarAt and SeekToBar refuse, so a late report cannot
    // bring the old position back.
    MediaLength = 0;
    ByteMode = false;
    const QString zero = MediaTimeToText(0);
    LabelVideoLenInfo->SetText(zero + QStringLiteral(" / ") + zero);
    PlayerScreen->Clear();
}

void TMediaWindow::ShowStartHint() {
    PanelSM->move((PanelPlayer->width() - PanelSM->width()) / 2,
                  (PanelPlayer->height() - PanelSM->height()) / 2);
    PanelSM->show();
}

void TMediaWindow::TakeOpenedFile(int64_t duration) {
    PanelSM->hide();
    MediaLength = duration;
    ByteMode = false;
    // A duration of -1 with a file size of 4,000,000 gives byte mode and a length of 4,000,000.
    // With no size either, the length stays negative and the position functions act as if nothing
    // were open.
    if (duration < 0 && FFPlayer.Decoder().FileSize() > 0) {
        ByteMode = true;
        MediaLength = FFPlayer.Decoder().FileSize();
    }
    ShowPositionText(MediaLength, 0);
}

void TMediaWindow::ApplySound() {
    FFPlayer.SetAudioVolume(VolumeFromSlider(TrackBarA->Position()));
    // The mute state is kept in which sound button is shown. isHidden() asks for the button's own
    // flag, so the answer holds while the window itself is not on screen.
    FFPlayer.SetMute(!BtnSoundx->isHidden());
}

bool TMediaWindow::AcceptPosition(int64_t pts, int64_t bytes, int64_t& position) {
    if ((pts < 0 && bytes < 0) || MediaLength <= 0)
        return false;
    FFPlayer.Tag = 0;
    position = ByteMode ? bytes : pts;
    ShowPositionText(MediaLength, position);
    return true;
}

bool TMediaWindow::SeekToBar() {
    if (MediaLength <= 0 || TrackBarPos->Tag() != 0 || TrackBarPos->Max() <= 0)
        return false;
    // The reverse of ShowBarAt: 125 of 500 in 10,000,000 µs seeks to 2,500,000. A nonzero Tag,
    // refused above, means the program moved the bar.
    const double target = double(MediaLength) * TrackBarPos->Position() / TrackBarPos->Max();
    FFPlayer.Seek(ByteMode ? kSeekByByte : kSeekByTime, false, std::llround(target));
    return true;
}

void TMediaWindow::PausePreview() {
    if (!FFPlayer.Paused())
        FFPlayer.Pause();
    ShowPlayButton(true);
}

void TMediaWindow::ShowPlayButton(bool paused) {
    BtnPlay->setVisible(paused);
    BtnPause->setVisible(!paused);
}

void TMediaWindow::BtnPlayClick() {
    // The mark -1 comes from FFPlayerState and stays until AcceptPosition takes a report. The seek
    // goes before the toggle, so that playing resumes from the start and not from the end.
    if (FFPlayer.Tag == -1 && FFPlayer.Paused())
        FFPlayer.Seek(kSeekByTime, false, 0);
    BeforeTogglePlay();
    FFPlayer.TogglePause();
    ShowPlayButton(FFPlayer.Paused());
}

void TMediaWindow::FFPlayerState(ff::TPlayState state) {
    if (state != ff::TPlayState::psEnd)
        return;
    FFPlayer.Tag = -1;
    PausePreview();
}

void TMediaWindow::TrackBarAChange() {
    // Moving the slider always un-mutes.
    FFPlayer.SetAudioVolume(VolumeFromSlider(TrackBarA->Position()));
    FFPlayer.SetMute(false);
    BtnSoundx->hide();
    BtnSound->show();
}

void TMediaWindow::BtnSoundClick(QObject* sender) {
    // BtnSound has Tag 0 and asks for mute; BtnSoundx has Tag 1 and lifts it.
    const bool mute = sender->property("Tag").toInt() == 0;
    FFPlayer.SetMute(mute);
    BtnSoundx->setVisible(mute);
    BtnSound->setVisible(!mute);
}
