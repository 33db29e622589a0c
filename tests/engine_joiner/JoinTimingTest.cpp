// Parts timed by their own clocks: sound longer than the pictures, pictures or sound that start
// late, a hole in the sound, a picture whose time jumps far past its file's end. Each shaped file
// is joined before the red clip; the beeps and flashes of the joined file tell where each second
// of it went.
#include "JoinMedia.h"

#include "src/ComponentMakers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace join_test;
using transcoder_test::Probe;
using transcoder_test::Seconds;

namespace {

const TPixel kOrange{255, 165, 0};

std::string Pictures(int seconds) {
    return "-f lavfi -i \"" + Picture("orange", "160x120", 25, seconds) + "\"";
}
std::string Sound(int seconds, const std::string& after = {}) {
    return "-f lavfi -i \"" + Beeps(8000, "mono", seconds) + after + "\"";
}

// A clip whose one picture PES, a second into it, is stamped 100 s later (its DTS too).
std::string PictureStampedFarAhead() {
    const std::string ts =
        MediaFixture("join_timing_plain.ts",
                     Pictures(3) + " " + Sound(3) + " -c:v libx264 -g 5 -pix_fmt yuv420p -c:a mp2");
    std::ifstream in(ts, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    constexpr int64_t kJump = 100 * 90000;
    int pictureStarts = 0;
    for (size_t at = 0; at + 188 <= bytes.size(); at += 188) {
        auto* p = reinterpret_cast<uint8_t*>(&bytes[at]);
        if (p[0] != 0x47 || !(p[1] & 0x40))
            continue;
        const size_t payload = 4 + ((p[3] & 0x20) ? 1 + p[4] : 0);
        uint8_t* pes = p + payload;
        if (payload + 19 > 188 || pes[0] != 0 || pes[1] != 0 || pes[2] != 1 || pes[3] != 0xE0)
            continue;
        if (++pictureStarts != 25)
            continue;
        const int stamps = pes[7] >> 6;
        for (int k = 0; k < (stamps == 3 ? 2 : 1); ++k) {
            uint8_t* b = pes + 9 + 5 * k;
            int64_t stamp = (int64_t((b[0] >> 1) & 7) << 30) | (int64_t(b[1]) << 22) |
                            (int64_t(b[2] >> 1) << 15) | (int64_t(b[3]) << 7) | (b[4] >> 1);
            stamp += kJump;
            b[0] = static_cast<uint8_t>((b[0] & 0xF0) | ((stamp >> 29) & 0x0E) | 1);
            b[1] = static_cast<uint8_t>(stamp >> 22);
            b[2] = static_cast<uint8_t>(((stamp >> 14) & 0xFE) | 1);
            b[3] = static_cast<uint8_t>(stamp >> 7);
            b[4] = static_cast<uint8_t>(((stamp << 1) & 0xFE) | 1);
        }
        break;
    }
    const std::string out = std::filesystem::path(ts).replace_filename("join_timing_far_stamp.ts");
    std::ofstream(out, std::ios::binary) << bytes;
    return out;
}

struct TShape {
    const char* Name;
    std::string File;
    double Length;            // s the part lasts in the join
    std::vector<int> Beeps;   // seconds of the part where a beep is heard
    std::vector<int> Flashes; // seconds of the part where a flash is seen
    double Lead = 0;          // s the file's own times put its first beep and flash into it
};

std::vector<TShape> Shapes() {
    return {
        {"sound a second longer than the pictures",
         MediaFixture("join_timing_long_sound.mp4",
                      Pictures(4) + " " + Sound(5) + " -c:v libx264 -pix_fmt yuv420p -c:a aac"),
         5,
         {0, 1, 2, 3, 4},
         {0, 1, 2, 3}},
        {"pictures from 3 s of 6 s of sound",
         MediaFixture("join_timing_late_pictures.mkv", "-itsoffset 3 " + Pictures(3) + " " + Sound(6) +
                                                           " -c:v libx264 -pix_fmt yuv420p -c:a pcm_s16le"),
         6,
         {0, 1, 2, 3, 4, 5},
         {3, 4, 5}},
        {"sound from 12 s of 14 s of pictures",
         MediaFixture("join_timing_late_sound.mkv", Pictures(14) + " -itsoffset 12 " + Sound(2) +
                                                        " -c:v libx264 -pix_fmt yuv420p -c:a pcm_s16le"),
         14,
         {12, 13},
         {0, 5, 11, 12, 13}},
        {"sound missing from 4.5 s to 8.5 s",
         MediaFixture("join_timing_sound_hole.mkv", Pictures(12) + " " +
                                                        Sound(12, ",aselect='not(between(t\\,4.5\\,8.5))'") +
                                                        " -c:v libx264 -pix_fmt yuv420p -c:a pcm_s16le"),
         12,
         {0, 1, 2, 3, 4, 9, 10, 11},
         {0, 4, 5, 8, 9, 11}},
        // Its sound starts 30 ms before its pictures, and the encoder's delay puts the beeps there.
        {"every other sound frame stamped 8 ms early",
         MediaFixture("join_timing_jitter.mkv",
                      Pictures(6) + " " +
                          Sound(6, ",asetpts='PTS-if(mod(floor(N/1024)\\,2)\\,0.008/TB\\,0)'") +
                          " -c:v libx264 -pix_fmt yuv420p -c:a pcm_s16le"),
         6,
         {0, 1, 2, 3, 4, 5},
         {0, 2, 5}},
        {"a picture stamped 100 s late", PictureStampedFarAhead(), 3.04, {0, 1, 2}, {1, 2}, 0.03},
    };
}

class JoinTiming : public ::testing::Test {
protected:
    std::string folder_ = TempFolder("join_timing");
    void TearDown() override { std::filesystem::remove_all(folder_); }
};

// Joins the shaped file before the red clip and reads back where each of its seconds went.
void CheckShape(const TShape& shape, const std::string& folder) {
    auto joiner = ff::MakeJoiner();
    ASSERT_GE(joiner->AddFile(shape.File, {}), 0) << joiner->LastErrMsg();
    ASSERT_GE(joiner->AddFile(RedClip(), {}), 0);
    const std::string out = folder + "/joined.mp4";
    std::filesystem::remove(out);
    const auto run = RunJoin(*joiner, out, " -c:v libx264 -r 25 -s 160x120 -ar 8000 -c:a aac -ac 1");
    ASSERT_EQ(run.Error, "");
    ASSERT_TRUE(run.Task.Completed) << run.Task.ErrorText;
    const double total = shape.Length + 2;
    EXPECT_NEAR(Seconds(Probe(out, "format")["duration"]), total, 0.05);
    EXPECT_NEAR(Seconds(Probe(out, "a")["duration"]), total, 0.05);

    const auto beeps = BeepStarts(MonoSound(out));
    for (int second = 0; second < static_cast<int>(shape.Length); ++second) {
        const bool expected = std::count(shape.Beeps.begin(), shape.Beeps.end(), second) > 0;
        const bool heard = std::any_of(beeps.begin(), beeps.end(), [&](double beep) {
            return std::fabs(beep - second - shape.Lead) <= 0.005;
        });
        EXPECT_EQ(heard, expected) << "second " << second;
    }
    // The pictures: each flash in its place, the part's pictures (held ones too) in its colour,
    // the red clip right after it.
    const auto pictures = SmallPictures(out);
    ASSERT_GE(pictures.size(), static_cast<size_t>(total * 25 - 1));
    for (int second : shape.Flashes) {
        const auto at = std::lround((second + shape.Lead) * 25);
        EXPECT_TRUE(Near(pictures[at].At(16, 12), kWhite)) << "flash " << second;
        EXPECT_FALSE(Near(pictures[at + 12].At(16, 12), kWhite)) << "flash " << second;
    }
    const int red = static_cast<int>(std::lround(shape.Length * 25));
    EXPECT_TRUE(Near(pictures[red - 1].At(2, 2), kOrange)) << "the part's last picture";
    EXPECT_TRUE(Near(pictures[red].At(16, 12), kWhite)) << "the red clip's first flash";
    EXPECT_TRUE(Near(pictures[red].At(2, 2), kRed));
    const double redBeep = shape.Length;
    EXPECT_TRUE(std::any_of(beeps.begin(), beeps.end(), [&](double beep) {
        return std::fabs(beep - redBeep) <= 0.005;
    })) << "the red clip's first beep";
}

TEST_F(JoinTiming, EveryPartLastsAsItsOwnClocksSayWithGapsKeptAndBreaksBridged) {
    for (const TShape& shape : Shapes()) {
        SCOPED_TRACE(shape.Name);
        CheckShape(shape, folder_);
    }
}
} // namespace

namespace {

TEST_F(JoinTiming, PartsAfterPartsOffThePictureSlotsKeepTheirSoundWithTheirPictures) {
    // 1.3 s at 10 fps and 0.77 s of sound alone end between two of the join's 25 fps pictures.
    const std::vector<std::string> files = {
        RedClip(),
        MediaFixture("join_timing_ten_fps.mp4", "-f lavfi -i \"" + Picture("cyan", "160x120", 10, 2) + "\" " +
                                                    Sound(2) +
                                                    " -t 1.3 -c:v libx264 -pix_fmt yuv420p -c:a aac"),
        RedClip(),
        MediaFixture("join_timing_short_sound.m4a",
                     "-f lavfi -i \"" + Beeps(48000, "mono", 1) + "\" -t 0.77 -c:a aac"),
        RedClip(),
    };
    auto joiner = ff::MakeJoiner();
    for (const std::string& file : files)
        ASSERT_GE(joiner->AddFile(file, {}), 0) << joiner->LastErrMsg();
    const std::string out = folder_ + "/in_sync.mp4";
    const auto run = RunJoin(*joiner, out, " -c:v libx264 -r 25 -s 320x240 -ar 8000 -c:a aac -ac 1");
    ASSERT_EQ(run.Error, "");
    ASSERT_TRUE(run.Task.Completed) << run.Task.ErrorText;
    EXPECT_NEAR(Seconds(Probe(out, "a")["duration"]), Seconds(Probe(out, "v")["duration"]), 0.005);
    // Every flash of the red parts after them comes with its beep, as in the red file.
    const auto pictures = SmallPictures(out);
    const auto beeps = BeepStarts(MonoSound(out));
    int flashes = 0;
    for (size_t i = 3 * 25; i < pictures.size(); ++i) {
        if (!Near(pictures[i].At(16, 12), kWhite) || !Near(pictures[i].At(2, 2), kRed))
            continue;
        ++flashes;
        const double shown = static_cast<double>(i) / 25;
        const auto nearest = std::min_element(beeps.begin(), beeps.end(), [&](double a, double b) {
            return std::fabs(a - shown) < std::fabs(b - shown);
        });
        ASSERT_NE(nearest, beeps.end());
        EXPECT_NEAR(*nearest, shown, 0.005) << "flash at " << shown;
    }
    EXPECT_EQ(flashes, 4);
}

} // namespace
