// The worker server's side: a process of ours with the media libraries loaded, which forks an
// encoding worker for each StartWorker message from the program, so a job's worker is ready in
// milliseconds. It tells the program each worker's pid, and how each ended, and kills only its own
// children on request. It ends when the program closes the channel, or (exit code 2) on a message
// that is not ours.
#pragma once

namespace ff::worker {

constexpr int kServerChannelFd = 3;

// The process's exit code.
int RunWorkerServer(int channelFd);

} // namespace ff::worker
