// The preview side of the cut window: the empty state, the tags over the position bar, the
// texts of the marked range and the selected clip's thumbnail. Opening a file and the player
// buttons are driven from the player's events.
#include "cut/UnitSelva.h"

#include "lang/MessageTable.h"
#include "media/UnitSelvaFunction.h"
#include "widgets/BitmapButton.h"
#include "widgets/FlatPanel.h"
#include "widgets/Label.h"
#include "widgets/TrackBar.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace {

// Keeps a track bar's Tag at 1 while the program moves it, and puts it back whatever happens.
class TTrackGuard {
public:
    explicit TTrackGuard(TTrackBar* bar) : bar_(bar) { bar_->SetTag(1); }
    ~TTrackGuard() { bar_->SetTag(0); }
    TTrackGuard(const TTrackGuard&) = delete;
    TTrackGuard& operator=(const TTrackGuard&) = delete;

private:
    TTrackBar* bar_;
};

} // namespace

QString TFrmSelva::PositionText(int64_t value) const {
    return ByteMode ? CountToText(value) : MediaTimeToText(value);
}

void TFrmSelva::MoveTrackBar(int position) {
    TTrackGuard guard(TrackBarPos);
    TrackBarPos->SetPosition(position);
}

void TFrmSelva::ResetPreview() {
    MediaLength = 0;
    ByteMode = false;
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

void TFrmSelva::EnableTags(bool enabled) {
    ImageStart->setEnabled(enabled);
    ImageEnd->setEnabled(enabled);
    TrackBarPos->setEnabled(enabled);
}

void TFrmSelva::InitTags(int64_t endTime) {
    EnableTags(false);
    const int trackLeft = TrackBarPos->x() + 10;
    const int trackRight = TrackBarPos->x() + TrackBarPos->width() - 9;

    StartTag = TCutTag{};
    StartTag.TrackLeft = trackLeft;
    StartTag.TrackRight = trackRight;
    StartTag.MinX = StartTag.X = trackLeft;
    StartTag.MaxX = trackRight;
    StartTag.ImageOffset = 13;
    StartTag.Time = 0;

    EndTag = TCutTag{};
    EndTag.TrackLeft = trackLeft;
    EndTag.TrackRight = trackRight;
    EndTag.MinX = trackLeft;
    EndTag.MaxX = EndTag.X = trackRight;
    EndTag.ImageOffset = 3;
    EndTag.Time = endTime;

    ImageStart->move(StartTag.X - StartTag.ImageOffset, TrackBarPos->y() - 16);
    ImageEnd->move(EndTag.X - EndTag.ImageOffset, TrackBarPos->y() - 16);

    TTrackGuard guard(TrackBarPos);
    TrackBarPos->SetPosition(0);
    TrackBarPos->SetMax(trackRight - trackLeft);
    TrackBarPos->SetMin(0);
    TrackBarPos->SetSelStart(0);
    TrackBarPos->SetSelEnd(TrackBarPos->Max());
    TrackBarPos->SetPageSize(5);
}

void TFrmSelva::SetTagTime(int which, bool moveTrack, int64_t time) {
    if (MediaLength <= 0)
        return;
    const int offset = int(int64_t(StartTag.TrackRight - StartTag.TrackLeft) * time / MediaLength);
    int x = StartTag.TrackLeft + offset;
    if (which == 0 && ImageStart->isEnabled()) {
        if (x > StartTag.MaxX) {
            x = StartTag.MaxX;
            StartTag.Time = EndTag.Time;
        } else {
            StartTag.Time = time;
        }
        StartTag.X = x;
        EndTag.MinX = x;
        ImageStart->move(x - StartTag.ImageOffset, ImageStart->y());
    } else if (which == 1 && ImageEnd->isEnabled()) {
        if (x < EndTag.MinX) {
            x = EndTag.MinX;
            EndTag.Time = StartTag.Time;
        } else {
            EndTag.Time = time;
        }
        EndTag.X = x;
        StartTag.MaxX = x;
        ImageEnd->move(x - EndTag.ImageOffset, ImageEnd->y());
    }
    ShowTagTexts(moveTrack);
    if (moveTrack && which == 0)
        StartThumbnailTimer(-1);

    TTrackGuard guard(TrackBarPos);
    if (moveTrack)
        TrackBarPos->SetPosition(offset);
    TrackBarPos->SetSelStart(StartTag.X - StartTag.TrackLeft);
    TrackBarPos->SetSelEnd(EndTag.X - EndTag.TrackLeft);
}

void TFrmSelva::SeekPreview(int64_t time) {
    const int64_t before = FFPlayer.CurrentPTS();
    if (time == before)
        return;
    // A seek request may be dropped while the player is busy; ask again, three times at most.
    for (int attempt = 0; attempt < 3 && FFPlayer.CurrentPTS() == before; ++attempt)
        FFPlayer.Seek(ByteMode ? 2 : 0, false, time);
}

void TFrmSelva::GoToTime(int64_t time) {
    if (MediaLength <= 0)
        return;
    PausePreview();
    SeekPreview(time);
    MoveTrackBar(int(int64_t(TrackBarPos->Max()) * time / MediaLength));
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

void TFrmSelva::ShowTagTexts(bool updateClip) {
    LabelFromTo->SetText(PositionText(StartTag.Time) + QStringLiteral("  - -  ") + PositionText(EndTag.Time));
    LabelTime->SetText(Msg(MS_Len) + QStringLiteral(": ") + PositionText(EndTag.Time - StartTag.Time));
    if (!updateClip || ItemIndex < 0 || ItemIndex >= Items.size())
        return;
    TMyCutItem& item = Items[ItemIndex];
    item.LabelRange->SetText(LabelFromTo->text());
    item.LabelLength->SetText(LabelTime->text());
    const double span = StartTag.TrackRight - StartTag.TrackLeft;
    const double width = item.RangePanel->width();
    const int left = int(std::lround(width * (StartTag.X - StartTag.TrackLeft) / span));
    const int right = int(std::lround(width * (EndTag.X - StartTag.TrackLeft) / span));
    item.RangeBar->setGeometry(left, item.RangeBar->y(), right - left, item.RangeBar->height());
    item.StartPos = StartTag.Time;
    item.EndPos = EndTag.Time;
    UpdateItemsInfo();
}

void TFrmSelva::StartThumbnailTimer(int interval) {
    if (ItemIndex < 0)
        return;
    TimerDisPic->stop();
    TimerDisPic->setInterval(interval <= 0 ? 300 : interval);
    TimerDisPic->setProperty("Tag", ItemIndex);
    TimerDisPic->start();
}

void TFrmSelva::TimerDisPicTimer() {
    TimerDisPic->stop();
    const int index = TimerDisPic->property("Tag").toInt();
    if (index != ItemIndex || index < 0 || index >= Items.size())
        return;
    // The picture as the player panel shows it, fitted into the thumbnail and centred there.
    const QPixmap shown = PanelPlayer->grab();
    QLabel* thumbnail = Items[index].ItemImage;
    QPixmap picture = thumbnail->pixmap();
    QSize fitted = PanelPlayer->size();
    const QSize box = picture.deviceIndependentSize().toSize();
    if (box.width() < fitted.width() || box.height() < fitted.height()) {
        const double scale =
            std::min(double(box.width()) / fitted.width(), double(box.height()) / fitted.height());
        fitted = QSize(int(std::lround(fitted.width() * scale)), int(std::lround(fitted.height() * scale)));
    }
    {
        QPainter painter(&picture);
        const QImage scaled = shown.toImage().scaled(fitted, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        painter.drawImage(QPoint((box.width() - fitted.width()) / 2, (box.height() - fitted.height()) / 2),
                          scaled);
    }
    thumbnail->setPixmap(picture);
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
    StartThumbnailTimer(800);
    EnablePlayerButtons(true);
}
