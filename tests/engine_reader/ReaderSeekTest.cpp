// Seeking: where each seek flag lands, checked against the key frames the fixtures were made
// with (one every 25 pictures) as ffprobe reports them, and that a seek never decodes forward.
#include "ReaderMedia.h"
#include "src/ComponentMakers.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

using namespace reader_test;

namespace {

// Checks where a seek lands by decoding one picture after it and comparing its time with the key
// frames ffprobe found. The flag values are those of FFmpeg's AVSEEK_FLAG constants, and zero asks
// for the forward direction. Targets are microseconds, except with the byte flag, where they are
// offsets into the file. Raw streams have no times to compare, so there the picture itself is
// matched against the ones ffmpeg decodes.
constexpr int kSeekBackward = 1;
constexpr int kSeekByte = 2;
constexpr int kSeekAny = 4;
// Half the distance between two key frames: at 25 pictures a second it is 12.5 pictures, so a
// target moved by it falls clearly between key frames.
constexpr int64_t kHalfSecond = 500'000;

const TContainerCase& Mp4() {
    return ContainerCases().front();
}

class BackwardSeek : public ::testing::TestWithParam<TContainerCase> {};

TEST_P(BackwardSeek, LandsOnTheKeyFrameAtOrBefore) {
    const std::string file = ContainerFixture(GetParam());
    const TProbeFacts probe = ProbeFacts(file);
    // A clip of 100 pictures has its key frames at 0, 25, 50 and 75. The other checks rest on
    // this, so a wrong fixture stops the test here.
    ASSERT_EQ(probe.KeyFrameTimes.size(), 4u) << "the fixture has a key frame every 25 pictures";
    for (size_t k = 0; k < probe.KeyFrameTimes.size(); ++k)
        ASSERT_EQ(probe.KeyFrameTimes[k], probe.VideoFrameTimes.at(25 * k));

    auto reader = ff::MakeDecoder();
    ASSERT_TRUE(reader->LoadFile(file)) << reader->LastErrMsg();
    // From the end backwards, so each seek really moves the reader.
    for (size_t k = probe.KeyFrameTimes.size() - 1; k >= 1; --k) {
        const int64_t key = probe.KeyFrameTimes[k];
        // For a key frame at 2 s the targets are 2.5 s and 2 s, and both must give 2 s. The second
        // shows that a target exactly on a key frame does not fall back to the one before.
        for (int64_t target : {key + kHalfSecond, key}) {
            SCOPED_TRACE("target " + std::to_string(target));
            ASSERT_TRUE(reader->Seek(target, kSeekBackward)) << reader->LastErrMsg();
            ASSERT_TRUE(reader->DecodeVideo(-1)) << reader->LastErrMsg();
            // One microsecond of slack covers the rounding when a container's own time units are
            // converted.
            EXPECT_NEAR(reader->FrameTime(), key, 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Containers, BackwardSeek, ::testing::ValuesIn(ContainerCases()),
                         [](const auto& info) {
                             std::string name = info.param.FileName;
                             return name.substr(name.find('.') + 1);
                         });

TEST(ReaderSeek, PicturesFollowOnFromTheSeekPoint) {
    const std::string file = ContainerFixture(Mp4());
    const TProbeFacts probe = ProbeFacts(file);
    auto reader = ff::MakeDecoder();
    ASSERT_TRUE(reader->LoadFile(file));
    const int64_t key = probe.KeyFrameTimes[1];
    ASSERT_TRUE(reader->Seek(key + kHalfSecond, kSeekBackward));
    const auto first = std::find(probe.VideoFrameTimes.begin(), probe.VideoFrameTimes.end(), key);
    // The loop below steps on from this position, which would be invalid if the key frame were not
    // among the picture times.
    ASSERT_NE(first, probe.VideoFrameTimes.end());
    // Pictures 25 to 29. The first decode after a seek must give the key frame itself, with none
    // skipped or repeated after it.
    for (auto expected = first; expected != first + 5; ++expected) {
        ASSERT_TRUE(reader->DecodeVideo(-1));
        EXPECT_EQ(reader->FrameTime(), *expected);
    }
}

TEST(ReaderSeek, ForwardSeekOfMp4TakesTheKeyFrameAtOrAfter) {
    const std::string file = ContainerFixture(Mp4());
    const TProbeFacts probe = ProbeFacts(file);
    auto reader = ff::MakeDecoder();
    ASSERT_TRUE(reader->LoadFile(file));
    // With key frames one second apart, a target of 1.5 s must go on to the one at 2 s, where a
    // backward seek would give 1 s.
    ASSERT_TRUE(reader->Seek(probe.KeyFrameTimes[1] + kHalfSecond, 0)) << reader->LastErrMsg();
    ASSERT_TRUE(reader->DecodeVideo(-1));
    EXPECT_EQ(reader->FrameTime(), probe.KeyFrameTimes[2]);
    // On a key frame both directions agree.
    ASSERT_TRUE(reader->Seek(probe.KeyFrameTimes[1], 0));
    ASSERT_TRUE(reader->DecodeVideo(-1));
    EXPECT_EQ(reader->FrameTime(), probe.KeyFrameTimes[1]);
}

TEST(ReaderSeek, AnyFrameSeekDoesNotGoBackToAKeyFrame) {
    const std::string file = ContainerFixture(Mp4());
    const TProbeFacts probe = ProbeFacts(file);
    auto reader = ff::MakeDecoder();
    ASSERT_TRUE(reader->LoadFile(file));
    const int64_t target = probe.KeyFrameTimes[1] + kHalfSecond;
    ASSERT_TRUE(reader->Seek(target, kSeekAny)) << reader->LastErrMsg();
    ASSERT_TRUE(reader->DecodeVideo(-1)) << reader->LastErrMsg();
    // Decoding that starts between key frames need not give the picture at the target, so the test
    // only asks for one later than the key frame before it.
    EXPECT_GT(reader->FrameTime(), probe.KeyFrameTimes[1]);
}

TEST(ReaderSeek, DecodesToTheEndAndSeeksAgain) {
    const std::string file = ContainerFixture(Mp4());
    const TProbeFacts probe = ProbeFacts(file);
    auto reader = ff::MakeDecoder();
    ASSERT_TRUE(reader->LoadFile(file));
    size_t pictures = 0;
    while (reader->DecodeVideo(-1))
        ++pictures;
    // DecodeVideo returns false both at the end and on an error, so the count and the message are
    // needed to tell that the clip was read completely.
    EXPECT_EQ(pictures, probe.VideoFrameTimes.size());
    EXPECT_NE(reader->LastErrMsg().find("No more pictures"), std::string::npos) << reader->LastErrMsg();
    // The decoder has been run to its end by now, and the seek must make it accept data again.
    ASSERT_TRUE(reader->Seek(0, kSeekBackward));
    ASSERT_TRUE(reader->DecodeVideo(-1)) << reader->LastErrMsg();
    EXPECT_EQ(reader->FrameTime(), probe.VideoFrameTimes.front());
}

TEST(ReaderSeek, TargetsOutsideTheMediaStaySafe) {
    const std::string file = ContainerFixture(Mp4());
    const TProbeFacts probe = ProbeFacts(file);
    auto reader = ff::MakeDecoder();
    ASSERT_TRUE(reader->LoadFile(file));
    // The seek may be refused, but if it is accepted it must land on the last key frame.
    if (reader->Seek(60'000'000, kSeekBackward)) {
        ASSERT_TRUE(reader->DecodeVideo(-1));
        EXPECT_EQ(reader->FrameTime(), probe.KeyFrameTimes.back());
    }
    // Previous-key-frame requests near the start ask for negative times.
    if (reader->Seek(-2'000'000, kSeekBackward)) {
        ASSERT_TRUE(reader->DecodeVideo(-1));
        EXPECT_EQ(reader->FrameTime(), probe.KeyFrameTimes.front());
    }
    // INT64_MIN itself is FFmpeg's mark for a missing timestamp, so the lowest target is one above
    // it. Such values overflow if the start time is added or the units are converted carelessly.
    for (int64_t extreme : {INT64_MAX, INT64_MIN + 1})
        for (int flags : {0, kSeekBackward, kSeekAny, kSeekByte})
            reader->Seek(extreme, flags); // must neither crash nor overflow
}

TEST(ReaderSeek, ByteSeekIsRefusedByMp4) {
    auto reader = ff::MakeDecoder();
    ASSERT_TRUE(reader->LoadFile(ContainerFixture(Mp4())));
    // Offset 1000 is an ordinary position in the file, so it is the kind of seek that is refused
    // and not the target.
    EXPECT_FALSE(reader->Seek(1000, kSeekByte));
    EXPECT_NE(reader->LastErrMsg().find("Cannot seek"), std::string::npos) << reader->LastErrMsg();
}

class RawByteSeek : public ::testing::TestWithParam<TRawCase> {};

TEST_P(RawByteSeek, GivesAKeyFrame) {
    const std::string file = RawFixture(GetParam());
    const int64_t size = static_cast<int64_t>(std::filesystem::file_size(file));
    auto reader = ff::MakeDecoder();
    ASSERT_TRUE(reader->LoadFile(file));
    ff::TRGBImage start;
    // The first picture is kept as the reference for both later comparisons.
    ASSERT_TRUE(reader->DecodeVideo(-1));
    ASSERT_TRUE(reader->CopyToBitmap(start));

    // Half the size is likely to fall inside a coded picture, which cannot be decoded from its
    // middle.
    ASSERT_TRUE(reader->Seek(size / 2, kSeekByte)) << reader->LastErrMsg();
    ASSERT_TRUE(reader->DecodeVideo(-1)) << reader->LastErrMsg();
    ff::TRGBImage middle;
    ASSERT_TRUE(reader->CopyToBitmap(middle));
    // The decoder starts again at the next key frame after the offset: picture 25, 50 or 75.
    double best = 255;
    // Which key frame follows the offset depends on how the bytes are spread over the pictures, so
    // the closest of the three counts.
    for (int frame : {25, 50, 75})
        best = std::min(best, MeanColourDifference(middle.Pixels, OracleFrame(file, frame, 320, 240)));
    EXPECT_LT(best, 2.0);
    // Shows that the seek moved at all; a reader still at the start would give the first picture
    // again.
    EXPECT_GT(MeanColourDifference(middle.Pixels, start.Pixels), 5.0);

    ASSERT_TRUE(reader->Seek(0, kSeekByte));
    ASSERT_TRUE(reader->DecodeVideo(-1));
    ff::TRGBImage again;
    ASSERT_TRUE(reader->CopyToBitmap(again));
    // The same data decoded twice gives the same bytes, so no tolerance is needed here.
    EXPECT_EQ(again.Pixels, start.Pixels);
}

INSTANTIATE_TEST_SUITE_P(Streams, RawByteSeek, ::testing::ValuesIn(RawCases()), [](const auto& info) {
    std::string name = info.param.FileName;
    return name.substr(name.find('.') + 1);
});

} // namespace
