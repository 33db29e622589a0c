// A job run in encoding worker processes, so that a codec library that crashes or hangs takes
// only its task with it. The tasks were checked and their output files made here; each is handed
// to the worker as a message, and the worker's progress and task ends come back as messages and
// are posted through the owner's event gate, as a job of this process posts them.
//
// Threads: a driver thread per job starts workers, hands them the tasks one after another and
// relays what they say. Pause, Resume, Stop and priority are messages sent from the owning thread.
// A worker that dies, says something that is not ours, or stops answering (no word for a while,
// or no work done for a long while unpaused) is ended: its task fails saying so and the next task
// goes to a new worker. A worker asked to stop gets a grace period, then is killed.
#pragma once

#include "EventGate.h"
#include "TaskJob.h"
#include "TranscodeTask.h"
#include "WorkerProcess.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace ff::worker {

class TWorkerJob final : public TTaskJob {
public:
    TWorkerJob(const TEventGate& gate, IFFEncoderEvents* events, TThreadPriority priority);
    ~TWorkerJob() override { Stop(true); }

    // Starts the first worker at once (or takes `started`, one started before), so a missing or
    // broken install is refused here.
    bool Start(TTaskList tasks, std::unique_ptr<TWorkerProcess> started, std::string& error);
    bool Running() const override { return running_.load(); }
    void Pause() override;
    void Resume() override;
    bool Paused() const override { return paused_.load(); }
    void Stop(bool wait) override;
    void SetPriority(TThreadPriority priority) override;

private:
    void Drive(TTaskList tasks); // driver thread
    TTerminateInfo RunInWorker(TTranscodeTask& task, int index);
    // Relays one task's messages until its end; empty `ended` when the task ended normally.
    TTerminateInfo Relay(int index, bool& started, std::string& ended);
    void SendToWorker(TMessageType type, const std::string& body = {});
    // Driver thread. The worker, to be let go: when it is destroyed it ends.
    std::unique_ptr<TWorkerProcess> TakeWorker();

    const TEventGate& gate_;
    IFFEncoderEvents* events_;
    std::thread driver_;
    std::atomic<bool> running_{false};
    std::atomic<bool> paused_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<int> priority_;

    std::mutex workerLock_; // the worker is replaced by the driver, spoken to by the owner
    std::unique_ptr<TWorkerProcess> worker_;
};

} // namespace ff::worker
