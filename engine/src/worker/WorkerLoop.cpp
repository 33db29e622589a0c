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
#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

namespace ff::worker {
namespace {

using namespace std::chrono_literals;

constexpr int kMalformedExit = 2;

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
    void AtProgress(int task) const {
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

// The job's events, sent to the program under the task's own index.
class TChannelEvents final : public IFFEncoderEvents {
public:
    explicit TChannelEvents(TChannel& channel) : channel_(channel) {}
    void SetTask(int index) { index_ = index; }
    void OnProgress(const TProgressInfo& info) override {
        TProgressInfo sent = info;
        sent.TaskIndex = index_;
        fault_.AtProgress(index_);
        channel_.Send(TMessageType::Progress, EncodeProgress(sent));
    }
    void OnTerminate(const TTerminateInfo& info) override {
        if (info.TaskIndex < 0)
            return; // the program reports the end of all
        TTerminateInfo sent = info;
        sent.TaskIndex = index_;
        channel_.Send(TMessageType::TaskEnd, EncodeTaskEnd(sent));
    }

private:
    TChannel& channel_;
    TTestFault fault_;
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
    explicit TWorker(int fd) : channel_(fd), events_(channel_) {}
    int Run();

private:
    // Takes `output`, the task's output file.
    bool RunTask(const std::string& body, int output);
    bool PrepareInput(const std::string& body);
    // The input opened ahead when it is the one `order` reads, else null; the one opened ahead goes.
    std::shared_ptr<TTranscodeTask> TakePrepared(const TTaskOrder& order);
    void EndWithoutProgram();

    TChannel channel_;
    TEventGate gate_; // no dispatcher here: events are sent from the job's threads
    TChannelEvents events_;
    std::unique_ptr<TLocalJob> job_;
    std::shared_ptr<TTranscodeTask> prepared_; // a task with only its input opened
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
        int64_t priority = 0;
        bool ours = message.Body.empty() && message.File < 0;
        switch (message.Type) {
        case TMessageType::RunTask:
            ours = message.File >= 0 && RunTask(message.Body, message.File);
            break;
        case TMessageType::PrepareInput:
            ours = message.File < 0 && PrepareInput(message.Body);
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
            ours = DecodeNumber(message.Body, priority) &&
                   priority <= static_cast<int64_t>(TThreadPriority::tpHighest);
            if (ours && job_)
                job_->SetPriority(static_cast<TThreadPriority>(priority));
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
    std::shared_ptr<TTranscodeTask> task = TakePrepared(order);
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

// The program's own check of the input takes as long as this open, and both run at once.
bool TWorker::PrepareInput(const std::string& body) {
    TInputOrder order;
    if (!DecodeInputOrder(body, order))
        return false;
    prepared_.reset();
    if (job_)
        return true; // only a worker waiting for its first task opens ahead
    auto task =
        std::make_shared<TTranscodeTask>(order.InputName, TInputOptions{order.InputName, order.InputOptions});
    std::string error; // the task's own open says it again
    // A join's input is rebuilt with its task (it is a format only that task registers).
    if (task->ReadOptions(error) && !task->ReadsJoiner() && task->OpenInput(error))
        prepared_ = std::move(task);
    return true;
}

std::shared_ptr<TTranscodeTask> TWorker::TakePrepared(const TTaskOrder& order) {
    std::shared_ptr<TTranscodeTask> task = std::move(prepared_);
    const bool same = task && !order.Join && task->InputName() == order.InputName &&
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
