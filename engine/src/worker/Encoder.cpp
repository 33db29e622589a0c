#include "Encoder.h"

#include "ComponentMakers.h"
#include "TranscodeTask.h"
#include "WorkerJob.h"

#include <algorithm>

namespace ff {

// A worker's libraries take a tenth of a second to load: the first one starts with the component,
// long before a window's first job.
TEncoder::TEncoder(IFFEncoderEvents* events) : events_(events) {
    std::string error; // shown by StartTask, which tries again
    spareWorker_ = worker::TWorkerProcess::Start(error);
}

TEncoder::~TEncoder() {
    gate_.Close();
    Stop(true);
}

bool TEncoder::Refuse(const std::string& text) {
    lastError_ = text;
    return false;
}

int TEncoder::RefuseIndex(const std::string& text) {
    lastError_ = text;
    return -1;
}

int TEncoder::AddTask(const std::string& fileName, const TInputOptions& options) {
    if (Running())
        return RefuseIndex("Tasks cannot be added while the transcoder runs");
    TInputOptions record = options;
    if (record.FileName.empty())
        record.FileName = fileName;
    auto task = std::make_shared<TTranscodeTask>(fileName, record);
    std::string error;
    // The next job's worker loads its libraries while the input is read here; a failure shows at
    // StartTask.
    if (!spareWorker_)
        spareWorker_ = worker::TWorkerProcess::Start(error);
    error.clear();
    if (!task->ReadOptions(error))
        return RefuseIndex(error);
    // That worker opens the first task's input too, at the same time as this check, so the job
    // does not wait for a second look into the file.
    if (spareWorker_ && tasks_.empty() && !task->ReadsJoiner())
        spareWorker_->Channel().Send(worker::TMessageType::PrepareInput,
                                     worker::EncodeInputOrder({fileName, record.Options}));
    if (!task->OpenInput(error))
        return RefuseIndex(error);
    tasks_.push_back(std::move(task));
    return TasksCount() - 1;
}

int TEncoder::SetOutput(int taskIndex, const std::string& fileName, const TOutputOptions& options) {
    if (Running())
        return RefuseIndex("An output cannot be set while the transcoder runs");
    if (!ValidIndex(taskIndex))
        return RefuseIndex("There is no task " + std::to_string(taskIndex));
    std::string error;
    if (!tasks_[taskIndex]->SetOutput(fileName, options, error))
        return RefuseIndex(error);
    return 0;
}

bool TEncoder::RemoveTask(int taskIndex) {
    if (Running())
        return Refuse("Tasks cannot be removed while the transcoder runs");
    if (!ValidIndex(taskIndex))
        return Refuse("There is no task " + std::to_string(taskIndex));
    tasks_.erase(tasks_.begin() + taskIndex);
    return true;
}

void TEncoder::ClearTasks() {
    if (Running())
        Stop(true);
    tasks_.clear();
}

TOutputOptions TEncoder::GetOutputOptions(int taskIndex, int outputIndex) {
    if (!ValidIndex(taskIndex) || outputIndex != 0)
        return {};
    return tasks_[taskIndex]->OutputOptions();
}

void TEncoder::SetThreadPriority(TThreadPriority priority) {
    priority_ = priority;
    if (job_)
        job_->SetPriority(priority);
}

bool TEncoder::StartTask(int /*concurrent: tasks always run one at a time*/) {
    if (Running())
        return Refuse("The transcoder is running already");
    if (tasks_.empty())
        return Refuse("There is no task to start");
    for (int i = 0; i < TasksCount(); ++i)
        if (!tasks_[i]->HasOutput())
            return Refuse("Task " + std::to_string(i) + " has no output");
    job_.reset(); // the last job has ended; its thread is joined
    std::string error;
    auto job = std::make_unique<worker::TWorkerJob>(gate_, events_, priority_);
    const bool started = job->Start(tasks_, std::move(spareWorker_), error);
    job_ = std::move(job);
    return started || Refuse(error);
}

void TEncoder::Pause() {
    if (job_)
        job_->Pause();
}

void TEncoder::Resume() {
    if (job_)
        job_->Resume();
}

void TEncoder::Stop(bool wait) {
    if (job_)
        job_->Stop(wait);
}

IFFDecoder& TEncoder::Decoder() {
    if (!decoder_)
        decoder_ = MakeDecoder();
    return *decoder_;
}

std::unique_ptr<IFFEncoder> MakeEncoder(IFFEncoderEvents* events) {
    return std::make_unique<TEncoder>(events);
}

} // namespace ff
