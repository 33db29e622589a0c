#include "WorkerLoop.h"

#include "Channel.h"
#include "EventGate.h"
#include "JoinSource.h"
#include "LocalJob.h"
#include "NewFile.h"
#include "TranscodeTask.h"
#include "WorkerServerLoop.h"
#include "WorkerTimes.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

namespace ff::worker {
namespace {

using namespace std::chrono_literals;

constexpr int kMalformedExit = 2;

#ifdef ORVIA_WORKER_TEST_FAULTS
// The test switch of kTestFaultSwitch.
class TTestFault {
public:
    TTestFault() {
        const char* text = std::getenv(kTestFaultSwitch);
        const char* colon = text ? std::strchr(text, ':') : nullptr;
        if (!colon)
            return;
        kind_.assign(text, colon);
        task_ = std::atoi(colon + 1);
    }
    void AtCheck() const {
        if (kind_ == "abort-check")
            std::abort();
    }
    void AtReport(int task) const {
        if (task != task_)
            return;
        if (kind_ == "abort")
            std::abort();
        if (kind_ == "hang")
            raise(SIGSTOP);
        if (kind_ == "exit")
            _exit(3);
    }

private:
    std::string kind_;
    int task_ = -1;
};
#else
struct TTestFault {
    void AtCheck() const {}
    void AtReport(int) const {}
};
#endif

// The job's events, sent to the program under the task's own index.
class TChannelEvents final : public IFFEncoderEvents {
public:
    TChannelEvents(TChannel& channel, const TTestFault& fault) : channel_(channel), fault_(fault) {}
    void SetTask(int index) { index_ = index; }
    void OnProgress(const TProgressInfo& info) override {
        TProgressInfo sent = info;
        sent.TaskIndex = index_;
        fault_.AtReport(index_);
        channel_.Send(TMessageType::Progress, EncodeProgress(sent));
    }
    void OnTerminate(const TTerminateInfo& info) override {
        if (info.TaskIndex < 0)
            return; // the program reports the end of all
        TTerminateInfo sent = info;
        sent.TaskIndex = index_;
        fault_.AtReport(index_); // a task short enough to end before its first progress report
        channel_.Send(TMessageType::TaskEnd, EncodeTaskEnd(sent));
    }

private:
    TChannel& channel_;
    const TTestFault& fault_;
    std::atomic<int> index_{0};
};

void RemoveOutput(const std::string& fileName, int fd) {
    TNewFile file;
    std::string error;
    if (file.Adopt(fileName, fd, error))
        file.Remove();
}

class TWorker {
public:
    explicit TWorker(int fd) : channel_(fd), events_(channel_, fault_) {}
    int Run();

private:
    // Takes `output`, the task's output file.
    bool RunTask(const std::string& body, int output);
    bool CheckInput(const std::string& body);
    bool CheckOutput(const std::string& body);
    // The task checked here that `order` runs, else null; it is taken out either way.
    std::shared_ptr<TTranscodeTask> TakeChecked(const TTaskOrder& order);
    void EndWithoutProgram();

    TChannel channel_;
    TEventGate gate_; // no dispatcher here: events are sent from the job's threads
    TTestFault fault_;
    TChannelEvents events_;
    std::unique_ptr<TLocalJob> job_;
    // The program's tasks checked here, by their numbers: their inputs open, their outputs planned.
    std::map<int64_t, std::shared_ptr<TTranscodeTask>> checked_;
};

int TWorker::Run() {
    for (;;) {
        TMessage message;
        const auto received = channel_.Receive(message, kAliveInterval);
        if (received == TChannel::TReceived::Closed) {
            EndWithoutProgram();
            return 0;
        }
        if (received == TChannel::TReceived::Malformed) {
            EndWithoutProgram();
            return kMalformedExit;
        }
        if (received == TChannel::TReceived::Timeout) {
            if (job_) // an idle worker waits quietly; nobody reads it yet
                channel_.Send(TMessageType::Alive, EncodeNumber(static_cast<int64_t>(job_->WorkDone())));
            continue;
        }
        int64_t number = 0;
        bool ours = message.Body.empty() && message.File < 0;
        switch (message.Type) {
        case TMessageType::RunTask:
            ours = message.File >= 0 && RunTask(message.Body, message.File);
            break;
        case TMessageType::CheckInput:
            ours = message.File < 0 && CheckInput(message.Body);
            break;
        case TMessageType::CheckOutput:
            ours = message.File < 0 && CheckOutput(message.Body);
            break;
        case TMessageType::DropChecked:
            ours = message.File < 0 && DecodeNumber(message.Body, number);
            checked_.erase(number);
            break;
        case TMessageType::Pause:
            if (ours && job_)
                job_->Pause();
            break;
        case TMessageType::Resume:
            if (ours && job_)
                job_->Resume();
            break;
        case TMessageType::Stop:
            if (ours && job_)
                job_->Stop(false);
            break;
        case TMessageType::Priority:
            ours = message.File < 0 && DecodeNumber(message.Body, number) && number >= 0 &&
                   number <= static_cast<int64_t>(TThreadPriority::tpHighest);
            if (ours && job_)
                job_->SetPriority(static_cast<TThreadPriority>(number));
            break;
        default: // a message for the program, not for us
            ours = false;
            break;
        }
        if (!ours) {
            if (message.File >= 0 && message.Type != TMessageType::RunTask)
                ::close(message.File);
            EndWithoutProgram();
            return kMalformedExit;
        }
    }
}

bool TWorker::RunTask(const std::string& body, int output) {
    TTaskOrder order;
    if (!DecodeTaskOrder(body, order)) {
        ::close(output);
        return false;
    }
    job_.reset(); // the last task has reported its end; its job is done or about to be
    events_.SetTask(order.Index);
    channel_.Send(TMessageType::TaskStarted, EncodeNumber(order.Index));
    std::shared_ptr<TTranscodeTask> task = TakeChecked(order);
    const bool opened = task != nullptr;
    if (!task)
        task = std::make_shared<TTranscodeTask>(order.InputName,
                                                TInputOptions{order.InputName, order.InputOptions});
    if (order.Join) // the joiner lives in the program: its record is read here as "-f ffjoin"
        RegisterInputFormat(kJoinFormatName,
                            [join = *order.Join, facts = order.JoinFacts](
                                const std::string&, const std::atomic<bool>* abort, std::string& error) {
                                return OpenJoinRecord(join, facts, abort, error);
                            });
    std::string error;
    if (opened || (task->ReadOptions(error) && task->OpenInput(error)))
        task->AdoptOutput(order.OutputName, TOutputOptions{order.OutputName, order.OutputOptions}, output,
                          error);
    else
        RemoveOutput(order.OutputName, output); // a failed task takes its file with it
    if (error.empty()) {
        job_ = std::make_unique<TLocalJob>(gate_, &events_, order.Priority);
        if (job_->Start({task}, order.Paused, error))
            return true;
    }
    TTerminateInfo failed;
    failed.TaskIndex = order.Index;
    failed.Failed = true;
    failed.ErrorText = error;
    events_.OnTerminate(failed);
    return true;
}

// The program's check of a task's input: the one open of it, kept for the task's run.
bool TWorker::CheckInput(const std::string& body) {
    TCheckOrder order;
    if (!DecodeCheckOrder(body, order))
        return false;
    fault_.AtCheck();
    auto task = std::make_shared<TTranscodeTask>(order.Name, TInputOptions{order.Name, order.Options});
    std::string error;
    if (task->ReadOptions(error) && !task->ReadsJoiner() && task->OpenInput(error))
        checked_[order.Number] = std::move(task);
    else if (error.empty()) // a join's input is a format only its own task registers
        return false;
    channel_.Send(TMessageType::Checked, EncodeCheckAnswer({order.Number, error}));
    return true;
}

bool TWorker::CheckOutput(const std::string& body) {
    TCheckOrder order;
    if (!DecodeCheckOrder(body, order))
        return false;
    const auto task = checked_.find(order.Number);
    if (task == checked_.end())
        return false; // the program checks an output only after its input passed here
    std::string error;
    task->second->CheckOutput(order.Name, TOutputOptions{order.Name, order.Options}, error);
    channel_.Send(TMessageType::Checked, EncodeCheckAnswer({order.Number, error}));
    return true;
}

std::shared_ptr<TTranscodeTask> TWorker::TakeChecked(const TTaskOrder& order) {
    const auto checked = checked_.find(order.CheckedAs);
    if (checked == checked_.end())
        return nullptr;
    std::shared_ptr<TTranscodeTask> task = std::move(checked->second);
    checked_.erase(checked);
    const bool same = !order.Join && task->InputName() == order.InputName &&
                      task->InputOptions().Options == order.InputOptions;
    return same ? task : nullptr;
}

void TWorker::EndWithoutProgram() {
    if (!job_)
        return;
    job_->Stop(false);
    // Normally the job is ending already, its last task reported: the process ends as soon as it has.
    for (auto waited = 0ms; job_->Running() && waited < kLastStopWait; waited += 1ms)
        usleep(1000);
    if (job_->Running()) { // a task that will not stop: the process ends with it, its file unfinished
        job_->RemoveRunningOutput();
        _exit(0);
    }
    job_.reset();
}

} // namespace

int RunWorker(int channelFd) {
    av_log_set_level(AV_LOG_QUIET); // errors reach the program as task ends
    // Forked from a program that installed its dispatcher: nobody runs that queue here.
    SetCurrentDispatcher(nullptr);
    IgnoreProgramSignals();
    // A full disk or a file size limit is an error to report, not the end of the process.
    std::signal(SIGXFSZ, SIG_IGN);
    return TWorker(channelFd).Run();
}

} // namespace ff::worker
