// Workers are forked by this process itself while it has a single thread, or else by the worker
// program, started once as their server. Either way a job completes and its worker ends when the
// transcoder lets it go; each case runs in a fresh process, which has no server yet.
#include "TranscoderMedia.h"
#include "engine/src/ComponentMakers.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace transcoder_test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The live (not yet ended) children of process `parent` by pid, with their program names as the
// system shows them (15 characters at most).
std::map<int, std::string> LiveChildren(int parent) {
    std::map<int, std::string> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        const size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        char state = 0;
        int parentOf = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &parentOf) == 2 && parentOf == parent &&
            state != 'Z')
            children[std::atoi(line.c_str())] = line.substr(open + 1, close - open - 1);
    }
    return children;
}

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

// Copies a clip while `threads` other threads run; exits 0 when the worker comes from where
// `working` says (this process's tree with the transcoder's spare worker started), the copy is
// written whole, and the tree is `ended` once the transcoder is gone.
[[noreturn]] void CopyWithThreads(int threads, const std::string& clip, const std::string& out,
                                  const std::string& working, const std::string& ended) {
    std::promise<void> done;
    std::shared_future<void> finished = done.get_future().share();
    std::vector<std::thread> others;
    for (int i = 0; i < threads; ++i)
        others.emplace_back([finished] { finished.wait(); });
    TRecorder recorder;
    auto encoder = ff::MakeEncoder(&recorder);
    const int task = encoder->AddTask(clip, {});
    const bool workerWhereExpected = TreeBecomes(working); // the one the job will take
    const bool started = task >= 0 && encoder->SetOutput(task, out, {"", " -c copy"}) == 0 &&
                         encoder->StartTask(1) && recorder.WaitForEnd();
    const auto ends = recorder.Terminations();
    const bool completed = started && !ends.empty() && ends[0].Completed;
    done.set_value();
    for (std::thread& other : others)
        other.join();
    encoder.reset(); // its worker is let go and ends by itself
    const bool workerGone = TreeBecomes(ended);
    std::fprintf(stderr, "completed %d, %d pictures\n", completed, CountFrames(out, "v"));
    std::exit(workerWhereExpected && completed && CountFrames(out, "v") == 75 && workerGone ? 0 : 1);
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

} // namespace
