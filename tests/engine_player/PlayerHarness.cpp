#include "PlayerHarness.h"

#include "MediaFixtures.h"
#include "src/base/EventGate.h"
#include "src/ComponentMakers.h"
#include "src/codec/VideoScaler.h"

#include <cstring>
#include <thread>

// The screen size arrives by reference and is left as it came, so the player goes on with the size
// it proposed.
void TRecorder::OnFileOpen(int64_t duration, int frameWidth, int frameHeight, int& screenWidth,
                           int& screenHeight) {
    TRecordedEvent e{TRecordedEvent::FileOpen};
    e.Duration = duration;
    e.Width = frameWidth;
    e.Height = frameHeight;
    e.ScreenWidth = screenWidth;
    e.ScreenHeight = screenHeight;
    Events.push_back(e);
}

void TRecorder::OnOpenFailed() {
    Events.push_back({TRecordedEvent::OpenFailed});
}

void TRecorder::OnPosition2(int64_t pts, int64_t bytes) {
    TRecordedEvent e{TRecordedEvent::Position};
    e.Pts = pts;
    e.Bytes = bytes;
    Events.push_back(e);
}

void TRecorder::OnState(ff::TPlayState state) {
    TRecordedEvent e{TRecordedEvent::State};
    e.PlayState = state;
    Events.push_back(e);
}

size_t TRecorder::Count(TRecordedEvent::TKind kind) const {
    size_t n = 0;
    for (const auto& e : Events)
        n += e.Kind == kind;
    return n;
}

// `from` is an index into all events, not a count of positions; an index at or past the end gives
// an empty list.
std::vector<TRecordedEvent> TRecorder::Positions(size_t from) const {
    std::vector<TRecordedEvent> positions;
    for (size_t i = from; i < Events.size(); ++i)
        if (Events[i].Kind == TRecordedEvent::Position)
            positions.push_back(Events[i]);
    return positions;
}

bool TRecorder::HasState(ff::TPlayState state) const {
    for (const auto& e : Events)
        if (e.Kind == TRecordedEvent::State && e.PlayState == state)
            return true;
    return false;
}

void TTestScreen::Size(int& width, int& height) {
    width = width_;
    height = height_;
}

void TTestScreen::Present(const ff::TRGBImage& image) {
    std::lock_guard lock(mutex_);
    last_ = image;
    ++presented_;
    numbers_.push_back(PictureNumber(image));
}

std::vector<int> TTestScreen::PresentedNumbers() const {
    std::lock_guard lock(mutex_);
    return numbers_;
}

int64_t TTestScreen::Presented() const {
    std::lock_guard lock(mutex_);
    return presented_;
}

ff::TRGBImage TTestScreen::Last() const {
    std::lock_guard lock(mutex_);
    return last_;
}

TPlayerHarness::TPlayerHarness(int screenWidth, int screenHeight)
    : Screen(screenWidth, screenHeight), Player(ff::MakePlayer(&Events)) {}

TPlayerHarness::~TPlayerHarness() {
    // The player holds a pointer to Events and may still use the screen, so it has to go while
    // both are alive.
    Player.reset();
}

bool TPlayerHarness::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Events are drained before `done` is asked, so the condition sees what has just arrived.
        // It is asked at least once, even with a zero timeout.
        Dispatcher.RunAll();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void TPlayerHarness::Settle(std::chrono::milliseconds time) {
    // The condition never holds, so the wait runs its full time and its false result means
    // nothing.
    WaitFor([] { return false; }, time);
}

bool TPlayerHarness::WaitForPosition(size_t from, int64_t pts) {
    return WaitFor([&] {
        for (const auto& e : Events.Positions(from))
            if (e.Pts == pts)
                return true;
        return false;
    });
}

uint32_t PixelAt(const ff::TRGBImage& image, int x, int y) {
    // Bytes lie in memory as blue, green, red, alpha: 10 20 30 FF in hex reads as 0xFF302010. The
    // point must lie inside the image.
    const uint8_t* p = image.Pixels.data() + static_cast<size_t>(y) * image.Stride + x * 4;
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

namespace {

// The centre's green of a flat picture of luma 20 + 2N, converted as the player converts.
int GreenOfPicture(int number) {
    ff::FramePtr frame = ff::MakeFrame();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = 32;
    frame->height = 24;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return -1;
    std::memset(frame->data[0], 20 + 2 * number, static_cast<size_t>(frame->linesize[0]) * frame->height);
    // Chroma 128 is neutral, which leaves a grey picture; these planes have half the rows, 12 for
    // a height of 24.
    std::memset(frame->data[1], 128, static_cast<size_t>(frame->linesize[1]) * frame->height / 2);
    std::memset(frame->data[2], 128, static_cast<size_t>(frame->linesize[2]) * frame->height / 2);
    ff::TVideoScaler scaler;
    const ff::TRGBImage* image = scaler.Scale(*frame, 16, 12);
    return image ? static_cast<int>((PixelAt(*image, 8, 6) >> 8) & 0xFF) : -1;
}

} // namespace

int PictureNumber(const ff::TRGBImage& image) {
    constexpr int kPictures = 110;
    // Built once, on the first call. A failed conversion stores -1, which no green of 0 to 255 can
    // match.
    static const std::vector<int> greens = [] {
        std::vector<int> g;
        for (int n = 0; n < kPictures; ++n)
            g.push_back(GreenOfPicture(n));
        return g;
    }();
    if (image.Width <= 0 || image.Height <= 0)
        return -1;
    const int green = static_cast<int>((PixelAt(image, image.Width / 2, image.Height / 2) >> 8) & 0xFF);
    // The match is exact, and if two numbers share a green the lower one wins.
    for (int n = 0; n < kPictures; ++n)
        if (greens[n] == green)
            return n;
    return -1;
}

std::string LevelsFixture(int seconds, bool bFrames) {
    const std::string s = std::to_string(seconds);
    return MediaFixture("player_levels_" + s + (bFrames ? "s_b.mp4" : "s.mp4"),
                        "-f lavfi -i color=c=black:size=320x240:rate=25:duration=" + s +
                            " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=" + s +
                            " -vf 'format=yuv420p,geq=lum=20+2*N:cb=128:cr=128'"
                            " -c:v libx264 -qp " +
                            (bFrames ? "1" : "0") +
                            " -g 25 -keyint_min 25 -sc_threshold 0 -bf 2"
                            " -c:a aac -ac 2 -shortest");
}
