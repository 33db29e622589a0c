// A file whose stamps were damaged: one picture and one sound packet claim a time minutes past the
// file's end. A job times them after the packets before them instead of filling the gap, so it
// ends soon with a clip as long as the source.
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

INSTANTIATE_TEST_SUITE_P(Jobs, DamagedStamps,
                         testing::Values(TStampJob{"reencode", "out.mp4", " -c:v mpeg4 -c:a aac"},
                                         TStampJob{"copy", "out.flv", " -c copy"}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
