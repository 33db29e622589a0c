// A worker that aborts, exits or freezes in the middle of a task: that task fails saying so, the
// next task of the job completes in a new worker, and this process goes on. A stop during a
// freeze ends the job within the grace period. A worker lost while it checks a task refuses that
// task, saying so, and the next task is checked in a new worker.
#include "MediaFixtures.h"
#include "ProcessTree.h"
#include "TranscoderMedia.h"
#include "engine/src/ComponentMakers.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

using namespace transcoder_test;
using namespace worker_test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The worker's test switch, set for the workers one test starts.
class TFaultSwitch {
public:
    explicit TFaultSwitch(const std::string& fault) { setenv("ORVIA_WORKER_TEST_FAULT", fault.c_str(), 1); }
    ~TFaultSwitch() { unsetenv("ORVIA_WORKER_TEST_FAULT"); }
};

void AddTask(ff::IFFEncoder& encoder, const std::string& input, const std::string& out,
             const std::string& options) {
    const int task = encoder.AddTask(input, {});
    ASSERT_GE(task, 0) << encoder.LastErrMsg();
    ASSERT_EQ(encoder.SetOutput(task, out, {"", options}), 0) << encoder.LastErrMsg();
}

TEST(WorkerFault, TheTaskFailsSayingWhyAndTheNextOneCompletesInANewWorker) {
    const struct {
        const char* Fault;
        const char* Error;
    } cases[] = {
        {"abort:0", "The encoding process ended unexpectedly (signal 6)"},
        {"exit:0", "The encoding process ended unexpectedly (exit code 3)"},
        {"hang:0", "The encoding process stopped answering and was ended"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Fault);
        TFaultSwitch fault(c.Fault);
        const std::string folder = TempFolder("fault");
        TRecorder recorder;
        auto encoder = ff::MakeEncoder(&recorder);
        AddTask(*encoder, BusyClip(), folder + "/first.mp4", " -c:v libx264 -c:a libmp3lame -t 10");
        AddTask(*encoder, NumberedClip("mp4"), folder + "/second.mp4", " -c:v libx264 -c:a libmp3lame -t 2");
        ASSERT_TRUE(encoder->StartTask(1)) << encoder->LastErrMsg();
        ASSERT_TRUE(recorder.WaitForEnd(120s));
        const auto ends = recorder.Terminations();
        ASSERT_EQ(ends.size(), 3u);
        EXPECT_EQ(ends[0].TaskIndex, 0);
        EXPECT_TRUE(ends[0].Failed);
        EXPECT_FALSE(ends[0].Completed);
        EXPECT_EQ(ends[0].ErrorText, c.Error);
        EXPECT_FALSE(fs::exists(folder + "/first.mp4")); // a failed task takes its file with it
        EXPECT_EQ(ends[1].TaskIndex, 1);
        EXPECT_TRUE(ends[1].Completed) << ends[1].ErrorText;
        EXPECT_FALSE(ends[1].Failed);
        EXPECT_EQ(ends[2].TaskIndex, -1);
        EXPECT_EQ(CountFrames(folder + "/second.mp4", "v"), 50);
        EXPECT_EQ(recorder.Order().back(), 'E');
    }
}

TEST(WorkerFault, StopDuringAFreezeEndsTheJobWithinTheGracePeriod) {
    TFaultSwitch fault("hang:0");
    const std::string folder = TempFolder("stophang");
    TRecorder recorder;
    auto encoder = ff::MakeEncoder(&recorder);
    AddTask(*encoder, BusyClip(), folder + "/first.mp4", " -c:v libx264 -t 10");
    AddTask(*encoder, NumberedClip("mp4"), folder + "/second.mp4", " -c:v libx264 -t 2");
    ASSERT_TRUE(encoder->StartTask(1));
    std::this_thread::sleep_for(2s); // the worker freezes at its first report, after 500 ms
    const auto stopAt = std::chrono::steady_clock::now();
    encoder->Stop(true);
    EXPECT_LT(std::chrono::steady_clock::now() - stopAt, 7s);
    ASSERT_TRUE(recorder.WaitForEnd(1s));
    const auto ends = recorder.Terminations();
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_FALSE(ends[0].Completed);
    EXPECT_FALSE(ends[0].Failed);
    EXPECT_EQ(ends[0].ErrorText, "The task was stopped");
    EXPECT_FALSE(ends[1].Completed);
    EXPECT_FALSE(fs::exists(folder + "/second.mp4")); // never begun: no empty file left
}

// Loses the transcoder's spare worker as `fault` says ("killed" while it waits, else the worker's
// test switch for its check), then adds the same clip twice and copies the last task; exits 0 when
// the first was refused with `refusal` (accepted when empty, then removed), and the copy is whole.
[[noreturn]] void CheckAcrossALostWorker(const std::string& fault, const std::string& refusal,
                                         const std::string& clip, const std::string& out) {
    TRecorder recorder;
    std::unique_ptr<ff::IFFEncoder> encoder;
    if (fault == "killed") {
        encoder = ff::MakeEncoder(&recorder);
        int spare = -1; // the child of this process's worker server
        for (int look = 0; look < 1000 && spare < 0; ++look) {
            for (const auto& [server, name] : LiveChildren(getpid()))
                for (const auto& [worker, itsName] : LiveChildren(server))
                    spare = worker;
            if (spare < 0)
                std::this_thread::sleep_for(10ms);
        }
        kill(spare, SIGKILL);
        while (spare > 0 && Lives(spare))
            std::this_thread::sleep_for(10ms);
    } else {
        TFaultSwitch faulty(fault); // for the spare worker only
        encoder = ff::MakeEncoder(&recorder);
    }
    const int first = encoder->AddTask(clip, {});
    const std::string said = first < 0 ? encoder->LastErrMsg() : "";
    if (first >= 0)
        encoder->RemoveTask(first);
    const int task = encoder->AddTask(clip, {});
    const bool ended = task >= 0 && encoder->SetOutput(task, out, {"", " -c copy"}) == 0 &&
                       encoder->StartTask(1) && recorder.WaitForEnd();
    const auto ends = recorder.Terminations();
    const bool completed = ended && !ends.empty() && ends.back().Completed;
    std::fprintf(stderr, "first %d (%s), completed %d (%s)\n", first, said.c_str(), completed,
                 ends.empty() ? "" : ends.back().ErrorText.c_str());
    std::exit(said == refusal && completed && CountFrames(out, "v") == 75 ? 0 : 1);
}

TEST(WorkerFault, AWorkerLostOverACheckRefusesThatTaskAndOneGoneBeforeIsReplaced) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // each case in a fresh process
    const std::string clip = NumberedClip("mp4");
    const struct {
        const char* Fault;
        const char* Refusal;
    } cases[] = {
        {"abort-check:0", "The encoding process ended unexpectedly (signal 6)"},
        {"killed", ""}, // gone while it waited: the check goes to a new worker
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Fault);
        const std::string out = TempFolder("lostcheck") + "/copy.mp4";
        EXPECT_EXIT(CheckAcrossALostWorker(c.Fault, c.Refusal, clip, out), testing::ExitedWithCode(0), "");
    }
}

} // namespace
