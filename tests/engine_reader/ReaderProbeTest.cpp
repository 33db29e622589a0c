// What LoadFile and the fact queries report, per container, and how bad files are refused.
#include "ReaderMedia.h"
#include "src/ComponentMakers.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace reader_test;

namespace {

// Checks what a reader reports about a file once LoadFile has returned, and how it behaves when
// loading fails. Good containers are compared with ffprobe's facts, with times in microseconds,
// while raw streams and sound-only files show which answers stand for unknown. Damaged, missing
// and noisy files come from a folder made by MakeBadFiles, which the tests using it remove at
// their end. After a refused load or CloseFile the reader must go on answering queries with
// defaults and refusing to decode or seek.
class ContainerFacts : public ::testing::TestWithParam<TContainerCase> {};

TEST_P(ContainerFacts, MatchTheFileAndTheProbe) {
    const std::string file = ContainerFixture(GetParam());
    const TProbeFacts probe = ProbeFacts(file);
    auto reader = ff::MakeDecoder();
    ASSERT_TRUE(reader->LoadFile(file)) << reader->LastErrMsg();

    EXPECT_EQ(reader->FormatName(), GetParam().FormatName);
    EXPECT_EQ(reader->FileSize(), static_cast<int64_t>(std::filesystem::file_size(file)));

    const int video = reader->VideoStreamIndex();
    ASSERT_GE(video, 0);
    const ff::TVideoStreamInfo info = reader->GetVideoStreamInfo(video);
    EXPECT_EQ(info.Width, 320);
    EXPECT_EQ(info.Height, 240);
    // Quotient and remainder together accept any form of 25, such as 25/1 or 50/2, and reject
    // 30000/1001, which gives 29 with 971 left over.
    EXPECT_EQ(info.FrameRateNum / info.FrameRateDen, 25);
    EXPECT_EQ(info.FrameRateNum % info.FrameRateDen, 0);

    const ff::TFileInfo fileInfo = reader->GetFileInfo();
    // The wide margin of 0.15 s checks the clip's nominal four seconds; the comparisons with the
    // probe allow only one microsecond.
    EXPECT_NEAR(fileInfo.Duration, 4'000'000, 150'000);
    EXPECT_NEAR(fileInfo.Duration, probe.Duration, 1);
    EXPECT_NEAR(fileInfo.StartTime, probe.StartTime, 1);
    EXPECT_EQ(fileInfo.BitRate, probe.BitRate);

    // The first picture's time counts from the container's start, as ffprobe's does.
    ASSERT_TRUE(reader->DecodeVideo(-1)) << reader->LastErrMsg();
    ASSERT_FALSE(probe.VideoFrameTimes.empty());
    EXPECT_NEAR(reader->FrameTime(), probe.VideoFrameTimes.front(), 1);
    // A container's clock may start well above zero, as transport streams usually do. A reader
    // that forgot to subtract the start would report more than 0.1 s here.
    EXPECT_LT(reader->FrameTime(), 100'000);
}

INSTANTIATE_TEST_SUITE_P(Containers, ContainerFacts, ::testing::ValuesIn(ContainerCases()),
                         [](const auto& info) {
                             // Only the extension goes into the test name, so two cases with the
                             // same extension would clash: gtest wants unique names.
                             std::string name = info.param.FileName;
                             return name.substr(name.find('.') + 1);
                         });

class RawStream : public ::testing::TestWithParam<TRawCase> {};

TEST_P(RawStream, HasSizeButNoDuration) {
    const std::string file = RawFixture(GetParam());
    auto reader = ff::MakeDecoder();
    ASSERT_TRUE(reader->LoadFile(file)) << reader->LastErrMsg();
    EXPECT_EQ(reader->FormatName(), GetParam().FormatName);
    // A negative duration means unknown; zero would read as an empty clip.
    EXPECT_LT(reader->GetFileInfo().Duration, 0);
    EXPECT_EQ(reader->FileSize(), static_cast<int64_t>(std::filesystem::file_size(file)));
    const ff::TVideoStreamInfo info = reader->GetVideoStreamInfo(reader->VideoStreamIndex());
    EXPECT_EQ(info.Width, 320);
    EXPECT_EQ(info.Height, 240);
    // Missing timing must not keep the pictures from being decoded.
    EXPECT_TRUE(reader->DecodeVideo(-1)) << reader->LastErrMsg();
}

INSTANTIATE_TEST_SUITE_P(Streams, RawStream, ::testing::ValuesIn(RawCases()), [](const auto& info) {
    std::string name = info.param.FileName;
    return name.substr(name.find('.') + 1);
});

TEST(ReaderFacts, SoundOnlyFileKeepsVideoDefaults) {
    auto reader = ff::MakeDecoder();
    ASSERT_TRUE(reader->LoadFile(AudioOnlyFixture())) << reader->LastErrMsg();
    EXPECT_EQ(reader->VideoStreamIndex(), -1);
    // The index passed here is -1, so the query has to cope with the answer for a file without
    // video.
    const ff::TVideoStreamInfo info = reader->GetVideoStreamInfo(reader->VideoStreamIndex());
    EXPECT_EQ(info.Width, -1);
    EXPECT_EQ(info.Height, -1);
    EXPECT_EQ(info.FrameRateNum, 0);
    // The unknown rate is 0/1 and not 0/0, so callers can divide by the denominator without a
    // check.
    EXPECT_EQ(info.FrameRateDen, 1);
    EXPECT_NEAR(reader->GetFileInfo().Duration, 3'000'000, 100'000);
    EXPECT_FALSE(reader->DecodeVideo(-1));
    EXPECT_NE(reader->LastErrMsg().find("No video stream"), std::string::npos) << reader->LastErrMsg();
    ff::TRGBImage image;
    EXPECT_FALSE(reader->CopyToBitmap(image));
}

TEST(ReaderFacts, BadStreamIndexGivesDefaults) {
    auto reader = ff::MakeDecoder();
    ASSERT_TRUE(reader->LoadFile(ContainerFixture(ContainerCases().front())));
    // Covers a negative index, a stream of the wrong kind and indexes above the video stream's, up
    // to one far out of range.
    for (int index : {-1, 1, 2, 99}) { // stream 1 is the sound
        const ff::TVideoStreamInfo info = reader->GetVideoStreamInfo(index);
        EXPECT_EQ(info.Width, -1) << index;
        EXPECT_EQ(info.FrameRateNum, 0) << index;
        EXPECT_EQ(info.FrameRateDen, 1) << index;
    }
    // An index given outright is not replaced by the video stream, whereas -1 leaves the choice to
    // the reader.
    EXPECT_FALSE(reader->DecodeVideo(1));
}

TEST(ReaderFacts, ClosedReaderAnswersNothing) {
    auto reader = ff::MakeDecoder();
    ASSERT_TRUE(reader->LoadFile(ContainerFixture(ContainerCases().front())));
    // Decoding first gives the reader a picture and a frame time to forget; without it the last
    // checks would pass even if CloseFile kept them.
    ASSERT_TRUE(reader->DecodeVideo(-1));
    reader->CloseFile();
    EXPECT_EQ(reader->VideoStreamIndex(), -1);
    EXPECT_EQ(reader->FormatName(), "");
    EXPECT_EQ(reader->FileSize(), 0);
    EXPECT_LT(reader->GetFileInfo().Duration, 0);
    // Zero is a valid time, that of a first picture, so having no picture needs its own value.
    EXPECT_EQ(reader->FrameTime(), ff::kNoTime);
    EXPECT_FALSE(reader->Seek(0, 1));
    EXPECT_FALSE(reader->DecodeVideo(-1));
    ff::TRGBImage image;
    EXPECT_FALSE(reader->CopyToBitmap(image));
}

struct TBadCase {
    const char* Name;
    // A pointer to member, because the parameter table is built when tests are registered, before
    // the files exist. The test makes its own set and picks the path from it.
    std::string TBadFiles::*File;
    const char* Reason; // part of LastErrMsg
};

// Lets gtest print the case's name in place of the raw bytes of the struct. It is found by
// argument lookup, so it must stay in the namespace of TBadCase.
void PrintTo(const TBadCase& c, std::ostream* os) {
    *os << c.Name;
}

class BadFile : public ::testing::TestWithParam<TBadCase> {};

TEST_P(BadFile, IsRefusedWithAReason) {
    const TBadFiles files = MakeBadFiles();
    // A reference into files, which therefore has to live until the end of the test.
    const std::string& file = files.*GetParam().File;
    auto reader = ff::MakeDecoder();
    EXPECT_FALSE(reader->LoadFile(file));
    // The message must carry both the path and the reason, so that it makes sense when shown on
    // its own.
    EXPECT_NE(reader->LastErrMsg().find(file), std::string::npos) << reader->LastErrMsg();
    EXPECT_NE(reader->LastErrMsg().find(GetParam().Reason), std::string::npos) << reader->LastErrMsg();
    // From here on the refused reader has to behave like one that was never given a file.
    EXPECT_EQ(reader->VideoStreamIndex(), -1);
    EXPECT_FALSE(reader->DecodeVideo(-1));
    EXPECT_FALSE(reader->Seek(0, 0));
    // The checks above are EXPECTs, which carry on after a failure, so the folder is removed in
    // that case too.
    std::filesystem::remove_all(files.Folder);
}

// The reasons are fragments of the messages. Folder passes the directory itself as the file to
// load.
INSTANTIATE_TEST_SUITE_P(Files, BadFile,
                         ::testing::Values(TBadCase{"Missing", &TBadFiles::Missing,
                                                    "No such file or directory"},
                                           TBadCase{"Empty", &TBadFiles::Empty, "is empty"},
                                           TBadCase{"Text", &TBadFiles::TextAsMp4, "Invalid data found"},
                                           TBadCase{"Truncated", &TBadFiles::TruncatedMp4, "Cannot"},
                                           TBadCase{"Folder", &TBadFiles::Folder, "Cannot open"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ReaderFacts, CutShortFileGivesThePicturesItHas) {
    const TBadFiles files = MakeBadFiles();
    auto reader = ff::MakeDecoder();
    ASSERT_TRUE(reader->LoadFile(files.CutShortMp4)) << reader->LastErrMsg();
    EXPECT_NEAR(reader->GetFileInfo().Duration, 4'000'000, 150'000) << "as its header claims";
    int pictures = 0;
    while (reader->DecodeVideo(-1))
        ++pictures;
    // Four seconds at 25 pictures a second make 100, so a cut file must give fewer than that but
    // more than a token few.
    EXPECT_GT(pictures, 10);
    EXPECT_LT(pictures, 100);
    // A key frame whose data is missing cannot be shown; a seek there fails or decodes nothing.
    if (reader->Seek(3'500'000, 1))
        reader->DecodeVideo(-1);
    // Going back to the start must work whatever the seek into the missing part did; a failed seek
    // may not leave the reader stuck.
    ASSERT_TRUE(reader->Seek(0, 1)) << reader->LastErrMsg();
    EXPECT_TRUE(reader->DecodeVideo(-1));
    std::filesystem::remove_all(files.Folder);
}

TEST(ReaderFacts, NoiseNeverCrashes) {
    const TBadFiles files = MakeBadFiles();
    auto reader = ff::MakeDecoder();
    // Random bytes may or may not be taken for a video, and both outcomes are accepted. A refusal
    // only has to come with a message.
    if (reader->LoadFile(files.NoiseAsMpg)) {
        ff::TRGBImage image;
        for (int flags : {0, 1, 2, 4}) {
            // Flag 2 seeks by byte, so its target is an offset into the file; the other flags take
            // a time, here one second.
            reader->Seek(flags == 2 ? 30'000 : 1'000'000, flags);
            // At most five pictures per seek keep the test short however much the decoder makes of
            // the noise.
            for (int i = 0; i < 5 && reader->DecodeVideo(-1); ++i)
                reader->CopyToBitmap(image);
        }
    } else {
        EXPECT_FALSE(reader->LastErrMsg().empty());
    }
    std::filesystem::remove_all(files.Folder);
}

TEST(ReaderFacts, UnknownForcedFormatIsNamed) {
    auto reader = ff::MakeDecoder();
    EXPECT_FALSE(reader->LoadFile(ContainerFixture(ContainerCases().front()), "no_such_format"));
    EXPECT_NE(reader->LastErrMsg().find("no_such_format"), std::string::npos) << reader->LastErrMsg();
}

TEST(ReaderFacts, ForcedFormatIsUsed) {
    auto reader = ff::MakeDecoder();
    ASSERT_TRUE(reader->LoadFile(RawH264Fixture(), "h264")) << reader->LastErrMsg();
    EXPECT_EQ(reader->FormatName(), "h264");
    // A wrong forced format fails instead of guessing.
    EXPECT_FALSE(reader->LoadFile(ContainerFixture(ContainerCases().front()), "mpegts"));
}

TEST(ReaderFacts, ProtocolLookingNameIsALocalFile) {
    const TBadFiles files = MakeBadFiles();
    // FFmpeg reads a leading "concat:" as a protocol. Here the folder comes first; the relative
    // name further down begins with the prefix and is the harder case.
    const std::string name = files.Folder + "/concat:x.mp4";
    std::filesystem::copy_file(ContainerFixture(ContainerCases().front()), name);
    auto reader = ff::MakeDecoder();
    EXPECT_TRUE(reader->LoadFile(name)) << reader->LastErrMsg();
    const auto before = std::filesystem::current_path();
    // The current folder belongs to the whole process, so it has to be put back before other tests
    // run.
    std::filesystem::current_path(files.Folder);
    EXPECT_TRUE(reader->LoadFile("concat:x.mp4")) << reader->LastErrMsg();
    // Taken as a local path this names no file, so loading fails; it must not be opened as a
    // network address.
    EXPECT_FALSE(reader->LoadFile("http://127.0.0.1:9/x.mp4"));
    // Must come before the removal, or the process would be left standing in a deleted folder.
    std::filesystem::current_path(before);
    std::filesystem::remove_all(files.Folder);
}

} // namespace
