// An encoding worker process, started by the worker server with one end of a socket pair as its
// descriptor 3 and nothing else of ours.
#pragma once

#include "Channel.h"
#include "Messages.h"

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
    enum class TCheck { Answered, Lost, Unreached };
    // Has the worker check a task (CheckInput or CheckOutput) and waits for its answer: Answered
    // with `error` empty when it passed, or why it was refused. Else `error` says why the worker
    // was lost over it (it is then ended); Unreached when it was gone before it was asked, or its
    // server never started it.
    TCheck Check(TMessageType type, const TCheckOrder& order, std::string& error);
    // Ends a worker lost as `received` says (closed, not ours, or Timeout: no answer); what a task
    // is told of it.
    std::string EndLost(TChannel::TReceived received);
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
