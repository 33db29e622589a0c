#include "WorkerServer.h"

#include "WorkerLoop.h"
#include "WorkerServerLoop.h"
#include "WorkerTimes.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace ff::worker {
namespace {

using namespace std::chrono_literals;

constexpr const char* kWorkerName = "orvia-encode-worker";

// The file this code was loaded from: the engine library, or a program that links the engine.
std::filesystem::path ThisModule() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&WorkerExecutable), &info) && info.dli_fname &&
        std::filesystem::path(info.dli_fname).filename().string().find(".so") != std::string::npos)
        return info.dli_fname;
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::filesystem::path(std::string(path, static_cast<size_t>(n))) : std::filesystem::path();
}

// Resolved as the library loads, through any links, so the worker is found even if the way the
// library was reached is gone by the time a job starts.
const std::filesystem::path moduleFolder = [] {
    std::error_code ec;
    const std::filesystem::path module = ThisModule();
    const std::filesystem::path real = std::filesystem::weakly_canonical(module, ec);
    return (ec ? module : real).parent_path();
}();

// Only then may this process fork and go on running our code in the child. Unknown counts as no.
bool SingleThreaded() {
    std::error_code ec;
    int threads = 0;
    for (std::filesystem::directory_iterator task("/proc/self/task", ec), end; !ec && task != end;
         task.increment(ec))
        ++threads;
    return !ec && threads == 1;
}

std::string CurrentFolder() {
    char folder[PATH_MAX];
    return ::getcwd(folder, sizeof folder) ? folder : "";
}

// The server gets its end as descriptor 3 and none of ours beyond it; signals as a new program.
pid_t SpawnServer(int end, std::string& error) {
    const std::string program = WorkerExecutable(error);
    if (program.empty())
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, end, kServerChannelFd);
    posix_spawn_file_actions_addclosefrom_np(&actions, kServerChannelFd + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    char* argv[] = {const_cast<char*>(kWorkerName), nullptr};
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) {
        error = "Cannot start the encoding program " + program + ": " + std::strerror(failed);
        return -1;
    }
    return pid;
}

// The server as a copy of this process, its libraries already loaded: a fork costs milliseconds
// where starting the worker program costs a tenth of a second. Only while nothing is held by
// another thread.
pid_t ForkServer(int end, std::string& error) {
    const pid_t pid = ::fork();
    if (pid == 0)
        BecomeServer(end);
    if (pid < 0)
        error = std::string("Cannot start the encoding process: ") + std::strerror(errno);
    return pid;
}

} // namespace

std::string WorkerExecutable(std::string& error) {
    const std::filesystem::path& folder = moduleFolder;
    for (const auto& candidate : {folder / kWorkerName, folder / "LibAV" / kWorkerName})
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    error = std::string("The encoding program ") + kWorkerName + " is missing from " +
            (folder / "LibAV").string();
    return {};
}

TWorkerServer& TWorkerServer::Instance() {
    // Never destroyed, as a worker may be let go of late in the process's end; the server is ended
    // and reaped at exit.
    static TWorkerServer* server = [] {
        std::atexit([] { Instance().End(); });
        return new TWorkerServer;
    }();
    return *server;
}

void TWorkerServer::End() {
    std::unique_lock lock(lock_, std::try_to_lock);
    if (!lock.owns_lock())
        return;       // a thread still at work with it: the workers end when this process does
    channel_.reset(); // the server reads the end of its channel, waits for its workers and ends
    const auto deadline = std::chrono::steady_clock::now() + kEndGrace;
    while (server_ > 0 && ::waitpid(server_, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline)
            ::kill(server_, SIGKILL);
        std::this_thread::sleep_for(1ms); // the program's exit waits on this
    }
    server_ = -1;
    running_.clear();
    letGo_.clear();
}

bool TWorkerServer::Launch(std::string& error) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        error = std::string("Cannot make a channel to the encoding process: ") + std::strerror(errno);
        return false;
    }
    server_ = SingleThreaded() ? ForkServer(ends[1], error) : SpawnServer(ends[1], error);
    ::close(ends[1]);
    if (server_ < 0) {
        ::close(ends[0]);
        return false;
    }
    channel_ = std::make_unique<TChannel>(ends[0]);
    return true;
}

void TWorkerServer::Lose() {
    for (const int64_t worker : running_)
        ended_[worker] = "lost"; // no longer ours to reap or kill
    running_.clear();
    unanswered_.clear();
    letGo_.clear();
    channel_.reset();
    if (server_ > 0) {
        ::kill(server_, SIGKILL);
        while (::waitpid(server_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    server_ = -1;
}

bool TWorkerServer::Record(const TMessage& message) {
    TWorkerNews news;
    const bool known =
        (message.Type == TMessageType::WorkerStarted || message.Type == TMessageType::WorkerEnded) &&
        message.File < 0 && DecodeWorkerNews(message.Body, news) &&
        (running_.count(news.Ticket) || letGo_.count(news.Ticket));
    if (!known)
        return false;
    unanswered_.erase(news.Ticket);
    if (message.Type == TMessageType::WorkerEnded || !news.Text.empty()) // ended, or never started
        Ended(news.Ticket, news.Text);
    return true;
}

void TWorkerServer::Ended(int64_t worker, const std::string& how) {
    running_.erase(worker);
    unanswered_.erase(worker);
    if (!letGo_.erase(worker))
        ended_[worker] = how;
}

void TWorkerServer::ReadNews() {
    while (channel_) {
        TMessage message;
        const auto received = channel_->Receive(message, 0ms);
        if (received == TChannel::TReceived::Timeout)
            return;
        if (received != TChannel::TReceived::Message || !Record(message)) {
            if (message.File >= 0)
                ::close(message.File);
            Lose();
        }
    }
}

int64_t TWorkerServer::StartWorker(int channel, std::string& error) {
    std::lock_guard lock(lock_);
    ReadNews();
    for (int attempt = 0; attempt < 2; ++attempt) { // a server gone since the last worker is replaced
        if (!channel_ && !Launch(error))
            return -1;
        const TWorkerStart start = NextStart();
        if (channel_->Send(TMessageType::StartWorker, EncodeWorkerStart(start), channel)) {
            running_.insert(start.Ticket);
            unanswered_.insert(start.Ticket);
            return start.Ticket;
        }
        Lose();
    }
    error = "The encoding process could not be started";
    return -1;
}

TWorkerStart TWorkerServer::NextStart() {
    TWorkerStart start{++lastTicket_, CurrentFolder()};
#ifdef ORVIA_WORKER_TEST_FAULTS
    const char* fault = std::getenv(kTestFaultSwitch); // read per worker, so a test may change it
    start.TestFault = fault ? fault : "";
#endif
    return start;
}

void TWorkerServer::Kill(int64_t worker) {
    std::lock_guard lock(lock_);
    ReadNews();
    if (unanswered_.count(worker))
        Lose(); // a server that stopped answering; the next worker starts a new one
    else if (channel_ && running_.count(worker))
        channel_->Send(TMessageType::KillWorker, EncodeNumber(worker));
}

bool TWorkerServer::Answered(int64_t worker) {
    std::lock_guard lock(lock_);
    ReadNews();
    return !unanswered_.count(worker);
}

void TWorkerServer::LetGo(int64_t worker) {
    std::lock_guard lock(lock_);
    ReadNews();
    if (running_.erase(worker))
        letGo_.insert(worker);
    ended_.erase(worker);
}

std::string TWorkerServer::WaitForEnd(int64_t worker, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        {
            std::lock_guard lock(lock_);
            ReadNews();
            if (const auto ended = ended_.find(worker); ended != ended_.end()) {
                std::string how = ended->second;
                ended_.erase(ended);
                return how;
            }
            if (!running_.count(worker))
                return "lost";
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return {};
        std::this_thread::sleep_for(kServerPollInterval);
    }
}

} // namespace ff::worker
