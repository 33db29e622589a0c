// The places where the ffmpeg command itself goes wrong, and what the transcoder does instead.
#include "MediaFixtures.h"
#include "TranscoderMedia.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

using namespace transcoder_test;

namespace {

// Test names from a text: its letters and digits, with the row number to keep them apart.
std::string RowName(const std::string& text, size_t index) {
    std::string name;
    for (char c : text)
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
    // The options " -c:v wmv1" in row 2 become "cvwmv1_2". GoogleTest accepts only letters, digits
    // and underscores in these names, so spaces, colons and dashes have to go.
    return name + "_" + std::to_string(index);
}

// Gives one line per video packet, in file order, holding its pts in units of the stream's time
// base rather than in seconds. The result is empty if the command cannot be started.
std::string PacketTimes(const std::string& file) {
    std::string text;
    const std::string command =
        "ffprobe -v error -select_streams v:0 -show_entries packet=pts -of csv=p=0 '" + file +
        "' 2>/dev/null";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[64];
        // fgets keeps the newline and returns a longer line in pieces, so appending them restores
        // the output unchanged.
        while (fgets(line, sizeof line, pipe))
            text += line;
        pclose(pipe);
    }
    return text;
}

// Decodes the whole file and throws the pictures away. ffmpeg reports on stderr, which 2>&1 sends
// into the pipe, so a file that decodes without complaint gives an empty text.
std::string DecodeErrors(const std::string& file) {
    std::string text;
    const std::string command = "ffmpeg -nostdin -v error -i '" + file + "' -f null - 2>&1";
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[512];
        while (fgets(line, sizeof line, pipe))
            text += line;
        pclose(pipe);
    }
    return text;
}

TEST(DoBetter, RawStreamWithoutTimesIsCutWhereAsked) {
    const std::string folder = TempFolder("raw");
    // At 25 pictures a second the mark at 1 s is picture 25. Re-encoding can start on any picture,
    // so the count must be exact.
    const TJobResult recode =
        RunJob(NumberedClip("h264"), " -ss 1", folder + "/recode.mp4", " -c:v libx264 -t 1");
    ASSERT_EQ(recode.Error, "");
    ASSERT_TRUE(recode.Task.Completed) << recode.Task.ErrorText;
    EXPECT_EQ(CountFrames(folder + "/recode.mp4", "v"), kFps);
    EXPECT_EQ(FrameOfLevel(MeanLuma(folder + "/recode.mp4", 0)), 25);

    // The mark at 1.5 s falls inside a group of pictures. A copy cannot begin there, as the
    // pictures would lack the ones they refer to.
    const TJobResult copy = RunJob(NumberedClip("h264"), " -ss 1.5", folder + "/copy.h264", " -c copy -t 1");
    ASSERT_EQ(copy.Error, "");
    ASSERT_TRUE(copy.Task.Completed) << copy.Task.ErrorText;
    // Only a lower bound: the pictures between the key frame and the mark come on top of the
    // second asked for.
    EXPECT_GE(CountFrames(folder + "/copy.h264", "v"), kFps);
    EXPECT_EQ(FrameOfLevel(MeanLuma(folder + "/copy.h264", 0)), 25); // from the key frame before
}

TEST(DoBetter, StartBetweenTwoPicturesIsWrittenOnce) {
    const std::string out = TempFolder("between") + "/clip.mp4";
    // The two seeks add up to 1.02 s, between picture 25 (1.00 s) and picture 26 (1.04 s), so the
    // clip opens with 26.
    const TJobResult result = RunJob(NumberedClip("mp4"), " -ss 1", out, " -c:v libx264 -r 25 -ss 0.02 -t 1");
    ASSERT_EQ(result.Error, "");
    ASSERT_TRUE(result.Task.Completed);
    EXPECT_EQ(FrameOfLevel(MeanLuma(out, 0)), 26);
    // At a fixed rate the opening picture could also fill the second slot; seeing 27 here rules
    // out that repeat.
    EXPECT_EQ(FrameOfLevel(MeanLuma(out, 1)), 27);
    EXPECT_EQ(CountFrames(out, "v"), kFps);
}

// MPEG-TS and MPEG-PS have no index: an exact start inside a group of pictures.
class ExactStartWithoutIndex : public testing::TestWithParam<const char*> {};

TEST_P(ExactStartWithoutIndex, DecodesFromTheKeyFrameBefore) {
    const std::string out = TempFolder("noindex") + "/clip.mp4";
    const TJobResult result = RunJob(NumberedClip(GetParam(), 50), " -ss 1.48", out, " -c:v libx264 -t 1");
    ASSERT_EQ(result.Error, "");
    ASSERT_TRUE(result.Task.Completed);
    // 1.48 s * 25 = picture 37. Checking four in a row also catches a picture lost or repeated
    // just after the start.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(FrameOfLevel(MeanLuma(out, i)), 37 + i) << "picture " << i;
}

INSTANTIATE_TEST_SUITE_P(Containers, ExactStartWithoutIndex, testing::Values("ts", "mpeg"));

TEST(DoBetter, AviWithMp3HasNoPictureHole) {
    const std::string out = TempFolder("avimp3") + "/clip.avi";
    const TJobResult result =
        RunJob(NumberedClip("mp4"), "", out, " -c:v mpeg4 -c:a libmp3lame -r 25 -ar 44100 -t 1");
    ASSERT_EQ(result.Error, "");
    ASSERT_TRUE(result.Task.Completed);
    // With -r 25 the packet times count picture slots, so a clip without a hole reads 0, 1, 2 and
    // so on; a skipped slot would show as a missing number.
    std::string expected;
    for (int i = 0; i < kFps; ++i)
        expected += std::to_string(i) + "\n";
    EXPECT_EQ(PacketTimes(out), expected);
    // The times alone would not reveal a wrong picture in the second slot, so its content is
    // checked too.
    EXPECT_EQ(FrameOfLevel(MeanLuma(out, 1)), 1);
}

// H.264 kept length-prefixed (MKV, FLV) copied into AVI gets start codes on the way.
class CopyIntoAvi : public testing::TestWithParam<const char*> {};

TEST_P(CopyIntoAvi, InsertsTheStartCodeFilter) {
    const std::string out = TempFolder("toavi") + "/clip.avi";
    const TJobResult result = RunJob(NumberedClip(GetParam()), "", out, " -c copy -t 2");
    ASSERT_EQ(result.Error, "");
    ASSERT_TRUE(result.Task.Completed) << result.Task.ErrorText;
    // Two seconds, and the pictures held back by B-frame reordering at the end.
    EXPECT_GE(CountFrames(out, "v"), 2 * kFps);
    EXPECT_LE(CountFrames(out, "v"), 2 * kFps + 3);
    // A frame count can be right for a stream that does not decode, for example one still
    // length-prefixed, so the decoder must also stay silent.
    EXPECT_EQ(DecodeErrors(out), "");
    EXPECT_EQ(FrameOfLevel(MeanLuma(out, 10)), 10);
}

INSTANTIATE_TEST_SUITE_P(Containers, CopyIntoAvi, testing::Values("mkv", "flv"));

// One encoder setup; the options leave out the frame size because the test brings in an odd one in
// two ways.
struct OddSize {
    const char* extension;
    const char* options;
};
// GoogleTest finds this by overload and uses it to show the row in its messages instead of the raw
// bytes of the struct.
void PrintTo(const OddSize& row, std::ostream* os) {
    *os << '"' << row.options << '"';
}

const OddSize kOddSizes[] = {
    {"mp4", " -c:v libx264 -pix_fmt yuv420p"},
    {"avi", " -c:v libxvid"},
    {"wmv", " -c:v wmv1"},
    {"wmv", " -c:v wmv2"},
};

class OddFrameSize : public testing::TestWithParam<OddSize> {};

// The odd size comes first from -s and then from the source itself. Both must lose one column and
// one row: 161x121 gives 160x120, 641x481 gives 640x480.
TEST_P(OddFrameSize, TakesTheNearestSizeBelow) {
    const std::string folder = TempFolder("odd");
    const TJobResult asked = RunJob(NumberedClip("mp4"), "", folder + "/asked." + GetParam().extension,
                                    std::string(GetParam().options) + " -s 161x121 -t 0.5");
    ASSERT_EQ(asked.Error, "");
    ASSERT_TRUE(asked.Task.Completed) << asked.Task.ErrorText;
    EXPECT_EQ(Probe(folder + "/asked." + GetParam().extension, "v")["width"], "160");
    EXPECT_EQ(Probe(folder + "/asked." + GetParam().extension, "v")["height"], "120");

    // yuv444p keeps colour at full resolution, which lets libx264 store odd dimensions; with
    // yuv420p it needs even ones.
    const std::string oddSource =
        MediaFixture("odd_641x481.mkv",
                     "-f lavfi -i testsrc2=size=641x481:rate=25:duration=1 -c:v libx264 -pix_fmt yuv444p");
    const TJobResult fromSource = RunJob(oddSource, "", folder + "/source." + GetParam().extension,
                                         std::string(GetParam().options) + " -t 0.5");
    ASSERT_EQ(fromSource.Error, "");
    ASSERT_TRUE(fromSource.Task.Completed) << fromSource.Task.ErrorText;
    EXPECT_EQ(Probe(folder + "/source." + GetParam().extension, "v")["width"], "640");
    EXPECT_EQ(Probe(folder + "/source." + GetParam().extension, "v")["height"], "480");
}

INSTANTIATE_TEST_SUITE_P(Encoders, OddFrameSize, testing::ValuesIn(kOddSizes),
                         [](const auto& info) { return RowName(info.param.options, info.index); });

// The fraction is of bytes, not of time, and is rounded down, so the cut may fall in the middle of
// a packet. The temporary stream closes at the end of its statement, so the copy is complete on
// return.
void CopyPart(const std::string& from, const std::string& to, double fraction) {
    std::ifstream in(from, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(to, std::ios::binary) << data.substr(0, static_cast<size_t>(data.size() * fraction));
}

TEST(DoBetter, TruncatedInputSaysItEndedEarly) {
    const std::string folder = TempFolder("truncated");
    CopyPart(NumberedClip("ts"), folder + "/half.ts", 0.5);
    const TJobResult result = RunJob(folder + "/half.ts", "", folder + "/clip.mp4", " -c:v libx264 -t 2.5");
    // Error stays empty although the task fails: the failure is reported through Task.
    ASSERT_EQ(result.Error, "");
    // A much shorter clip than asked is a failure that says where the source really ends.
    EXPECT_FALSE(result.Task.Completed);
    EXPECT_TRUE(result.Task.Failed);
    const std::string& text = result.Task.ErrorText;
    const size_t at = text.find("the source ends at ");
    // Must stop the test here, because the substr below would otherwise start from a meaningless
    // position.
    ASSERT_NE(at, std::string::npos) << text;
    // 19 is the length of the searched phrase, so the number starts right after it; stod stops at
    // the first character that does not belong to it.
    const double end = std::stod(text.substr(at + 19));
    // The clip written so far stays, and it ends where the text says.
    const int frames = CountFrames(folder + "/clip.mp4", "v");
    EXPECT_GT(frames, 10);
    // The clip starts at the source's beginning, so end time and picture count agree: an end at
    // 1.5 s gives 37.5, which allows 36 to 39 pictures.
    EXPECT_NEAR(end * kFps, frames, 2.0) << text;
    EXPECT_NE(text.find("of the requested 2.50 s were written"), std::string::npos) << text;
}

TEST(DoBetter, InputThatEndsBeforeTheStartFails) {
    const std::string folder = TempFolder("truncated");
    CopyPart(NumberedClip("ts"), folder + "/half.ts", 0.5);
    // The mark at 2.5 s lies beyond what the half file holds, so there is no picture to write.
    const TJobResult result =
        RunJob(folder + "/half.ts", " -ss 2.5", folder + "/clip.mp4", " -c:v libx264 -t 0.4");
    ASSERT_EQ(result.Error, "");
    EXPECT_FALSE(result.Task.Completed);
    EXPECT_TRUE(result.Task.Failed);
    EXPECT_NE(result.Task.ErrorText.find("input ended"), std::string::npos) << result.Task.ErrorText;
    // Unlike the shortened clip above, which stays, a task that wrote nothing must not leave its
    // output file behind.
    EXPECT_FALSE(std::filesystem::exists(folder + "/clip.mp4"));
}

} // namespace
