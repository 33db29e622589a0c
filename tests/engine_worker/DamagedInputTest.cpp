// Damaged files (a few bytes in a thousand changed, at a fixed seed, as failing disks and broken
// downloads do) cut by stream copy and re-encoded: every task ends Completed or Failed with a
// message, and this process goes on whatever the codec libraries do with them.
#include "MediaFixtures.h"
#include "TranscoderMedia.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>

using namespace transcoder_test;
namespace fs = std::filesystem;

namespace {

// A copy of `source` with 3 bytes in a thousand replaced, the first 2 KB (headers) left alone so
// the file still opens.
std::string Damaged(const std::string& source, const std::string& folder, unsigned seed) {
    std::ifstream in(source, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::mt19937 random(seed);
    std::uniform_int_distribution<size_t> where(std::min<size_t>(2048, bytes.size() - 1), bytes.size() - 1);
    std::uniform_int_distribution<int> value(0, 255);
    for (size_t n = bytes.size() * 3 / 1000; n > 0; --n)
        bytes[where(random)] = static_cast<char>(value(random));
    const std::string damaged = folder + "/damaged" + fs::path(source).extension().string();
    std::ofstream(damaged, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return damaged;
}

TEST(DamagedInput, EveryTaskEndsCompletedOrFailedWithAMessage) {
    for (const char* container : {"mp4", "mkv", "avi", "flv", "mpeg", "ts", "wmv"}) {
        for (unsigned seed : {1u, 2u}) {
            const std::string folder = TempFolder("damaged");
            const std::string input = Damaged(NumberedClip(container), folder, seed);
            for (const char* options : {" -c copy -t 2", " -c:v libx264 -c:a libmp3lame -t 2"}) {
                SCOPED_TRACE(std::string(container) + " seed " + std::to_string(seed) + options);
                const std::string output = folder + "/clip" + std::to_string(options[3] == 'c') + ".mkv";
                const TJobResult job = RunJob(input, " -ss 0.5", output, options);
                if (!job.Error.empty())
                    continue; // refused at once, with its reason: the file is too broken to open
                EXPECT_NE(job.Task.Completed, job.Task.Failed) << job.Task.ErrorText;
                if (job.Task.Failed) {
                    EXPECT_FALSE(job.Task.ErrorText.empty());
                }
            }
        }
    }
}

} // namespace
