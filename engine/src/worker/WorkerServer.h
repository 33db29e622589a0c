// Where encoding workers come from: a worker server of ours that forks them on request, so a job's
// worker is ready in milliseconds instead of loading the media libraries anew. The server is this
// process forked while it has a single thread (nothing is then held by another thread), or else our
// worker program orvia-encode-worker, started once. Workers are the server's children: it reports
// how each ended and kills only its own, so a pid is never mistaken for another process's.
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

// Workers go by tickets, numbers of ours: the server alone knows their pids.
class TWorkerServer {
public:
    static TWorkerServer& Instance(); // lives as long as the process

    // Asks for a worker whose channel is `channel` (sent over, stays open here) and returns its
    // ticket at once, the worker starting meanwhile; -1 with the reason when there is no server.
    int64_t StartWorker(int channel, std::string& error);
    void Kill(int64_t worker);
    // Waits up to `timeout` for `worker` to end; then how it ended, e.g. "signal 6", "exit code 3",
    // and its record is dropped; empty while it still runs.
    std::string WaitForEnd(int64_t worker, std::chrono::milliseconds timeout);
    // Nobody waits for `worker` any more: its end is not recorded.
    void LetGo(int64_t worker);

private:
    TWorkerServer() = default;
    void End(); // at this process's exit: lets the server end, and reaps it
    // A server forked from this process starts the worker `first` on `firstChannel` itself
    // (`firstStarted`); one started as a program is asked for it.
    bool Launch(int firstChannel, const TWorkerStart& first, bool& firstStarted, std::string& error);
    void ReadNews(); // what the server has said so far; a server gone or confused is ended
    bool Record(const TMessage& message);
    void Lose();

    std::mutex lock_;
    std::unique_ptr<TChannel> channel_;
    pid_t server_ = -1;
    int64_t lastTicket_ = 0;
    std::set<int64_t> running_;
    std::set<int64_t> letGo_; // running, and nobody waits for their end
    std::map<int64_t, std::string> ended_;
};

} // namespace ff::worker
