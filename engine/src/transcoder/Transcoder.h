// The transcoder component: a list of tasks, run one after another on a worker thread.
//
// Threads: every public call comes from the owning (GUI) thread. StartTask() starts the worker,
// which runs the tasks in order and reports each one's end; a progress timer thread samples the
// running task's atomic figures every 500 ms. Pause closes a gate the worker waits at between
// packets; Stop sets the running task's abort flag (which also interrupts blocking reads),
// wakes the gate, and marks the remaining tasks as not to be started. Events go through the
// component's event gate, closed first thing in the destructor, so none is delivered after it.
// The task list belongs to the GUI thread; the worker runs on its own copy of the task pointers.
#pragma once

#include "FFEngine.h"
#include "EventGate.h"
#include "PauseGate.h"
#include "TaskProgress.h"
#include "TranscodeTask.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ff {

class TEncoder final : public IFFEncoder {
public:
    explicit TEncoder(IFFEncoderEvents* events);
    ~TEncoder() override;

    int AddTask(const std::string& fileName, const TInputOptions& options) override;
    int SetOutput(int taskIndex, const std::string& fileName, const TOutputOptions& options) override;
    bool RemoveTask(int taskIndex) override;
    void ClearTasks() override;
    int TasksCount() override { return static_cast<int>(tasks_.size()); }
    TOutputOptions GetOutputOptions(int taskIndex, int outputIndex) override;
    void SetThreadPriority(TThreadPriority priority) override;
    bool StartTask(int concurrent) override;
    void Pause() override;
    void Resume() override;
    bool Paused() override { return pause_.Paused(); }
    void Stop(bool wait) override;
    IFFDecoder& Decoder() override;
    std::string LastErrMsg() override { return lastError_; }

private:
    using TTaskList = std::vector<std::shared_ptr<TTranscodeTask>>;
    bool Refuse(const std::string& text);     // false with LastErrMsg
    int RefuseIndex(const std::string& text); // -1 with LastErrMsg
    bool ValidIndex(int taskIndex) const {
        return taskIndex >= 0 && taskIndex < static_cast<int>(tasks_.size());
    }
    void JoinWorker();
    void RunTasks(TTaskList tasks); // worker thread
    void SampleProgress();          // timer thread
    void ApplyPriority();
    void PostTerminate(const TTerminateInfo& info);

    TEventGate gate_;
    IFFEncoderEvents* events_;
    TTaskList tasks_;
    std::string lastError_;
    std::unique_ptr<IFFDecoder> decoder_;

    std::thread worker_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<int> priority_{static_cast<int>(TThreadPriority::tpNormal)};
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
