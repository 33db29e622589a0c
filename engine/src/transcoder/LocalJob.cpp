/*
 * Runs a list of tasks in order on a worker thread while a second thread samples their counters,
 * and posts both kinds of events through the gate. Other threads steer the run through atomics,
 * the pause gate and an abort call on current_, which currentLock_ guards. A task ends with an
 * event carrying its index, also when it was skipped. After the timer thread is joined and
 * running_ cleared, a last event with index -1 closes the run.
 */
#include "LocalJob.h"

#include <chrono>
#include <cmath>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>

namespace ff {
namespace {

constexpr auto kProgressInterval = std::chrono::milliseconds(500);

// Nice values run against priority: the higher the number, the less processor time.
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

// A thread cannot join itself, so a call made on the job thread detaches instead.
void JoinJobThread(std::thread& thread) {
    if (!thread.joinable())
        return;
    if (thread.get_id() == std::this_thread::get_id())
        thread.detach();
    else
        thread.join();
}

TLocalJob::TLocalJob(const TEventGate& gate, IFFEncoderEvents* events, TThreadPriority priority)
    : gate_(gate), events_(events), priority_(static_cast<int>(priority)) {}

// An earlier worker must have been joined first: assigning to a joinable std::thread terminates
// the process.
bool TLocalJob::Start(TTaskList tasks, bool paused, std::string& error) {
    stopping_.store(false);
    if (paused)
        pause_.Pause();
    // Set before the thread exists: a short run could clear it at once, and setting it afterwards
    // would leave it true for good.
    running_.store(true);
    try {
        worker_ = std::thread(&TLocalJob::RunTasks, this, std::move(tasks));
    } catch (const std::system_error& e) {
        running_.store(false);
        error = std::string("Cannot start the transcoder: ") + e.what();
        return false;
    }
    return true;
}

void TLocalJob::SetPriority(TThreadPriority priority) {
    // Stored before the thread id is read, while the worker stores its id before reading the
    // priority; whichever comes first, one of them applies the new value.
    priority_.store(static_cast<int>(priority));
    ApplyPriority();
}

// An id of 0 means no worker is running, and setpriority would take it as the calling thread. The
// stored priority is then applied when RunTasks starts.
void TLocalJob::ApplyPriority() {
    // Lowering always works; raising needs privileges and is then left as it is.
    if (const int tid = workerTid_.load())
        setpriority(PRIO_PROCESS, static_cast<id_t>(tid),
                    NiceValue(static_cast<TThreadPriority>(priority_.load())));
}

void TLocalJob::Pause() {
    if (running_.load())
        pause_.Pause();
}

void TLocalJob::Stop(bool wait) {
    // Set before looking at current_: a worker between tasks sees the flag, either at the top of
    // its loop or in the check after it sets current_.
    stopping_.store(true);
    {
        std::lock_guard lock(currentLock_);
        if (current_)
            current_->Abort();
    }
    // Comes after the abort, so a task woken at the gate has already been told to stop.
    pause_.Wake();
    if (wait)
        JoinJobThread(worker_);
}

void TLocalJob::RemoveRunningOutput() {
    std::lock_guard lock(currentLock_);
    if (current_)
        current_->RemoveUnfinishedOutput();
}

uint64_t TLocalJob::WorkDone() const {
    // The units differ, so only a change between two readings has a meaning.
    return pause_.Passes() + static_cast<uint64_t>(progress_.Frames.load() + progress_.Bytes.load());
}

void TLocalJob::PostTerminate(const TTerminateInfo& info) {
    // The event captures the pointer and a copy of the info, not `this`, so it does not need the
    // job once queued.
    IFFEncoderEvents* events = events_;
    if (events)
        gate_.Post([events, info] { events->OnTerminate(info); });
}

void TLocalJob::RunTasks(TTaskList tasks) {
    workerTid_.store(static_cast<int>(syscall(SYS_gettid)));
    ApplyPriority();
    {
        std::lock_guard lock(timerLock_);
        timerStop_ = false;
    }
    std::thread timer;
    try {
        timer = std::thread(&TLocalJob::SampleProgress, this);
    } catch (const std::system_error&) {
        // The tasks still run; only their progress reports are missing.
    }

    for (size_t i = 0; i < tasks.size(); ++i) {
        TTerminateInfo info;
        if (stopping_.load()) {
            tasks[i]->Skip();
            info.ErrorText = "The task was stopped";
        } else {
            // Must come before current_ is set: Stop() can reach the task only after that, so its
            // abort is not wiped out here.
            tasks[i]->ResetAbort();
            {
                // Index, run time and counters change together with current_, so the timer does
                // not mix two tasks.
                std::lock_guard lock(currentLock_);
                current_ = tasks[i];
                currentIndex_ = static_cast<int>(i);
                runMicros_ = 0;
                progress_.Reset();
            }
            if (stopping_.load()) // a Stop() that came before current_ was set
                tasks[i]->Abort();
            info = tasks[i]->Run(progress_, pause_);
            // With current_ empty the timer posts nothing more for this task, so the end event
            // below follows its last progress event.
            std::lock_guard lock(currentLock_);
            current_.reset();
            currentIndex_ = -1;
        }
        info.TaskIndex = static_cast<int>(i);
        PostTerminate(info);
    }

    {
        // Set under the lock the timer waits with, or the wake-up could fall between its check and
        // its sleep.
        std::lock_guard lock(timerLock_);
        timerStop_ = true;
    }
    timerWake_.notify_all();
    if (timer.joinable())
        timer.join();
    // The kernel may reuse the id, so SetPriority must no longer find it.
    workerTid_.store(0);
    running_.store(false);
    TTerminateInfo all;
    all.TaskIndex = -1;
    all.Completed = true;
    PostTerminate(all); // after every task's own event, so it is handled last
}

void TLocalJob::SampleProgress() {
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    std::unique_lock timerLock(timerLock_);
    for (;;) {
        timerWake_.wait_for(timerLock, kProgressInterval, [this] { return timerStop_; });
        if (timerStop_)
            return;
        const auto now = Clock::now();
        const int64_t elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - last).count();
        // Moved on before the pause check, or the first sample after a pause would count all of it
        // as run time.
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
        // 150 frames in 6,000,000 µs give 25.
        info.FramesPerSecond =
            runMicros_ > 0 ? static_cast<int>(std::llround(info.FrameNumber * 1e6 / runMicros_)) : 0;
        // Kilobits per second: 2,500,000 bytes over 10,000,000 µs give 2000.
        info.BitRate = info.OutputTime > 0 ? info.OutputSize * 8.0 / (info.OutputTime / 1e6) / 1000.0 : 0;
        IFFEncoderEvents* events = events_;
        gate_.Post([events, info] { events->OnProgress(info); });
    }
}

} // namespace ff
