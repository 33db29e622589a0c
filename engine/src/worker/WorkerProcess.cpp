/*
 * Holds the program's side of one encoding worker: one end of a socket pair goes to the worker
 * server for a ticket, the other becomes the channel. Kills, waits and letting go use that ticket
 * until the worker's end is known.
 */
#include "WorkerProcess.h"

#include "WorkerServer.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace ff::worker {
std::unique_ptr<TWorkerProcess> TWorkerProcess::Start(std::string& error) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        error = std::string("Cannot make a channel to the encoding process: ") + std::strerror(errno);
        return nullptr;
    }
    const int64_t ticket = TWorkerServer::Instance().StartWorker(ends[1], error);
    ::close(ends[1]);
    if (ticket < 0) {
        ::close(ends[0]);
        return nullptr;
    }
    return std::unique_ptr<TWorkerProcess>(new TWorkerProcess(ticket, ends[0]));
}

TWorkerProcess::~TWorkerProcess() {
    channel_.reset(); // the worker reads the end of its channel and ends
    if (how_.empty())
        TWorkerServer::Instance().LetGo(ticket_);
}

void TWorkerProcess::Kill() {
    if (how_.empty())
        TWorkerServer::Instance().Kill(ticket_);
}

std::string TWorkerProcess::WaitForEnd(std::chrono::milliseconds timeout) {
    // The server drops an end once told and would answer "lost" next time, so the first answer is
    // kept.
    if (how_.empty())
        how_ = TWorkerServer::Instance().WaitForEnd(ticket_, timeout);
    return how_;
}

} // namespace ff::worker
