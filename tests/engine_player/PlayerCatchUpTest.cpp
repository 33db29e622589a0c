// A player on a machine too slow for its file: the decoder stands in for a slow one through the
// session's hook, which takes its time over each decoded picture. The figures are the player's
// own counts and the pictures on screen, read on the media's clocks, so a busy machine (which only
// makes the decoder slower still) changes no verdict.
#include "PlayerHarness.h"

#include "src/player/PlaybackState.h"
#include "src/player/Player.h"

#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr int kLevelsPictures = 100; // of the 4 s levels file

// Puts a player into `h` whose decoder takes `cost` over every picture while `slow` holds.
ff::TPlayer& UseSlowDecoder(TPlayerHarness& h, const std::atomic<bool>& slow, std::chrono::milliseconds cost,
                            bool sound = true) {
    ff::TSessionOptions options;
    options.UseSoundDevice = sound;
    options.OnPictureDecoded = [&slow, cost](int64_t) {
        if (slow)
            std::this_thread::sleep_for(cost);
    };
    auto player = std::make_unique<ff::TPlayer>(&h.Events, options);
    ff::TPlayer& made = *player;
    h.Player = std::move(player);
    return made;
}

bool Ended(const TPlayerHarness& h) {
    return h.Events.HasState(ff::TPlayState::psEnd);
}

// The largest step between the picture numbers shown one after another.
int LargestGap(const std::vector<int>& numbers) {
    int gap = 0;
    for (size_t i = 1; i < numbers.size(); ++i)
        gap = std::max(gap, numbers[i] - numbers[i - 1]);
    return gap;
}

// Plays the 4 s levels file with B-pictures to its end through a decoder that takes `cost` over
// every picture; the player, or none when the file did not open or did not end.
ff::TPlayer* PlayedSlowlyToTheEnd(TPlayerHarness& h, std::chrono::milliseconds cost, bool sound = true) {
    static const std::atomic<bool> slow{true};
    ff::TPlayer& player = UseSlowDecoder(h, slow, cost, sound);
    if (!player.Open(LevelsFixture(4, true), &h.Screen, false) || !h.WaitFor([&] { return Ended(h); }, 30s))
        return nullptr;
    return &player;
}

std::string Counts(const ff::TPlayStatsSnapshot& stats) {
    return "decoded " + std::to_string(stats.Decoded) + ", skipped " + std::to_string(stats.Skipped) +
           ", shown " + std::to_string(stats.Shown) + ", dropped " + std::to_string(stats.Dropped);
}

} // namespace

TEST(PlayerCatchUp, TheDecoderRunsAheadOfTheScreenWithinItsQueue) {
    TPlayerHarness h;
    const std::atomic<bool> slow{false};
    ff::TPlayer& player = UseSlowDecoder(h, slow, 0ms);
    ASSERT_TRUE(player.Open(LevelsFixture(), &h.Screen, true));
    ASSERT_TRUE(h.WaitForPosition(0, 0));
    // Paused on the first picture, the decoder fills the queue and waits there: one picture
    // on screen, the queue's, and the one waiting for room.
    ASSERT_TRUE(h.WaitFor([&] { return player.Stats().Decoded >= ff::kVideoFrameSlots; }));
    h.Settle(300ms);
    EXPECT_LE(player.Stats().Decoded, ff::kVideoFrameSlots + 2);
    EXPECT_EQ(player.Stats().Shown, 1);

    player.Resume();
    int64_t mostAhead = 0;
    ASSERT_TRUE(h.WaitFor([&] {
        // Decoded is read before Shown: a picture shown in between makes the figure lower only.
        const ff::TPlayStatsSnapshot stats = player.Stats();
        mostAhead = std::max(mostAhead, stats.Decoded - stats.Shown - stats.Dropped);
        return Ended(h);
    }));
    EXPECT_LE(mostAhead, ff::kVideoFrameSlots + 2) << "pictures decoded and not yet shown";
    const ff::TPlayStatsSnapshot stats = player.Stats();
    EXPECT_EQ(stats.Shown, kLevelsPictures);
    EXPECT_EQ(stats.Dropped, 0);
    EXPECT_EQ(stats.Skipped, 0);
}

// Every picture costs 1.2 times its own time: passing over the B-pictures that no other picture
// refers to (one in three here) is enough. What is decoded is shown; the pictures come evenly,
// never two in a row missing, and the sound plays on.
TEST(PlayerCatchUp, ASlowDecoderPassesOverPicturesNoOtherNeeds) {
    TPlayerHarness h;
    const ff::TPlayer* player = PlayedSlowlyToTheEnd(h, 48ms);
    ASSERT_NE(player, nullptr);
    const ff::TPlayStatsSnapshot stats = player->Stats();
    const std::vector<int> shown = h.Screen.PresentedNumbers();
    SCOPED_TRACE(Counts(stats));
    EXPECT_GE(stats.Skipped, kLevelsPictures / 8);
    EXPECT_EQ(stats.Decoded, stats.Shown + stats.Dropped);
    EXPECT_LE(stats.Dropped, stats.Decoded / 10) << "decoded only to be thrown away";
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_LE(LargestGap(shown), 2) << "single pictures passed over";
    EXPECT_EQ(stats.SoundGaps, 0);
}

// Every picture costs 2.5 times its own time: the rest of a group up to the next key frame goes
// too. Pictures still come through the whole file, one in every group at least.
TEST(PlayerCatchUp, AVerySlowDecoderPassesOverWholeGroups) {
    TPlayerHarness h;
    const ff::TPlayer* player = PlayedSlowlyToTheEnd(h, 100ms);
    ASSERT_NE(player, nullptr);
    const ff::TPlayStatsSnapshot stats = player->Stats();
    const std::vector<int> shown = h.Screen.PresentedNumbers();
    SCOPED_TRACE(Counts(stats));
    EXPECT_GE(stats.Skipped, kLevelsPictures / 3);
    EXPECT_EQ(stats.Decoded, stats.Shown + stats.Dropped);
    EXPECT_GE(stats.Shown, kLevelsPictures / 8);
    EXPECT_GT(LargestGap(shown), 2) << "whole groups passed over";
    EXPECT_LE(LargestGap(shown), kLevelsKeyInterval) << "a picture in every group at least";
    EXPECT_EQ(stats.SoundGaps, 0);
}

// Slow for the first second only: the pictures soon keep time with the sound again, and those of
// the rest of the file are all shown.
TEST(PlayerCatchUp, CatchesUpOnceTheDecoderIsFastAgain) {
    TPlayerHarness h;
    std::atomic<bool> slow{true};
    ff::TPlayer& player = UseSlowDecoder(h, slow, 80ms);
    ASSERT_TRUE(player.Open(LevelsFixture(4, true), &h.Screen, false));
    ASSERT_TRUE(h.WaitFor([&] { return player.CurrentPTS() >= 1000000; }));
    slow = false;
    ASSERT_TRUE(h.WaitFor([&] { return player.CurrentPTS() >= 3000000; }));
    EXPECT_LE(player.Stats().LastDrift, 150000) << "picture against sound, µs";
    ASSERT_TRUE(h.WaitFor([&] { return Ended(h); }, 30s));
    std::vector<int> shown = h.Screen.PresentedNumbers();
    EXPECT_GT(player.Stats().Skipped, 0);
    std::vector<int> wanted(kLevelsPictures - 60);
    for (int i = 0; i < static_cast<int>(wanted.size()); ++i)
        wanted[i] = 60 + i;
    shown.erase(shown.begin(), std::find_if(shown.begin(), shown.end(), [](int n) { return n >= 60; }));
    EXPECT_EQ(shown, wanted) << "every picture from 2.4 s on";
}

// Paused while catching up, the pictures decoded ahead lack some: frame steps still show each.
TEST(PlayerCatchUp, FrameStepsAfterCatchingUpShowEveryPicture) {
    TPlayerHarness h;
    std::atomic<bool> slow{true};
    ff::TPlayer& player = UseSlowDecoder(h, slow, 60ms);
    ASSERT_TRUE(player.Open(LevelsFixture(4, true), &h.Screen, false));
    ASSERT_TRUE(h.WaitFor([&] { return player.Stats().Skipped > 5 && player.CurrentPTS() >= 1200000; }));
    player.Pause();
    slow = false;
    h.Settle(500ms);
    const int paused = static_cast<int>(player.CurrentPTS() / kLevelsPictureUs);
    ASSERT_EQ(PictureNumber(h.Screen.Last()), paused);
    for (int step = 1; step <= 4; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        const size_t from = h.Events.Events.size();
        player.SetKeyFramesOnly(false);
        player.StepFrame();
        ASSERT_TRUE(h.WaitForPosition(from, (paused + step) * kLevelsPictureUs));
        h.Settle(50ms);
        EXPECT_EQ(PictureNumber(h.Screen.Last()), paused + step);
    }
}

// Without sound the pictures keep to the wall clock: a slow decoder passes over pictures too
// instead of playing the file slower than its time.
TEST(PlayerCatchUp, WithoutSoundASlowDecoderKeepsTheFilesTime) {
    TPlayerHarness h;
    const ff::TPlayer* player = PlayedSlowlyToTheEnd(h, 60ms, false);
    ASSERT_NE(player, nullptr);
    const ff::TPlayStatsSnapshot stats = player->Stats();
    EXPECT_GE(stats.Skipped, kLevelsPictures / 8);
    EXPECT_EQ(stats.Decoded, stats.Shown + stats.Dropped);
    EXPECT_LE(LargestGap(h.Screen.PresentedNumbers()), kLevelsKeyInterval);
}
