// A file whose stamps were damaged: one picture and one sound packet claim a time minutes past the
// file's end; or a picture that claims hours in a file whose stated length a made-up stream
// stretched further still. A job times them after the packets before them instead of filling the
// gap, so it ends soon with a clip as long as the source.
#include "TranscoderMedia.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

using namespace transcoder_test;

namespace {

constexpr uint32_t kDamagedStamp = 300'000; // ms: five minutes into a three-second file
constexpr int kDamagedTag = 40;             // of each kind, well inside the file

// A copy of the numbered FLV clip whose 40th picture tag and 40th sound tag carry kDamagedStamp.
std::string ClipWithDamagedStamps(const std::string& folder) {
    std::ifstream in(NumberedClip("flv"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int audioTags = 0, videoTags = 0;
    // Header (9 bytes) and the first previous-tag size (4); each tag: kind, size (3), stamp (3),
    // stamp's high byte, stream id (3), data, then the previous-tag size (4).
    for (size_t at = 13; at + 11 <= bytes.size();) {
        const auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[at + i]); };
        const size_t size = (byte(1) << 16) | (byte(2) << 8) | byte(3);
        int* count = byte(0) == 8 ? &audioTags : byte(0) == 9 ? &videoTags : nullptr;
        if (count && ++*count == kDamagedTag) {
            bytes[at + 4] = static_cast<char>(kDamagedStamp >> 16);
            bytes[at + 5] = static_cast<char>(kDamagedStamp >> 8);
            bytes[at + 6] = static_cast<char>(kDamagedStamp);
            bytes[at + 7] = 0;
        }
        at += 11 + size + 4;
    }
    EXPECT_GE(audioTags, kDamagedTag);
    EXPECT_GE(videoTags, kDamagedTag);
    const std::string name = folder + "/damaged_stamps.flv";
    std::ofstream(name, std::ios::binary) << bytes;
    return name;
}

struct TStampJob {
    const char* Name;
    const char* Output;
    const char* Options;
};
void PrintTo(const TStampJob& job, std::ostream* os) {
    *os << job.Name;
}

class DamagedStamps : public testing::TestWithParam<TStampJob> {};

TEST_P(DamagedStamps, TheJobEndsWithAClipAsLongAsTheSource) {
    const std::string folder = TempFolder("stamps");
    const std::string input = ClipWithDamagedStamps(folder);
    const std::string output = folder + "/" + GetParam().Output;
    const TJobResult result = RunJob(input, "", output, GetParam().Options);
    ASSERT_TRUE(result.Error.empty()) << result.Error;
    ASSERT_TRUE(result.Task.Completed) << result.Task.ErrorText;
    EXPECT_NEAR(Seconds(Probe(output, "format")["duration"]), 3.0, 0.5);
    EXPECT_NEAR(CountFrames(output, "v"), 3 * kFps, 3);
    std::filesystem::remove_all(folder);
}

// One second of MPEG-PS whose 13th picture claims to be shown 20000 s (5.5 h) in, with a third
// stream of a kind the reader cannot tell (raw pictures) 40000 s in: the file states a length of
// 11 h, its picture and sound streams one second each.
std::string MpegWithAStreamClaimingHours() {
    return MediaFixture("stream_claiming_hours.mpeg",
                        "-f lavfi -i testsrc2=size=160x120:rate=25:duration=1 "
                        "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 "
                        "-itsoffset 40000 -f lavfi -i color=black:size=16x16:rate=1:duration=1 "
                        "-map 0:v -map 1:a -map 2:v -fps_mode:v:1 passthrough -c:v:0 mpeg1video -g 10 "
                        "-c:v:1 rawvideo -pix_fmt:v:1 gray -c:a mp2 "
                        "-bsf:v:0 'setts=pts=if(eq(N\\,12)\\,PTS+20000*90000\\,PTS)'");
}

TEST(DamagedStampsInAStretchedFile, AReencodingEndsWithAClipAsLongAsTheSource) {
    const std::string input = MpegWithAStreamClaimingHours();
    ASSERT_GT(Seconds(Probe(input, "format")["duration"]), 30000.0); // the damage the job must see through
    const std::string folder = TempFolder("stretched");
    const std::string output = folder + "/out.mp4";
    const TJobResult result = RunJob(input, "", output, " -c:v mpeg4 -c:a aac");
    ASSERT_TRUE(result.Error.empty()) << result.Error;
    ASSERT_TRUE(result.Task.Completed) << result.Task.ErrorText;
    EXPECT_NEAR(Seconds(Probe(output, "format")["duration"]), 1.0, 0.3);
    EXPECT_NEAR(CountFrames(output, "v"), kFps, 3);
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Jobs, DamagedStamps,
                         testing::Values(TStampJob{"reencode", "out.mp4", " -c:v mpeg4 -c:a aac"},
                                         TStampJob{"copy", "out.flv", " -c copy"}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
