// Workers are forked by this process itself while it has a single thread, or else by the worker
// program, started once as their server. Either way a job completes and its worker ends when the
// transcoder lets it go; a server that stops answering is replaced. Each case runs in a fresh
// process, which has no server yet.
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

// Other threads, waiting until they are joined at the end of the scope: while they run, this
// process does not fork its workers itself.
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

// Copies a clip while `threads` other threads run; exits 0 when the worker comes from where
// `working` says (this process's tree with the transcoder's spare worker started), the copy is
// written whole, and the tree is `ended` once the transcoder is gone.
[[noreturn]] void CopyWithThreads(int threads, const std::string& clip, const std::string& out,
                                  const std::string& working, const std::string& ended) {
    bool completed = false;
    bool workerWhereExpected = false;
    {
        TOtherThreads others(threads);
        TRecorder recorder;
        auto encoder = ff::MakeEncoder(&recorder);
        const int task = encoder->AddTask(clip, {});
        workerWhereExpected = TreeBecomes(working); // the one the job will take
        const bool started = task >= 0 && encoder->SetOutput(task, out, {"", " -c copy"}) == 0 &&
                             encoder->StartTask(1) && recorder.WaitForEnd();
        const auto ends = recorder.Terminations();
        completed = started && !ends.empty() && ends[0].Completed;
    } // the transcoder is gone: its worker is let go and ends by itself
    const bool workerGone = TreeBecomes(ended);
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

// With no other thread (this process forks its worker) and a dispatcher installed, as a program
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

// With other threads running (workers come from the server), copies a clip, stops the server,
// and copies again; exits 0 when the stopped server was replaced and both copies are whole.
[[noreturn]] void CopyAcrossAStoppedServer(const std::string& clip, const std::string& folder) {
    TOtherThreads others(2);
    const bool first = CopiedWhole(clip, folder + "/first.mp4");
    pid_t server = -1;
    for (const auto& [pid, name] : LiveChildren(getpid()))
        if (name == "orvia-encode-wo")
            server = pid;
    if (server > 0)
        kill(server, SIGSTOP);
    const bool second = CopiedWhole(clip, folder + "/second.mp4");
    const bool replaced = server > 0 && !LiveChildren(getpid()).count(server);
    std::fprintf(stderr, "first %d, second %d, server %d replaced %d\n", first, second, server, replaced);
    std::exit(first && second && replaced ? 0 : 1);
}

TEST(WorkerServer, AJobCompletesWhicheverProcessForksItsWorker) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // each case in a fresh process
    const std::string clip = NumberedClip("mp4");
    const std::string testProgram = fs::read_symlink("/proc/self/exe").filename().string().substr(0, 15);
    const struct {
        int Threads;
        std::string Working;
        std::string Ended;
    } cases[] = {
        {0, testProgram + "/0", ""},                   // the worker
        {2, "orvia-encode-wo/1", "orvia-encode-wo/0"}, // the server, and the worker its child
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Working);
        const std::string out = TempFolder("server") + "/copy.mp4";
        EXPECT_EXIT(CopyWithThreads(c.Threads, clip, out, c.Working, c.Ended), testing::ExitedWithCode(0),
                    "");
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
    const std::string folder = TempFolder("stoppedserver");
    EXPECT_EXIT(CopyAcrossAStoppedServer(clip, folder), testing::ExitedWithCode(0), "");
}

} // namespace
