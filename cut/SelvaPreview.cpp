// The preview side of the cut window: opening a video, the player's events, the position bar and
// seeking, the player buttons, sound, the empty state and the selected clip's thumbnail.
//
// The player works in the background: opening, seeking and stepping are requests, and what the
// window shows follows the player's events (the open file, the position of the shown picture,
// the end of playback), which arrive on the GUI thread.
#include "cut/UnitSelva.h"

#include "cut/PlayerScreen.h"
#include "cut/TrackGuard.h"
#include "lang/MessageTable.h"
#include "lang/OpenDialogTexts.h"
#include "media/UnitSelvaFunction.h"
#include "widgets/BitmapButton.h"
#include "widgets/FlatPanel.h"
#include "widgets/Label.h"
#include "widgets/Seams.h"
#include "widgets/TrackBar.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kSeekByTime = 0;
constexpr int kSeekBackwardToKey = 1;
constexpr int kSeekByByte = 2;
constexpr int64_t kPreviousKeyDistance = 2000000; // µs back from the shown picture
constexpr int kThumbnailDelayAfterOpen = 800;     // ms
constexpr int kThumbnailDelay = 300;              // ms

// The size a picture of `size` takes in a box: itself when it fits, else scaled down to fit,
// keeping its aspect.
QSize FitSize(QSize size, QSize box) {
    if (box.width() >= size.width() && box.height() >= size.height())
        return size;
    const double scale = std::min(double(box.width()) / size.width(), double(box.height()) / size.height());
    return {int(std::lround(size.width() * scale)), int(std::lround(size.height() * scale))};
}

} // namespace

void TFrmSelva::ConnectPreviewHandlers() {
    connect(BtnOpen, &QAbstractButton::clicked, this, &TFrmSelva::BtnOpenClick);
    connect(BtnPlay, &QAbstractButton::clicked, this, &TFrmSelva::BtnPlayClick);
    connect(BtnPause, &QAbstractButton::clicked, this, &TFrmSelva::BtnPlayClick);
    connect(BtnStop, &QAbstractButton::clicked, this, &TFrmSelva::BtnStopClick);
    connect(BtnNextFrame, &QAbstractButton::clicked, this, &TFrmSelva::BtnNextFrameClick);
    connect(BtnNextKey, &QAbstractButton::clicked, this, &TFrmSelva::BtnNextKeyClick);
    connect(BtnPreKey, &QAbstractButton::clicked, this, &TFrmSelva::BtnPreKeyClick);
    connect(BtnGoToBegin, &QAbstractButton::clicked, this, &TFrmSelva::BtnGoToBeginClick);
    connect(BtnGoToEnd, &QAbstractButton::clicked, this, &TFrmSelva::BtnGoToEndClick);
    connect(BtnSetBegin, &QAbstractButton::clicked, this, &TFrmSelva::BtnSetBeginClick);
    connect(BtnSetEnd, &QAbstractButton::clicked, this, &TFrmSelva::BtnSetEndClick);
    for (TBitmapButton* button : {BtnSound, BtnSoundx})
        connect(button, &QAbstractButton::clicked, this, [this, button] { BtnSoundClick(button); });
    connect(TrackBarA, &TTrackBar::Changed, this, &TFrmSelva::TrackBarAChange);
    connect(TrackBarPos, &TTrackBar::Changed, this, &TFrmSelva::TrackBarPosChange);
    ConnectTagMouse();
    FFPlayer.OnOpenFailed = [this] { FFPlayerOpenFailed(); };
    FFPlayer.OnPosition2 = [this](int64_t pts, int64_t bytes) { FFPlayerPosition2(pts, bytes); };
    FFPlayer.OnState = [this](ff::TPlayState state) { FFPlayerState(state); };
}

QString TFrmSelva::PositionText(int64_t value) const {
    if (ByteMode)
        return CountToText(value);
    // Negative only where the length is unknown (a file with neither duration nor size).
    return MediaTimeToText(value < 0 ? kNoMediaTime : value);
}

void TFrmSelva::MoveTrackBar(int position) {
    TTrackGuard guard(TrackBarPos);
    TrackBarPos->SetPosition(position);
}

// ---- the empty state

void TFrmSelva::ResetPreview() {
    MediaLength = 0;
    ByteMode = false;
    lastReportBytes_ = 0;
    const QString zero = MediaTimeToText(0);
    LabelVideoLenInfo->SetText(zero + QStringLiteral(" / ") + zero);
    LabelTime->SetText(Msg(MS_Len) + QStringLiteral(": ") + zero);
    LabelFromTo->SetText(zero + QStringLiteral("  - -  ") + zero);

    const int panelWidth = PanelCutInfo->width();
    LabelFromTo->move((panelWidth - LabelFromTo->width()) / 2, LabelFromTo->y());
    LabelTime->move((panelWidth - LabelTime->width()) / 2, LabelTime->y());
    BtnGoToBegin->move(LabelFromTo->x() - 10 - BtnGoToBegin->width(), BtnGoToBegin->y());
    BtnSetBegin->move(BtnGoToBegin->x() - 10 - BtnSetBegin->width(), BtnSetBegin->y());
    BtnGoToEnd->move(LabelFromTo->x() + LabelFromTo->width() + 10, BtnGoToEnd->y());
    BtnSetEnd->move(BtnGoToEnd->x() + BtnGoToEnd->width() + 10, BtnSetEnd->y());

    PlayerScreen->Clear();
    PanelSM->move((PanelPlayer->width() - PanelSM->width()) / 2,
                  (PanelPlayer->height() - PanelSM->height()) / 2);
    PanelSM->show();

    EnablePlayerButtons(false);
    InitTags(0);
    ClearItems();
    UpdateItemsInfo();
}

void TFrmSelva::PausePreview() {
    if (!FFPlayer.Paused())
        FFPlayer.Pause();
    ShowPlayButton(true);
}

void TFrmSelva::ShowPlayButton(bool paused) {
    BtnPlay->setVisible(paused);
    BtnPause->setVisible(!paused);
}

void TFrmSelva::EnablePlayerButtons(bool enabled) {
    for (QWidget* control : std::initializer_list<QWidget*>{
             BtnGoToBegin, BtnGoToEnd, BtnSetBegin, BtnSetEnd, BtnPreKey, BtnPlay, BtnPause, BtnStop,
             BtnNextFrame, BtnNextKey, BtnSound, BtnSoundx, TrackBarA})
        control->setEnabled(enabled);
}

// ---- opening a video

void TFrmSelva::BtnOpenClick() {
    if (!ff::AVLibLoaded() && !ff::LoadAVLib((ProgramFolder() + QStringLiteral("LibAV/")).toStdString())) {
        ShowMessage(Msg(MS_ErrorLib), Msg(MS_Error), TMsgIcon::Error);
        return;
    }
    TOpenFileRequest request;
    request.StartFolder = OpenDialogVideo.InitialDir;
    request.Caption = OpenDialogVideo.Texts->Title();
    request.Filter = OpenDialogVideo.Texts->DialogFilter();
    const QStringList files = GetOpenFileNames(this, request);
    if (files.isEmpty())
        return;

    // Whatever the old file still had queued runs now, before the window forgets it.
    QCoreApplication::processEvents();
    PausePreview();
    FFPlayer.Close(false);
    ResetPreview();
    QCoreApplication::processEvents();
    // Whether the open starts does not matter here: a refused open leaves the preview empty.
    FFPlayer.Open(QFile::encodeName(files.first()).toStdString(), PlayerScreen, true);
}

void TFrmSelva::FFPlayerFileOpen(int64_t duration, int, int, int&, int&) {
    PanelSM->hide();
    MediaLength = duration;
    ByteMode = false;
    if (duration < 0 && FFPlayer.Decoder().FileSize() > 0) {
        ByteMode = true;
        MediaLength = FFPlayer.Decoder().FileSize();
    }
    LabelVideoLenInfo->SetText(PositionText(0) + QStringLiteral(" / ") + PositionText(MediaLength));
    InitTags(MediaLength);
    EnableTags(true);
    FFPlayer.SetAudioVolume(VolumeFromSlider(TrackBarA->Position()));
    FFPlayer.SetMute(!BtnSoundx->isHidden());
    const int index = AddItem();
    if (index >= 0)
        SelectItem(index, false);
    ShowTagTexts(true);
    StartThumbnailTimer(kThumbnailDelayAfterOpen);
    EnablePlayerButtons(true);
}

void TFrmSelva::FFPlayerOpenFailed() {
    ResetPreview();
    ShowMessage(Msg(MS_ErrorOpen), Msg(MS_Error), TMsgIcon::Error);
}

// ---- what the player reports

void TFrmSelva::FFPlayerPosition2(int64_t pts, int64_t bytes) {
    if ((pts < 0 && bytes < 0) || MediaLength <= 0)
        return;
    FFPlayer.Tag = 0;
    // The set buttons take the last offset reported; a report with a time only has none.
    if (bytes >= 0)
        lastReportBytes_ = bytes;
    const int64_t position = ByteMode ? bytes : pts;
    LabelVideoLenInfo->SetText(PositionText(position) + QStringLiteral(" / ") + PositionText(MediaLength));
    // A report that has only the other unit has no place on the bar and no time for a tag.
    if (position < 0)
        return;
    const bool dragging = StartTag.Dragging || EndTag.Dragging;
    if (!FFPlayer.Paused() || !dragging) {
        const int64_t bounded = std::min(position, MediaLength);
        MoveTrackBar(int(int64_t(TrackBarPos->Max()) * bounded / MediaLength));
        return;
    }
    // A dragged tag takes the time of the picture the player really shows after the seek.
    (StartTag.Dragging ? StartTag : EndTag).Time = position;
    ShowTagTexts(true);
}

void TFrmSelva::FFPlayerState(ff::TPlayState state) {
    if (state != ff::TPlayState::psEnd)
        return;
    FFPlayer.Tag = -1;
    PausePreview();
}

// ---- seeking

void TFrmSelva::TrackBarPosChange() {
    if (MediaLength <= 0 || TrackBarPos->Tag() != 0 || TrackBarPos->Max() <= 0)
        return;
    PausePreview();
    const double target = double(MediaLength) * TrackBarPos->Position() / TrackBarPos->Max();
    FFPlayer.Seek(ByteMode ? kSeekByByte : kSeekByTime, false, std::llround(target));
}

void TFrmSelva::SeekPreview(int64_t time) {
    // In byte mode the target is a byte offset, so it is compared with the shown picture's offset.
    const int64_t before = CurrentPosition();
    if (time == before)
        return;
    // A seek request may be dropped while the player is busy; ask again, three times at most.
    for (int attempt = 0; attempt < 3 && CurrentPosition() == before; ++attempt)
        FFPlayer.Seek(ByteMode ? kSeekByByte : kSeekByTime, false, time);
}

void TFrmSelva::GoToTime(int64_t time) {
    if (MediaLength <= 0)
        return;
    PausePreview();
    SeekPreview(time);
    MoveTrackBar(int(int64_t(TrackBarPos->Max()) * std::clamp<int64_t>(time, 0, MediaLength) / MediaLength));
}

void TFrmSelva::GoToStartTag() {
    GoToTime(StartTag.Time);
}

void TFrmSelva::GoToEndTag() {
    GoToTime(EndTag.Time);
}

void TFrmSelva::GoToBegin() {
    GoToTime(0);
}

// ---- the player buttons

void TFrmSelva::BtnPlayClick() {
    // A video that has played to its end starts again from the beginning.
    if (FFPlayer.Tag == -1 && FFPlayer.Paused())
        FFPlayer.Seek(kSeekByTime, false, 0);
    FFPlayer.SetKeyFramesOnly(false);
    FFPlayer.TogglePause();
    ShowPlayButton(FFPlayer.Paused());
}

void TFrmSelva::BtnStopClick() {
    FFPlayer.SetKeyFramesOnly(false);
    GoToBegin();
}

void TFrmSelva::BtnNextFrameClick() {
    PausePreview();
    FFPlayer.SetKeyFramesOnly(false);
    FFPlayer.StepFrame();
}

void TFrmSelva::BtnNextKeyClick() {
    // Key frames only until Play, Stop or Next frame: bar moves and go-tos show key frames too.
    PausePreview();
    FFPlayer.SetKeyFramesOnly(true);
    FFPlayer.StepFrame();
}

void TFrmSelva::BtnPreKeyClick() {
    PausePreview();
    // Always by time; near the start the target is negative and the player takes the first key.
    FFPlayer.Seek(kSeekBackwardToKey, false, FFPlayer.CurrentPTS() - kPreviousKeyDistance);
    // In byte mode a time has no place on the bar: the next position report moves it.
    if (ByteMode || MediaLength <= 0)
        return;
    const int64_t shown = std::clamp<int64_t>(FFPlayer.CurrentPTS(), 0, MediaLength);
    MoveTrackBar(int(int64_t(TrackBarPos->Max()) * shown / MediaLength));
}

void TFrmSelva::BtnGoToBeginClick() {
    GoToStartTag();
}

void TFrmSelva::BtnGoToEndClick() {
    GoToEndTag();
}

int64_t TFrmSelva::CurrentPosition() {
    return ByteMode ? lastReportBytes_ : FFPlayer.CurrentPTS();
}

void TFrmSelva::BtnSetBeginClick() {
    PausePreview();
    SetTagTime(0, true, CurrentPosition());
}

void TFrmSelva::BtnSetEndClick() {
    PausePreview();
    SetTagTime(1, true, CurrentPosition());
}

// ---- sound

void TFrmSelva::TrackBarAChange() {
    // Moving the slider always un-mutes.
    FFPlayer.SetAudioVolume(VolumeFromSlider(TrackBarA->Position()));
    FFPlayer.SetMute(false);
    BtnSoundx->hide();
    BtnSound->show();
}

void TFrmSelva::BtnSoundClick(QObject* sender) {
    const bool mute = sender->property("Tag").toInt() == 0;
    FFPlayer.SetMute(mute);
    BtnSoundx->setVisible(mute);
    BtnSound->setVisible(!mute);
}

// ---- the selected clip's thumbnail

void TFrmSelva::StartThumbnailTimer(int interval) {
    if (ItemIndex < 0)
        return;
    TimerDisPic->stop();
    TimerDisPic->setInterval(interval <= 0 ? kThumbnailDelay : interval);
    TimerDisPic->setProperty("Tag", ItemIndex);
    TimerDisPic->start();
}

void TFrmSelva::TimerDisPicTimer() {
    TimerDisPic->stop();
    const int index = TimerDisPic->property("Tag").toInt();
    // The clip the timer was started for is no longer the selected one: its picture is not shown.
    if (index != ItemIndex || index < 0 || index >= Items.size())
        return;
    const QImage shown = PanelPlayer->grab().toImage();
    QLabel* thumbnail = Items[index].ItemImage;
    QPixmap picture = thumbnail->pixmap();
    const QSize box = picture.deviceIndependentSize().toSize();
    const QSize fitted = FitSize(PanelPlayer->size(), box);
    {
        // Outside the fitted picture the thumbnail keeps what it had (black at first).
        QPainter painter(&picture);
        QImage scaled = shown.scaled(fitted, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        scaled.setDevicePixelRatio(1); // the grab has the screen's ratio; this is thumbnail pixels
        painter.drawImage(QPoint((box.width() - fitted.width()) / 2, (box.height() - fitted.height()) / 2),
                          scaled);
    }
    thumbnail->setPixmap(picture);
}
