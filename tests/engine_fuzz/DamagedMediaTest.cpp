// Seeded damage to small files of the seven containers the windows write: bits flipped at random
// after the first bytes. Whatever the damage, the reader ends with a picture or a clean error, the
// player opens and plays or fails to open, and a copy, an exact copy and a re-encoding job end
// with a file or an error, never with a crashed worker. Under the sanitizers any memory fault fails the test.
// Each case prints one line of outcomes, which bench/fuzz_media.sh counts over many seeds.
#include "MediaFixtures.h"
#include "engine/src/ComponentMakers.h"
#include "tests/engine_player/PlayerHarness.h"
#include "tests/engine_transcoder/TranscoderMedia.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>

namespace {

using namespace std::chrono_literals;

struct TContainer {
    const char* Extension;
    const char* Codecs;
};

void PrintTo(const TContainer& c, std::ostream* os) {
    *os << c.Extension;
}

const TContainer kContainers[] = {
    {"avi", "-c:v mpeg4 -c:a libmp3lame"},
    {"flv", "-c:v flv1 -c:a libmp3lame"},
    {"mkv", "-c:v libx264 -pix_fmt yuv420p -c:a aac"},
    {"mov", "-c:v libx264 -pix_fmt yuv420p -c:a aac"},
    {"mp4", "-c:v libx264 -pix_fmt yuv420p -c:a aac"},
    {"mpeg", "-c:v mpeg1video -c:a mp2"},
    {"wmv", "-c:v wmv2 -c:a wmav2"},
};

constexpr size_t kKeptHead = 64; // bytes left whole, so the container is mostly still recognised

// Seeds 1..ORVIA_FUZZ_SEEDS (2 by default) give the damaged copies of each file.
int SeedCount() {
    const char* text = std::getenv("ORVIA_FUZZ_SEEDS");
    const int count = text ? std::atoi(text) : 0;
    return count > 0 ? count : 2;
}

std::string Clean(const TContainer& container) {
    return MediaFixture(std::string("fuzz_source.") + container.Extension,
                        "-f lavfi -i testsrc2=size=160x120:rate=25:duration=1 "
                        "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=1 -g 10 " +
                            std::string(container.Codecs));
}

// A copy of `source` with bits flipped after its head: 1 % of them for odd seeds, 0.1 % for even.
std::string Damaged(const std::string& source, unsigned seed, const std::string& folder) {
    std::ifstream in(source, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::mt19937 random(seed);
    const size_t bits = (bytes.size() - kKeptHead) * 8;
    const size_t flips = seed % 2 ? bits / 100 : bits / 1000;
    std::uniform_int_distribution<size_t> where(kKeptHead * 8, bytes.size() * 8 - 1);
    for (size_t i = 0; i < flips; ++i) {
        const size_t bit = where(random);
        bytes[bit / 8] = static_cast<char>(bytes[bit / 8] ^ (1 << (bit % 8)));
    }
    const std::string name =
        folder + "/seed" + std::to_string(seed) + std::filesystem::path(source).extension().string();
    std::ofstream(name, std::ios::binary) << bytes;
    return name;
}

class DamagedMedia : public ::testing::TestWithParam<TContainer> {
protected:
    void SetUp() override { folder = TempFolder(std::string("fuzz-") + GetParam().Extension); }
    void TearDown() override {
        if (!HasFailure())
            std::filesystem::remove_all(folder);
    }

    void Outcome(unsigned seed, const char* what, const std::string& outcome) {
        std::printf("fuzz %s seed %u %s: %s\n", GetParam().Extension, seed, what, outcome.c_str());
    }

    std::string folder;
};

TEST_P(DamagedMedia, TheReaderGivesFactsAndAPictureOrAnError) {
    const std::string source = Clean(GetParam());
    for (int seed = 1; seed <= SeedCount(); ++seed) {
        SCOPED_TRACE(seed);
        const std::string file = Damaged(source, seed, folder);
        auto reader = ff::MakeDecoder();
        if (!reader->LoadFile(file)) {
            EXPECT_FALSE(reader->LastErrMsg().empty());
            Outcome(seed, "reader", "refused");
            continue;
        }
        reader->GetFileInfo();
        const int video = reader->VideoStreamIndex();
        reader->GetVideoStreamInfo(video);
        int pictures = 0;
        // The first picture (thumbnail) and one from the middle (a clip's thumbnail after a seek).
        for (const int64_t at : {int64_t{-1}, int64_t{500'000}}) {
            if (at >= 0 && !reader->Seek(at, 1))
                continue;
            ff::TRGBImage picture;
            if (!reader->DecodeVideo(-1) || !reader->CopyToBitmap(picture)) {
                EXPECT_FALSE(reader->LastErrMsg().empty());
                continue;
            }
            ASSERT_GT(picture.Width, 0);
            ASSERT_GT(picture.Height, 0);
            ASSERT_GE(picture.Pixels.size(), size_t(picture.Stride) * picture.Height);
            ++pictures;
        }
        Outcome(seed, "reader", std::to_string(pictures) + " pictures");
    }
}

TEST_P(DamagedMedia, ThePlayerPlaysItOrFailsToOpenIt) {
    const std::string source = Clean(GetParam());
    for (int seed = 1; seed <= SeedCount(); ++seed) {
        SCOPED_TRACE(seed);
        const std::string file = Damaged(source, seed, folder);
        TPlayerHarness h;
        ASSERT_TRUE(h.Player->Open(file, &h.Screen, false));
        ASSERT_TRUE(h.WaitFor([&] {
            return h.Events.Count(TRecordedEvent::FileOpen) + h.Events.Count(TRecordedEvent::OpenFailed) > 0;
        }));
        if (h.Events.Count(TRecordedEvent::OpenFailed) > 0) {
            EXPECT_EQ(h.Events.Count(TRecordedEvent::FileOpen), 0u);
            Outcome(seed, "player", "refused");
            continue;
        }
        h.Settle(1500ms); // the first seconds, or the end of what is left
        h.Player->Close(true);
        Outcome(seed, "player", std::to_string(h.Screen.Presented()) + " pictures shown");
    }
}

class DamagedMediaJob : public DamagedMedia {
protected:
    void Run(const char* what, const std::string& output, const std::string& options,
             const std::string& inputOptions = "") {
        const std::string source = Clean(GetParam());
        for (int seed = 1; seed <= SeedCount(); ++seed) {
            SCOPED_TRACE(seed);
            const std::string file = Damaged(source, seed, folder);
            const transcoder_test::TJobResult result = transcoder_test::RunJob(
                file, inputOptions, folder + "/" + std::to_string(seed) + output, options);
            if (!result.Error.empty()) {
                Outcome(seed, what, "refused");
                continue;
            }
            // A worker that a codec library takes down ends its task with "signal N".
            EXPECT_EQ(result.Task.ErrorText.find("signal"), std::string::npos) << result.Task.ErrorText;
            EXPECT_TRUE(result.Task.Completed || result.Task.Failed);
            Outcome(seed, what, result.Task.Failed ? "failed task" : "written");
        }
    }
};

TEST_P(DamagedMediaJob, ACopyEndsWithAFileOrAnError) {
    Run("copy", std::string("_copy.") + GetParam().Extension, " -c copy");
}

// From between two key frames, so that the pictures up to the next one are re-encoded to match
// what the damaged stream says of itself.
TEST_P(DamagedMediaJob, AnExactCopyEndsWithAFileOrAnError) {
    Run("exact copy", std::string("_exact.") + GetParam().Extension, " -c copy -t 0.5 -exact_start 1",
        " -ss 0.3");
}

TEST_P(DamagedMediaJob, AReencodingEndsWithAFileOrAnError) {
    Run("re-encode", "_recode.mp4", " -c:v mpeg4 -b:v 200k -c:a aac -b:a 64k");
}

const auto kName = [](const auto& info) { return std::string(info.param.Extension); };
INSTANTIATE_TEST_SUITE_P(Containers, DamagedMedia, ::testing::ValuesIn(kContainers), kName);
INSTANTIATE_TEST_SUITE_P(Containers, DamagedMediaJob, ::testing::ValuesIn(kContainers), kName);

} // namespace
