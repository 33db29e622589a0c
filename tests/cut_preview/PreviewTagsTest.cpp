// The two tags: dragging them with the mouse, their limits, snapping to the shown picture, and
// setting them at the shown picture.
#include "PreviewDriver.h"

#include "widgets/TrackBar.h"

#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTrackLeft = 18; // x of value 0 on the bar
constexpr int kSpan = 453;     // pixels from 0 to the media end

int MarkOf(int64_t time) {
    return kTrackLeft + int(kSpan * time / 10'000'000);
}

} // namespace

struct TDragCase {
    const char* Name;
    bool DragStart;    // else the end tag is dragged
    int64_t OtherTime; // where the other tag is set first
    int Dx;            // far past the other tag
};

class TagDrag : public PreviewTest, public ::testing::WithParamInterface<TDragCase> {};

TEST_P(TagDrag, StopsAtTheOtherTag) {
    const TDragCase& c = GetParam();
    OpenVideo();
    // Set without moving the bar, so the drag's bar move is a change the player follows.
    window->SetTagTime(c.DragStart ? 1 : 0, false, c.OtherTime);
    const int other = MarkOf(c.OtherTime);
    ASSERT_EQ(c.DragStart ? EndMark() : StartMark(), other);

    QWidget* image = c.DragStart ? window->ImageStart : window->ImageEnd;
    DragTag(image, c.Dx, false);
    EXPECT_EQ(c.DragStart ? StartMark() : EndMark(), other);
    EXPECT_EQ(StartMark(), EndMark());
    // The bar followed the tag and the player, paused, was asked for the picture there.
    const int value = other - kTrackLeft;
    EXPECT_EQ(window->TrackBarPos->Position(), value);
    EXPECT_EQ(c.DragStart ? window->TrackBarPos->SelStart() : window->TrackBarPos->SelEnd(), value);
    EXPECT_TRUE(Player().Paused());
    const int64_t asked = std::llround(10'000'000.0 * value / kSpan);
    EXPECT_EQ(Player().CurrentPTS(), asked);

    // The player shows that picture; on release the tag snaps to its time's pixel. The time may
    // lie beyond the other tag's within the same pixel: the other tag's time is then taken, so
    // the clip never ends before it starts.
    Player().FirePosition(asked, 0);
    ReleaseTag(image, c.Dx);
    const int64_t time = c.DragStart ? std::min(asked, c.OtherTime) : std::max(asked, c.OtherTime);
    EXPECT_EQ(c.DragStart ? StartMark() : EndMark(), MarkOf(time));
    const TMyCutItem& clip = window->Items[0];
    EXPECT_EQ(c.DragStart ? clip.StartPos : clip.EndPos, time);
    EXPECT_LE(clip.StartPos, clip.EndPos);
    EXPECT_LE(StartMark(), EndMark());
}

INSTANTIATE_TEST_SUITE_P(CutPreview, TagDrag,
                         ::testing::Values(TDragCase{"StartPastEnd", true, 5'000'000, 400},
                                           TDragCase{"EndBeforeStart", false, 5'000'000, -400}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PreviewTest, ReleasedTagSnapsToTheTimeOfTheShownPicture) {
    OpenVideo();
    DragTag(window->ImageStart, 100, false);
    EXPECT_EQ(StartMark(), kTrackLeft + 100);
    EXPECT_EQ(Player().CurrentPTS(), std::llround(10'000'000.0 * 100 / kSpan));

    // The player lands on the key frame at 2 s: the tag takes that time, the bar stays put.
    Player().SetShown(2'000'000);
    Player().FirePosition(2'000'000, 0);
    EXPECT_EQ(Text("LabelFromTo"), "00:00:02.005  - -  00:00:10.005");
    EXPECT_EQ(window->Items[0].LabelRange->text(), "00:00:02.005  - -  00:00:10.005");
    EXPECT_EQ(window->TrackBarPos->Position(), 100);

    ReleaseTag(window->ImageStart, 100);
    EXPECT_EQ(StartMark(), MarkOf(2'000'000)); // 108, not where the mouse let go
    EXPECT_EQ(window->TrackBarPos->Position(), MarkOf(2'000'000) - kTrackLeft);
    EXPECT_EQ(window->TrackBarPos->SelStart(), MarkOf(2'000'000) - kTrackLeft);
    EXPECT_EQ(window->Items[0].StartPos, 2'000'000);
    EXPECT_EQ(Text("LabelTime"), "Length: 00:00:08.005");
    // The clip's thumbnail is taken from the new start shortly.
    EXPECT_TRUE(window->TimerDisPic->isActive());
    EXPECT_EQ(window->TimerDisPic->interval(), 300);

    // Reports after the release move the bar again.
    Player().FirePosition(5'000'000, 0);
    EXPECT_EQ(window->TrackBarPos->Position(), 226);
    EXPECT_EQ(StartMark(), MarkOf(2'000'000));
}

TEST_F(PreviewTest, TagsDoNotMoveWhileDisabledOrWithAnotherButton) {
    OpenVideo();
    window->SetWorking(false);
    DragTag(window->ImageStart, 100);
    EXPECT_EQ(StartMark(), kTrackLeft);
    window->SetWorking(true);

    QTest::mousePress(window->ImageEnd, Qt::RightButton, {}, QPoint(3, 8));
    QTest::mouseMove(window->ImageEnd, QPoint(-97, 8));
    QTest::mouseRelease(window->ImageEnd, Qt::RightButton, {}, QPoint(-97, 8));
    EXPECT_EQ(EndMark(), kTrackLeft + kSpan);
    EXPECT_EQ(window->Items[0].EndPos, 10'000'000);
}

struct TSetCase {
    const char* Name;
    bool SetStartLast;  // the start is set beyond the end, else the end before the start
    int64_t FirstTime;  // the other tag, set first
    int64_t SecondTime; // beyond it
};

class TagSet : public PreviewTest, public ::testing::WithParamInterface<TSetCase> {};

TEST_P(TagSet, BeyondTheOtherTagLandsOnItWithItsTime) {
    const TSetCase& c = GetParam();
    OpenVideo();
    ShowPicture(c.FirstTime);
    QTest::mouseClick(c.SetStartLast ? window->BtnSetEnd : window->BtnSetBegin, Qt::LeftButton);
    ShowPicture(c.SecondTime);
    QTest::mouseClick(c.SetStartLast ? window->BtnSetBegin : window->BtnSetEnd, Qt::LeftButton);

    EXPECT_EQ(StartMark(), MarkOf(c.FirstTime));
    EXPECT_EQ(EndMark(), MarkOf(c.FirstTime));
    EXPECT_EQ(window->Items[0].StartPos, c.FirstTime);
    EXPECT_EQ(window->Items[0].EndPos, c.FirstTime);
    EXPECT_EQ(Text("LabelTime"), "Length: 00:00:00:000");
    EXPECT_EQ(window->TrackBarPos->SelStart(), window->TrackBarPos->SelEnd());
}

INSTANTIATE_TEST_SUITE_P(CutPreview, TagSet,
                         ::testing::Values(TSetCase{"StartBeyondEnd", true, 4'000'000, 7'000'000},
                                           TSetCase{"EndBeforeStart", false, 6'000'000, 2'000'000},
                                           TSetCase{"StartBeyondEndWithinAPixel", true, 5'000'000, 5'010'000},
                                           TSetCase{"EndBeforeStartWithinAPixel", false, 5'000'000,
                                                    4'990'000}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PreviewTest, SetButtonsMarkTheShownPicture) {
    OpenVideo();
    ShowPicture(2'500'000);
    QTest::mouseClick(window->BtnSetBegin, Qt::LeftButton);
    ShowPicture(7'250'000);
    QTest::mouseClick(window->BtnSetEnd, Qt::LeftButton);

    EXPECT_EQ(window->Items[0].StartPos, 2'500'000);
    EXPECT_EQ(window->Items[0].EndPos, 7'250'000);
    EXPECT_EQ(StartMark(), MarkOf(2'500'000));
    EXPECT_EQ(EndMark(), MarkOf(7'250'000));
    EXPECT_EQ(Text("LabelFromTo"), "00:00:02.505  - -  00:00:07.255");
    EXPECT_EQ(Text("LabelTime"), "Length: 00:00:04.755");
    EXPECT_EQ(window->Items[0].LabelLength->text(), "Length: 00:00:04.755");
    // The clip's range strip covers the same share of its width as the tags of the bar.
    const int width = window->Items[0].RangePanel->width();
    const QRect bar = window->Items[0].RangeBar->geometry();
    EXPECT_EQ(bar.left(), std::lround(double(width) * (MarkOf(2'500'000) - kTrackLeft) / kSpan));
    EXPECT_EQ(bar.right() + 1, std::lround(double(width) * (MarkOf(7'250'000) - kTrackLeft) / kSpan));
    EXPECT_TRUE(Player().Paused());
}
