// Moving through a file: seeks by time (exact or to the key frame), frame steps (all pictures or
// key frames only), seeking while playing, and the end of playback.
#include "PlayerHarness.h"

#include "tests/common/MediaFixtures.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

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

TEST(PlayerPause, ReportAfterPauseNamesThePictureOnScreen) {
    TPlayerHarness h;
    ASSERT_TRUE(h.Player->Open(LevelsFixture(), &h.Screen, false));
    for (int64_t until : {500000, 1300000, 2100000}) {
        SCOPED_TRACE("paused after " + std::to_string(until));
        ASSERT_TRUE(h.WaitFor([&] { return h.Player->CurrentPTS() >= until; }));
        h.Player->Pause();
        h.Settle(300ms);
        const int64_t shown = h.Player->CurrentPTS();
        EXPECT_EQ(h.Events.Positions().back().Pts, shown);
        EXPECT_EQ(PictureNumber(h.Screen.Last()), shown / kLevelsPictureUs);
        h.Player->Resume();
    }
}

// The levels file with its index first, cut off after 60 % of its bytes, as a download that
// stopped: the index still promises 4 s.
std::string CutOffLevelsFile() {
    const std::string whole = MediaFixture("player_levels_indexfirst_4s.mp4",
                                           "-f lavfi -i color=c=black:size=320x240:rate=25:duration=4"
                                           " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=4"
                                           " -vf 'format=yuv420p,geq=lum=20+2*N:cb=128:cr=128'"
                                           " -c:v libx264 -qp 0 -g 25 -keyint_min 25 -sc_threshold 0 -bf 2"
                                           " -c:a aac -ac 2 -shortest -movflags +faststart");
    std::ifstream in(whole, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string cut = TempFolder("cutoff") + "/cutoff.mp4";
    std::ofstream(cut, std::ios::binary) << data.substr(0, data.size() * 6 / 10);
    return cut;
}

TEST(PlayerSeek, SeekIntoTheMissingPartOfACutOffFileShowsItsLastPictures) {
    TPlayerHarness h;
    ASSERT_TRUE(h.Player->Open(CutOffLevelsFile(), &h.Screen, true));
    ASSERT_TRUE(h.WaitForPosition(0, 0));
    const size_t from = h.Events.Events.size();
    h.Player->Seek(0, false, 3500000);
    // The picture and the time move to the last key frame the file holds, not to nothing.
    ASSERT_TRUE(h.WaitFor([&] { return !h.Events.Positions(from).empty(); }, 5s));
    const int64_t landed = h.Events.Positions(from).back().Pts;
    EXPECT_GE(landed, 1000000);
    EXPECT_LT(landed, 3000000);
    h.Settle(200ms);
    EXPECT_EQ(PictureNumber(h.Screen.Last()), landed / kLevelsPictureUs);
    // Play goes on from there to where the file really ends.
    const int64_t presented = h.Screen.Presented();
    h.Player->Resume();
    ASSERT_TRUE(h.WaitFor([&] { return h.Events.HasState(ff::TPlayState::psEnd); }, 10s));
    EXPECT_GT(h.Screen.Presented(), presented + 3);
    EXPECT_GT(PictureNumber(h.Screen.Last()), landed / kLevelsPictureUs);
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
