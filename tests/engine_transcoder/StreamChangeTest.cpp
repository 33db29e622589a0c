// Recordings whose streams change shape mid-file (a broadcast recording split and joined again by
// the recorder): the pictures change size, the sound its rate and layout. Re-encoded, every picture
// reaches the output at the encoder's size and the sound goes on.
#include "MediaFixtures.h"
#include "TranscoderMedia.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

using namespace transcoder_test;

namespace {

constexpr int kPartFrames = 50; // 2 s at 25 fps

struct TStreamChange {
    const char* Name;
    const char* FirstSize;
    const char* SecondSize;
    int FirstRate; // sound
    int SecondRate;
    const char* FirstLayout;
    const char* SecondLayout;
};

const TStreamChange kChanges[] = {
    {"SmallerPicturesAndSound", "320x240", "320x180", 48000, 44100, "stereo", "mono"},
    {"NarrowerPictures", "640x360", "480x360", 44100, 44100, "stereo", "stereo"},
    {"LargerPictures", "320x180", "320x240", 44100, 48000, "mono", "stereo"},
};

// One part of the recording: numbered pictures from `firstFrame` on, a tone, times following the
// part before.
std::string Part(const TStreamChange& change, int part) {
    const int firstFrame = part * kPartFrames;
    const char* size = part == 0 ? change.FirstSize : change.SecondSize;
    const int rate = part == 0 ? change.FirstRate : change.SecondRate;
    const char* layout = part == 0 ? change.FirstLayout : change.SecondLayout;
    const std::string name =
        std::string("part") + std::to_string(part) + "_" + size + "_" + std::to_string(rate) + layout + ".ts";
    return MediaFixture(name, "-f lavfi -i \"nullsrc=s=" + std::string(size) +
                                  ":r=25:d=2,geq=lum='16+3*mod(N+" + std::to_string(firstFrame) +
                                  "\\,70)':cb=128:cr=128\" -f lavfi -i \"sine=frequency=440:sample_rate=" +
                                  std::to_string(rate) +
                                  ":duration=2\" -c:v libx264 -pix_fmt yuv420p -g 25 " + "-c:a aac -ac " +
                                  (std::string(layout) == "mono" ? "1" : "2") + " -output_ts_offset " +
                                  std::to_string(10 + 2 * part));
}

// The two parts byte after byte, as a recorder joins them.
std::string Joined(const TStreamChange& change, const std::string& folder) {
    const std::string joined = folder + "/joined.ts";
    std::ofstream out(joined, std::ios::binary);
    for (int part = 0; part < 2; ++part) {
        std::ifstream in(Part(change, part), std::ios::binary);
        out << in.rdbuf();
    }
    return joined;
}

// The sizes of the decoded pictures of the file's video, as "WxH".
std::set<std::string> PictureSizes(const std::string& file) {
    const std::string text = CommandOutput("ffprobe -v error -select_streams v:0 -show_entries "
                                           "frame=width,height -of csv=p=0:s=x '" +
                                           file + "' 2>/dev/null");
    std::set<std::string> sizes;
    for (const std::string& line : Lines(text)) {
        const size_t last = line.find_last_of("0123456789");
        if (last != std::string::npos)
            sizes.insert(line.substr(0, last + 1));
    }
    return sizes;
}

class StreamChange : public testing::TestWithParam<TStreamChange> {};

TEST_P(StreamChange, RecodeKeepsTheEncoderSizeAndBothParts) {
    const TStreamChange& change = GetParam();
    const std::string folder = TempFolder(std::string("change_") + change.Name);
    const std::string joined = Joined(change, folder);
    const std::string ours = folder + "/ours.mp4";
    const TJobResult result = RunJob(joined, "", ours, " -c:v libx264 -c:a aac");
    ASSERT_EQ(result.Error, "");
    ASSERT_TRUE(result.Task.Completed) << result.Task.ErrorText;

    EXPECT_EQ(PictureSizes(ours), std::set<std::string>{change.FirstSize});
    EXPECT_EQ(FrameOfLevel(MeanLuma(ours, 0)), 0);
    EXPECT_EQ(FrameOfLevel(MeanLuma(ours, kPartFrames)), kPartFrames);
    EXPECT_NEAR(CountFrames(ours, "v"), 2 * kPartFrames, 1);

    const std::string theirs = folder + "/theirs.mp4";
    CommandOutput("ffmpeg -nostdin -v error -y -i '" + joined + "' -c:v libx264 -c:a aac '" + theirs + "'");
    const double frame = 1.0 / kFps + 1e-3; // one frame, and what the decimal texts round
    EXPECT_NEAR(Seconds(Probe(ours, "v")["duration"]), Seconds(Probe(theirs, "v")["duration"]), frame);
    EXPECT_NEAR(Seconds(Probe(ours, "a")["duration"]), Seconds(Probe(theirs, "a")["duration"]), frame);
    EXPECT_EQ(Probe(ours, "a")["sample_rate"], std::to_string(change.FirstRate));
}

INSTANTIATE_TEST_SUITE_P(Recordings, StreamChange, testing::ValuesIn(kChanges),
                         [](const testing::TestParamInfo<TStreamChange>& info) { return info.param.Name; });

} // namespace
