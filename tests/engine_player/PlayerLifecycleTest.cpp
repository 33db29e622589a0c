// Opening and closing while playing, many times over: no crash, hang or leak (the test runs
// under AddressSanitizer), and each open is reported once.
#include "PlayerHarness.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

TEST(PlayerLifecycle, FiftyOpenCloseCyclesDuringPlayback) {
    const std::string file = LevelsFixture();
    TPlayerHarness h;
    for (int cycle = 0; cycle < 50; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        const size_t from = h.Events.Events.size();
        ASSERT_TRUE(h.Player->Open(file, &h.Screen, false));
        ASSERT_TRUE(h.WaitFor([&] { return !h.Events.Positions(from).empty(); }));
        if (cycle % 3 == 0)
            h.Player->Seek(0, false, 2000000);
        h.Player->Close(cycle % 2 == 0);
        EXPECT_TRUE(h.Player->Paused());
    }
    EXPECT_EQ(h.Events.Count(TRecordedEvent::FileOpen), 50u);
    EXPECT_EQ(h.Events.Count(TRecordedEvent::OpenFailed), 0u);
}

// The window may destroy its screen right after Close(false): the player's threads, still
// winding down, must not touch it any more (AddressSanitizer would see it).
TEST(PlayerLifecycle, CloseWithoutWaitingLeavesTheScreenAlone) {
    const std::string file = LevelsFixture();
    TPlayerHarness h;
    for (int cycle = 0; cycle < 10; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        auto screen = std::make_unique<TTestScreen>(320, 240);
        ASSERT_TRUE(h.Player->Open(file, screen.get(), false));
        ASSERT_TRUE(h.WaitFor([&] { return screen->Presented() >= 3; }));
        h.Player->Close(false);
        const int64_t presented = screen->Presented();
        h.Settle(std::chrono::milliseconds(30));
        EXPECT_EQ(screen->Presented(), presented);
        screen.reset();
    }
}

TEST(PlayerLifecycle, OpenWhilePlayingReplacesTheFile) {
    TPlayerHarness h;
    ASSERT_TRUE(h.Player->Open(LevelsFixture(4), &h.Screen, false));
    ASSERT_TRUE(h.WaitFor([&] { return h.Player->CurrentPTS() >= 200000; }));
    const size_t from = h.Events.Events.size();
    ASSERT_TRUE(h.Player->Open(LevelsFixture(1), &h.Screen, true));
    ASSERT_TRUE(h.WaitForPosition(from, 0));
    h.Settle(std::chrono::milliseconds(200));
    // Only the new file speaks after its open: one picture at 0, paused.
    const auto positions = h.Events.Positions(from);
    EXPECT_EQ(positions.back().Pts, 0);
    EXPECT_TRUE(h.Player->Paused());
    EXPECT_EQ(PictureNumber(h.Screen.Last()), 0);
    int64_t duration = 0;
    for (size_t i = from; i < h.Events.Events.size(); ++i)
        if (h.Events.Events[i].Kind == TRecordedEvent::FileOpen)
            duration = h.Events.Events[i].Duration;
    EXPECT_NEAR(duration, 1000000, 50000);
}

// Runs `action`; if it has not returned after `limit`, the test program ends with a message
// instead of hanging the run.
void MustReturn(const std::string& what, const std::function<void()>& action,
                std::chrono::seconds limit = std::chrono::seconds(60)) {
    std::mutex mutex;
    std::condition_variable returned;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!returned.wait_for(lock, limit, [&] { return done; })) {
            std::fprintf(stderr, "%s did not return\n", what.c_str());
            std::abort();
        }
    });
    action();
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    returned.notify_all();
    watchdog.join();
}

// Close returns whatever the sound is doing: playing, paused, played to its end, or waiting
// for the first picture of a new position.
TEST(PlayerLifecycle, CloseReturnsInEverySoundState) {
    const std::string file = LevelsFixture(1);
    const struct {
        const char* Name;
        std::function<void(TPlayerHarness&)> Reach;
    } cases[] = {
        {"playing",
         [](TPlayerHarness& h) { ASSERT_TRUE(h.WaitFor([&] { return h.Player->CurrentPTS() >= 200000; })); }},
        {"paused",
         [](TPlayerHarness& h) {
             ASSERT_TRUE(h.WaitFor([&] { return h.Player->CurrentPTS() >= 200000; }));
             h.Player->Pause();
             h.Settle(std::chrono::milliseconds(100));
         }},
        {"at the end",
         [](TPlayerHarness& h) {
             ASSERT_TRUE(h.WaitFor([&] { return h.Events.HasState(ff::TPlayState::psEnd); }));
             h.Settle(std::chrono::milliseconds(100));
         }},
        {"after a seek", [](TPlayerHarness& h) { h.Player->Seek(0, false, 600000); }},
    };
    for (const auto& c : cases)
        for (const bool wait : {true, false}) {
            SCOPED_TRACE(std::string(c.Name) + (wait ? ", waiting" : ", not waiting"));
            TPlayerHarness h;
            ASSERT_TRUE(h.Player->Open(file, &h.Screen, false));
            c.Reach(h);
            MustReturn(std::string("Close while ") + c.Name, [&] { h.Player->Close(wait); });
            EXPECT_TRUE(h.Player->Paused());
            MustReturn(std::string("the player closed while ") + c.Name, [&] { h.Player.reset(); });
        }
}

// A logout or `kill` ends the program while a video with sound is open, as it does before.
TEST(PlayerLifecycle, TerminationSignalEndsTheProgramWhileSoundPlays) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string file = LevelsFixture(2);
    EXPECT_EXIT(
        {
            TPlayerHarness h;
            h.Player->Open(file, &h.Screen, false);
            h.WaitFor([&] { return h.Player->CurrentPTS() >= 200000; });
            std::raise(SIGTERM);
            std::this_thread::sleep_for(std::chrono::seconds(2));
            _exit(0); // the signal was taken by someone else
        },
        testing::KilledBySignal(SIGTERM), "");
}

} // namespace
