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
#include <map>
#include <thread>
#include <unistd.h>

using namespace transcoder_test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The children of process `parent` by pid, with their program names as the system shows them
// (15 characters at most).
std::map<int, std::string> Children(int parent) {
    std::map<int, std::string> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        const size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        int parentOf = 0;
        if (std::sscanf(line.c_str() + close + 1, " %*c %d", &parentOf) == 1 && parentOf == parent)
            children[std::atoi(line.c_str())] = line.substr(open + 1, close - open - 1);
    }
    return children;
}

// How many workers the server still has, once they had a moment to end.
size_t WorkersLeft(int server) {
    for (int waited = 0; waited < 200 && !Children(server).empty(); ++waited)
        std::this_thread::sleep_for(10ms);
    return Children(server).size();
}

// Copies a clip while `threads` other threads run; exits 0 when the copy is written whole, the
// server is the expected program, and no worker is left once the transcoder is gone.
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
    int serverPid = -1;
    for (const auto& [pid, name] : Children(getpid()))
        if (name == server)
            serverPid = pid;
    done.set_value();
    for (std::thread& other : others)
        other.join();
    encoder.reset(); // its workers, the spare one too, are let go and end by themselves
    const size_t left = serverPid > 0 ? WorkersLeft(serverPid) : 0;
    std::fprintf(stderr, "completed %d, %d pictures, server %s, %zu workers left\n", completed,
                 CountFrames(out, "v"), serverPid > 0 ? "as expected" : "not found", left);
    std::exit(completed && CountFrames(out, "v") == 75 && serverPid > 0 && left == 0 ? 0 : 1);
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
