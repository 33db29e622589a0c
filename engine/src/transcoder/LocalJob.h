// A job run on a thread of this process: the tasks one after another, each one's end reported,
// then the end of all. The encoding worker process runs its tasks this way.
//
// Threads: Start() starts the job thread, which runs the tasks in order; a progress timer thread
// samples the running task's atomic figures every 500 ms. Pause closes a gate the job thread
// waits at between packets; Stop sets the running task's abort flag (which also interrupts
// blocking reads), wakes the gate, and marks the remaining tasks as not to be started. Events go
// through the owner's event gate.
#pragma once

#include "EventGate.h"
#include "PauseGate.h"
#include "TaskJob.h"
#include "TaskProgress.h"
#include "TranscodeTask.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace ff {

class TLocalJob final : public TTaskJob {
public:
    TLocalJob(const TEventGate& gate, IFFEncoderEvents* events, TThreadPriority priority);
    ~TLocalJob() override { Stop(true); }

    // False with the reason when no thread can be made. `paused`: the first task waits for Resume().
    bool Start(TTaskList tasks, bool paused, std::string& error);
    bool Running() const override { return running_.load(); }
    void Pause() override;
    void Resume() override { pause_.Resume(); }
    bool Paused() const override { return pause_.Paused(); }
    void Stop(bool wait) override;
    void SetPriority(TThreadPriority priority) override;
    // Any thread, as this process ends with a task that does not stop: its unfinished file goes.
    void RemoveRunningOutput();
    // Grows while the running task works: packets taken, pictures and bytes written.
    uint64_t WorkDone() const;

private:
    void RunTasks(TTaskList tasks); // job thread
    void SampleProgress();          // timer thread
    void ApplyPriority();
    void PostTerminate(const TTerminateInfo& info);

    const TEventGate& gate_;
    IFFEncoderEvents* events_;

    std::thread worker_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<int> priority_;
    std::atomic<int> workerTid_{0};
    TPauseGate pause_;
    TTaskProgress progress_;

    // The task being run and its index, guarded so no progress is posted after its end event.
    std::mutex currentLock_;
    std::shared_ptr<TTranscodeTask> current_;
    int currentIndex_ = -1;
    int64_t runMicros_ = 0; // unpaused run time of the current task, timer thread only

    std::mutex timerLock_;
    std::condition_variable timerWake_;
    bool timerStop_ = false;
};

} // namespace ff
