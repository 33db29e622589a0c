// An encoding worker process: our executable orvia-encode-worker, found beside the engine (or in
// LibAV/ beside the program that links the engine), started with one end of a socket pair as
// its descriptor 3 and nothing else of ours. Ended and reaped when this object goes.
#pragma once

#include "Channel.h"

#include <chrono>
#include <memory>
#include <string>
#include <sys/types.h>

namespace ff::worker {

constexpr int kWorkerChannelFd = 3;

// The worker executable's path; empty with the reason when there is none.
std::string WorkerExecutable(std::string& error);

class TWorkerProcess {
public:
    // Null with the reason when it cannot be started.
    static std::unique_ptr<TWorkerProcess> Start(std::string& error);
    ~TWorkerProcess(); // closes the channel, waits a moment for the worker to end, then kills it

    TChannel& Channel() { return *channel_; }
    pid_t Pid() const { return pid_; }
    void Kill();
    // Waits up to `timeout` for the worker to end; then how it ended, e.g. "signal 6",
    // "exit code 3"; empty while it still runs.
    std::string WaitForEnd(std::chrono::milliseconds timeout);

private:
    TWorkerProcess(pid_t pid, int fd) : pid_(pid), channel_(std::make_unique<TChannel>(fd)) {}
    pid_t pid_;
    bool reaped_ = false;
    std::string how_;
    std::unique_ptr<TChannel> channel_;
};

} // namespace ff::worker
