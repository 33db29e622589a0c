#include "WorkerProcess.h"

#include <cerrno>
#include <climits>
#include <csignal>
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

constexpr const char* kWorkerName = "orvia-encode-worker";
constexpr auto kEndGrace = std::chrono::seconds(2);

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

std::string HowItEnded(int status) {
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    return "exit code " + std::to_string(WEXITSTATUS(status));
}

// Resolved as the library loads, through any links, so the worker is found even if the way the
// library was reached is gone by the time a job starts.
const std::filesystem::path moduleFolder = [] {
    std::error_code ec;
    const std::filesystem::path module = ThisModule();
    const std::filesystem::path real = std::filesystem::weakly_canonical(module, ec);
    return (ec ? module : real).parent_path();
}();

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

std::unique_ptr<TWorkerProcess> TWorkerProcess::Start(std::string& error) {
    const std::string program = WorkerExecutable(error);
    if (program.empty())
        return nullptr;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        error = std::string("Cannot make a channel to the encoding process: ") + std::strerror(errno);
        return nullptr;
    }
    // The worker gets its end as descriptor 3 and none of ours beyond it; signals as a new program.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], kWorkerChannelFd);
    posix_spawn_file_actions_addclosefrom_np(&actions, kWorkerChannelFd + 1);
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
    ::close(ends[1]);
    if (failed) {
        ::close(ends[0]);
        error = "Cannot start the encoding program " + program + ": " + std::strerror(failed);
        return nullptr;
    }
    return std::unique_ptr<TWorkerProcess>(new TWorkerProcess(pid, ends[0]));
}

TWorkerProcess::~TWorkerProcess() {
    channel_.reset(); // the worker reads the end of its channel and ends
    if (WaitForEnd(kEndGrace).empty()) {
        Kill();
        WaitForEnd(std::chrono::hours(1));
    }
}

void TWorkerProcess::Kill() {
    if (!reaped_)
        ::kill(pid_, SIGKILL);
}

std::string TWorkerProcess::WaitForEnd(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!reaped_) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_ || (done < 0 && errno != EINTR)) {
            reaped_ = true;
            how_ = done == pid_ ? HowItEnded(status) : "lost";
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return how_;
}

} // namespace ff::worker
