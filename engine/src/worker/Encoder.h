// The transcoder component: a list of tasks, each checked and its output file made at once on
// the owning (GUI) thread; StartTask runs them one after another in encoding worker processes.
//
// Threads: every public call comes from the owning thread. Events go through the component's
// event gate, closed first thing in the destructor, so none is delivered after it.
#pragma once

#include "EventGate.h"
#include "FFEngine.h"
#include "TaskJob.h"
#include "WorkerProcess.h"

#include <memory>
#include <string>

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
    bool Paused() override { return job_ && job_->Paused(); }
    void Stop(bool wait) override;
    IFFDecoder& Decoder() override;
    std::string LastErrMsg() override { return lastError_; }

private:
    bool Running() const { return job_ && job_->Running(); }
    bool Refuse(const std::string& text);     // false with LastErrMsg
    int RefuseIndex(const std::string& text); // -1 with LastErrMsg
    bool ValidIndex(int taskIndex) const {
        return taskIndex >= 0 && taskIndex < static_cast<int>(tasks_.size());
    }

    TEventGate gate_; // outlives the job, which posts through it
    IFFEncoderEvents* events_;
    TTaskList tasks_;
    std::string lastError_;
    std::unique_ptr<IFFDecoder> decoder_;
    TThreadPriority priority_ = TThreadPriority::tpNormal;
    std::unique_ptr<TTaskJob> job_;
    std::unique_ptr<worker::TWorkerProcess> spareWorker_; // started with the first task, for the next job
};

} // namespace ff
