// A phone's portrait recording: stored 320x180 on its side with a display matrix of -90 degrees,
// shown 180x320 with a white bar at the top. Re-encoded it comes out upright without the matrix,
// copied it keeps the matrix, and the reader reports and draws it as shown.
#include "MediaFixtures.h"
#include "TranscoderMedia.h"
#include "engine/src/ComponentMakers.h"

#include <gtest/gtest.h>

using namespace transcoder_test;

namespace {

// The mean luma of a band of the first picture, from its top (`fromTop`) or its bottom, as
// the ffmpeg command decodes it (it turns pictures by their matrix itself).
double BandLuma(const std::string& file, bool fromTop) {
    const std::string pixels = CommandOutput("ffmpeg -nostdin -v error -i '" + file +
                                             "' -vf crop=iw:ih/10:0:" + (fromTop ? "0" : "ih*9/10") +
                                             " -frames:v 1 -f rawvideo -pix_fmt gray - 2>/dev/null");
    double sum = 0;
    for (const char c : pixels)
        sum += static_cast<unsigned char>(c);
    return pixels.empty() ? -1 : sum / pixels.size();
}

struct TTurnedCase {
    const char* Name;
    const char* Options;
    const char* Width; // as stored in the output
    const char* Height;
    const char* Rotation; // of the output's matrix, empty for none
};

// Re-encoded, the pixels are turned upright and no matrix is written; copied, the matrix goes
// along. Either way a player shows the bar at the top.
const TTurnedCase kTurnedCases[] = {
    {"Recode", " -c:v libx264", "180", "320", ""},
    {"Copy", " -c copy", "320", "180", "-90"},
};

class TurnedOutput : public testing::TestWithParam<TTurnedCase> {};

TEST_P(TurnedOutput, IsShownUpright) {
    const TTurnedCase& c = GetParam();
    const std::string out = TempFolder("turned") + "/clip.mp4";
    const TJobResult job = RunJob(TurnedPortraitClip(), "", out, c.Options);
    ASSERT_EQ(job.Error, "");
    ASSERT_TRUE(job.Task.Completed) << job.Task.ErrorText;
    auto video = Probe(out, "v");
    EXPECT_EQ(video["width"], c.Width);
    EXPECT_EQ(video["height"], c.Height);
    EXPECT_EQ(video["rotation"], c.Rotation);
    EXPECT_GT(BandLuma(out, true), 200);
    EXPECT_LT(BandLuma(out, false), 40);
}

INSTANTIATE_TEST_SUITE_P(TurnedPictures, TurnedOutput, testing::ValuesIn(kTurnedCases),
                         [](const testing::TestParamInfo<TTurnedCase>& info) { return info.param.Name; });

TEST(TurnedPictures, ReaderReportsAndDrawsThePictureAsShown) {
    auto reader = ff::MakeDecoder();
    ASSERT_TRUE(reader->LoadFile(TurnedPortraitClip())) << reader->LastErrMsg();
    const ff::TVideoStreamInfo info = reader->GetVideoStreamInfo(reader->VideoStreamIndex());
    EXPECT_EQ(info.Width, 180);
    EXPECT_EQ(info.Height, 320);
    ASSERT_TRUE(reader->DecodeVideo(-1));
    ff::TRGBImage image;
    ASSERT_TRUE(reader->CopyToBitmap(image));
    ASSERT_EQ(image.Width, 180);
    ASSERT_EQ(image.Height, 320);
    const auto green = [&](int x, int y) { return image.Pixels[size_t(y) * image.Stride + x * 4 + 1]; };
    EXPECT_GT(green(90, 10), 200) << "the white bar is at the top";
    EXPECT_LT(green(90, 300), 40);
    EXPECT_LT(green(5, 160), 40);
}

} // namespace
