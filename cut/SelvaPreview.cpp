// The preview side of the cut window: opening a video, the player's events, the position bar and
// seeking, the player buttons, sound, the empty state and the selected clip's thumbnail.
//
// The player works in the background: opening, seeking and stepping are requests, and what the
// window shows follows the player's events (the open file, the position of the shown picture,
// the end of playback), which arrive on the GUI thread.
#include "cut/UnitSelva.h"

#include "lang/MessageTable.h"
#include "lang/OpenDialogTexts.h"
#include "media/UnitSelvaFunction.h"
#include "widgets/BitmapButton.h"
#include "widgets/FileNameBytes.h"
#include "widgets/FlatPanel.h"
#include "widgets/Label.h"
#include "widgets/Seams.h"
#include "widgets/TrackBar.h"
#include "workwindow/PlayerScreen.h"
#include "workwindow/WindowParts.h"

#include <QCoreApplication>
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

} // namespace

void TFrmSelva::ConnectPreviewHandlers() {
    connect(BtnOpen, &QAbstractButton::clicked, this, &TFrmSelva::BtnOpenClick);
    connect(BtnStop, &QAbstractButton::clicked, this, &TFrmSelva::BtnStopClick);
    connect(BtnNextFrame, &QAbstractButton::clicked, this, &TFrmSelva::BtnNextFrameClick);
    connect(BtnNextKey, &QAbstractButton::clicked, this, &TFrmSelva::BtnNextKeyClick);
    connect(BtnPreKey, &QAbstractButton::clicked, this, &TFrmSelva::BtnPreKeyClick);
    connect(BtnGoToBegin, &QAbstractButton::clicked, this, &TFrmSelva::BtnGoToBeginClick);
    connect(BtnGoToEnd, &QAbstractButton::clicked, this, &TFrmSelva::BtnGoToEndClick);
    connect(BtnSetBegin, &QAbstractButton::clicked, this, &TFrmSelva::BtnSetBeginClick);
    connect(BtnSetEnd, &QAbstractButton::clicked, this, &TFrmSelva::BtnSetEndClick);
    connect(TrackBarPos, &TTrackBar::Changed, this, &TFrmSelva::TrackBarPosChange);
    ConnectTagMouse();
    FFPlayer.OnOpenFailed = [this] { FFPlayerOpenFailed(); };
    FFPlayer.OnPosition2 = [this](int64_t pts, int64_t bytes) { FFPlayerPosition2(pts, bytes); };
}

// ---- the empty state

void TFrmSelva::ResetPreview() {
    lastReportBytes_ = 0;
    ClearPlayerView();
    const QString zero = MediaTimeToText(0);
    LabelTime->SetText(Msg(MS_Len) + QStringLiteral(": ") + zero);
    LabelFromTo->SetText(zero + QStringLiteral("  - -  ") + zero);

    const int panelWidth = PanelCutInfo->width();
    LabelFromTo->move((panelWidth - LabelFromTo->width()) / 2, LabelFromTo->y());
    LabelTime->move((panelWidth - LabelTime->width()) / 2, LabelTime->y());
    BtnGoToBegin->move(LabelFromTo->x() - 10 - BtnGoToBegin->width(), BtnGoToBegin->y());
    BtnSetBegin->move(BtnGoToBegin->x() - 10 - BtnSetBegin->width(), BtnSetBegin->y());
    BtnGoToEnd->move(LabelFromTo->x() + LabelFromTo->width() + 10, BtnGoToEnd->y());
    BtnSetEnd->move(BtnGoToEnd->x() + BtnGoToEnd->width() + 10, BtnSetEnd->y());

    ShowStartHint();

    EnablePlayerButtons(false);
    InitTags(0);
    ClearItems();
    UpdateItemsInfo();
    UpdateKeyMark();
}

void TFrmSelva::EnablePlayerButtons(bool enabled) {
    for (QWidget* control : std::initializer_list<QWidget*>{
             BtnGoToBegin, BtnGoToEnd, BtnSetBegin, BtnSetEnd, BtnPreKey, BtnPlay, BtnPause, BtnStop,
             BtnNextFrame, BtnNextKey, BtnSound, BtnSoundx, TrackBarA})
        control->setEnabled(enabled);
}

// ---- opening a video

void TFrmSelva::BtnOpenClick() {
    if (!EnsureLibraries())
        return;
    TOpenFileRequest request;
    request.StartFolder = OpenDialogVideo.InitialDir;
    request.Caption = OpenDialogVideo.Texts->Title();
    request.Filter = OpenDialogVideo.Texts->DialogFilter();
    const QStringList files = GetOpenFileNames(this, request);
    if (!files.isEmpty())
        OpenVideoFile(files.first());
}

void TFrmSelva::OpenFiles(const QStringList& files) {
    if (!files.isEmpty() && EnsureLibraries())
        OpenVideoFile(files.first());
}

void TFrmSelva::OpenVideoFile(const QString& file) {
    // Whatever the old file still had queued runs now, before the window forgets it.
    QCoreApplication::processEvents();
    PausePreview();
    FFPlayer.Close(false);
    ResetPreview();
    QCoreApplication::processEvents();
    // Whether the open starts does not matter here: a refused open leaves the preview empty.
    FFPlayer.Open(EngineFileName(file), PlayerScreen, true);
}

void TFrmSelva::FFPlayerFileOpen(int64_t duration, int, int, int&, int&) {
    TakeOpenedFile(duration);
    InitTags(MediaLength);
    EnableTags(true);
    ApplySound();
    const int index = AddItem();
    if (index >= 0)
        SelectItem(index, false);
    ShowTagTexts(true);
    StartThumbnailTimer(kThumbnailDelayAfterOpen);
    EnablePlayerButtons(true);
}

void TFrmSelva::FFPlayerOpenFailed() {
    ResetPreview();
    ShowPlayerOpenFailure();
}

// ---- what the player reports

void TFrmSelva::FFPlayerPosition2(int64_t pts, int64_t bytes) {
    int64_t position = 0;
    if (!AcceptPosition(pts, bytes, position))
        return;
    // The set buttons take the last offset reported; a report with a time only has none.
    if (bytes >= 0)
        lastReportBytes_ = bytes;
    // A report that has only the other unit has no place on the bar and no time for a tag.
    if (position < 0)
        return;
    const bool dragging = StartTag.Dragging || EndTag.Dragging;
    if (!FFPlayer.Paused() || !dragging) {
        ShowBarAt(position);
        return;
    }
    // A dragged tag takes the time of the picture the player really shows after the seek.
    (StartTag.Dragging ? StartTag : EndTag).Time = position;
    ShowTagTexts(true);
}

// ---- seeking

void TFrmSelva::TrackBarPosChange() {
    if (MediaLength <= 0 || TrackBarPos->Tag() != 0 || TrackBarPos->Max() <= 0)
        return;
    PausePreview();
    SeekToBar();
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
    ShowBarAt(time);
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

void TFrmSelva::BeforeTogglePlay() {
    FFPlayer.SetKeyFramesOnly(false);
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
    if (!ByteMode)
        ShowBarAt(FFPlayer.CurrentPTS());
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
    parts::DrawIntoThumbnail(Items[index].ItemImage, PanelPlayer->grab().toImage(), PanelPlayer->size());
}
