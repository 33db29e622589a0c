// Files from the field: a recording whose picture size changes mid-file, a phone's portrait
// recording, pictures too large to hold, names that look like something else to FFmpeg.
#include "MediaFixtures.h"
#include "PlayerHarness.h"
#include "src/player/Player.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr uint32_t kBlack = 0xFF000000;

// White pictures, 2 s at `size`, with sound, timed to follow `offset` s of earlier parts.
std::string WhitePart(const std::string& size, int offset) {
    return MediaFixture(
        "player_white_" + size + ".ts",
        "-f lavfi -i color=c=white:size=" + size +
            ":rate=25:duration=2 -f lavfi -i "
            "sine=duration=2 -c:v libx264 -pix_fmt yuv420p -g 25 -c:a aac -output_ts_offset " +
            std::to_string(10 + offset));
}

TEST(PlayerFieldMedia, PictureSizeChangeKeepsPlayingFittedIntoTheScreen) {
    const std::string file = TempFolder("player_change") + "/joined.ts";
    {
        std::ofstream out(file, std::ios::binary);
        for (const std::string& part : {WhitePart("320x240", 0), WhitePart("320x180", 2)}) {
            std::ifstream in(part, std::ios::binary);
            out << in.rdbuf();
        }
    }
    TPlayerHarness h(160, 120);
    ASSERT_TRUE(h.Player->Open(file, &h.Screen, false));
    ASSERT_TRUE(h.WaitFor([&] { return h.Events.HasState(ff::TPlayState::psEnd); }, 30s));
    EXPECT_GT(h.Events.Positions().back().Pts, 3500000);
    // The last picture is 16:9 in a 4:3 screen: black above and below, white in the middle.
    const ff::TRGBImage last = h.Screen.Last();
    ASSERT_EQ(last.Width, 160);
    EXPECT_EQ(PixelAt(last, 80, 5), kBlack);
    EXPECT_EQ(PixelAt(last, 80, 114), kBlack);
    EXPECT_GT(PixelAt(last, 80, 60) & 0xFF, 200u);
}

TEST(PlayerFieldMedia, NonSquareSamplesAreShownAtTheirDisplayAspect) {
    TPlayerHarness h(160, 120);
    ASSERT_TRUE(h.Player->Open(AnamorphicClip(), &h.Screen, true));
    ASSERT_TRUE(h.WaitFor([&] { return h.Screen.Presented() > 0; }));
    // 16:9 in 160x120: 160x90 in the middle, black bars of 15 rows above and below.
    const ff::TRGBImage shown = h.Screen.Last();
    EXPECT_EQ(PixelAt(shown, 80, 10), kBlack);
    EXPECT_EQ(PixelAt(shown, 80, 110), kBlack);
    EXPECT_GT(PixelAt(shown, 80, 20) & 0xFF, 200u);
    EXPECT_GT(PixelAt(shown, 2, 60) & 0xFF, 200u) << "the picture reaches the screen's sides";
    // The size the window is told and offers as the source's size is the shown one.
    EXPECT_EQ(h.Player->FrameWidth(), 1024);
    EXPECT_EQ(h.Player->FrameHeight(), 576);
    ff::IFFDecoder& facts = h.Player->Decoder();
    const ff::TVideoStreamInfo info = facts.GetVideoStreamInfo(facts.VideoStreamIndex());
    EXPECT_EQ(info.Width, 1024);
    EXPECT_EQ(info.Height, 576);
}

TEST(PlayerFieldMedia, PortraitRecordingIsShownUpright) {
    TPlayerHarness h(160, 120);
    ASSERT_TRUE(h.Player->Open(TurnedPortraitClip(), &h.Screen, true));
    ASSERT_TRUE(h.WaitFor([&] { return h.Screen.Presented() > 0; }));
    const TRecordedEvent& open = h.Events.Events.front();
    ASSERT_EQ(open.Kind, TRecordedEvent::FileOpen);
    EXPECT_EQ(open.Width, 180);
    EXPECT_EQ(open.Height, 320);
    // 180x320 fitted into 160x120: 66x120 in the middle, the white bar across its top.
    const ff::TRGBImage shown = h.Screen.Last();
    EXPECT_GT(PixelAt(shown, 80, 5) & 0xFF, 200u);
    EXPECT_LT(PixelAt(shown, 80, 100) & 0xFF, 40u);
    EXPECT_EQ(PixelAt(shown, 20, 5), kBlack) << "beside the picture";
}

// Nothing can be shown before the first key picture, 1.6 s in: the sound plays from the start
// meanwhile and the position follows it; the picture comes when the sound reaches its time. All is
// read on the media's clocks (the position is the sound device's, and the player measures each
// picture against the sound), never the wall clock, so a busy machine changes nothing.
TEST(PlayerFieldMedia, SoundPlaysWhileTheFirstKeyPictureWaitsForItsTime) {
    TPlayerHarness h;
    ASSERT_TRUE(h.Player->Open(LateKeyPictureTs(), &h.Screen, false));
    ASSERT_TRUE(h.WaitFor(
        [&] {
            const std::vector<TRecordedEvent> positions = h.Events.Positions();
            return !positions.empty() && positions.back().Pts > 3000000;
        },
        30s));
    const std::vector<TRecordedEvent> positions = h.Events.Positions();
    EXPECT_LT(positions.front().Pts, 500000) << "the sound starts with the open, not with the picture";
    EXPECT_TRUE(
        std::is_sorted(positions.begin(), positions.end(),
                       [](const TRecordedEvent& a, const TRecordedEvent& b) { return a.Pts < b.Pts; }));
    const auto waiting = std::count_if(positions.begin(), positions.end(), [](const TRecordedEvent& e) {
        return e.Pts >= 200000 && e.Pts <= 1400000;
    });
    EXPECT_GE(waiting, 5) << "the position runs on through the time before the first picture";
    EXPECT_GT(h.Screen.Presented(), 0);
    // The player's own measure when it shows each picture, the first one included. A picture is
    // chosen within two pictures (80 ms) of the sound's time, but the measure is taken after it is
    // scaled and presented, which a busy machine stretches; a picture shown as soon as it was
    // decoded would be 1.6 s early, so a bound far below that and far above the scaling holds.
    EXPECT_LE(dynamic_cast<ff::TPlayer&>(*h.Player).Stats().MaxDrift, 400000)
        << "pictures against the sound, µs";
}

// A file that starts late (MPEG-TS) and seek targets at the ends of the range: no overflow.
TEST(PlayerFieldMedia, ExtremeSeekTargetsAreSafe) {
    TPlayerHarness h;
    ASSERT_TRUE(h.Player->Open(WhitePart("320x240", 0), &h.Screen, true));
    ASSERT_TRUE(h.WaitFor([&] { return h.Screen.Presented() > 0; }));
    for (const int64_t target : {INT64_MAX, INT64_MIN, INT64_MAX - 1})
        for (const int flags : {0, 1})
            h.Player->Seek(flags, true, target);
    h.Player->Close(true);
    EXPECT_GT(h.Screen.Presented(), 0);
}

TEST(PlayerFieldMedia, PicturesTooLargeFailTheOpen) {
    const std::string file =
        MediaFixture("too_wide.mkv", "-f lavfi -i color=size=16400x16:rate=1:duration=1 -c:v png");
    TPlayerHarness h;
    ASSERT_TRUE(h.Player->Open(file, &h.Screen, true));
    ASSERT_TRUE(h.WaitFor([&] { return h.Events.Count(TRecordedEvent::OpenFailed) > 0; }));
    EXPECT_EQ(h.Events.Count(TRecordedEvent::FileOpen), 0u);
    EXPECT_EQ(h.Screen.Presented(), 0);
}

// Relative names that FFmpeg would take for its pipe and concat protocols play the local file.
TEST(PlayerFieldMedia, NamesLikeProtocolsPlayTheLocalFile) {
    namespace fs = std::filesystem;
    const fs::path previous = fs::current_path();
    const fs::path folder = TempFolder("player_names");
    fs::current_path(folder);
    for (const char* name : {"pipe:", "concat:a.mp4|b.mp4"}) {
        fs::copy_file(LevelsFixture(1), name);
        TPlayerHarness h;
        ASSERT_TRUE(h.Player->Open(name, &h.Screen, true));
        ASSERT_TRUE(h.WaitFor([&] { return h.Events.Count(TRecordedEvent::FileOpen) > 0; })) << name;
        EXPECT_NEAR(h.Events.Events.front().Duration, 1000000, 50000) << name;
    }
    fs::current_path(previous);
    fs::remove_all(folder);
}

} // namespace
