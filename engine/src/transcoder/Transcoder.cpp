/*
 * Keeps the task list and runs it in order on a worker thread, while a second thread samples
 * progress. running_ bars changes to the list from StartTask until the worker's last steps, and
 * stopping_ tells the worker to skip what is left. Each task gets its own end event, even when
 * skipped, and one more with index -1 closes the run. current_ links the three threads: Stop
 * aborts through it and the sampler reports from it, both under currentLock_.
 */
#include "Transcoder.h"

#include "ComponentMakers.h"

#include <chrono>
#include <cmath>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>

namespace ff {
namespace {

constexpr auto kProgressInterval = std::chrono::milliseconds(500);

// A higher nice value means less processor time. The return after the switch covers a number that
// matches no enumerator.
int NiceValue(TThreadPriority priority) {
    switch (priority) {
    case TThreadPriority::tpIdle:
        return 19;
    case TThreadPriority::tpLowest:
        return 10;
    case TThreadPriority::tpLower:
        return 5;
    case TThreadPriority::tpNormal:
        return 0;
    case TThreadPriority::tpHigher:
        return -5;
    case TThreadPriority::tpHighest:
        return -10;
    }
    return 0;
}

} // namespace

TEncoder::TEncoder(IFFEncoderEvents* events) : events_(events) {}

TEncoder::~TEncoder() {
    gate_.Close();
    // The worker uses this object's members, so it must have ended before they are destroyed.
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
    if (running_.load())
        return RefuseIndex("Tasks cannot be added while the transcoder runs");
    // The name is filled in on a copy, so the task's InputOptions() names its input even if the
    // caller gave it only as the first argument.
    TInputOptions record = options;
    if (record.FileName.empty())
        record.FileName = fileName;
    auto task = std::make_shared<TTranscodeTask>(fileName, record);
    std::string error;
    if (!task->OpenInput(error))
        return RefuseIndex(error);
    tasks_.push_back(std::move(task));
    return TasksCount() - 1;
}

int TEncoder::SetOutput(int taskIndex, const std::string& fileName, const TOutputOptions& options) {
    if (running_.load())
        return RefuseIndex("An output cannot be set while the transcoder runs");
    if (!ValidIndex(taskIndex))
        return RefuseIndex("There is no task " + std::to_string(taskIndex));
    std::string error;
    if (!tasks_[taskIndex]->SetOutput(fileName, options, error))
        return RefuseIndex(error);
    return 0;
}

bool TEncoder::RemoveTask(int taskIndex) {
    if (running_.load())
        return Refuse("Tasks cannot be removed while the transcoder runs");
    if (!ValidIndex(taskIndex))
        return Refuse("There is no task " + std::to_string(taskIndex));
    // Later tasks move down by one: after removing task 1 of three, the former task 2 answers to
    // index 1.
    tasks_.erase(tasks_.begin() + taskIndex);
    return true;
}

// Unlike RemoveTask it does not refuse during a run, but stops it and waits first.
void TEncoder::ClearTasks() {
    if (running_.load())
        Stop(true);
    tasks_.clear();
}

TOutputOptions TEncoder::GetOutputOptions(int taskIndex, int outputIndex) {
    // A task has a single output, so 0 is the only output index with an answer. Others get empty
    // options, and LastErrMsg is not changed.
    if (!ValidIndex(taskIndex) || outputIndex != 0)
        return {};
    return tasks_[taskIndex]->OutputOptions();
}

void TEncoder::SetThreadPriority(TThreadPriority priority) {
    priority_.store(static_cast<int>(priority));
    ApplyPriority();
}

// Without a worker the tid is 0 and nothing happens; RunTasks calls this again once it has stored
// its tid. Linux applies the value to that one thread, and threads it starts later inherit it.
void TEncoder::ApplyPriority() {
    // Lowering always works; raising needs privileges and is then left as it is.
    if (const int tid = workerTid_.load())
        setpriority(PRIO_PROCESS, static_cast<id_t>(tid),
                    NiceValue(static_cast<TThreadPriority>(priority_.load())));
}

bool TEncoder::StartTask(int /*concurrent: tasks always run one at a time*/) {
    if (running_.load())
        return Refuse("The transcoder is running already");
    if (tasks_.empty())
        return Refuse("There is no task to start");
    for (int i = 0; i < TasksCount(); ++i)
        if (!tasks_[i]->HasOutput())
            return Refuse("Task " + std::to_string(i) + " has no output");
    // A worker that has run to its end is still joinable, and assigning to a joinable std::thread
    // would terminate the program.
    JoinWorker();
    stopping_.store(false);
    pause_.Resume();
    // Set before the thread exists, because RunTasks clears it at its end: set afterwards, it
    // could overwrite that and stay true for good.
    running_.store(true);
    try {
        worker_ = std::thread(&TEncoder::RunTasks, this, tasks_);
    } catch (const std::system_error& e) {
        running_.store(false);
        return Refuse(std::string("Cannot start the transcoder: ") + e.what());
    }
    return true;
}

void TEncoder::Pause() {
    if (running_.load())
        pause_.Pause();
}

void TEncoder::Resume() {
    pause_.Resume();
}

// stopping_ is set before current_ is looked at, while RunTasks sets current_ before it checks
// stopping_. Whichever comes first, at least one side sees the other and the task is aborted.
void TEncoder::Stop(bool wait) {
    stopping_.store(true);
    {
        std::lock_guard lock(currentLock_);
        if (current_)
            current_->Abort();
    }
    // Comes after Abort(), so that a worker woken from a pause finds the flag already set.
    pause_.Wake();
    if (wait)
        JoinWorker();
}

void TEncoder::JoinWorker() {
    if (!worker_.joinable())
        return;
    if (worker_.get_id() == std::this_thread::get_id())
        worker_.detach(); // called from an event handler on the worker itself: it ends on its own
    else
        worker_.join();
}

IFFDecoder& TEncoder::Decoder() {
    if (!decoder_)
        decoder_ = MakeDecoder();
    return *decoder_;
}

// The event is captured by value, since the gate may deliver it after `info` is gone.
void TEncoder::PostTerminate(const TTerminateInfo& info) {
    IFFEncoderEvents* events = events_;
    if (events)
        gate_.Post([events, info] { events->OnTerminate(info); });
}

void TEncoder::RunTasks(TTaskList tasks) {
    workerTid_.store(static_cast<int>(syscall(SYS_gettid)));
    ApplyPriority();
    {
        // Cleared before the timer thread starts, as an earlier run left it true and the new
        // thread would return at once.
        std::lock_guard lock(timerLock_);
        timerStop_ = false;
    }
    std::thread timer;
    try {
        timer = std::thread(&TEncoder::SampleProgress, this);
    } catch (const std::system_error&) {
        // The tasks still run; only their progress reports are missing.
    }

    for (size_t i = 0; i < tasks.size(); ++i) {
        TTerminateInfo info;
        if (stopping_.load()) {
            tasks[i]->Skip();
            info.ErrorText = "The task was stopped";
        } else {
            // Must come before current_ is set: afterwards it could wipe out the flag of a Stop()
            // that had just reached this task.
            tasks[i]->ResetAbort();
            {
                std::lock_guard lock(currentLock_);
                current_ = tasks[i];
                currentIndex_ = static_cast<int>(i);
                runMicros_ = 0;
                // Reset under the same lock as the index, so the sampler cannot report the last
                // task's figures under the new one.
                progress_.Reset();
            }
            if (stopping_.load()) // a Stop() that came before current_ was set
                tasks[i]->Abort();
            info = tasks[i]->Run(progress_, pause_);
            std::lock_guard lock(currentLock_);
            current_.reset();
            currentIndex_ = -1;
        }
        info.TaskIndex = static_cast<int>(i);
        PostTerminate(info);
    }

    {
        // Changed under the lock, so the sampler cannot miss the wake-up between testing the flag
        // and going to sleep.
        std::lock_guard lock(timerLock_);
        timerStop_ = true;
    }
    timerWake_.notify_all();
    if (timer.joinable())
        timer.join();
    // Cleared while the thread still lives, because the system may give its tid to another thread
    // afterwards.
    workerTid_.store(0);
    // Cleared before the last event is posted, so its handler can change the list or start again
    // without being refused.
    running_.store(false);
    TTerminateInfo all;
    all.TaskIndex = -1;
    all.Completed = true;
    PostTerminate(all); // after every task's own event, so it is handled last
}

void TEncoder::SampleProgress() {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    std::unique_lock timerLock(timerLock_);
    for (;;) {
        // Returns early only when timerStop_ is set, so the join in RunTasks need not wait out the
        // interval.
        timerWake_.wait_for(timerLock, kProgressInterval, [this] { return timerStop_; });
        if (timerStop_)
            return;
        const auto now = Clock::now();
        const int64_t elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - last).count();
        last = now;
        if (pause_.Paused())
            continue; // no progress while paused, and paused time does not count for the speed
        // Posted under the lock, so it is queued before the end event of the same task.
        std::lock_guard lock(currentLock_);
        if (!current_ || !events_)
            continue;
        runMicros_ += elapsed;
        TProgressInfo info;
        info.TaskIndex = currentIndex_;
        info.FrameNumber = progress_.Frames.load();
        info.OutputTime = progress_.OutputTime.load();
        info.TotalTime = current_->TotalTime();
        info.Quality = progress_.Quality.load();
        info.OutputSize = progress_.Bytes.load();
        // 250 frames in 5000000 µs of unpaused time give 50 frames per second.
        info.FramesPerSecond =
            runMicros_ > 0 ? static_cast<int>(std::llround(info.FrameNumber * 1e6 / runMicros_)) : 0;
        // In kbit/s of output time, not of run time: 1000000 bytes for 8 s of output give 1000.
        // Before any output time is known it is 0, which avoids dividing by zero.
        info.BitRate = info.OutputTime > 0 ? info.OutputSize * 8.0 / (info.OutputTime / 1e6) / 1000.0 : 0;
        IFFEncoderEvents* events = events_;
        gate_.Post([events, info] { events->OnProgress(info); });
    }
}

std::unique_ptr<IFFEncoder> MakeEncoder(IFFEncoderEvents* events) {
    return std::make_unique<TEncoder>(events);
}

} // namespace ff
