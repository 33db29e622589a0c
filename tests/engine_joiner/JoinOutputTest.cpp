// What a join writes: every file in order, each boundary opening on the next file's first
// picture, sound and pictures together, the portrait upright on bars of the chosen colour.
#include "JoinMedia.h"

#include "src/ComponentMakers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace join_test;
using transcoder_test::Probe;
using transcoder_test::Seconds;

namespace {

const TPixel kBlue{0, 0, 255};
// The colour named green in ffmpeg is the half-bright one, not 0,255,0.
const TPixel kGreen{0, 128, 0};
const TPixel kYellow{255, 255, 0};
const TPixel kViolet{238, 130, 238};
constexpr double kFrame = 1.0 / 25;

// What one joined file must contribute; the test walks these in order and adds up the lengths to
// find each start.
struct TPart {
    std::string File;
    double Length; // s
    TPixel Colour; // a corner of its picture; the pad colour for sound alone
    bool Pictures;
    bool Sound;
};

// Gives each test a folder for its output, removed afterwards even when an assertion ends the test
// early.
class JoinOutput : public ::testing::Test {
protected:
    std::string folder_ = TempFolder("join_output");
    void TearDown() override { std::filesystem::remove_all(folder_); }
};

TEST_F(JoinOutput, FilesOfEveryShapeJoinInOrderInSyncOnBarsOfThePadColour) {
    const std::vector<TPart> parts = {
        {RedClip(), 2, kRed, true, true},
        // Its pictures start 25 ms after its sound and end there too: 51 pictures of the join.
        {BlueClip(), 2.04, kBlue, true, true},
        {SilentGreenClip(), 2, kGreen, true, false},
        {PortraitClip(), 2, kYellow, true, true},
        {SoundOnlyClip(), 1, kViolet, false, true},
    };
    auto joiner = ff::MakeJoiner();
    for (const TPart& part : parts)
        ASSERT_GE(joiner->AddFile(part.File, {}), 0) << joiner->LastErrMsg();
    joiner->SetDesireVideoWidth(320);
    joiner->SetDesireVideoHeight(240);
    ASSERT_TRUE(joiner->SetPadColor("violet"));
    const std::string out = folder_ + "/joined.mp4";
    const auto run =
        RunJoin(*joiner, out, " -c:v libx264 -b:v 600k -r 25 -s 320x240 -ar 44100 -c:a aac -ac 2");
    ASSERT_EQ(run.Error, "");
    EXPECT_TRUE(run.Task.Completed) << run.Task.ErrorText;
    EXPECT_EQ(run.Task.ErrorText, "");

    // Total and stream lengths.
    const double total = 9.04;
    EXPECT_NEAR(Seconds(Probe(out, "format")["duration"]), total, kFrame);
    const double video = Seconds(Probe(out, "v")["duration"]);
    const double sound = Seconds(Probe(out, "a")["duration"]);
    EXPECT_NEAR(video, total, kFrame);
    EXPECT_NEAR(sound, video, kFrame);

    const auto pictures = SmallPictures(out);
    ASSERT_NEAR(static_cast<double>(pictures.size()), total * 25, 1);
    const auto beeps = BeepStarts(MonoSound(out));
    double start = 0;
    for (size_t p = 0; p < parts.size(); ++p) {
        const TPart& part = parts[p];
        const int first = static_cast<int>(std::lround(start * 25));
        SCOPED_TRACE("part " + std::to_string(p));
        // Its first picture opens its segment: the flash of its picture 0, its own colour around it.
        if (part.Pictures) {
            EXPECT_TRUE(Near(pictures[first].At(16, 12), kWhite)) << "no flash at the boundary";
            if (first > 0) {
                EXPECT_FALSE(Near(pictures[first - 1].At(16, 12), kWhite)) << "the flash came early";
            }
        }
        const int cornerX = p == 3 ? 11 : 2; // the portrait's picture lies between bars
        EXPECT_TRUE(Near(pictures[first + 1].At(cornerX, 20), part.Colour));
        // Each second's flash and beep lie within a frame of each other.
        for (int second = 0; second < static_cast<int>(part.Length); ++second) {
            const double at = start + second;
            // The blue's later flashes, 25 ms off the join's slots, may fall between two of its
            // 25 fps pictures and be left out by the change of rate.
            if (part.Pictures && (p != 1 || second == 0)) {
                EXPECT_TRUE(Near(pictures[std::lround(at * 25)].At(16, 12), kWhite)) << "second " << at;
            }
            const bool heard = std::any_of(beeps.begin(), beeps.end(),
                                           [&](double beep) { return std::fabs(beep - at) <= kFrame; });
            EXPECT_EQ(heard, part.Sound) << "beep at " << at;
        }
        start += part.Length;
    }
    // The portrait stands upright (its white bar on top) between violet bars.
    const auto& portrait = pictures[std::lround(6.54 * 25)];
    EXPECT_TRUE(Near(portrait.At(2, 12), kViolet));
    EXPECT_TRUE(Near(portrait.At(29, 12), kViolet));
    EXPECT_TRUE(Near(portrait.At(16, 1), kWhite));
    EXPECT_TRUE(Near(portrait.At(16, 22), kYellow));
}

TEST_F(JoinOutput, TheSameFileTwiceIsJoinedTwiceInFull) {
    auto joiner = ff::MakeJoiner();
    // The returned numbers are positions in the list, so the repeated path gets an entry of its
    // own.
    ASSERT_EQ(joiner->AddFile(RedClip(), {}), 0);
    ASSERT_EQ(joiner->AddFile(RedClip(), {}), 1);
    const std::string out = folder_ + "/twice.mp4";
    const auto run = RunJoin(*joiner, out, " -c:v libx264 -r 25 -c:a aac");
    ASSERT_EQ(run.Error, "");
    EXPECT_TRUE(run.Task.Completed) << run.Task.ErrorText;
    EXPECT_NEAR(Seconds(Probe(out, "format")["duration"]), 4, kFrame);
    const auto pictures = SmallPictures(out);
    // Two clips of 2 s give 100 pictures; the loop below reads up to picture 75.
    ASSERT_GE(pictures.size(), 100u);
    for (int second : {0, 1, 2, 3})
        EXPECT_TRUE(Near(pictures[second * 25].At(16, 12), kWhite)) << second;
    const auto beeps = BeepStarts(MonoSound(out));
    // Exactly one beep a second: a sound cut or doubled at the boundary would change the count.
    EXPECT_EQ(beeps.size(), 4u);
}

TEST(JoinPadColour, NamesAndHexColoursAreTakenAndNonsenseIsRefused) {
    struct TCase {
        const char* Text;
        bool Taken;
    };
    // The last text begins with a valid colour but goes on with filter syntax. It must be refused
    // as a whole, not cut at the comma.
    const TCase cases[] = {{"violet", true},    {"0x00FF00", true}, {"0x00FF0080", true},
                           {"nocolour", false}, {"", false},        {"black,drawtext=x", false}};
    auto joiner = ff::MakeJoiner();
    for (const TCase& c : cases) {
        // Set anew for each case, so that after a refusal the colour can be seen to have stayed at
        // the last accepted one.
        ASSERT_TRUE(joiner->SetPadColor("black"));
        EXPECT_EQ(joiner->SetPadColor(c.Text), c.Taken) << c.Text;
        EXPECT_EQ(joiner->PadColor(), c.Taken ? c.Text : "black") << c.Text;
        if (!c.Taken) {
            EXPECT_NE(joiner->LastErrMsg().find(c.Text), std::string::npos);
        }
    }
}

TEST_F(JoinOutput, AHexPadColourFillsTheBars) {
    auto joiner = ff::MakeJoiner();
    ASSERT_GE(joiner->AddFile(PortraitClip(), {}), 0);
    joiner->SetDesireVideoWidth(320);
    joiner->SetDesireVideoHeight(240);
    ASSERT_TRUE(joiner->SetPadColor("0x00FF00"));
    const std::string out = folder_ + "/green_bars.mp4";
    const auto run = RunJoin(*joiner, out, " -c:v libx264 -r 25 -an");
    ASSERT_EQ(run.Error, "");
    const auto pictures = SmallPictures(out);
    ASSERT_FALSE(pictures.empty());
    // Picture 10 lies between the flashes at 0 and 25. Column 2 is in the left bar and must be
    // full green, as 0x00FF00 spells it.
    EXPECT_TRUE(Near(pictures[10].At(2, 12), {0, 255, 0}));
    EXPECT_TRUE(Near(pictures[10].At(16, 1), kWhite));
}

} // namespace
