// Opening and closing while playing, many times over: no crash, hang or leak (the test runs
// under AddressSanitizer), and each open is reported once.
#include "PlayerHarness.h"
#include "src/player/Player.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>
#include <system_error>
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

// A screen that fails the way a program's screen may (out of memory, no thread to be had):
// an exception on the player's threads ends the playback with its reason, not the program.
class TFailingScreen final : public ff::IVideoSink {
public:
    explicit TFailingScreen(std::function<void()> fail) : fail_(std::move(fail)) {}
    void Size(int& width, int& height) override {
        width = 160;
        height = 120;
    }
    void Present(const ff::TRGBImage&) override { fail_(); }

private:
    std::function<void()> fail_;
};

TEST(PlayerLifecycle, AnExceptionOnThePlayersThreadsEndsThePlaybackNotTheProgram) {
    const std::string file = LevelsFixture(2);
    const struct {
        const char* Name;
        std::function<void()> Fail;
        std::string Reason;
    } cases[] = {
        {"no memory", [] { throw std::bad_alloc(); }, "There is not enough memory for this."},
        {"no thread",
         [] {
             throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                     "thread");
         },
         "The media engine failed: thread: Resource temporarily unavailable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TPlayerHarness h;
        TFailingScreen screen(c.Fail);
        ASSERT_TRUE(h.Player->Open(file, &screen, false));
        ASSERT_TRUE(h.WaitFor([&] { return h.Events.HasState(ff::TPlayState::psEnd); }));
        EXPECT_TRUE(h.Player->Paused());
        EXPECT_EQ(h.Player->LastErrMsg(), c.Reason);
        // The player goes on: the next file plays.
        const size_t from = h.Events.Events.size();
        ASSERT_TRUE(h.Player->Open(file, &h.Screen, false));
        EXPECT_TRUE(h.WaitFor([&] { return h.Player->CurrentPTS() >= 200000; }));
        EXPECT_EQ(h.Events.Count(TRecordedEvent::OpenFailed), 0u);
        EXPECT_FALSE(h.Events.Positions(from).empty());
        EXPECT_EQ(h.Player->LastErrMsg(), "");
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
