#include "WorkerServerLoop.h"

#include "Channel.h"
#include "WorkerLoop.h"
#include "WorkerProcess.h"
#include "WorkerTimes.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace ff::worker {
namespace {

constexpr int kMalformedExit = 2;

int childEnded[2] = {-1, -1}; // SIGCHLD's self-pipe: the handler writes, the loop reads

// Only writes a byte and puts errno back for the code it interrupted. When the pipe is full the
// byte is lost, but those already in it wake the loop just as well.
void OnChildEnded(int) {
    const int saved = errno;
    [[maybe_unused]] const ssize_t n = ::write(childEnded[1], "c", 1);
    errno = saved;
}

class TServer {
public:
    explicit TServer(int fd) : channel_(fd), fd_(fd) {}
    int Run();

private:
    bool StartWorker(const TMessage& message);
    void Fork(int channel, const TWorkerStart& start); // takes `channel`
    void ReportEnded();
    // The program let us go, or is gone: its workers finish their files; those left after
    // kWorkersEndGrace (past their own last stop, their files removed) are killed.
    void WaitForWorkers();

    TChannel channel_;
    int fd_;
    std::map<pid_t, int64_t> workers_; // started and not yet reaped, with their tickets
};

int TServer::Run() {
    for (;;) {
        pollfd waits[] = {{fd_, POLLIN, 0}, {childEnded[0], POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        // Ends are handled before the next order, so a worker reaped here is no longer found by a
        // kill order read after it.
        if (waits[1].revents)
            ReportEnded();
        if (!waits[0].revents)
            continue;
        TMessage message;
        const auto received = channel_.Receive(message, std::chrono::milliseconds(0));
        if (received == TChannel::TReceived::Timeout)
            continue; // part of a message
        if (received == TChannel::TReceived::Closed) {
            WaitForWorkers();
            return 0;
        }
        bool ours = received == TChannel::TReceived::Message;
        int64_t ticket = 0;
        if (ours && message.Type == TMessageType::StartWorker)
            ours = StartWorker(message);
        else if (ours && message.Type == TMessageType::KillWorker && message.File < 0 &&
                 DecodeNumber(message.Body, ticket)) {
            for (const auto& [pid, its] : workers_) // only our own children, not yet reaped
                if (its == ticket)
                    ::kill(pid, SIGKILL);
        } else
            ours = false;
        if (!ours) {
            if (message.File >= 0)
                ::close(message.File);
            return kMalformedExit;
        }
    }
}

bool TServer::StartWorker(const TMessage& message) {
    TWorkerStart start;
    if (message.File < 0 || !DecodeWorkerStart(message.Body, start))
        return false;
    Fork(message.File, start);
    return true;
}

void TServer::Fork(int channel, const TWorkerStart& start) {
    const pid_t server = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0)
        BecomeWorker(channel, start, server);
    // Kept before close, which may change errno.
    const int error = errno;
    ::close(channel);
    // An empty text means the worker started; the program takes a text here as the worker's end.
    TWorkerNews news{start.Ticket, ""};
    if (pid > 0)
        workers_[pid] = start.Ticket;
    else
        news.Text = std::string("Cannot start an encoding process: ") + std::strerror(error);
    channel_.Send(TMessageType::WorkerStarted, EncodeWorkerNews(news));
}

void TServer::ReportEnded() {
    char drained[64];
    // Emptied before reaping: a child ending later writes a new byte and wakes the loop again.
    // Draining last could swallow the byte of a child not yet reaped.
    while (::read(childEnded[0], drained, sizeof drained) > 0) {
    }
    int status = 0;
    pid_t pid;
    // Pending SIGCHLDs merge, so one wake-up may stand for several children.
    while ((pid = ::waitpid(-1, &status, WNOHANG)) > 0) {
        const auto worker = workers_.find(pid);
        if (worker == workers_.end())
            continue;
        channel_.Send(TMessageType::WorkerEnded, EncodeWorkerNews({worker->second, HowItEnded(status)}));
        workers_.erase(worker);
    }
}

void TServer::WaitForWorkers() {
    for (const auto& [pid, ticket] : workers_)
        ::kill(pid, SIGCONT); // one stopped with the program must run to finish its file
    const auto deadline = std::chrono::steady_clock::now() + kWorkersEndGrace;
    while (!workers_.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            for (const auto& [pid, ticket] : workers_)
                ::kill(pid, SIGKILL);
            return;
        }
        pollfd wait{childEnded[0], POLLIN, 0};
        ::poll(&wait, 1, static_cast<int>(left.count()));
        ReportEnded(); // to nobody now
    }
}

// A forked child keeps `channel` as descriptor `fd` and no other of its parent's beyond the
// standard ones, with no signal blocked, as a program just started.
void KeepOnly(int channel, int fd) {
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::dup2(channel, fd);
    ::closefrom(fd + 1);
}

} // namespace

void IgnoreProgramSignals() {
    for (const int number : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE})
        std::signal(number, SIG_IGN);
}

// Takes a waitpid status: a worker ended by SIGKILL gives "signal 9", one that called _exit(3)
// gives "exit code 3".
std::string HowItEnded(int status) {
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    return "exit code " + std::to_string(WEXITSTATUS(status));
}

void BecomeServer(int channel) {
    KeepOnly(channel, kServerChannelFd);
#ifdef __linux__
    ::prctl(PR_SET_NAME, "orvia-encode-worker"); // shown as the worker program is
#endif
    _exit(RunWorkerServer(kServerChannelFd)); // the program's exit handlers are not ours to run
}

void BecomeWorker(int channel, const TWorkerStart& start, pid_t parent) {
    std::signal(SIGCHLD, SIG_DFL);
    KeepOnly(channel, kWorkerChannelFd);
#ifdef __linux__
    // Whoever forked it gone, a stopped worker goes on, finds whether its program is gone too
    // (its channel closed) and then finishes its file; it is never killed with its file unfinished.
    ::prctl(PR_SET_PDEATHSIG, SIGCONT);
#endif
    if (::getppid() != parent)
        _exit(0);
    // Relative names then fail as missing files, with their own message.
    [[maybe_unused]] const int moved = ::chdir(start.Folder.c_str());
#ifdef ORVIA_WORKER_TEST_FAULTS
    if (start.TestFault.empty())
        ::unsetenv(kTestFaultSwitch);
    else
        ::setenv(kTestFaultSwitch, start.TestFault.c_str(), 1);
#endif
    const int code = RunWorker(kWorkerChannelFd);
#ifdef __SANITIZE_ADDRESS__
    __lsan_do_leak_check(); // _exit skips the check a normal exit makes
#endif
    _exit(code);
}

int RunWorkerServer(int channelFd) {
    IgnoreProgramSignals();
    if (::pipe2(childEnded, O_CLOEXEC | O_NONBLOCK) != 0)
        return 1;
    struct sigaction action {};
    action.sa_handler = OnChildEnded;
    action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGCHLD, &action, nullptr);
    return TServer(channelFd).Run();
}

} // namespace ff::worker
