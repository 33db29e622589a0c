// An encoding worker process, started by the worker server with one end of a socket pair as its
// descriptor 3 and nothing else of ours.
#pragma once

#include "Channel.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace ff::worker {

constexpr int kWorkerChannelFd = 3;

class TWorkerProcess {
public:
    // Null with the reason when it cannot be started.
    static std::unique_ptr<TWorkerProcess> Start(std::string& error);
    // Closes the channel and lets the worker go: it ends by itself within moments (a task it still
    // runs is stopped), and its server reaps it.
    ~TWorkerProcess();

    TChannel& Channel() { return *channel_; }
    void Kill();
    // Waits up to `timeout` for the worker to end; then how it ended, e.g. "signal 6",
    // "exit code 3"; empty while it still runs.
    std::string WaitForEnd(std::chrono::milliseconds timeout);

private:
    TWorkerProcess(int64_t ticket, int fd) : ticket_(ticket), channel_(std::make_unique<TChannel>(fd)) {}
    int64_t ticket_; // the worker server's number for it
    std::string how_;
    std::unique_ptr<TChannel> channel_;
};

} // namespace ff::worker
