// Every program gets its workers from a worker server: a copy of itself while it has a single
// thread, else the worker program, started once. Either way a job completes and its worker ends
// when the transcoder lets it go; a server that stops answering is replaced. Each case runs in a
// fresh process, which has no server yet.
#include "ProcessTree.h"
#include "TranscoderMedia.h"
#include "engine/src/ComponentMakers.h"
#include "tests/common/QueueDispatcher.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace transcoder_test;
using namespace worker_test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// This process's live children as "name/how many live children it has", sorted.
std::string ProcessTree() {
    std::vector<std::string> shown;
    for (const auto& [pid, name] : LiveChildren(getpid()))
        shown.push_back(name + "/" + std::to_string(LiveChildren(pid).size()));
    std::sort(shown.begin(), shown.end());
    std::string tree;
    for (const std::string& child : shown)
        tree += (tree.empty() ? "" : " ") + child;
    return tree;
}

// Waits up to 10 s for the process tree to become `expected`; false, saying what it is, if not.
bool TreeBecomes(const std::string& expected) {
    for (int waited = 0; waited < 1000 && ProcessTree() != expected; ++waited)
        std::this_thread::sleep_for(10ms);
    const std::string tree = ProcessTree();
    if (tree != expected)
        std::fprintf(stderr, "process tree \"%s\", not \"%s\"\n", tree.c_str(), expected.c_str());
    return tree == expected;
}

// The program file of this process's worker server, e.g. "orvia-encode-worker"; empty when none.
std::string ServerProgram() {
    for (const auto& [pid, name] : LiveChildren(getpid()))
        if (name == "orvia-encode-wo") {
            std::error_code ec;
            return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec).filename().string();
        }
    return {};
}

// Other threads, waiting until they are joined at the end of the scope: while they run, this
// process does not fork its server itself.
class TOtherThreads {
public:
    explicit TOtherThreads(int count) {
        for (int i = 0; i < count; ++i)
            threads_.emplace_back([finished = finished_] { finished.wait(); });
    }
    ~TOtherThreads() {
        done_.set_value();
        for (std::thread& thread : threads_)
            thread.join();
    }

private:
    std::promise<void> done_;
    std::shared_future<void> finished_ = done_.get_future().share();
    std::vector<std::thread> threads_;
};

// Copies a clip while `threads` other threads run; exits 0 when the transcoder's spare worker is
// the child of a server made of `serverProgram`, the copy is written whole, and only the server is
// left once the transcoder is gone.
[[noreturn]] void CopyWithThreads(int threads, const std::string& clip, const std::string& out,
                                  const std::string& serverProgram) {
    bool completed = false;
    bool workerWhereExpected = false;
    {
        TOtherThreads others(threads);
        TRecorder recorder;
        auto encoder = ff::MakeEncoder(&recorder);
        const int task = encoder->AddTask(clip, {});
        // the worker the job will take
        workerWhereExpected = TreeBecomes("orvia-encode-wo/1") && ServerProgram() == serverProgram;
        std::fprintf(stderr, "server program %s\n", ServerProgram().c_str());
        const bool started = task >= 0 && encoder->SetOutput(task, out, {"", " -c copy"}) == 0 &&
                             encoder->StartTask(1) && recorder.WaitForEnd();
        const auto ends = recorder.Terminations();
        completed = started && !ends.empty() && ends[0].Completed;
    } // the transcoder is gone: its worker is let go and ends by itself
    const bool workerGone = TreeBecomes("orvia-encode-wo/0");
    std::fprintf(stderr, "completed %d, %d pictures\n", completed, CountFrames(out, "v"));
    std::exit(workerWhereExpected && completed && CountFrames(out, "v") == 75 && workerGone ? 0 : 1);
}

// A copy by a transcoder of its own, written whole.
bool CopiedWhole(const std::string& clip, const std::string& out) {
    TRecorder recorder;
    auto encoder = ff::MakeEncoder(&recorder);
    const int task = encoder->AddTask(clip, {});
    const bool ended = task >= 0 && encoder->SetOutput(task, out, {"", " -c copy"}) == 0 &&
                       encoder->StartTask(1) && recorder.WaitForEnd();
    const auto ends = recorder.Terminations();
    if (!ends.empty() && !ends[0].Completed)
        std::fprintf(stderr, "%s: %s\n", out.c_str(), ends[0].ErrorText.c_str());
    return ended && !ends.empty() && ends[0].Completed && CountFrames(out, "v") == 75;
}

// With no other thread (this process forks its server) and a dispatcher installed, as a program
// runs its events on its own thread; exits 0 when the copy's end came through that dispatcher
// and the copy is whole.
[[noreturn]] void CopyWithADispatcher(const std::string& clip, const std::string& out) {
    TQueueDispatcher dispatcher;
    TRecorder recorder;
    auto encoder = ff::MakeEncoder(&recorder);
    const int task = encoder->AddTask(clip, {});
    const bool started =
        task >= 0 && encoder->SetOutput(task, out, {"", " -c copy"}) == 0 && encoder->StartTask(1);
    for (int look = 0; started && look < 12000 && recorder.Terminations().size() < 2; ++look) {
        dispatcher.RunAll();
        std::this_thread::sleep_for(10ms);
    }
    const auto ends = recorder.Terminations();
    const bool completed = ends.size() == 2 && ends[0].Completed;
    std::fprintf(stderr, "%zu ends, %s\n", ends.size(), ends.empty() ? "" : ends[0].ErrorText.c_str());
    std::exit(completed && CountFrames(out, "v") == 75 ? 0 : 1);
}

// With `threads` other threads running, copies a clip, stops the server, and copies on until the
// server is replaced; exits 0 when it was, within a few copies, and every copy is whole.
[[noreturn]] void CopyAcrossAStoppedServer(int threads, const std::string& clip, const std::string& folder) {
    TOtherThreads others(threads);
    const bool first = CopiedWhole(clip, folder + "/first.mp4");
    pid_t server = -1;
    for (const auto& [pid, name] : LiveChildren(getpid()))
        if (name == "orvia-encode-wo")
            server = pid;
    if (server > 0)
        kill(server, SIGSTOP);
    // Workers the server made before it stopped may take the next copies without asking it for
    // anything (on a busy machine it may have made two); once they are used up, a copy needs a
    // worker from the server, which is then replaced.
    bool whole = true;
    bool replaced = false;
    int copies = 0;
    while (server > 0 && !replaced && copies < 4) {
        whole = CopiedWhole(clip, folder + "/copy" + std::to_string(++copies) + ".mp4") && whole;
        replaced = !LiveChildren(getpid()).count(server);
    }
    std::fprintf(stderr, "first %d, %d copies after the stop whole %d, server %d replaced %d\n", first,
                 copies, whole, server, replaced);
    std::exit(first && whole && replaced ? 0 : 1);
}

TEST(WorkerServer, AJobCompletesWhicheverProcessIsItsServer) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // each case in a fresh process
    const std::string clip = NumberedClip("mp4");
    const std::string testProgram = fs::read_symlink("/proc/self/exe").filename().string();
    const struct {
        int Threads;
        std::string ServerProgram;
    } cases[] = {
        {0, testProgram},           // a copy of this process
        {2, "orvia-encode-worker"}, // the worker program
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ServerProgram);
        const std::string out = TempFolder("server") + "/copy.mp4";
        EXPECT_EXIT(CopyWithThreads(c.Threads, clip, out, c.ServerProgram), testing::ExitedWithCode(0), "");
    }
}

TEST(WorkerServer, AForkedWorkerSendsItsEventsWhateverDispatcherItsProgramInstalled) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process, with a single thread
    const std::string clip = NumberedClip("mp4");
    const std::string out = TempFolder("dispatcher") + "/copy.mp4";
    EXPECT_EXIT(CopyWithADispatcher(clip, out), testing::ExitedWithCode(0), "");
}

TEST(WorkerServer, AServerThatStopsAnsweringIsReplaced) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process, which has no server yet
    const std::string clip = NumberedClip("mp4");
    for (const int threads : {0, 2}) { // the server forked, the server started
        SCOPED_TRACE(threads);
        const std::string folder = TempFolder("stoppedserver");
        EXPECT_EXIT(CopyAcrossAStoppedServer(threads, clip, folder), testing::ExitedWithCode(0), "");
    }
}

} // namespace
