// Sound against pictures in re-encoded clips: a source with a click at every whole second and
// numbered pictures, cut where a picture starts and between two pictures, into every format with
// the codecs the program offers. Each click must sound within 15 ms (median) of the picture of
// its second, and the clip must open with the marked picture.
#include "MediaFixtures.h"
#include "TranscoderMedia.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using namespace transcoder_test;

namespace {

constexpr int kRate = 44100;

std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

// 6 s of numbered 160x120 pictures at `fps` and silence with a 10 ms click at each whole second,
// sound kept as PCM so the source itself adds no delay.
std::string ClickClip(int fps) {
    return MediaFixture(
        "clicks_" + std::to_string(fps) + "fps.mkv",
        "-f lavfi -i \"nullsrc=s=160x120:r=" + std::to_string(fps) +
            ":d=6,geq=lum='16+3*mod(N\\,70)':cb=128:cr=128\" "
            "-f lavfi -i \"aevalsrc='0.8*sin(2*PI*1000*t)*lt(mod(t\\,1)\\,0.01)':s=44100:d=6\" "
            "-c:v libx264 -pix_fmt yuv420p -g " +
            std::to_string(fps) + " -c:a pcm_s16le");
}

// Output times of the clicks: the sound decoded on the file's own clock (silence put in front
// when it starts after 0), each click where it first rises above a third of full scale.
std::vector<double> ClickTimes(const std::string& file) {
    const std::string pcm = CommandOutput("ffmpeg -nostdin -v error -copyts -i " + Quoted(file) +
                                          " -map 0:a:0 -af aresample=async=1:first_pts=0 -ac 1 -ar " +
                                          std::to_string(kRate) + " -f s16le - 2>/dev/null");
    std::vector<double> clicks;
    const size_t count = pcm.size() / 2;
    int64_t last = -kRate;
    for (size_t i = 0; i < count; ++i) {
        int16_t sample;
        std::memcpy(&sample, pcm.data() + 2 * i, 2);
        if (std::abs(sample) > 32767 / 3 && int64_t(i) - last > kRate / 2) {
            clicks.push_back(double(i) / kRate);
            last = int64_t(i);
        }
    }
    return clicks;
}

struct Picture {
    double Time;
    int Number; // modulo 70
};

std::vector<Picture> Pictures(const std::string& file) {
    std::vector<std::string> times = Lines(
        CommandOutput("ffprobe -v error -select_streams v:0 -show_entries frame=best_effort_timestamp_time "
                      "-of csv=p=0 " +
                      Quoted(file) + " 2>/dev/null"));
    // A frame's side data may add an empty line after it.
    times.erase(std::remove(times.begin(), times.end(), std::string()), times.end());
    const std::string pixels = CommandOutput("ffmpeg -nostdin -v error -i " + Quoted(file) +
                                             " -map 0:v:0 -vsync passthrough -s 16x12 -pix_fmt yuv420p "
                                             "-f rawvideo - 2>/dev/null");
    const size_t frameBytes = 16 * 12 * 3 / 2;
    std::vector<Picture> pictures;
    for (size_t i = 0; i < times.size() && (i + 1) * frameBytes <= pixels.size(); ++i) {
        double sum = 0;
        for (size_t b = 0; b < 16 * 12; ++b)
            sum += static_cast<unsigned char>(pixels[i * frameBytes + b]);
        pictures.push_back({Seconds(times[i]), FrameOfLevel(sum / (16 * 12))});
    }
    return pictures;
}

struct SyncCase {
    const char* Format;
    const char* Options;
};
void PrintTo(const SyncCase& row, std::ostream* os) {
    *os << row.Format << row.Options;
}

// Every format with each sound codec it offers (the picture codec matters little to timing).
const SyncCase kSyncCases[] = {
    {"avi", " -c:v libxvid -c:a libmp3lame"}, {"avi", " -c:v mpeg4 -c:a ac3"},
    {"flv", " -c:v libx264 -c:a libmp3lame"}, {"mkv", " -c:v libx264 -c:a libmp3lame"},
    {"mov", " -c:v libx264 -c:a libmp3lame"}, {"mp4", " -c:v libx264 -c:a libmp3lame"},
    {"mpeg", " -c:v mpeg1video -c:a ac3"},    {"wmv", " -c:v wmv2 -c:a libmp3lame"},
};

class LipSync : public testing::TestWithParam<SyncCase> {};

// Median of (click time - time of the picture of that second), in seconds; late sound is positive.
double MedianOffset(const std::string& file, int fps, int firstFrame) {
    const std::vector<double> clicks = ClickTimes(file);
    const std::vector<Picture> pictures = Pictures(file);
    EXPECT_FALSE(pictures.empty());
    EXPECT_GE(clicks.size(), 2u);
    if (pictures.empty())
        return 1e9;
    EXPECT_EQ(pictures[0].Number, firstFrame % 70);
    std::vector<double> offsets;
    for (double click : clicks) {
        // The source second of this click, from the output's first picture and its time.
        const double sourceTime = double(firstFrame) / fps + click - pictures[0].Time;
        const int second = static_cast<int>(std::lround(sourceTime));
        const int number = (second * fps) % 70;
        auto best = pictures.end();
        for (auto p = pictures.begin(); p != pictures.end(); ++p)
            if (p->Number == number &&
                (best == pictures.end() || std::abs(p->Time - click) < std::abs(best->Time - click)))
                best = p;
        if (best != pictures.end())
            offsets.push_back(click - best->Time);
    }
    if (offsets.empty())
        return 1e9;
    std::sort(offsets.begin(), offsets.end());
    return offsets[offsets.size() / 2];
}

TEST_P(LipSync, ClicksSoundWithTheirPictures) {
    const SyncCase& row = GetParam();
    const std::string folder = TempFolder("lipsync");
    // The cut builder's form: the input seek to a second, the rest as an output seek.
    const struct {
        const char* Name;
        const char* Skip;
        int FirstFrame;
    } marks[] = {{"on a picture", " -ss 0.52", 38}, {"between pictures", " -ss 0.50", 38}};
    for (const auto& mark : marks) {
        SCOPED_TRACE(mark.Name);
        const std::string out = folder + "/clip" + std::string(mark.Skip).substr(5) + "." + row.Format;
        const TJobResult job = RunJob(ClickClip(kFps), " -ss 1", out,
                                      std::string(row.Options) + " -r 25 -ar 44100" + mark.Skip + " -t 3");
        ASSERT_EQ(job.Error, "");
        ASSERT_TRUE(job.Task.Completed) << job.Task.ErrorText;
        const double offset = MedianOffset(out, kFps, mark.FirstFrame);
        EXPECT_LE(std::abs(offset), 0.015) << "sound " << offset * 1000 << " ms late";
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, LipSync, testing::ValuesIn(kSyncCases), [](const auto& info) {
    return std::string(info.param.Format) + "_" + std::to_string(info.index);
});

// The click source in `container` with the sound compressed as such files carry it.
std::string CompressedClickClip(const std::string& container, const std::string& soundCodec) {
    return MediaFixture("clicks_" + soundCodec + "." + container,
                        "-i " + Quoted(ClickClip(kFps)) + " -c:v copy -c:a " + soundCodec + " -ar 44100");
}

class LipSyncAviCopy : public testing::TestWithParam<std::pair<const char*, const char*>> {};

// AVI plays each stream from its first packet: a copy must start the sound with the clip's first
// picture (the key picture before the mark), as in the source. The sound packet playing when that
// picture is decoded is often stored before it (Matroska, FLV).
TEST_P(LipSyncAviCopy, KeepsTheSourcesSync) {
    const std::string source = CompressedClickClip(GetParam().first, GetParam().second);
    const double before = MedianOffset(source, kFps, 0);
    const std::string out = TempFolder("lipsynccopy") + "/clip.avi";
    const TJobResult job = RunJob(source, " -ss 1.3", out, " -c copy -t 3");
    ASSERT_EQ(job.Error, "");
    ASSERT_TRUE(job.Task.Completed) << job.Task.ErrorText;
    const double offset = MedianOffset(out, kFps, kFps); // the key picture of 1 s opens the clip
    // A copy starts on a whole sound packet (MP3: 26 ms), the one nearest to the first picture.
    EXPECT_LE(std::abs(offset - before), 0.015)
        << "sound " << offset * 1000 << " ms late, in the source " << before * 1000 << " ms";
}

INSTANTIATE_TEST_SUITE_P(Sources, LipSyncAviCopy,
                         testing::Values(std::make_pair("ts", "mp2"), std::make_pair("mkv", "libmp3lame"),
                                         std::make_pair("flv", "libmp3lame")),
                         [](const auto& info) { return std::string(info.param.first); });

} // namespace
