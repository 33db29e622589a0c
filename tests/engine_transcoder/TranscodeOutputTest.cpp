// What a finished task wrote: the cut builder's two option texts as they stand, the requested
// codecs, sizes and rates in every output container, and the exact first picture and length of
// a re-encoded clip taken from every input container.
#include "MediaFixtures.h"
#include "TranscoderMedia.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace transcoder_test;

namespace {

constexpr double kFrame = 1.0 / kFps;

std::string LongNumberedClip() {
    // 26 s with a key frame every second: room for the builder's examples (-ss 10.5 -t 14.5).
    return MediaFixture(
        "numbered_26s.mp4",
        "-f lavfi -i \"nullsrc=s=320x240:r=25:d=26,geq=lum='16+3*mod(N\\,70)':cb=128:cr=128\" "
        "-f lavfi -i \"sine=frequency=440:sample_rate=48000:duration=26\" "
        "-c:v libx264 -pix_fmt yuv420p -g 25 -c:a aac");
}

TEST(BuilderExamples, FastCutCopiesFromTheKeyFrameBeforeTheStart) {
    const std::string out = TempFolder("fastcut") + "/trip_clip001.mp4";
    const TJobResult result = RunJob(LongNumberedClip(), " -ss 10.5", out, " -c copy -t 14.5");
    ASSERT_EQ(result.Error, "");
    EXPECT_TRUE(result.Task.Completed);
    EXPECT_FALSE(result.Task.Failed);
    EXPECT_EQ(Probe(out, "v")["codec_name"], "h264");
    EXPECT_EQ(Probe(out, "a")["codec_name"], "aac");
    EXPECT_NEAR(Seconds(Probe(out, "format")["duration"]), 14.5, 0.6);
    // The copy starts at the key frame at 10 s (picture 250), half a second before the mark.
    const int frames = CountFrames(out, "v");
    EXPECT_GE(frames, 14.5 * kFps);
    EXPECT_LE(frames, 15.0 * kFps + 1);
}

TEST(BuilderExamples, RecodeStartsOnTheMarkedPicture) {
    const std::string out = TempFolder("recode") + "/trip_clip001.mp4";
    const TJobResult result =
        RunJob(LongNumberedClip(), " -ss 8", out,
               " -c:v libx264 -b:v 1200k -r 25 -ar 44100 -b:a 128k -c:a libmp3lame -ac 2 "
               "-threads 4 -pix_fmt yuv420p -ss 2.5 -t 14.5");
    ASSERT_EQ(result.Error, "");
    EXPECT_TRUE(result.Task.Completed);
    auto video = Probe(out, "v");
    auto audio = Probe(out, "a");
    EXPECT_EQ(video["codec_name"], "h264");
    EXPECT_EQ(video["pix_fmt"], "yuv420p");
    EXPECT_EQ(video["r_frame_rate"], "25/1");
    EXPECT_EQ(audio["codec_name"], "mp3");
    EXPECT_EQ(audio["sample_rate"], "44100");
    EXPECT_EQ(audio["channels"], "2");
    EXPECT_NEAR(Seconds(video["duration"]), 14.5, kFrame);
    EXPECT_NEAR(Seconds(Probe(out, "format")["duration"]), 14.5, 0.1);
    EXPECT_NEAR(CountFrames(out, "v"), 14.5 * kFps, 0.5);
    // 10.5 s falls between pictures 262 and 263: the output starts with 263, as the ffmpeg
    // command's exact seek does. The grey levels repeat every 70 pictures.
    EXPECT_EQ(FrameOfLevel(MeanLuma(out, 0)), 263 % 70);
    EXPECT_EQ(FrameOfLevel(MeanLuma(out, 1)), 264 % 70);
}

// Every input container: a re-encode from the key frame at 1 s, skipping to 1.48 s, 1 s long.
class FromEachContainer : public testing::TestWithParam<const char*> {};

TEST_P(FromEachContainer, RecodeHasTheRequestedFormatFirstPictureAndLength) {
    const std::string container = GetParam();
    const std::string out = TempFolder("from-" + container) + "/clip.mp4";
    const TJobResult result =
        RunJob(NumberedClip(container), " -ss 1", out,
               " -c:v libx264 -b:v 300k -r 25 -s 160x120 -ar 22050 -b:a 64k -c:a aac -ac 1 "
               "-pix_fmt yuv420p -ss 0.48 -t 1");
    ASSERT_EQ(result.Error, "");
    ASSERT_TRUE(result.Task.Completed) << result.Task.ErrorText;
    auto video = Probe(out, "v");
    EXPECT_EQ(video["width"], "160");
    EXPECT_EQ(video["height"], "120");
    EXPECT_EQ(video["r_frame_rate"], "25/1");
    EXPECT_NEAR(Seconds(video["duration"]), 1.0, kFrame);
    EXPECT_EQ(CountFrames(out, "v"), kFps);
    const std::string source = NumberedClip(container);
    EXPECT_EQ(FrameOfLevel(MeanLuma(out, 0)), SourceFrameAt(source, 1.48));
    EXPECT_EQ(FrameOfLevel(MeanLuma(out, 24)), SourceFrameAt(source, 1.48 + 24.0 / kFps));
    if (container != "h264") {
        auto audio = Probe(out, "a");
        EXPECT_EQ(audio["codec_name"], "aac");
        EXPECT_EQ(audio["sample_rate"], "22050");
        EXPECT_EQ(audio["channels"], "1");
        EXPECT_NEAR(Seconds(audio["duration"]), 1.0, 0.05);
    }
}

// Every input container: a fast cut from a key frame keeps the codecs and the length.
TEST_P(FromEachContainer, StreamCopyKeepsCodecsAndLength) {
    const std::string container = GetParam();
    const std::string source = NumberedClip(container);
    const std::string out = TempFolder("copy-" + container) + "/clip." + container;
    const TJobResult result = RunJob(source, " -ss 1.1", out, " -c copy -t 1");
    ASSERT_EQ(result.Error, "");
    ASSERT_TRUE(result.Task.Completed) << result.Task.ErrorText;
    EXPECT_EQ(Probe(out, "v")["codec_name"], Probe(source, "v")["codec_name"]);
    EXPECT_EQ(Probe(out, "a")["codec_name"], Probe(source, "a")["codec_name"]);
    // From the key frame at 1 s (picture 25), a little before the mark at picture 27.5; MP4 and
    // MOV hide the lead-in with an edit list and show the mark's picture first.
    EXPECT_GE(CountFrames(out, "v"), kFps);
    EXPECT_LE(CountFrames(out, "v"), kFps + 6);
    EXPECT_GE(FrameOfLevel(MeanLuma(out, 0)), 25);
    EXPECT_LE(FrameOfLevel(MeanLuma(out, 0)), 28);
}

INSTANTIATE_TEST_SUITE_P(Containers, FromEachContainer,
                         testing::Values("mp4", "avi", "mkv", "mov", "flv", "mpeg", "wmv", "ts", "h264"));

struct OutputFormat {
    const char* extension;
    const char* options;
    const char* videoCodec;
    const char* audioCodec;
};
void PrintTo(const OutputFormat& row, std::ostream* os) {
    *os << row.extension;
}

// The seven formats of the encoding settings, with their usual codecs.
const OutputFormat kOutputFormats[] = {
    {"avi", " -c:v mpeg4 -c:a libmp3lame", "mpeg4", "mp3"},
    {"flv", " -c:v flv -c:a libmp3lame -ar 44100", "flv1", "mp3"},
    {"mkv", " -c:v libx264 -c:a libvorbis -pix_fmt yuv420p", "h264", "vorbis"},
    {"mov", " -c:v libx264 -c:a aac -pix_fmt yuv420p", "h264", "aac"},
    {"mp4", " -c:v libx264 -c:a aac -pix_fmt yuv420p", "h264", "aac"},
    {"mpeg", " -c:v mpeg1video -c:a mp2", "mpeg1video", "mp2"},
    {"wmv", " -c:v wmv2 -c:a wmav2", "wmv2", "wmav2"},
};

class IntoEachContainer : public testing::TestWithParam<OutputFormat> {};

TEST_P(IntoEachContainer, WritesTheRequestedCodecsAndLength) {
    const OutputFormat& format = GetParam();
    const std::string out = TempFolder("into") + "/clip." + format.extension;
    const TJobResult result =
        RunJob(NumberedClip("mp4"), " -ss 1", out, std::string(format.options) + " -b:v 400k -r 25 -t 1.2");
    ASSERT_EQ(result.Error, "");
    ASSERT_TRUE(result.Task.Completed) << result.Task.ErrorText;
    EXPECT_EQ(Probe(out, "v")["codec_name"], format.videoCodec);
    EXPECT_EQ(Probe(out, "a")["codec_name"], format.audioCodec);
    EXPECT_EQ(CountFrames(out, "v"), 30);
    EXPECT_EQ(FrameOfLevel(MeanLuma(out, 0)), 25);
}

INSTANTIATE_TEST_SUITE_P(Formats, IntoEachContainer, testing::ValuesIn(kOutputFormats),
                         [](const auto& info) { return std::string(info.param.extension); });

} // namespace
