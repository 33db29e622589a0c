// The worker server's side: a process of ours with the media libraries loaded, which forks an
// encoding worker for each StartWorker message from the program, so a job's worker is ready in
// milliseconds. It tells the program how each worker ended, and kills only its own children on
// request. It ends when the program closes the channel, once its workers have ended (they are
// killed after kWorkersEndGrace), or (exit code 2) on a message that is not ours.
#pragma once

#include "Messages.h"

#include <chrono>

namespace ff::worker {

constexpr int kServerChannelFd = 3;
// A worker whose channel is closed ends within milliseconds, its task done or stopped.
constexpr std::chrono::seconds kWorkersEndGrace{2};

// A worker the server starts as its first act, handed over at its birth by the program it was
// forked from.
struct TFirstWorker {
    int Channel = -1;
    TWorkerStart Start;
};

// The process's exit code.
int RunWorkerServer(int channelFd, const TFirstWorker* first = nullptr);

} // namespace ff::worker
