// The worker server's side: a process of ours with the media libraries loaded, which forks an
// encoding worker for each StartWorker message from the program, so a job's worker is ready in
// milliseconds. It tells the program how each worker ended, and kills only its own children on
// request. It ends when the program closes the channel, once its workers have ended (they are
// killed after kWorkersEndGrace), or (exit code 2) on a message that is not ours.
#pragma once

#include "Messages.h"

#include <chrono>
#include <string>
#include <sys/types.h>

namespace ff::worker {

constexpr int kServerChannelFd = 3;
// A worker whose channel is closed ends within milliseconds, its task done or stopped.
constexpr std::chrono::seconds kWorkersEndGrace{2};

// The process's exit code.
int RunWorkerServer(int channelFd);

// In a child just forked from `parent` to be a worker: `channel` becomes its descriptor 3 and the
// only one of the parent's it keeps; it dies with the parent and works in `start`'s folder with
// its test switch.
[[noreturn]] void BecomeWorker(int channel, const TWorkerStart& start, pid_t parent);

// How a reaped child ended: "signal 6", "exit code 3".
std::string HowItEnded(int status);

} // namespace ff::worker
