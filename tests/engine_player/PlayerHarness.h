// A player as the window holds it: a dispatcher queue that the test thread drains (as the GUI
// thread would), a recording of the events in the order the window receives them, and a
// screen that keeps the last picture. Fixtures: pictures whose brightness tells their number.
#pragma once

#include "FFEngine.h"
#include "tests/common/QueueDispatcher.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct TRecordedEvent {
    enum TKind { FileOpen, OpenFailed, Position, State } Kind;
    int64_t Duration = 0; // FileOpen
    int Width = 0;
    int Height = 0;
    int ScreenWidth = 0;
    int ScreenHeight = 0;
    int64_t Pts = 0; // Position
    int64_t Bytes = 0;
    ff::TPlayState PlayState = ff::TPlayState::psOpen;
};

class TRecorder final : public ff::IFFPlayerEvents {
public:
    std::vector<TRecordedEvent> Events;

    void OnFileOpen(int64_t duration, int frameWidth, int frameHeight, int& screenWidth,
                    int& screenHeight) override;
    void OnOpenFailed() override;
    void OnPosition2(int64_t pts, int64_t bytes) override;
    void OnState(ff::TPlayState state) override;

    size_t Count(TRecordedEvent::TKind kind) const;
    std::vector<TRecordedEvent> Positions(size_t from = 0) const; // position reports from event index `from`
    bool HasState(ff::TPlayState state) const;
};

class TTestScreen final : public ff::IVideoSink {
public:
    TTestScreen(int width, int height) : width_(width), height_(height) {}
    void Size(int& width, int& height) override;
    void Present(const ff::TRGBImage& image) override;
    int64_t Presented() const;
    ff::TRGBImage Last() const;
    // The picture number (PictureNumber) of every picture presented, in order.
    std::vector<int> PresentedNumbers() const;

private:
    const int width_;
    const int height_;
    mutable std::mutex mutex_;
    ff::TRGBImage last_;
    int64_t presented_ = 0;
    std::vector<int> numbers_;
};

// One player with everything around it. Members are destroyed player first.
struct TPlayerHarness {
    explicit TPlayerHarness(int screenWidth = 160, int screenHeight = 120);
    ~TPlayerHarness();

    // Runs the queued events until `done` holds; false after `timeout`.
    bool WaitFor(const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Runs the queued events for `time`.
    void Settle(std::chrono::milliseconds time);
    // Waits for a position report after event index `from` whose pts is `pts`.
    bool WaitForPosition(size_t from, int64_t pts);

    TQueueDispatcher Dispatcher;
    TRecorder Events;
    TTestScreen Screen;
    std::unique_ptr<ff::IFFPlayer> Player;
};

// The picture number of a levels fixture picture, read from its centre; -1 when it is none.
int PictureNumber(const ff::TRGBImage& image);
// The pixel at (x, y) as 0xAARRGGBB.
uint32_t PixelAt(const ff::TRGBImage& image, int x, int y);

constexpr int64_t kLevelsPictureUs = 40000; // 25 pictures a second
constexpr int kLevelsKeyInterval = 25;      // a key frame every second
// 320x240, 25 fps, `seconds` long, picture N has luma 20 + 2N, key frames at every whole second,
// H.264 and AAC sound in MP4. Lossless, where x264 makes P-frames only; with `bFrames`, two
// pictures in three are B-frames, one of them referred to by no other (at a quantiser that still
// keeps these flat pictures exact).
std::string LevelsFixture(int seconds = 4, bool bFrames = false);
