// Where encoding workers come from, for every program alike: each is forked by the worker server,
// so it is ready in milliseconds, its media libraries already loaded. The server starts with the
// first worker asked for (a transcoder asks for one as it is made): a copy of this process while it
// has a single thread (a tool, a test), else our worker program orvia-encode-worker (the windows).
// The server reaps its workers, tells how each ended and kills only its own children not yet
// reaped, so a pid is never mistaken for another process's.
#pragma once

#include "Channel.h"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <sys/types.h>

namespace ff::worker {

// The worker program's path; empty with the reason when there is none.
std::string WorkerExecutable(std::string& error);

// Workers go by tickets, numbers of ours: the server alone knows its workers' pids.
class TWorkerServer {
public:
    static TWorkerServer& Instance(); // lives as long as the process

    // Asks for a worker whose channel is `channel` (sent over, stays open here) and returns its
    // ticket at once, the worker starting meanwhile; -1 with the reason when there is no server.
    int64_t StartWorker(int channel, std::string& error);
    // A worker its server never answered for is ended with that server, which is replaced.
    void Kill(int64_t worker);
    // Its server has said it started `worker` (or could not): it answers.
    bool Answered(int64_t worker);
    // Waits up to `timeout` for `worker` to end; then how it ended, e.g. "signal 6", "exit code 3",
    // and its record is dropped; empty while it still runs.
    std::string WaitForEnd(int64_t worker, std::chrono::milliseconds timeout);
    // Nobody waits for `worker` any more: its end is not recorded.
    void LetGo(int64_t worker);

private:
    TWorkerServer() = default;
    void End(); // at this process's exit: lets the server and the workers end, and reaps them
    bool Launch(std::string& error);
    TWorkerStart NextStart();
    void Ended(int64_t worker, const std::string& how);
    void ReadNews(); // what the server has said so far; a server gone or confused is ended
    bool Record(const TMessage& message);
    void Lose();

    std::mutex lock_;
    std::unique_ptr<TChannel> channel_;
    pid_t server_ = -1;
    int64_t lastTicket_ = 0;
    std::set<int64_t> running_;
    std::set<int64_t> letGo_;      // running, and nobody waits for their end
    std::set<int64_t> unanswered_; // asked of the server, which has not said it started them
    std::map<int64_t, std::string> ended_;
};

} // namespace ff::worker
