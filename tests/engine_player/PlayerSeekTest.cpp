// Moving through a file: seeks by time (exact or to the key frame), frame steps (all pictures or
// key frames only), seeking while playing, and the end of playback.
#include "PlayerHarness.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Opens the 4 s levels file paused and waits for its first picture.
void OpenPaused(TPlayerHarness& h, int seconds = 4) {
    ASSERT_TRUE(h.Player->Open(LevelsFixture(seconds), &h.Screen, true));
    ASSERT_TRUE(h.WaitForPosition(0, 0));
}

// Waits for the next position report after the events seen so far and returns it.
TRecordedEvent NextPosition(TPlayerHarness& h, size_t from) {
    EXPECT_TRUE(h.WaitFor([&] { return !h.Events.Positions(from).empty(); }));
    const auto positions = h.Events.Positions(from);
    return positions.empty() ? TRecordedEvent{TRecordedEvent::Position, 0, 0, 0, 0, 0, -1, -1}
                             : positions.front();
}

struct TSeekCase {
    int Flags;
    int64_t Target;  // µs from the media start
    int64_t Landing; // the shown picture's pts
};

TEST(PlayerSeek, LandsOnThePictureAtTheTargetOrOnTheKeyFrameBefore) {
    const TSeekCase cases[] = {
        {0, 2500000, 2480000},  // exact: the picture on screen at 2.5 s
        {1, 2500000, 2000000},  // backward: the key frame at or before
        {1, 2000000, 2000000},  // a key frame itself
        {0, 900000, 880000},    // exact, before the first key frame after the start
        {1, 900000, 0},         //
        {0, 3990000, 3960000},  // the last picture
        {0, 10000000, 3960000}, // beyond the end: the last picture
        {1, -500000, 0},        // before the start
        {0, 1000000, 1000000},  // exact on a key frame
    };
    TPlayerHarness h;
    OpenPaused(h);
    for (const TSeekCase& c : cases) {
        SCOPED_TRACE("flags " + std::to_string(c.Flags) + " target " + std::to_string(c.Target));
        const size_t from = h.Events.Events.size();
        h.Player->Seek(c.Flags, false, c.Target);
        const TRecordedEvent report = NextPosition(h, from);
        EXPECT_EQ(report.Pts, c.Landing);
        EXPECT_EQ(PictureNumber(h.Screen.Last()), c.Landing / kLevelsPictureUs);
        EXPECT_EQ(h.Player->CurrentPTS(), c.Landing);
        EXPECT_TRUE(h.Player->Paused());
    }
}

TEST(PlayerSeek, RapidSeeksEndOnTheLastOne) {
    TPlayerHarness h;
    OpenPaused(h);
    const size_t from = h.Events.Events.size();
    for (int64_t target = 100000; target <= 3000000; target += 100000)
        h.Player->Seek(0, false, target);
    ASSERT_TRUE(h.WaitForPosition(from, 3000000));
    h.Settle(300ms);
    EXPECT_EQ(h.Events.Positions(from).back().Pts, 3000000);
    EXPECT_EQ(PictureNumber(h.Screen.Last()), 75);
}

TEST(PlayerStep, StepsOnePictureOrOneKeyFrame) {
    TPlayerHarness h;
    OpenPaused(h);
    // Each step: the expected picture after it, and whether only key frames are shown.
    const struct {
        bool KeyFramesOnly;
        int Picture;
    } steps[] = {{false, 1}, {false, 2}, {false, 3}, {true, 25}, {true, 50}, {false, 51}, {false, 52}};
    for (const auto& step : steps) {
        SCOPED_TRACE("to picture " + std::to_string(step.Picture));
        h.Player->SetKeyFramesOnly(step.KeyFramesOnly);
        const size_t from = h.Events.Events.size();
        h.Player->StepFrame();
        ASSERT_TRUE(h.WaitForPosition(from, step.Picture * kLevelsPictureUs));
        h.Settle(50ms);
        EXPECT_EQ(h.Events.Positions(from).back().Pts, step.Picture * kLevelsPictureUs);
        EXPECT_EQ(PictureNumber(h.Screen.Last()), step.Picture);
        EXPECT_TRUE(h.Player->Paused());
        EXPECT_EQ(h.Player->CurrentPTS(), step.Picture * kLevelsPictureUs);
    }
}

TEST(PlayerStep, StepWhilePlayingPausesOnTheNextPicture) {
    TPlayerHarness h;
    ASSERT_TRUE(h.Player->Open(LevelsFixture(), &h.Screen, false));
    ASSERT_TRUE(h.WaitFor([&] { return h.Player->CurrentPTS() >= 400000; }));
    h.Player->StepFrame();
    EXPECT_TRUE(h.Player->Paused());
    h.Settle(300ms);
    const int64_t stopped = h.Player->CurrentPTS();
    h.Settle(300ms);
    EXPECT_EQ(h.Player->CurrentPTS(), stopped);
    EXPECT_EQ(h.Events.Positions().back().Pts, stopped);
    EXPECT_EQ(PictureNumber(h.Screen.Last()), stopped / kLevelsPictureUs);
}

TEST(PlayerSeek, SeekWhilePlayingPlaysOn) {
    TPlayerHarness h;
    ASSERT_TRUE(h.Player->Open(LevelsFixture(), &h.Screen, false));
    ASSERT_TRUE(h.WaitFor([&] { return h.Player->CurrentPTS() >= 200000; }));
    const size_t from = h.Events.Events.size();
    h.Player->Seek(0, false, 2000000);
    ASSERT_TRUE(h.WaitForPosition(from, 2000000));
    ASSERT_TRUE(h.WaitFor([&] { return h.Events.Positions(from).back().Pts >= 2400000; }));
    EXPECT_FALSE(h.Player->Paused());
    // Once there, the reports only move forward.
    int64_t last = 0;
    bool arrived = false;
    for (const auto& e : h.Events.Positions(from)) {
        arrived = arrived || e.Pts == 2000000;
        if (arrived) {
            EXPECT_GE(e.Pts, last);
            last = e.Pts;
        }
    }
    EXPECT_GT(PictureNumber(h.Screen.Last()), 55);
}

TEST(PlayerEnd, PlaybackReachingTheEndReportsEndOnTheLastPicture) {
    TPlayerHarness h;
    ASSERT_TRUE(h.Player->Open(LevelsFixture(1), &h.Screen, false));
    ASSERT_TRUE(h.WaitFor([&] { return h.Events.HasState(ff::TPlayState::psEnd); }, 10s));
    EXPECT_TRUE(h.Events.HasState(ff::TPlayState::psPlay));
    EXPECT_EQ(h.Events.Positions().back().Pts, 960000);
    EXPECT_EQ(PictureNumber(h.Screen.Last()), 24);
    EXPECT_GE(h.Screen.Presented(), 12) << "pictures are shown while playing";

    // The window pauses and plays again from the start: a second end follows.
    h.Player->Pause();
    EXPECT_TRUE(h.Player->Paused());
    const size_t from = h.Events.Events.size();
    h.Player->Seek(0, false, 0);
    ASSERT_TRUE(h.WaitForPosition(from, 0));
    h.Player->TogglePause();
    EXPECT_FALSE(h.Player->Paused());
    ASSERT_TRUE(h.WaitFor(
        [&] {
            for (size_t i = from; i < h.Events.Events.size(); ++i)
                if (h.Events.Events[i].Kind == TRecordedEvent::State &&
                    h.Events.Events[i].PlayState == ff::TPlayState::psEnd)
                    return true;
            return false;
        },
        10s));
}

} // namespace
