// A stop and continue of the whole process group (Ctrl+Z, then fg) stops the worker with the
// program: however long it lasts, it is no silence of the worker, and the task completes.
// Silence counts only while the program runs.
#include "TranscoderMedia.h"
#include "engine/src/ComponentMakers.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <unistd.h>

using namespace transcoder_test;
using namespace std::chrono_literals;

extern char** environ;

namespace {

// Longer than the job's silence limit.
constexpr int kStoppedSeconds = 12;

// Runs one re-encode in a process group of its own, stops the group in the middle of the task and
// has it continued after kStoppedSeconds; exits 0 when the task then completes whole.
[[noreturn]] void EncodeThroughAStop(const std::string& clip, const std::string& out) {
    setpgid(0, 0); // this process, the server it forks and its workers, nothing else
    TRecorder recorder;
    auto encoder = ff::MakeEncoder(&recorder);
    const int task = encoder->AddTask(clip, {});
    const bool started = task >= 0 && encoder->SetOutput(task, out, {"", " -c:v libx264 -an -t 10"}) == 0 &&
                         encoder->StartTask(1) && recorder.WaitForProgress(1);
    // The one who continues us is in a group of its own. This process goes on a moment before its
    // worker, as it may when the machine is busy: the worker has had no chance to speak yet.
    const std::string wake = "sleep " + std::to_string(kStoppedSeconds) + "; kill -CONT " +
                             std::to_string(getpid()) + "; sleep 1; kill -CONT -" + std::to_string(getpgrp());
    const char* argv[] = {"sh", "-c", wake.c_str(), nullptr};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    pid_t waker = -1;
    const bool waking =
        posix_spawn(&waker, "/bin/sh", nullptr, &attributes, const_cast<char**>(argv), environ) == 0;
    posix_spawnattr_destroy(&attributes);
    if (started && waking)
        kill(0, SIGSTOP);
    const bool ended = recorder.WaitForEnd();
    const auto ends = recorder.Terminations();
    const bool completed = ended && !ends.empty() && ends[0].Completed;
    std::fprintf(stderr, "started %d, completed %d (%s), %d pictures\n", started, completed,
                 ends.empty() ? "" : ends[0].ErrorText.c_str(), CountFrames(out, "v"));
    std::exit(completed && CountFrames(out, "v") == 250 ? 0 : 1);
}

TEST(WorkerLiveness, AStopAndContinueOfTheProcessGroupIsNoSilence) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process, which forks its own server
    const std::string clip = BusyClip();
    const std::string out = TempFolder("stopped") + "/encoded.mp4";
    EXPECT_EXIT(EncodeThroughAStop(clip, out), testing::ExitedWithCode(0), "");
}

} // namespace
