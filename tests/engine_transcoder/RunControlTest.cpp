// Running tasks: progress about twice a second, pause that stops the work, resume, stop that ends
// the running task within a second and reports every unfinished one, and many start/stop cycles.
#include "MediaFixtures.h"
#include "TranscoderMedia.h"
#include "engine/src/ComponentMakers.h"
#include "engine/src/base/EventGate.h"
#include "tests/common/QueueDispatcher.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#include <unistd.h>

using namespace transcoder_test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Queues a 20 s H.264 encode, long enough for a test to act while it runs. The ASSERTs need a void
// function and leave only this helper, so the calling test goes on after a failure here. The index
// comes from AddTask, so it also works when other tasks are already in the list.
void AddSlowTask(ff::IFFEncoder& encoder, const std::string& out) {
    const int task = encoder.AddTask(BusyClip(), {});
    ASSERT_GE(task, 0) << encoder.LastErrMsg();
    ASSERT_EQ(encoder.SetOutput(task, out, {"", " -c:v libx264 -b:v 1200k -c:a aac -t 20"}), 0)
        << encoder.LastErrMsg();
}

TEST(RunControl, ProgressComesTwiceASecondThenTheTaskEndThenTheEndOfAll) {
    const std::string out = TempFolder("progress") + "/clip.mp4";
    TRecorder recorder;
    auto encoder = ff::MakeEncoder(&recorder);
    // Long enough to span several periods even on a fast, quiet machine.
    AddSlowTask(*encoder, out);
    EXPECT_EQ(encoder->GetOutputOptions(0, 0).FileName, out);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(encoder->StartTask(1));
    ASSERT_TRUE(recorder.WaitForEnd());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const auto progress = recorder.Progress();
    ASSERT_FALSE(progress.empty());
    // Every 500 ms; a busy machine may stretch a period, never shorten it.
    EXPECT_LE(static_cast<double>(progress.size()), seconds * 2 + 1);
    // The lower bound allows periods to stretch to 60% of the ideal count, less one event. For a
    // run of 10 s the two bounds are 11 and 21 events.
    EXPECT_GE(static_cast<double>(progress.size()), seconds * 2 * 0.6 - 1);
    int64_t lastTime = -1;
    for (const auto& info : progress) {
        EXPECT_EQ(info.TaskIndex, 0);
        // The total is the 20 s asked for with -t, in microseconds.
        EXPECT_EQ(info.TotalTime, 20000000);
        // The time may stand still between two events but must not go back. Starting from -1 lets
        // the first event report 0.
        EXPECT_GE(info.OutputTime, lastTime);
        lastTime = info.OutputTime;
    }
    EXPECT_GT(progress.back().FrameNumber, 0);
    EXPECT_GT(progress.back().OutputSize, 0);
    EXPECT_GT(progress.back().FramesPerSecond, 0);
    EXPECT_GT(progress.back().BitRate, 0);
    const std::string order = recorder.Order();
    // The order string has one letter per event: T for the end of a task, E for the end of all. E
    // must come last, directly after T.
    EXPECT_EQ(order.substr(order.size() - 2), "TE");
    EXPECT_EQ(order.find('T'), order.size() - 2); // no progress after the task's end
}

TEST(RunControl, PauseStopsTheWorkAndResumeFinishesIt) {
    const std::string out = TempFolder("pause") + "/clip.mp4";
    TRecorder recorder;
    auto encoder = ff::MakeEncoder(&recorder);
    AddSlowTask(*encoder, out);
    ASSERT_TRUE(encoder->StartTask(1));
    // Waiting for a first event makes sure the pause meets a task that is really under way.
    ASSERT_TRUE(recorder.WaitForProgress(1));
    encoder->Pause();
    EXPECT_TRUE(encoder->Paused());
    std::this_thread::sleep_for(700ms); // let the work in hand settle
    // The baseline is taken only after the settling time. The 1.5 s that follow would hold about
    // three progress events if the work went on, and the file size catches writing that goes on
    // without events.
    const size_t events = recorder.Progress().size();
    const auto size = fs::file_size(out);
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(recorder.Progress().size(), events);
    EXPECT_EQ(fs::file_size(out), size);
    encoder->Resume();
    EXPECT_FALSE(encoder->Paused());
    ASSERT_TRUE(recorder.WaitForEnd());
    // One end for the task and one for the whole run.
    ASSERT_EQ(recorder.Terminations().size(), 2u);
    EXPECT_TRUE(recorder.Terminations()[0].Completed);
    EXPECT_GT(recorder.Progress().size(), events);
}

TEST(RunControl, StopEndsTheRunningTaskWithinASecondAndReportsEveryUnfinishedTask) {
    const std::string folder = TempFolder("stop");
    TRecorder recorder;
    auto encoder = ff::MakeEncoder(&recorder);
    AddSlowTask(*encoder, folder + "/first.mp4");
    AddSlowTask(*encoder, folder + "/second.mp4");
    ASSERT_TRUE(encoder->StartTask(1));
    // This wait covers the first event, so the loop below begins with the second. It gives up
    // before the 120th, which is about a minute at two events a second.
    ASSERT_TRUE(recorder.WaitForProgress(1));
    // Until some pictures are in the first file, well past its header.
    for (size_t n = 2; fs::file_size(folder + "/first.mp4") < 50000 && n < 120; ++n)
        ASSERT_TRUE(recorder.WaitForProgress(n));
    const auto stopAt = std::chrono::steady_clock::now();
    // With false the call does not wait for the work to end, so the test waits for the end event
    // itself. That wait allows 3 s, so a stop that takes 2 s fails on the one-second limit below
    // and not on a missing event.
    encoder->Stop(false);
    ASSERT_TRUE(recorder.WaitForEnd(3s));
    EXPECT_LT(std::chrono::steady_clock::now() - stopAt, 1s);
    const auto ends = recorder.Terminations();
    // Both tasks, in list order, and then the end of all with index -1.
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_EQ(ends[0].TaskIndex, 0);
    EXPECT_FALSE(ends[0].Completed);
    // A stopped task is neither completed nor failed, so a listener has to look at both flags to
    // tell the three outcomes apart.
    EXPECT_FALSE(ends[0].Failed);
    EXPECT_EQ(ends[1].TaskIndex, 1);
    EXPECT_FALSE(ends[1].Completed);
    EXPECT_EQ(ends[2].TaskIndex, -1);
    // The closing event counts as completed even though its tasks were stopped.
    EXPECT_TRUE(ends[2].Completed);
    // The clip under way keeps what it wrote and plays; the one never begun leaves no empty file.
    EXPECT_GT(CountFrames(folder + "/first.mp4", "v"), 0);
    EXPECT_FALSE(fs::exists(folder + "/second.mp4"));
}

// SetOutput makes the file; a task that ends without a picture in it leaves none behind.
TEST(RunControl, TaskEndingWithoutAPictureLeavesNoFile) {
    const struct {
        const char* Name;
        // How the task is brought to its end; called once the output file has been made.
        std::function<void(ff::IFFEncoder&)> End;
    } cases[] = {
        // The encoder holds its first pictures back for a while: stopped at once, none is written.
        {"stopped at once",
         [](ff::IFFEncoder& encoder) {
             ASSERT_TRUE(encoder.StartTask(1));
             encoder.Stop(true);
         }},
        {"cleared before it ran", [](ff::IFFEncoder& encoder) { encoder.ClearTasks(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string file = TempFolder("unwritten") + "/clip.mp4";
        TRecorder recorder;
        auto encoder = ff::MakeEncoder(&recorder);
        AddSlowTask(*encoder, file);
        // The file has to be there first, or its absence afterwards would prove nothing about the
        // cleanup.
        ASSERT_TRUE(fs::exists(file));
        c.End(*encoder);
        EXPECT_FALSE(fs::exists(file));
    }
}

TEST(RunControl, StopWhilePausedEndsToo) {
    const std::string out = TempFolder("stoppaused") + "/clip.mp4";
    TRecorder recorder;
    auto encoder = ff::MakeEncoder(&recorder);
    AddSlowTask(*encoder, out);
    ASSERT_TRUE(encoder->StartTask(1));
    ASSERT_TRUE(recorder.WaitForProgress(1));
    encoder->Pause();
    // Stop(true) waits for the worker, so a paused worker has to wake up for the stop; if it slept
    // on, this call would hang.
    encoder->Stop(true);
    // The events have arrived by the time Stop(true) returns, so no wait for the end is needed
    // here.
    EXPECT_EQ(recorder.Order().back(), 'E');
    EXPECT_FALSE(recorder.Terminations()[0].Completed);
}

TEST(RunControl, StartRefusesWithoutTasksAndWhileRunning) {
    TRecorder recorder;
    auto encoder = ff::MakeEncoder(&recorder);
    EXPECT_FALSE(encoder->StartTask(1));
    EXPECT_FALSE(encoder->LastErrMsg().empty());
    ASSERT_EQ(encoder->AddTask(NumberedClip("mp4"), {}), 0);
    // One task without an output is enough to refuse the start.
    EXPECT_FALSE(encoder->StartTask(1)); // no output yet
    EXPECT_NE(encoder->LastErrMsg().find("output"), std::string::npos);
    AddSlowTask(*encoder, TempFolder("twice") + "/clip.mp4");
    // The slow task was added behind task 0. Removing the one without an output leaves a list that
    // can start.
    ASSERT_TRUE(encoder->RemoveTask(0));
    ASSERT_TRUE(encoder->StartTask(1));
    EXPECT_FALSE(encoder->StartTask(1));
    EXPECT_NE(encoder->LastErrMsg().find("running"), std::string::npos);
    encoder->Stop(true);
}

TEST(RunControl, DestroyedWhileRunningReportsNothingAfterwards) {
    // Declared outside the block because the encoder reports to it through a pointer, so it has to
    // outlive the encoder.
    TRecorder recorder;
    {
        auto encoder = ff::MakeEncoder(&recorder);
        AddSlowTask(*encoder, TempFolder("destroy") + "/clip.mp4");
        ASSERT_TRUE(encoder->StartTask(1));
        ASSERT_TRUE(recorder.WaitForProgress(1));
    }
    const std::string order = recorder.Order();
    // Longer than the 500 ms between progress events, so a worker that outlived the encoder would
    // show up in the order.
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(recorder.Order(), order);
}

TEST(RunControl, DecoderIsAReaderOfItsOwn) {
    TRecorder recorder;
    auto encoder = ff::MakeEncoder(&recorder);
    ff::IFFDecoder& reader = encoder->Decoder();
    ASSERT_TRUE(reader.LoadFile(NumberedClip("mp4")));
    EXPECT_GE(reader.VideoStreamIndex(), 0);
    // Repeated calls give the same reader, so a reference to it stays usable between calls.
    EXPECT_EQ(&encoder->Decoder(), &reader);
    reader.CloseFile();
}

TEST(RunControl, EventsRunWhereTheDispatcherRunsThemAndNotAfterTheComponentIsGone) {
    // Nothing hands the dispatcher to the encoder; having it in place is enough to queue the
    // events, as the empty order below shows. Being declared first, it is destroyed last.
    TQueueDispatcher dispatcher;
    TRecorder recorder;
    auto encoder = ff::MakeEncoder(&recorder);
    ASSERT_EQ(encoder->AddTask(NumberedClip("mp4"), {}), 0);
    ASSERT_EQ(encoder->SetOutput(0, TempFolder("queued") + "/clip.mp4", {"", " -c:v libx264 -t 1"}), 0);
    ASSERT_TRUE(encoder->StartTask(1));
    encoder->Stop(true); // waits for the worker; its events are queued, none has run
    EXPECT_EQ(recorder.Order(), "");
    dispatcher.RunAll();
    EXPECT_EQ(recorder.Order().substr(recorder.Order().size() - 2), "TE");

    // The finished task stays in the list until it is removed, so the new one gets index 1.
    ASSERT_EQ(encoder->AddTask(NumberedClip("mp4"), {}), 1);
    ASSERT_EQ(encoder->SetOutput(1, TempFolder("queued") + "/clip.mp4", {"", " -c:v libx264 -t 1"}), 0);
    encoder->RemoveTask(0);
    ASSERT_TRUE(encoder->StartTask(1));
    encoder->Stop(true);
    // Read before the queue runs: the events of this second run are still waiting, and the
    // destroyed encoder must not let them through.
    const std::string before = recorder.Order();
    encoder.reset();
    EXPECT_GT(dispatcher.RunAll(), 0u); // queued, but dropped
    EXPECT_EQ(recorder.Order(), before);
}

// The fields of /proc/<pid>/stat (or of a thread's) after the command name: [0] is the state.
std::vector<std::string> StatFields(const fs::path& stat) {
    std::ifstream file(stat);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> fields;
    // The command name stands in parentheses and may itself hold blanks or a ")", so the last ")"
    // is the one that ends it. A file that is gone reads as empty text and gives no fields.
    if (text.rfind(')') == std::string::npos)
        return fields;
    // Skips the ")" and the blank after it, so the first word read is the state.
    std::istringstream rest(text.substr(text.rfind(')') + 2));
    for (std::string field; rest >> field;)
        fields.push_back(field);
    return fields;
}

// The nice values of the threads of a process, from /proc.
std::vector<int> ThreadNiceValues(const fs::path& process) {
    std::vector<int> values;
    // A process may end between being listed and being read. With an error code the iterator then
    // starts out empty instead of throwing.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(process / "task", ec))
        if (const auto fields = StatFields(entry.path() / "stat"); fields.size() > 16)
            values.push_back(std::stoi(fields[16]));
    return values;
}

// The nice values of the threads of this process and of the processes it started, and theirs.
std::vector<int> JobThreadNiceValues() {
    std::vector<std::string> family = {std::to_string(getpid())};
    std::vector<int> values;
    // The list grows while it is walked, so children of children are found too. It goes by index
    // because push_back may move the elements and would invalidate an iterator.
    for (size_t next = 0; next < family.size(); ++next) {
        for (int nice : ThreadNiceValues("/proc/" + family[next]))
            values.push_back(nice);
        for (const auto& entry : fs::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos)
                continue; // not a process
            const auto fields = StatFields(entry.path() / "stat");
            // Field [1] is the parent's process id, compared as text. A process has one parent, so
            // it joins the list under that one alone.
            if (fields.size() > 1 && fields[1] == family[next])
                family.push_back(name);
        }
    }
    return values;
}

TEST(RunControl, ThreadPriorityLowersTheWorkers) {
    TRecorder recorder;
    auto encoder = ff::MakeEncoder(&recorder);
    AddSlowTask(*encoder, TempFolder("priority") + "/clip.mp4");
    // Set before the start, so the workers are lowered from the beginning.
    encoder->SetThreadPriority(ff::TThreadPriority::tpIdle);
    ASSERT_TRUE(encoder->StartTask(1));
    ASSERT_TRUE(recorder.WaitForProgress(1));
    // Read while the task runs, because threads that have ended are no longer in /proc.
    const std::vector<int> nice = JobThreadNiceValues();
    encoder->Stop(true);
    // 19 is the lowest priority Linux has.
    EXPECT_NE(std::find(nice.begin(), nice.end(), 19), nice.end());
    EXPECT_NE(std::find(nice.begin(), nice.end(), 0), nice.end()); // the test's own thread
}

TEST(RunControl, FiftyStartStopCyclesStayClean) {
    const std::string folder = TempFolder("cycles");
    TRecorder recorder;
    auto encoder = ff::MakeEncoder(&recorder);
    for (int cycle = 0; cycle < 50; ++cycle) {
        const std::string out = folder + "/clip" + std::to_string(cycle) + ".mp4";
        ASSERT_EQ(encoder->AddTask(NumberedClip("mp4"), {}), 0) << encoder->LastErrMsg();
        ASSERT_EQ(encoder->SetOutput(0, out, {"", " -c:v libx264 -t 2"}), 0) << encoder->LastErrMsg();
        ASSERT_TRUE(encoder->StartTask(1)) << encoder->LastErrMsg();
        // Even cycles stop at once, odd ones after 3 to 147 ms, so the stops fall at different
        // stages of the work.
        if (cycle % 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(cycle * 3));
        encoder->Stop(true);
        // Empties the list, so the next cycle's task gets index 0 again.
        encoder->ClearTasks();
        ASSERT_EQ(recorder.Order().back(), 'E') << "cycle " << cycle;
    }
    const auto ends = recorder.Terminations();
    // Two ends per cycle, the task's and the run's: 50 * 2 = 100. A lost or doubled event in any
    // cycle changes the sum.
    EXPECT_EQ(ends.size(), 100u);
}

} // namespace
