/*
 * Keeps the task list for the caller and leaves most opening, checking and running to a worker
 * process. A spare worker waits between jobs: it checks each input and output under a number, and
 * StartTask moves that same worker into the job. checkedBySpare_ holds the numbers the present
 * spare knows, so it must be emptied whenever the spare is lost or handed over. Joins, and inputs
 * for which no worker could be had, are opened in this process instead.
 */
#include "Encoder.h"

#include "ComponentMakers.h"
#include "TranscodeTask.h"
#include "WorkerJob.h"

#include <algorithm>

namespace ff {

// The worker server (and with it the first worker) starts with the component, long before a
// window's first task: started as a program, it takes a tenth of a second to load its libraries.
TEncoder::TEncoder(IFFEncoderEvents* events) : events_(events) {
    Spare();
}

TEncoder::~TEncoder() {
    // Closed before the stop, so the end of an interrupted task is no longer reported; the wait
    // then lets the job end while the gate it was given still exists.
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
    // Must come first, because ReadsJoiner below looks at the format parsed here.
    if (!task->ReadOptions(error))
        return RefuseIndex(error);
    // A join reads the joiner, which lives here.
    if (!(task->ReadsJoiner() ? task->OpenInput(error) : CheckInput(*task, error)))
        return RefuseIndex(error);
    tasks_.push_back(std::move(task));
    return TasksCount() - 1;
}

// Null if no worker could be started; the next call tries again.
worker::TWorkerProcess* TEncoder::Spare() {
    if (!spareWorker_) {
        std::string error; // shown by StartTask, which tries again
        spareWorker_ = worker::TWorkerProcess::Start(error);
        checkedBySpare_.clear();
    }
    return spareWorker_.get();
}

void TEncoder::LoseSpare() {
    spareWorker_.reset();
    checkedBySpare_.clear();
}

bool TEncoder::CheckInput(TTranscodeTask& task, std::string& error) {
    using TCheck = worker::TWorkerProcess::TCheck;
    auto checked = TCheck::Unreached;
    // One number serves both attempts, since a worker that replaces the first knows none of the
    // earlier ones.
    const int64_t number = ++lastCheck_;
    // A spare worker gone while it waited, or never started by its server, is replaced once.
    for (int attempt = 0; attempt < 2 && checked == TCheck::Unreached; ++attempt) {
        error.clear();
        worker::TWorkerProcess* spare = Spare();
        if (!spare) { // no worker to be had: the job's start says why
            task.CheckedElsewhere(0);
            return task.OpenInput(error);
        }
        checked = spare->Check(worker::TMessageType::CheckInput,
                               {number, task.InputName(), task.InputOptions().Options}, error);
        // A worker that did not answer is dropped together with its earlier checks. The loop goes
        // round again only for Unreached, and at most once.
        if (checked != TCheck::Answered)
            LoseSpare();
    }
    // An answer with a text refuses the input itself, so the spare stays in use.
    if (checked != TCheck::Answered || !error.empty())
        return false;
    task.CheckedElsewhere(number);
    checkedBySpare_.insert(number);
    return true;
}

bool TEncoder::CheckOutput(TTranscodeTask& task, const std::string& fileName, const TOutputOptions& options,
                           std::string& error) {
    // A check lost with its worker is made again in the next one.
    if (!checkedBySpare_.count(task.CheckedAs()) && !CheckInput(task, error))
        return false;
    // The check above may have found no worker and opened the input here, which sets the number to
    // 0; the task then goes on as a local one.
    if (!task.CheckedAs())
        return task.SetOutput(fileName, options, error);
    // The number is in checkedBySpare_ at this point, and that set is emptied with the spare, so
    // there is a worker to ask.
    if (spareWorker_->Check(worker::TMessageType::CheckOutput, {task.CheckedAs(), fileName, options.Options},
                            error) != worker::TWorkerProcess::TCheck::Answered) {
        LoseSpare();
        return false;
    }
    return error.empty() && task.SetCheckedOutput(fileName, options, error);
}

void TEncoder::Drop(const TTranscodeTask& task) {
    // Erasing also tells whether the present spare holds this task; if not, there is no one to
    // notify.
    if (checkedBySpare_.erase(task.CheckedAs()))
        spareWorker_->Channel().Send(worker::TMessageType::DropChecked,
                                     worker::EncodeNumber(task.CheckedAs()));
}

int TEncoder::SetOutput(int taskIndex, const std::string& fileName, const TOutputOptions& options) {
    if (Running())
        return RefuseIndex("An output cannot be set while the transcoder runs");
    if (!ValidIndex(taskIndex))
        return RefuseIndex("There is no task " + std::to_string(taskIndex));
    TTranscodeTask& task = *tasks_[taskIndex];
    std::string error;
    const bool set = task.CheckedAs() ? CheckOutput(task, fileName, options, error)
                                      : task.SetOutput(fileName, options, error);
    // A task has one output, so success returns index 0, the only one GetOutputOptions accepts.
    return set ? 0 : RefuseIndex(error);
}

bool TEncoder::RemoveTask(int taskIndex) {
    if (Running())
        return Refuse("Tasks cannot be removed while the transcoder runs");
    if (!ValidIndex(taskIndex))
        return Refuse("There is no task " + std::to_string(taskIndex));
    Drop(*tasks_[taskIndex]);
    // Later tasks move down by one: of tasks 0, 1 and 2, removing 0 turns 2 into 1.
    tasks_.erase(tasks_.begin() + taskIndex);
    return true;
}

void TEncoder::ClearTasks() {
    // Stops a running job where the other changes to the list refuse. After such a job Drop has
    // nothing to send, since StartTask emptied checkedBySpare_.
    if (Running())
        Stop(true);
    for (const auto& task : tasks_)
        Drop(*task);
    tasks_.clear();
}

TOutputOptions TEncoder::GetOutputOptions(int taskIndex, int outputIndex) {
    if (!ValidIndex(taskIndex) || outputIndex != 0)
        return {};
    return tasks_[taskIndex]->OutputOptions();
}

void TEncoder::SetThreadPriority(TThreadPriority priority) {
    // Kept for the next job too, which gets it when StartTask makes it.
    priority_ = priority;
    if (job_)
        job_->SetPriority(priority);
}

bool TEncoder::StartTask(int /*concurrent: tasks always run one at a time*/) {
    if (Running())
        return Refuse("The transcoder is running already");
    if (tasks_.empty())
        return Refuse("There is no task to start");
    // Tested before anything changes, so a refusal here keeps the spare worker and its checks.
    for (int i = 0; i < TasksCount(); ++i)
        if (!tasks_[i]->HasOutput())
            return Refuse("Task " + std::to_string(i) + " has no output");
    job_.reset(); // the last job has ended; its thread is joined
    std::string error;
    auto job = std::make_unique<worker::TWorkerJob>(gate_, events_, priority_);
    // The spare is given away whether or not the job starts, so the set is emptied either way and
    // a later output check begins with CheckInput on a new worker.
    const bool started = job->Start(tasks_, std::move(spareWorker_), error);
    checkedBySpare_.clear(); // the job's worker holds them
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
    // Made on first use, and the same one is returned by later calls.
    if (!decoder_)
        decoder_ = MakeDecoder();
    return *decoder_;
}

std::unique_ptr<IFFEncoder> MakeEncoder(IFFEncoderEvents* events) {
    return std::make_unique<TEncoder>(events);
}

} // namespace ff
