// A joiner under a job: locked while read, released when the job lets go; stops, repeated runs,
// files that are gone or cut off, and inputs that name no joiner.
#include "JoinMedia.h"

#include "JoinRegistry.h"
#include "JoinSource.h"
#include "src/ComponentMakers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace join_test;
using transcoder_test::Probe;
using transcoder_test::Seconds;
using transcoder_test::TRecorder;

namespace {

// Each test builds on the same two steps: LongJoiner makes the input, Start sets a job reading it.
// The encoder keeps working with the recorder's address, so a test declares the recorder before
// the encoder, which is then destroyed first.
class JoinControl : public ::testing::Test {
protected:
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // A joiner of `count` 2 s copies of a clip, long enough to be stopped in the middle even
    // where many cores encode it many times faster than it plays.
    std::unique_ptr<ff::IFFJoiner> LongJoiner(int count = 40) {
        auto joiner = ff::MakeJoiner();
        for (int i = 0; i < count; ++i)
            EXPECT_GE(joiner->AddFile(BlueClip(), {}), 0);
        // Start asks for the input format "ffjoin" by name, so it has to be registered before
        // AddTask.
        ff::RegisterJoinInput();
        return joiner;
    }
    // The joiner travels as text: its number takes the place of the input file name. Failed steps
    // are only noted by EXPECT, so the caller gets the encoder back even when the job never
    // started.
    std::unique_ptr<ff::IFFEncoder> Start(ff::IFFJoiner& joiner, TRecorder& recorder,
                                          const std::string& out) {
        auto encoder = ff::MakeEncoder(&recorder);
        ff::TInputOptions in;
        in.Options = "-f ffjoin";
        ff::TOutputOptions options;
        options.Options = " -c:v libx264 -r 25 -c:a aac";
        EXPECT_EQ(encoder->AddTask(std::to_string(joiner.Id()), in), 0) << encoder->LastErrMsg();
        EXPECT_EQ(encoder->SetOutput(0, out, options), 0) << encoder->LastErrMsg();
        EXPECT_TRUE(encoder->StartTask(1)) << encoder->LastErrMsg();
        return encoder;
    }

    std::string folder_ = TempFolder("join_control");
};

TEST_F(JoinControl, AJobLocksTheJoinerAndClearFilesWaitsUntilItLetsGo) {
    auto joiner = LongJoiner();
    TRecorder recorder;
    auto encoder = Start(*joiner, recorder, folder_ + "/locked.mp4");
    // Progress proves that the job is already reading; without this wait the lock could be checked
    // before it is taken.
    ASSERT_TRUE(recorder.WaitForProgress(1));
    EXPECT_TRUE(joiner->Locked());
    EXPECT_LT(joiner->AddFile(RedClip(), {}), 0);
    EXPECT_NE(joiner->LastErrMsg().find("locked"), std::string::npos);

    // ClearFiles blocks until the job ends, and the job is stopped further down by this thread.
    // Called here directly, it would wait for a Stop that never comes.
    std::atomic<bool> cleared{false};
    std::thread clearing([&] {
        joiner->ClearFiles();
        cleared = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(cleared.load()) << "ClearFiles returned while the job still read the joiner";
    // Stop has to come before join(): the clearing thread can't finish while the job holds the
    // joiner.
    encoder->Stop(false);
    clearing.join();
    EXPECT_TRUE(cleared.load());
    ASSERT_TRUE(recorder.WaitForEnd());
    EXPECT_FALSE(joiner->Locked());
    EXPECT_EQ(joiner->FilesCount(), 0);
    // Index 0 shows both that the joiner accepts files again and that its list was really emptied.
    EXPECT_EQ(joiner->AddFile(RedClip(), {}), 0) << joiner->LastErrMsg();
}

TEST_F(JoinControl, AStoppedJoinLeavesAPlayableFile) {
    auto joiner = LongJoiner();
    TRecorder recorder;
    const std::string out = folder_ + "/stopped.mp4";
    auto encoder = Start(*joiner, recorder, out);
    ASSERT_TRUE(recorder.WaitForProgress(2));
    encoder->Stop(true);
    ASSERT_TRUE(recorder.WaitForEnd());
    const double length = Seconds(Probe(out, "format")["duration"]);
    EXPECT_GT(length, 0);
    // 40 files of 2 s make 80 s, so a shorter result proves that the stop came in the middle.
    EXPECT_LT(length, 80);
    // With "-v error" ffmpeg prints nothing but errors, and 2>&1 brings them into the compared
    // text: an empty string means the whole file decoded.
    EXPECT_EQ(CommandOutput("ffmpeg -v error -i '" + out + "' -f null - 2>&1"), "");
    // A chapter for each 2 s file it began to write, none for the files it never reached.
    const auto chapters =
        transcoder_test::Lines(CommandOutput("ffprobe -v error -show_entries chapter=start_time,end_time -of "
                                             "csv=p=0 '" +
                                             out + "' 2>/dev/null"));
    ASSERT_FALSE(chapters.empty());
    // A file stopped at 5 s may have 5 / 2 = 2 whole chapters and the one begun at 4 s, so 3 at
    // most.
    EXPECT_LE(chapters.size(), static_cast<size_t>(length / 2) + 1);
    double start = 0, end = 0;
    ASSERT_EQ(std::sscanf(chapters.back().c_str(), "%lf,%lf", &start, &end), 2) << chapters.back();
    EXPECT_LT(start, length);
    EXPECT_NEAR(end, length, 0.05);
}

// One joiner serves all 50 jobs, so a lock left behind by one cycle shows up at once or spoils the
// next.
TEST_F(JoinControl, StartAndStopCyclesEndCleanly) {
    auto joiner = LongJoiner(3);
    for (int cycle = 0; cycle < 50; ++cycle) {
        TRecorder recorder;
        auto encoder = Start(*joiner, recorder, folder_ + "/cycle" + std::to_string(cycle) + ".mp4");
        // Waits of 0, 20, 40 and 60 ms in turn let the stop fall at different stages of the start,
        // also straight after it.
        std::this_thread::sleep_for(std::chrono::milliseconds(20 * (cycle % 4)));
        encoder->Stop(true);
        ASSERT_TRUE(recorder.WaitForEnd());
        // The encoder is gone before the lock is checked, so nothing of the finished job may still
        // hold the joiner.
        encoder.reset();
        EXPECT_FALSE(joiner->Locked()) << cycle;
    }
}

TEST_F(JoinControl, AFileGoneBeforeTheJobFailsTheTaskNamingIt) {
    const std::string copy = folder_ + "/soon gone.mp4";
    std::filesystem::copy_file(RedClip(), copy);
    auto joiner = ff::MakeJoiner();
    ASSERT_EQ(joiner->AddFile(RedClip(), {}), 0);
    ASSERT_EQ(joiner->AddFile(copy, {}), 1);
    // Removed only after AddFile has accepted it, so the loss is met by the job. That is why
    // RunJoin reports no error of its own and the task carries the failure.
    std::filesystem::remove(copy);
    const auto run = RunJoin(*joiner, folder_ + "/gone.mp4", " -c:v libx264 -r 25 -c:a aac");
    ASSERT_EQ(run.Error, "");
    EXPECT_TRUE(run.Task.Failed);
    EXPECT_NE(run.Task.ErrorText.find(copy), std::string::npos) << run.Task.ErrorText;
}

TEST_F(JoinControl, ACutOffFileIsJoinedAsFarAsItGoesAndTheTaskSaysSo) {
    // An MPEG-TS cut at 60 % of its bytes still names its whole length nowhere; the facts are
    // read from the whole file, which is cut off after it was added.
    const std::string whole = MediaFixture("join_red.ts", "-i '" + RedClip() + "' -c copy");
    const std::string cut = folder_ + "/cut.ts";
    std::filesystem::copy_file(whole, cut);
    auto joiner = ff::MakeJoiner();
    ASSERT_EQ(joiner->AddFile(cut, {}), 0);
    ASSERT_EQ(joiner->AddFile(BlueClip(), {}), 1);
    // Integer division rounds down to whole 188-byte MPEG-TS packets: 100000 bytes give 60000,
    // then 319 packets, 59972 bytes.
    std::filesystem::resize_file(cut, std::filesystem::file_size(whole) * 6 / 10 / 188 * 188);
    const std::string out = folder_ + "/cut_join.mp4";
    const auto run = RunJoin(*joiner, out, " -c:v libx264 -r 25 -c:a aac");
    ASSERT_EQ(run.Error, "");
    EXPECT_TRUE(run.Task.Completed) << run.Task.ErrorText;
    // A completed task can still carry text: here it names the file that ended too soon.
    EXPECT_NE(run.Task.ErrorText.find(cut), std::string::npos) << run.Task.ErrorText;
    // The blue file follows the readable part at once: its first picture is its flash.
    const auto pictures = SmallPictures(out);
    const double length = Seconds(Probe(out, "format")["duration"]);
    // Blue alone lasts 2 s, so more than 2.5 s proves that part of the cut file was used. It also
    // keeps the index blueStart - 1 below from going negative.
    ASSERT_GT(length, 2.5);
    // The MPEG-TS times start at 1.4 s: its first picture still opens the join.
    EXPECT_TRUE(Near(pictures[0].At(16, 12), {255, 255, 255}));
    // How much of the cut file survives isn't known beforehand, so the seam is counted back from
    // the end: a join of 3.2 s puts the first blue picture at 1.2 * 25 = 30.
    const int blueStart = static_cast<int>(std::lround((length - 2) * 25));
    // Column 2 of 32 lies left of the white box, so the clip's own colour is seen even in a flash
    // picture.
    EXPECT_TRUE(Near(pictures[blueStart].At(2, 20), {0, 0, 255}));
    EXPECT_FALSE(Near(pictures[blueStart - 1].At(2, 20), {0, 0, 255}));
}

TEST(JoinInput, AJoinRebuiltFromItsRecordOffersEveryPictureAndSample) {
    auto joiner = ff::MakeJoiner();
    ASSERT_EQ(joiner->AddFile(RedClip(), {}), 0);
    ASSERT_EQ(joiner->AddFile(SilentGreenClip(), {}), 1);
    ff::TJoinRecord record;
    std::string error;
    ASSERT_TRUE(ff::JoinRecordOf(std::to_string(joiner->Id()), record, error)) << error;
    joiner.reset(); // the record alone is enough
    auto source = ff::OpenJoinRecord(record, nullptr, error);
    ASSERT_NE(source, nullptr) << error;
    const AVFormatContext& format = source->Format();
    ASSERT_EQ(format.nb_streams, 2u);
    const AVCodecParameters& sound = *format.streams[1]->codecpar;
    EXPECT_EQ(sound.sample_rate, 48000);
    // Size of one sample over all channels, so that packet size divided by it counts moments in
    // time: 16-bit stereo would take 4 bytes, and a packet of 4096 bytes would hold 1024.
    const int bytesPerSample =
        sound.ch_layout.nb_channels * av_get_bytes_per_sample(AVSampleFormat(sound.format));
    auto packet = ff::MakePacket();
    int pictures = 0;
    int64_t samples = 0;
    int64_t lastPicture = -1;
    // Any result but 0 ends the loop, an error as well as the end; the totals below catch a
    // reading that broke off early.
    while (source->ReadPacket(packet.get()) == 0) {
        if (packet->stream_index == 0) {
            EXPECT_GT(packet->pts, lastPicture);
            lastPicture = packet->pts;
            ++pictures;
        } else {
            EXPECT_EQ(packet->pts, samples) << "the sound goes on without a gap";
            samples += packet->size / bytesPerSample;
        }
        av_packet_unref(packet.get());
    }
    source->EndReading();
    // Each file keeps its own rate here: 2 s at 25 pictures a second, then 2 s at 24.
    EXPECT_EQ(pictures, 50 + 48);
    EXPECT_EQ(samples, 4 * 48000) << "silence for the file without sound";
    EXPECT_EQ(source->Notes(), "");
}

TEST(JoinInput, ANumberThatNamesNoLiveJoinerIsRefused) {
    ff::RegisterJoinInput();
    ff::RegisterJoinInput(); // twice is harmless
    std::string stale;
    {
        auto joiner = ff::MakeJoiner();
        stale = std::to_string(joiner->Id());
    }
    // The stale number did name a joiner until its block ended, and "12abc" must not be taken for
    // 12.
    for (const std::string& name : {stale, std::string("0"), std::string("-1"), std::string("12abc")}) {
        TRecorder recorder;
        auto encoder = ff::MakeEncoder(&recorder);
        ff::TInputOptions in;
        in.Options = "-f ffjoin";
        EXPECT_LT(encoder->AddTask(name, in), 0);
        EXPECT_NE(encoder->LastErrMsg().find("No such joiner"), std::string::npos) << encoder->LastErrMsg();
    }
}

TEST(JoinInput, AnEmptyJoinerOffersNothing) {
    ff::RegisterJoinInput();
    auto joiner = ff::MakeJoiner();
    // The refused file must leave the joiner empty. The job below is then turned down for having
    // no files, not for an unknown joiner.
    EXPECT_LT(joiner->AddFile("/no/such/file.mp4", {}), 0);
    EXPECT_NE(joiner->LastErrMsg().find("/no/such/file.mp4"), std::string::npos);
    TRecorder recorder;
    auto encoder = ff::MakeEncoder(&recorder);
    ff::TInputOptions in;
    in.Options = "-f ffjoin";
    EXPECT_LT(encoder->AddTask(std::to_string(joiner->Id()), in), 0);
    EXPECT_NE(encoder->LastErrMsg().find("no files"), std::string::npos) << encoder->LastErrMsg();
}

} // namespace
