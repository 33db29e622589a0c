// What a task leaves in the output folder: a failed task leaves nothing (its name is free for the
// next attempt), a task is written only into the file it created, and a read error ends the input
// where it happens with what was read written out.
#include "MediaFixtures.h"
#include "TranscoderMedia.h"
#include "engine/src/ComponentMakers.h"
#include "engine/src/input/PacketSource.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

using namespace transcoder_test;
namespace fs = std::filesystem;

namespace {

std::string Contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct FailingCase {
    const char* Name;
    const char* InputOptions;
    const char* OutputOptions;
};

const FailingCase kFailingCases[] = {
    {"CopyStartingPastTheEnd", " -ss 10", " -c copy"},
    {"RecodeStartingPastTheEnd", " -ss 10", " -c:v libx264 -c:a aac"},
    {"CopyOfNothingAfterTheOutputStart", "", " -c copy -ss 3.5"},
};

class FailedTask : public testing::TestWithParam<FailingCase> {};

TEST_P(FailedTask, LeavesNoFileAndTheSameNameWorksNext) {
    const std::string out = TempFolder("failed") + "/clip.mp4";
    const TJobResult failed =
        RunJob(NumberedClip("mp4"), GetParam().InputOptions, out, GetParam().OutputOptions);
    ASSERT_EQ(failed.Error, "");
    EXPECT_TRUE(failed.Task.Failed);
    EXPECT_FALSE(failed.Task.Completed);
    EXPECT_FALSE(failed.Task.ErrorText.empty());
    EXPECT_FALSE(fs::exists(out));

    const TJobResult retry = RunJob(NumberedClip("mp4"), "", out, " -c copy -t 1");
    ASSERT_EQ(retry.Error, "");
    EXPECT_TRUE(retry.Task.Completed) << retry.Task.ErrorText;
    EXPECT_GE(Seconds(Probe(out, "format")["duration"]), 0.95);
}

INSTANTIATE_TEST_SUITE_P(Failures, FailedTask, testing::ValuesIn(kFailingCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(OutputFile, ANameSwappedAfterSetOutputIsNeitherWrittenNorRemoved) {
    const std::string folder = TempFolder("swapped");
    const std::string out = folder + "/clip.mp4";
    const std::string users = "the user's own file, not ours to touch";
    // One task that writes and one that fails (and removes what it made).
    for (const char* options : {" -c copy -t 1", " -c copy -ss 10"}) {
        SCOPED_TRACE(options);
        fs::remove(out);
        TRecorder recorder;
        auto encoder = ff::MakeEncoder(&recorder);
        ASSERT_EQ(encoder->AddTask(NumberedClip("mp4"), {}), 0);
        ASSERT_EQ(encoder->SetOutput(0, out, {"", options}), 0) << encoder->LastErrMsg();
        // Between setting the output and running, another file takes the name.
        fs::rename(out, folder + "/moved.mp4");
        std::ofstream(out, std::ios::binary) << users;
        ASSERT_TRUE(encoder->StartTask(1));
        ASSERT_TRUE(recorder.WaitForEnd());
        EXPECT_EQ(Contents(out), users);
    }
}

// The task reports that its name is gone (it fails), yet the file the user moved is finished whole.
TEST(OutputFile, TheCreatedFileHoldsTheClipAfterItsNameMoved) {
    const std::string folder = TempFolder("moved");
    TRecorder recorder;
    auto encoder = ff::MakeEncoder(&recorder);
    ASSERT_EQ(encoder->AddTask(NumberedClip("mp4"), {}), 0);
    ASSERT_EQ(encoder->SetOutput(0, folder + "/clip.mp4", {"", " -c copy -t 1"}), 0);
    fs::rename(folder + "/clip.mp4", folder + "/moved.mp4");
    ASSERT_TRUE(encoder->StartTask(1));
    ASSERT_TRUE(recorder.WaitForEnd());
    ASSERT_EQ(recorder.Terminations().size(), 2u);
    EXPECT_TRUE(recorder.Terminations()[0].Failed);
    EXPECT_FALSE(fs::exists(folder + "/clip.mp4"));
    EXPECT_GE(Seconds(Probe(folder + "/moved.mp4", "format")["duration"]), 0.95);
}

// A demuxer whose reads fail with an I/O error once the input passes `failAt` seconds; counts
// the pictures it handed out before.
class FailingSource final : public ff::TPacketSource {
public:
    FailingSource(std::unique_ptr<ff::TPacketSource> inner, double failAt, int& pictures)
        : inner_(std::move(inner)), failAt_(failAt), pictures_(pictures) {
        pictures_ = 0;
    }
    const AVFormatContext& Format() const override { return inner_->Format(); }
    std::string FormatName() const override { return inner_->FormatName(); }
    bool HasTimestamps() const override { return inner_->HasTimestamps(); }
    int SeekTo(int64_t target) override { return inner_->SeekTo(target); }
    int ReadPacket(AVPacket* packet) override {
        const int ret = inner_->ReadPacket(packet);
        if (ret < 0 || packet->dts == AV_NOPTS_VALUE)
            return ret;
        const AVStream& stream = *Format().streams[packet->stream_index];
        if (packet->dts * av_q2d(stream.time_base) < failAt_) {
            pictures_ += stream.codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
            return ret;
        }
        av_packet_unref(packet);
        return AVERROR(EIO);
    }

private:
    std::unique_ptr<ff::TPacketSource> inner_;
    double failAt_;
    int& pictures_;
};

TEST(ReadError, EndsTheInputThereAndWritesWhatWasRead) {
    static int pictures = 0; // read before the error, by the last source made
    ff::RegisterInputFormat("fails_at_1_5s",
                            [](const std::string& file, const std::atomic<bool>* abort,
                               std::string& error) -> std::unique_ptr<ff::TPacketSource> {
                                auto inner = ff::OpenPacketSource(file, "", abort, error);
                                if (!inner)
                                    return nullptr;
                                return std::make_unique<FailingSource>(std::move(inner), 1.5, pictures);
                            });
    const std::string folder = TempFolder("readerror");
    for (const char* options : {" -c:v libx264 -c:a aac", " -c copy"}) {
        SCOPED_TRACE(options);
        const std::string out = folder + "/clip" + std::to_string(options[4] == 'v') + ".mkv";
        const TJobResult job = RunJobInThisProcess(NumberedClip("mp4"), " -f fails_at_1_5s", out, options);
        ASSERT_EQ(job.Error, "");
        // The whole file was asked for: what came before the error is the clip, complete.
        EXPECT_TRUE(job.Task.Completed);
        EXPECT_FALSE(job.Task.Failed);
        EXPECT_NE(job.Task.ErrorText.find("Cannot read the input file"), std::string::npos)
            << job.Task.ErrorText;
        EXPECT_NE(job.Task.ErrorText.find("Input/output error"), std::string::npos) << job.Task.ErrorText;
        // Every picture read before the error is in it, the encoder's held-back ones too.
        EXPECT_GE(pictures, 1.5 * kFps);
        EXPECT_GE(CountFrames(out, "v"), pictures);
        EXPECT_GE(Seconds(Probe(out, "format")["duration"]), double(pictures) / kFps - 0.05);
    }
    // A clip asked to run past the error is short: it fails, says so, and keeps what it has.
    const std::string out = folder + "/short.mp4";
    const TJobResult job =
        RunJobInThisProcess(NumberedClip("mp4"), " -f fails_at_1_5s", out, " -c:v libx264 -t 2.5");
    ASSERT_EQ(job.Error, "");
    EXPECT_TRUE(job.Task.Failed);
    EXPECT_NE(job.Task.ErrorText.find("Input/output error; the source ends at "), std::string::npos)
        << job.Task.ErrorText;
    EXPECT_GE(CountFrames(out, "v"), pictures);
}

} // namespace
