// The worker server's side: a process of ours with the media libraries loaded, which forks an
// encoding worker for each StartWorker message from the program, so a job's worker is ready in
// milliseconds. It tells the program how each worker ended, and kills only its own children on
// request. It ends when the program closes the channel, once its workers have finished their files
// (those left after kWorkersEndGrace are killed), or (exit code 2) on a message that is not ours.
#pragma once

#include "Messages.h"

#include <string>
#include <sys/types.h>

namespace ff::worker {

constexpr int kServerChannelFd = 3;

// The process's exit code.
int RunWorkerServer(int channelFd);

// In a child just forked from a program with a single thread to be its server: `channel` becomes
// its descriptor 3 and the only one of the program's it keeps, as for the worker program.
[[noreturn]] void BecomeServer(int channel);

// In a child just forked from `parent` to be a worker: `channel` becomes its descriptor 3 and the
// only one of the parent's it keeps; it works in `start`'s folder with its test switch and ends
// when its channel closes, its file finished.
[[noreturn]] void BecomeWorker(int channel, const TWorkerStart& start, pid_t parent);

// A terminal's or a session's signals to the whole process group are for the program: the worker
// server and its workers end when the program closes their channels (a worker finishes its file).
// A closed channel is an error to report, not the end of the process.
void IgnoreProgramSignals();

// How a reaped child ended: "signal 6", "exit code 3".
std::string HowItEnded(int status);

} // namespace ff::worker
