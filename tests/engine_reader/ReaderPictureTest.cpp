// CopyToBitmap: the decoded picture as B,G,R,A pixels, compared with the same picture decoded
// and converted by the ffmpeg command.
#include "MediaFixtures.h"
#include "ReaderMedia.h"
#include "src/ComponentMakers.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace reader_test;

namespace {

// Compares the pictures and sizes a reader gives with what ffmpeg makes of the same file. The
// picture tests load a file, decode, then copy: CopyToBitmap hands out the picture the last
// DecodeVideo produced and fails when there is none. Pixels are judged by the mean difference per
// colour byte against an oracle frame, since two conversions may round differently. The size tests
// cover samples that are not square, where the shown width differs from the stored one.
constexpr double kSamePicture = 2.0; // mean difference per colour byte that rounding explains

class PictureContent : public ::testing::TestWithParam<TContainerCase> {};

TEST_P(PictureContent, FirstAndSeekedPicturesMatchFfmpeg) {
    const std::string file = ContainerFixture(GetParam());
    const TProbeFacts probe = ProbeFacts(file);
    auto reader = ff::MakeDecoder();
    ASSERT_TRUE(reader->LoadFile(file)) << reader->LastErrMsg();

    ff::TRGBImage image;
    ASSERT_TRUE(reader->DecodeVideo(-1));
    ASSERT_TRUE(reader->CopyToBitmap(image)) << reader->LastErrMsg();
    EXPECT_EQ(image.Width, 320);
    EXPECT_EQ(image.Height, 240);
    EXPECT_EQ(image.Stride, 320 * 4);
    ASSERT_EQ(image.Pixels.size(), size_t(320 * 4 * 240));
    EXPECT_LT(MeanColourDifference(image.Pixels, OracleFrame(file, 0, 320, 240)), kSamePicture);
    // Starting at 3 and stepping by 4 visits the alpha bytes alone: 3, 7, 11 and so on in B,G,R,A
    // order.
    for (size_t i = 3; i < image.Pixels.size(); i += 4)
        ASSERT_EQ(image.Pixels[i], 255) << "opaque, as QImage RGB32 expects";

    // The third key frame; at() throws if the probe found fewer, instead of reading past the end.
    const int64_t key = probe.KeyFrameTimes.at(2);
    // The oracle wants a picture number, not a time, so the key frame's position in the list of
    // picture times is used. With a key frame every 25 pictures this is 50.
    const int frame = int(std::find(probe.VideoFrameTimes.begin(), probe.VideoFrameTimes.end(), key) -
                          probe.VideoFrameTimes.begin());
    ASSERT_TRUE(reader->Seek(key, 1));
    ASSERT_TRUE(reader->DecodeVideo(-1));
    ASSERT_TRUE(reader->CopyToBitmap(image));
    const double same = MeanColourDifference(image.Pixels, OracleFrame(file, frame, 320, 240));
    // Picture 49 if the seek went to 50. A reader that lands one picture off would pass a loose
    // comparison, so the neighbour has to differ clearly more.
    const double neighbour = MeanColourDifference(image.Pixels, OracleFrame(file, frame - 1, 320, 240));
    EXPECT_LT(same, kSamePicture);
    EXPECT_GT(neighbour, same + 1.0) << "the test pictures must tell neighbours apart";
}

INSTANTIATE_TEST_SUITE_P(Containers, PictureContent, ::testing::ValuesIn(ContainerCases()),
                         [](const auto& info) {
                             // The test is named after the file's extension, because gtest allows
                             // no dot in a name. Without a dot, npos + 1 wraps to 0 and the whole
                             // name is kept.
                             std::string name = info.param.FileName;
                             return name.substr(name.find('.') + 1);
                         });

// A thumbnail of PAL widescreen has the shape the picture is shown in, not the stored one.
TEST(ReaderPicture, NonSquareSamplesAreShownAtTheirDisplayAspect) {
    auto reader = ff::MakeDecoder();
    ASSERT_TRUE(reader->LoadFile(AnamorphicClip())) << reader->LastErrMsg();
    ASSERT_TRUE(reader->DecodeVideo(-1)) << reader->LastErrMsg();
    ff::TRGBImage image;
    ASSERT_TRUE(reader->CopyToBitmap(image)) << reader->LastErrMsg();
    // Shown at 16:9, a height of 576 gives 576 * 16 / 9 = 1024 columns.
    EXPECT_EQ(image.Width, 1024);
    EXPECT_EQ(image.Height, 576);
    EXPECT_EQ(image.Stride, 1024 * 4);
    // The blue byte of row 288, column 1000. That column lies beyond a stored width of 720, so a
    // picture that was padded instead of stretched fails here.
    EXPECT_GT(image.Pixels[(288 * 1024 + 1000) * 4], 200) << "white out to the right edge";
}

// The stream's size is the size the user sees, which the cut and join dialogs offer as the
// source's size: pictures of non-square samples widened, then turned, as the reader's
// pictures are.
TEST(ReaderPicture, StreamSizeIsTheShownSize) {
    // Samples of 16/15 widen 720 to 720 * 16 / 15 = 768. The quarter turn swaps the sides after
    // widening, and the square case shows that nothing is widened without need.
    const struct {
        std::string File;
        int Width;
        int Height;
    } cases[] = {
        {AnamorphicClip(), 1024, 576},
        {MediaFixture("anamorphic_16_15.mkv", "-f lavfi -i \"color=c=white:size=720x576:rate=25:duration=1,"
                                              "setsar=16/15\" -c:v libx264 -pix_fmt yuv420p"),
         768, 576},
        {MediaFixture("anamorphic_turned.mp4",
                      "-i '" + AnamorphicClip() + "' -c copy -metadata:s:v:0 rotate=90"),
         576, 1024},
        {MediaFixture(
             "square_720x576.mkv",
             "-f lavfi -i color=c=white:size=720x576:rate=25:duration=1 -c:v libx264 -pix_fmt yuv420p"),
         720, 576},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        auto reader = ff::MakeDecoder();
        ASSERT_TRUE(reader->LoadFile(c.File)) << reader->LastErrMsg();
        // Nothing has been decoded yet, so the shown size must be known from loading alone.
        const ff::TVideoStreamInfo info = reader->GetVideoStreamInfo(reader->VideoStreamIndex());
        EXPECT_EQ(info.Width, c.Width);
        EXPECT_EQ(info.Height, c.Height);
    }
}

TEST(ReaderPicture, NothingToCopyBeforeTheFirstDecode) {
    auto reader = ff::MakeDecoder();
    ff::TRGBImage image;
    // Refused twice, first with no file and then with a file but no decoded picture; the image
    // must stay empty both times.
    EXPECT_FALSE(reader->CopyToBitmap(image));
    ASSERT_TRUE(reader->LoadFile(ContainerFixture(ContainerCases().front())));
    EXPECT_FALSE(reader->CopyToBitmap(image));
    EXPECT_EQ(image.Width, 0);
    EXPECT_NE(reader->LastErrMsg().find("No picture"), std::string::npos) << reader->LastErrMsg();
}

} // namespace
