// Stream copies into the containers that take them (their muxer decides, not only their list),
// raw elementary streams without times (MPEG-2, H.264 with B-pictures) copied with proper picture
// times, and open-GOP MPEG-2 re-encoded from the marked picture.
#include "MediaFixtures.h"
#include "TranscoderMedia.h"

#include <gtest/gtest.h>
#include <string>

using namespace transcoder_test;

namespace {

// 3 s of numbered pictures as raw MPEG-2 with open GOPs: the two B-pictures that open each GOP
// (after the first) lean on the GOP before.
std::string OpenGopM2v() {
    return MediaFixture("numbered_open_gop.m2v",
                        "-f lavfi -i \"nullsrc=s=320x240:r=25:d=3,geq=lum='16+3*mod(N\\,70)':cb=128:cr=128\" "
                        "-c:v mpeg2video -q:v 3 -g 12 -bf 2 -sc_threshold 1000000000");
}

// 3 s of numbered pictures as raw H.264 with two B-pictures between the others.
std::string BFramesH264() {
    return MediaFixture("numbered_bframes.h264",
                        "-f lavfi -i \"nullsrc=s=320x240:r=25:d=3,geq=lum='16+3*mod(N\\,70)':cb=128:cr=128\" "
                        "-c:v libx264 -pix_fmt yuv420p -g 25 -x264-params bframes=2:b-adapt=0");
}

struct CopyCase {
    const char* Name;
    std::string (*Source)();
    const char* Into;
};

const CopyCase kCopies[] = {
    {"WmvIntoMkv", [] { return NumberedClip("wmv"); }, "mkv"},
    {"WmvIntoMov", [] { return NumberedClip("wmv"); }, "mov"},
    {"RawMpeg2IntoMkv", OpenGopM2v, "mkv"},
    {"RawMpeg2IntoMp4", OpenGopM2v, "mp4"},
    {"RawH264IntoMkv", BFramesH264, "mkv"},
    {"RawH264IntoFlv", BFramesH264, "flv"},
    {"RawH264IntoMp4", BFramesH264, "mp4"},
};

void PrintTo(const CopyCase& row, std::ostream* os) {
    *os << row.Name;
}

class CopyInto : public testing::TestWithParam<CopyCase> {};

TEST_P(CopyInto, PlaysFullyWithEveryPictureInItsPlace) {
    const std::string out = TempFolder("copyinto") + "/clip." + GetParam().Into;
    const TJobResult job = RunJob(GetParam().Source(), "", out, " -c copy");
    ASSERT_EQ(job.Error, "");
    ASSERT_TRUE(job.Task.Completed) << job.Task.ErrorText;
    EXPECT_EQ(CountFrames(out, "v"), 3 * kFps);
    EXPECT_NEAR(Seconds(Probe(out, "format")["duration"]), 3.0, 0.1);
    // Shown in display order: the pictures keep their numbers.
    for (int index : {0, 13, 37, 69})
        EXPECT_EQ(FrameOfLevel(MeanLuma(out, index)), index) << "picture " << index;
}

INSTANTIATE_TEST_SUITE_P(Containers, CopyInto, testing::ValuesIn(kCopies),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(OpenGopRecode, StartsOnTheMarkedPicture) {
    const std::string folder = TempFolder("opengop");
    // Marks on a GOP's key picture, on its leading B-pictures and just after.
    for (int mark : {12, 13, 22, 24, 25, 26}) {
        SCOPED_TRACE(mark);
        const std::string out = folder + "/clip" + std::to_string(mark) + ".mp4";
        const TJobResult job =
            RunJob(OpenGopM2v(), " -ss " + std::to_string(mark / double(kFps)), out, " -c:v libx264 -t 0.4");
        ASSERT_EQ(job.Error, "");
        ASSERT_TRUE(job.Task.Completed) << job.Task.ErrorText;
        EXPECT_EQ(FrameOfLevel(MeanLuma(out, 0)), mark);
        EXPECT_EQ(CountFrames(out, "v"), 10);
    }
}

} // namespace
