// Workers are forked by a worker server: this process itself, forked while it has a single
// thread, or else the worker program, started once. Either way a job completes; each case runs
// in a fresh process, which has no server yet.
#include "TranscoderMedia.h"
#include "engine/src/ComponentMakers.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace transcoder_test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The program names of this process's children, as the system shows them (15 characters at most).
std::vector<std::string> ChildrenNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        const size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        int parent = 0;
        if (std::sscanf(line.c_str() + close + 1, " %*c %d", &parent) == 1 && parent == getpid())
            names.push_back(line.substr(open + 1, close - open - 1));
    }
    return names;
}

// Copies a clip while `threads` other threads run; exits 0 when the copy is written whole and the
// server is the expected program.
[[noreturn]] void CopyWithThreads(int threads, const std::string& clip, const std::string& out,
                                  const std::string& server) {
    std::promise<void> done;
    std::shared_future<void> ended = done.get_future().share();
    std::vector<std::thread> others;
    for (int i = 0; i < threads; ++i)
        others.emplace_back([ended] { ended.wait(); });
    TRecorder recorder;
    auto encoder = ff::MakeEncoder(&recorder);
    const int task = encoder->AddTask(clip, {});
    const bool started = task >= 0 && encoder->SetOutput(task, out, {"", " -c copy"}) == 0 &&
                         encoder->StartTask(1) && recorder.WaitForEnd();
    const auto ends = recorder.Terminations();
    const bool completed = started && !ends.empty() && ends[0].Completed;
    const auto children = ChildrenNames();
    const bool fromServer = std::find(children.begin(), children.end(), server) != children.end();
    done.set_value();
    for (std::thread& other : others)
        other.join();
    encoder.reset();
    std::fprintf(stderr, "completed %d, %d pictures, server %s\n", completed, CountFrames(out, "v"),
                 fromServer ? "as expected" : "not found");
    std::exit(completed && CountFrames(out, "v") == 75 && fromServer ? 0 : 1);
}

TEST(WorkerServer, AJobCompletesWhicheverProcessForksItsWorker) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // each case in a fresh process
    const std::string clip = NumberedClip("mp4");
    const std::string testProgram = fs::read_symlink("/proc/self/exe").filename().string().substr(0, 15);
    const struct {
        int Threads;
        std::string Server;
    } cases[] = {{0, testProgram}, {2, "orvia-encode-wo"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Server);
        const std::string out = TempFolder("server") + "/copy.mp4";
        EXPECT_EXIT(CopyWithThreads(c.Threads, clip, out, c.Server), testing::ExitedWithCode(0), "");
    }
}

} // namespace
