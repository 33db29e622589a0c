// The transcoder component: a list of tasks, each checked and its output file made at once on
// the owning (GUI) thread; StartTask runs them one after another in encoding worker processes.
// A task is checked in the spare worker, which the next job takes: its input is opened and probed
// once, there, and kept for its run. A join is checked here, where its joiner lives.
//
// Threads: every public call comes from the owning thread. Events go through the component's
// event gate, closed first thing in the destructor, so none is delivered after it.
#pragma once

#include "EventGate.h"
#include "FFEngine.h"
#include "TaskJob.h"
#include "TranscodeTask.h"
#include "WorkerProcess.h"

#include <memory>
#include <set>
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
    // The spare worker, started when there is none; null when none can be.
    worker::TWorkerProcess* Spare();
    void LoseSpare(); // with the checks it held
    // The task's input opened and checked in the spare worker (here when there is none); false
    // with the reason, also when that worker is lost over it.
    bool CheckInput(TTranscodeTask& task, std::string& error);
    // Its output checked there, then its file made here.
    bool CheckOutput(TTranscodeTask& task, const std::string& fileName, const TOutputOptions& options,
                     std::string& error);
    void Drop(const TTranscodeTask& task); // the spare worker lets its check go

    TEventGate gate_; // outlives the job, which posts through it
    IFFEncoderEvents* events_;
    TTaskList tasks_;
    std::string lastError_;
    std::unique_ptr<IFFDecoder> decoder_;
    TThreadPriority priority_ = TThreadPriority::tpNormal;
    std::unique_ptr<TTaskJob> job_;
    std::unique_ptr<worker::TWorkerProcess> spareWorker_; // for the next job
    int64_t lastCheck_ = 0;
    std::set<int64_t> checkedBySpare_; // the tasks' checks the spare worker holds, by number
};

} // namespace ff
