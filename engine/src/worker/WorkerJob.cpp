/*
 * Runs a list of tasks on a driver thread, one after another, in a worker process that is replaced
 * when it is lost. Drive takes each task through RunInWorker, which sends the order, and Relay,
 * which reads the answers until the task ends or the worker is given up. The owning thread sets an
 * atomic flag first and then sends a message under workerLock_, the lock the driver holds while it
 * reads the flags and sends an order. So a change is either in the order or follows it to the
 * worker. Each task gets one OnTerminate, and one with index -1 closes the job.
 */
#include "WorkerJob.h"

#include "JoinRegistry.h"
#include "WorkerTimes.h"

#include <algorithm>
#include <optional>
#include <unistd.h>

namespace ff::worker {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kStartAttempts = 2; // a worker that ends before it took its task is replaced once

// Time that passes while this process runs. A stop and continue of the whole process group
// (Ctrl+Z, fg) stops the worker too and must not count as its silence: no step counts for more
// than one alive interval.
class TRunningClock {
public:
    // A gap of ten alive intervals between two calls adds just one. It must therefore be called
    // regularly, as Relay does after each Receive.
    Clock::duration Now() {
        const auto now = Clock::now();
        ran_ += std::min<Clock::duration>(now - last_, kAliveInterval);
        last_ = now;
        return ran_;
    }

private:
    Clock::time_point last_ = Clock::now();
    Clock::duration ran_{0};
};

TTerminateInfo FailedWith(const std::string& text) {
    TTerminateInfo info;
    info.Failed = true;
    info.ErrorText = text;
    return info;
}

// Unlike FailedWith this does not set Failed, so a stop can be told from a failure. Drive fills in
// the task index for both.
TTerminateInfo Stopped() {
    TTerminateInfo info;
    info.ErrorText = "The task was stopped";
    return info;
}

} // namespace

TWorkerJob::TWorkerJob(const TEventGate& gate, IFFEncoderEvents* events, TThreadPriority priority)
    : gate_(gate), events_(events), priority_(static_cast<int>(priority)) {}

bool TWorkerJob::Start(TTaskList tasks, std::unique_ptr<TWorkerProcess> started, std::string& error) {
    // The zero wait only looks: an empty text means the spare worker has not ended. One that has
    // ended meanwhile is passed over and a new one started.
    worker_ = started && started->WaitForEnd(std::chrono::milliseconds(0)).empty()
                  ? std::move(started)
                  : TWorkerProcess::Start(error);
    if (!worker_)
        return false;
    // Set before the thread exists: a driver that finished quickly would clear the flag first, and
    // setting it afterwards would leave the job running for ever.
    running_.store(true);
    try {
        driver_ = std::thread(&TWorkerJob::Drive, this, std::move(tasks));
    } catch (const std::system_error& e) {
        running_.store(false);
        worker_.reset();
        error = std::string("Cannot start the transcoder: ") + e.what();
        return false;
    }
    return true;
}

void TWorkerJob::SendToWorker(TMessageType type, const std::string& body) {
    // Keeps the driver from replacing or destroying the worker during the send. With no worker the
    // message is dropped; the flag set beforehand reaches the next one with its order.
    std::lock_guard lock(workerLock_);
    if (worker_)
        worker_->Channel().Send(type, body); // a worker gone is the driver's to find
}

void TWorkerJob::Pause() {
    if (!running_.load())
        return;
    // Flag before message: in the other order, a task handed over between the two would start
    // unpaused after the old worker had taken the message.
    paused_.store(true);
    SendToWorker(TMessageType::Pause);
}

void TWorkerJob::Resume() {
    paused_.store(false);
    SendToWorker(TMessageType::Resume);
}

void TWorkerJob::SetPriority(TThreadPriority priority) {
    priority_.store(static_cast<int>(priority));
    SendToWorker(TMessageType::Priority, EncodeNumber(static_cast<int64_t>(priority)));
}

void TWorkerJob::Stop(bool wait) {
    // Must be set before the message goes out, so that the driver starts no further task once the
    // current one ends.
    stopping_.store(true);
    SendToWorker(TMessageType::Stop);
    if (wait)
        JoinJobThread(driver_);
}

void TWorkerJob::Drive(TTaskList tasks) {
    // A stop does not leave the loop: the remaining tasks are skipped one by one, so each still
    // reports its end.
    for (size_t i = 0; i < tasks.size(); ++i) {
        TTerminateInfo info;
        if (stopping_.load()) {
            tasks[i]->Skip();
            info = Stopped();
        } else {
            info = RunInWorker(*tasks[i], static_cast<int>(i));
        }
        info.TaskIndex = static_cast<int>(i);
        if (events_)
            gate_.Post([events = events_, info] { events->OnTerminate(info); });
    }
    std::unique_ptr<TWorkerProcess> worker = TakeWorker();
    // Cleared before the closing event is posted, so a handler of that event already finds the job
    // not running.
    running_.store(false);
    TTerminateInfo all;
    all.TaskIndex = -1;
    all.Completed = true;
    if (events_)
        gate_.Post([events = events_, all] { events->OnTerminate(all); }); // after every task's own
    worker.reset(); // the worker reads the end of its channel and ends
}

// Leaves worker_ empty and releases the lock on return, so the caller destroys the worker without
// holding up the owning thread.
std::unique_ptr<TWorkerProcess> TWorkerJob::TakeWorker() {
    std::lock_guard lock(workerLock_);
    return std::move(worker_);
}

TTerminateInfo TWorkerJob::RunInWorker(TTranscodeTask& task, int index) {
    TTaskOrder order;
    order.Index = index;
    order.CheckedAs = task.CheckedAs();
    order.InputName = task.InputName();
    order.InputOptions = task.InputOptions().Options;
    order.OutputName = task.OutputOptions().FileName;
    order.OutputOptions = task.OutputOptions().Options;
    // The record is built once, before any worker is involved, and serves both attempts; a failure
    // here costs only this task.
    if (task.ReadsJoiner()) {
        std::string error;
        order.Join.emplace();
        if (!JoinRecordOf(task.InputName(), *order.Join, error, &order.JoinFacts)) {
            task.Skip();
            return FailedWith(error);
        }
    }
    for (int attempt = 1;; ++attempt) {
        {
            std::lock_guard lock(workerLock_);
            if (stopping_.load()) { // a Stop() sent now would reach the worker before the task
                task.Skip();
                return Stopped();
            }
            if (!worker_) {
                std::string error;
                worker_ = TWorkerProcess::Start(error);
                if (!worker_) {
                    task.Abandoned();
                    return FailedWith(error);
                }
            }
            // Read anew for each attempt and under the lock, so a replacement worker gets the
            // current priority and pause state.
            order.Priority = static_cast<TThreadPriority>(priority_.load());
            order.Paused = paused_.load();
            worker_->Channel().Send(TMessageType::RunTask, EncodeTaskOrder(order), task.OutputDescriptor());
            task.HandedOver();
        }
        bool started = false;
        std::string ended; // this attempt's
        // The lock is released by now; otherwise Pause or Stop would block until the task ended.
        const TTerminateInfo info = Relay(index, started, ended);
        if (ended.empty()) {
            task.HandedBack();
            return info;
        }
        TakeWorker(); // and let it go
        if (stopping_.load()) {
            task.Abandoned();
            return Stopped();
        }
        // Only a worker lost before TaskStarted is replaced for the same task: attempt 1 goes
        // round again, attempt 2 fails. Once the task has started, even the first loss is final.
        if (started || attempt >= kStartAttempts) {
            task.Abandoned();
            return FailedWith(ended);
        }
    }
}

// Two times are kept: any message that is ours renews the last word, but only a changed count in
// Alive renews the last work. That tells a worker that answers without getting anywhere from one
// that is silent.
TTerminateInfo TWorkerJob::Relay(int index, bool& started, std::string& ended) {
    TChannel& channel = worker_->Channel(); // only the driver replaces the worker
    TRunningClock clock;
    auto lastWord = clock.Now();
    auto lastWork = lastWord;
    std::optional<Clock::duration> stoppedAt;
    // Alive numbers are never negative, so the first one always counts as work.
    int64_t workDone = -1;
    for (;;) {
        TMessage message;
        auto received = channel.Receive(message, kLook);
        const auto now = clock.Now();
        // Renewed at every look while paused, so after Resume the time without work starts from
        // zero.
        if (paused_.load())
            lastWork = now; // paused time is no time without work
        // The grace period runs from the first look that sees the stop, and later looks do not
        // extend it.
        if (stopping_.load() && !stoppedAt)
            stoppedAt = now;
        if (received == TChannel::TReceived::Message && message.File >= 0) {
            ::close(message.File); // the worker sends no files
            received = TChannel::TReceived::Malformed;
        }
        if (received == TChannel::TReceived::Message) {
            lastWord = now;
            TProgressInfo progress;
            TTerminateInfo end;
            int64_t number = 0;
            bool ours = false;
            switch (message.Type) {
            case TMessageType::TaskStarted:
                ours = DecodeNumber(message.Body, number) && number == index;
                started = true;
                break;
            case TMessageType::Progress:
                // A message about another task is not ours: with index 3, progress for task 2 ends
                // the worker as malformed.
                ours = DecodeProgress(message.Body, progress) && progress.TaskIndex == index;
                if (ours && events_)
                    gate_.Post([events = events_, progress] { events->OnProgress(progress); });
                break;
            case TMessageType::Alive:
                ours = DecodeNumber(message.Body, number);
                if (number != workDone) {
                    workDone = number;
                    lastWork = now;
                }
                break;
            case TMessageType::TaskEnd:
                ours = DecodeTaskEnd(message.Body, end) && end.TaskIndex == index;
                if (ours)
                    return end;
                break;
            default: // a message for the worker, not from it
                break;
            }
            if (ours)
                continue;
            received = TChannel::TReceived::Malformed;
        }
        if (received == TChannel::TReceived::Closed || received == TChannel::TReceived::Malformed) {
            // A non-empty text here is what tells RunInWorker that the worker was lost; the empty
            // result returned with it is ignored.
            ended = worker_->EndLost(received);
            return {};
        }
        const bool pastGrace = stoppedAt && now - *stoppedAt > kStopGrace;
        // Silence counts during a pause too, so a paused worker must keep sending Alive; only the
        // limit on work is lifted then.
        const bool silent = now - lastWord > kSilenceLimit;
        const bool stuck = !paused_.load() && now - lastWork > kNoWorkLimit;
        if (pastGrace || silent || stuck) {
            ended = worker_->EndLost(TChannel::TReceived::Timeout);
            return {};
        }
    }
}

} // namespace ff::worker
