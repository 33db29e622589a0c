// A program killed in the middle of a job: its worker, no longer spoken to, stops the task and
// finishes the file, so what was written plays; never a broken file under the user's name.
#include "ProcessTree.h"
#include "TranscoderMedia.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace transcoder_test;
using namespace worker_test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

extern char** environ;

namespace {

// orvia-transcode running one task, its output lines read from a pipe.
class TTool {
public:
    explicit TTool(std::vector<std::string> arguments) {
        const std::string tool =
            (fs::read_symlink("/proc/self/exe").parent_path() / "orvia-transcode").string();
        arguments.insert(arguments.begin(), tool);
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        int ends[2];
        EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        EXPECT_EQ(posix_spawn(&pid_, tool.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        output_ = fdopen(ends[0], "r");
    }
    ~TTool() {
        if (pid_ > 0)
            Kill();
        fclose(output_);
    }
    // Reads its output until a progress line tells of pictures written; false when it ended first.
    bool WaitForPictures() {
        char line[512];
        long long frames = 0;
        while (std::fgets(line, sizeof line, output_))
            if (const char* field = std::strstr(line, " frames=");
                field && std::string(line).rfind("progress", 0) == 0 &&
                std::sscanf(field, " frames=%lld", &frames) == 1 && frames > 0)
                return true;
        return false;
    }
    pid_t Pid() const { return pid_; }
    void Kill() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    FILE* output_ = nullptr;
};

// ffprobe finds the file's length: its index was written.
bool Plays(const std::string& file) {
    return !Probe(file, "format")["duration"].empty();
}

TEST(ProgramGone, AKilledProgramLeavesItsFileFinishedOrNone) {
    // An MP4's index is written last: a file never finished does not play.
    const std::string out = TempFolder("gone") + "/encoded.mp4";
    TTool tool({BusyClip(), "", out, " -c:v libx264 -c:a aac -t 10"});
    ASSERT_TRUE(tool.WaitForPictures()) << "the task ended before it wrote pictures";
    const auto servers = LiveChildren(tool.Pid());
    ASSERT_EQ(servers.size(), 1u);
    const auto workers = LiveChildren(servers.begin()->first); // the job's, and the next job's spare
    ASSERT_FALSE(workers.empty());
    tool.Kill();
    for (int look = 0; look < 300 && Lives(workers.begin()->first); ++look)
        std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(Lives(workers.begin()->first)) << "the worker goes on without its program";
    EXPECT_TRUE(!fs::exists(out) || Plays(out)) << out << " is left unfinished";
    if (fs::exists(out)) {
        EXPECT_GT(CountFrames(out, "v"), 0);
    }
}

} // namespace
