/*
 * Gives the program one encoding worker to talk to over a socket pair, while the worker server,
 * reached through a ticket, starts it, kills it and tells how it ended. A check that gets no
 * proper answer goes through EndLost, which ends the worker and words the reason. Once `how_` is
 * filled, the server is not asked about that ticket again.
 */
#include "WorkerProcess.h"

#include "WorkerServer.h"
#include "WorkerTimes.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace ff::worker {
std::unique_ptr<TWorkerProcess> TWorkerProcess::Start(std::string& error) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        error = std::string("Cannot make a channel to the encoding process: ") + std::strerror(errno);
        return nullptr;
    }
    // Sending leaves our own copy of `ends[1]` open. It must be closed here, or the worker's exit
    // would never read as Closed on `ends[0]`.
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

TWorkerProcess::TCheck TWorkerProcess::Check(TMessageType type, const TCheckOrder& order,
                                             std::string& error) {
    TMessage message;
    // Stays Closed when the send fails, so EndLost treats the worker as one that has gone.
    auto received = TChannel::TReceived::Closed;
    const bool sent = channel_->Send(type, EncodeCheckOrder(order));
    bool started = true;
    if (sent) {
        const auto begun = std::chrono::steady_clock::now();
        for (;;) {
            received = channel_->Receive(message, kLook);
            const auto waited = std::chrono::steady_clock::now() - begun;
            started = TWorkerServer::Instance().Answered(ticket_);
            if (received != TChannel::TReceived::Timeout || waited > kCheckLimit ||
                (waited > kSilenceLimit && !started))
                break;
        }
        // A worker that ends at once may close its channel before its server's word that it
        // started is read: that word decides between a lost check and a spare never reached.
        while (received == TChannel::TReceived::Closed && !started &&
               std::chrono::steady_clock::now() - begun <= kSilenceLimit) {
            std::this_thread::sleep_for(kServerPollInterval);
            started = TWorkerServer::Instance().Answered(ticket_);
        }
    }
    TCheckAnswer answer;
    // The number ties the answer to this order. A worker already holding a job may send Alive
    // instead, which would count as Malformed below and get it killed.
    if (received == TChannel::TReceived::Message && message.Type == TMessageType::Checked &&
        message.File < 0 && DecodeCheckAnswer(message.Body, answer) && answer.Number == order.Number) {
        error = answer.Error;
        return TCheck::Answered;
    }
    if (message.File >= 0)
        ::close(message.File);
    if (received == TChannel::TReceived::Message)
        received = TChannel::TReceived::Malformed;
    error = EndLost(received);
    return sent && started ? TCheck::Lost : TCheck::Unreached;
}

std::string TWorkerProcess::EndLost(TChannel::TReceived received) {
    // The kill is ours, so its signal is left out of the text; waiting still collects the end into
    // `how_`.
    if (received == TChannel::TReceived::Timeout) {
        Kill();
        WaitForEnd(kStopGrace);
        return "The encoding process stopped answering and was ended";
    }
    if (received == TChannel::TReceived::Malformed)
        Kill();
    std::string how = WaitForEnd(kStopGrace);
    if (how.empty()) { // it let go of its channel but goes on
        Kill();
        how = WaitForEnd(kStopGrace);
    }
    return received == TChannel::TReceived::Malformed
               ? "The encoding process sent a message that is not ours and was ended"
               : "The encoding process ended unexpectedly (" + how + ")";
}

void TWorkerProcess::Kill() {
    if (how_.empty())
        TWorkerServer::Instance().Kill(ticket_);
}

std::string TWorkerProcess::WaitForEnd(std::chrono::milliseconds timeout) {
    // The server drops its record once it hands it over, and a second request would get "lost". A
    // timeout leaves `how_` empty, so a later call waits again.
    if (how_.empty())
        how_ = TWorkerServer::Instance().WaitForEnd(ticket_, timeout);
    return how_;
}

} // namespace ff::worker
