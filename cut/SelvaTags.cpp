// The two tags over the position bar: placing them from times, dragging them with the mouse,
// and the texts of the marked range, which the selected clip takes over.
//
// A tag's pixel follows its time, never the other way round: while a tag is dragged the bar
// seeks the player, and the time of the picture the player then reports becomes the tag's time;
// on release the tag snaps to the pixel of that time.
#include "cut/UnitSelva.h"

#include "lang/MessageTable.h"
#include "widgets/FlatPanel.h"
#include "widgets/Label.h"
#include "widgets/TrackBar.h"
#include "workwindow/TrackGuard.h"

#include <QLabel>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kStartImageOffset = 13; // from the start tag image's left edge to its mark
constexpr int kEndImageOffset = 3;

// Hands the mouse events of the two tag images to the window's shared handlers.
class TTagMouse final : public QObject {
public:
    explicit TTagMouse(TFrmSelva& window) : QObject(&window), window_(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto* image = qobject_cast<QWidget*>(watched);
        if (!image || !image->isEnabled())
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            window_.ImageStartMouseDown(watched, mouse->button(), mouse->position().toPoint());
            return true;
        }
        case QEvent::MouseMove:
            window_.ImageStartMouseMove(watched, static_cast<QMouseEvent*>(event)->position().toPoint());
            return true;
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            window_.ImageStartMouseUp(watched, mouse->button(), mouse->position().toPoint());
            return true;
        }
        default:
            return false;
        }
    }

private:
    TFrmSelva& window_;
};

// The image's Tag says which tag it carries: 0 start, 1 end.
int WhichTag(QObject* image) {
    return image->property("Tag").toInt() == 0 ? 0 : 1;
}

} // namespace

void TFrmSelva::ConnectTagMouse() {
    auto* tagMouse = new TTagMouse(*this);
    ImageStart->installEventFilter(tagMouse);
    ImageEnd->installEventFilter(tagMouse);
}

void TFrmSelva::EnableTags(bool enabled) {
    // Qt paints every widget double-buffered, so dragging the images does not flicker.
    ImageStart->setEnabled(enabled);
    ImageEnd->setEnabled(enabled);
    TrackBarPos->setEnabled(enabled);
}

void TFrmSelva::InitTags(int64_t endTime) {
    EnableTags(false);
    const int trackLeft = TrackBarPos->x() + TTrackBar::kMarginLeft;
    const int trackRight = TrackBarPos->x() + TrackBarPos->width() - TTrackBar::kMarginRight;

    StartTag = TCutTag{};
    StartTag.TrackLeft = trackLeft;
    StartTag.TrackRight = trackRight;
    StartTag.MinX = StartTag.X = trackLeft;
    StartTag.MaxX = trackRight;
    StartTag.ImageOffset = kStartImageOffset;
    StartTag.Time = 0;

    EndTag = TCutTag{};
    EndTag.TrackLeft = trackLeft;
    EndTag.TrackRight = trackRight;
    EndTag.MinX = trackLeft;
    EndTag.MaxX = EndTag.X = trackRight;
    EndTag.ImageOffset = kEndImageOffset;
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

int TFrmSelva::BarOffset(int64_t time) const {
    if (MediaLength <= 0)
        return 0;
    const int span = StartTag.TrackRight - StartTag.TrackLeft;
    // A time past the media's end (a last picture reported after the stated duration) stays on
    // the bar; whatever is placed there keeps the time itself.
    return int(std::clamp<int64_t>(int64_t(span) * time / MediaLength, 0, span));
}

void TFrmSelva::SetTagTime(int which, bool moveTrack, int64_t time) {
    if (MediaLength <= 0)
        return;
    const int offset = BarOffset(time);
    int x = StartTag.TrackLeft + offset;
    // One pixel spans many times: besides the pixel, the time may not pass the other tag's while
    // that tag is the limit (selecting a clip opens the limits first).
    if (which == 0 && ImageStart->isEnabled()) {
        if (x > StartTag.MaxX || (StartTag.MaxX == EndTag.X && time > EndTag.Time)) {
            x = StartTag.MaxX;
            StartTag.Time = EndTag.Time;
        } else {
            StartTag.Time = time;
        }
        StartTag.X = x;
        EndTag.MinX = x;
        ImageStart->move(x - StartTag.ImageOffset, ImageStart->y());
    } else if (which == 1 && ImageEnd->isEnabled()) {
        if (x < EndTag.MinX || (EndTag.MinX == StartTag.X && time < StartTag.Time)) {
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

void TFrmSelva::ImageStartMouseDown(QObject* sender, Qt::MouseButton button, QPoint point) {
    auto* image = qobject_cast<QWidget*>(sender);
    if (!image || !image->isEnabled() || button != Qt::LeftButton)
        return;
    TCutTag& tag = WhichTag(sender) == 0 ? StartTag : EndTag;
    tag.LastMouse = image->mapTo(PanelTrackBar, point);
    tag.Dragging = true;
    image->raise();
}

void TFrmSelva::ImageStartMouseMove(QObject* sender, QPoint point) {
    auto* image = qobject_cast<QWidget*>(sender);
    if (!image || !image->isEnabled())
        return;
    const int which = WhichTag(sender);
    TCutTag& tag = which == 0 ? StartTag : EndTag;
    if (!tag.Dragging)
        return;
    const QPoint mouse = image->mapTo(PanelTrackBar, point);
    const int x = std::max(tag.MinX, std::min(tag.MaxX, tag.X + mouse.x() - tag.LastMouse.x()));
    // At a limit the last accepted point stays, so the tag waits there until the mouse comes back.
    if (x == tag.X)
        return;
    image->move(x - tag.ImageOffset, image->y());
    tag.LastMouse = mouse;
    tag.X = x;
    if (which == 0)
        EndTag.MinX = x;
    else
        StartTag.MaxX = x;
    SyncTrackToTag(which);
}

void TFrmSelva::ImageStartMouseUp(QObject* sender, Qt::MouseButton button, QPoint point) {
    auto* image = qobject_cast<QWidget*>(sender);
    if (!image || !image->isEnabled() || button != Qt::LeftButton)
        return;
    const int which = WhichTag(sender);
    ImageStartMouseMove(sender, point);
    (which == 0 ? StartTag : EndTag).Dragging = false;
    SnapTag(which);
}

void TFrmSelva::SyncTrackToTag(int which) {
    const int span = StartTag.TrackRight - StartTag.TrackLeft;
    if (span <= 0)
        return;
    const TCutTag& tag = which == 0 ? StartTag : EndTag;
    const int value = int(std::lround(double(TrackBarPos->Max()) * (tag.X - tag.TrackLeft) / span));
    if (which == 0)
        TrackBarPos->SetSelStart(value);
    else
        TrackBarPos->SetSelEnd(value);
    // Not guarded: the bar's change handler pauses and seeks to the tag's place, and the position
    // report of that seek gives the tag its time.
    TrackBarPos->SetPosition(value);
}

void TFrmSelva::SnapTag(int which) {
    SetTagTime(which, true, (which == 0 ? StartTag : EndTag).Time);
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
    UpdateKeyMark();
}
