/*
 * Exchanges messages of a header and a body over a socket, each with at most one open file
 * attached. Send holds a lock for the whole message, so several threads may send. Receive collects
 * bytes in pending_ and an arriving file in file_ until the message is whole, and both outlast a
 * timeout, so the next call goes on where the last one stopped. It takes no lock, so only one
 * thread at a time may receive.
 */
#include "Channel.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace ff::worker {

// file_ is open here only if its message never became complete; otherwise Receive has passed it
// on.
TChannel::~TChannel() {
    if (file_ >= 0)
        ::close(file_);
    ::close(fd_);
}

// The receiver gets its own duplicate of `file`, and the caller still has to close this one. False
// may come after part of the message has gone out, which leaves the stream unusable for further
// messages.
bool TChannel::Send(TMessageType type, const std::string& body, int file) {
    const std::string message = EncodeHeader(type, body.size()) + body;
    std::lock_guard lock(sendLock_);
    size_t sent = 0;
    while (sent < message.size()) {
        iovec data{const_cast<char*>(message.data() + sent), message.size() - sent};
        msghdr header{};
        header.msg_iov = &data;
        header.msg_iovlen = 1;
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
        if (file >= 0 && sent == 0) { // the file goes with the message's first byte
            std::memset(control, 0, sizeof control);
            header.msg_control = control;
            header.msg_controllen = sizeof control;
            cmsghdr* part = CMSG_FIRSTHDR(&header);
            part->cmsg_level = SOL_SOCKET;
            part->cmsg_type = SCM_RIGHTS;
            part->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(part), &file, sizeof file);
        }
        // MSG_NOSIGNAL makes a vanished peer an error return instead of a SIGPIPE that would end
        // the process. An interrupted first call leaves `sent` at 0, so the file is attached
        // again.
        const ssize_t n = ::sendmsg(fd_, &header, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

TChannel::TReceived TChannel::Receive(TMessage& message, std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    // One deadline for the whole call, so a message trickling in cannot extend the wait.
    const auto deadline = Clock::now() + timeout;
    message.File = -1;
    for (;;) {
        // Only the bytes of the message at hand are read, so a file that comes along is its own.
        size_t wanted = kHeaderSize - std::min(pending_.size(), kHeaderSize);
        if (wanted == 0) {
            uint32_t bodySize = 0;
            if (!DecodeHeader(pending_.data(), message.Type, bodySize))
                return TReceived::Malformed;
            // With 40 bytes of a 100-byte body received, 60 are still wanted. An empty body makes
            // this 0 as soon as the header is in.
            wanted = kHeaderSize + bodySize - pending_.size();
            if (wanted == 0) {
                message.Body.assign(pending_, kHeaderSize, bodySize);
                pending_.clear();
                // The file now belongs to the caller, and file_ is free for the next message.
                message.File = std::exchange(file_, -1);
                return TReceived::Message;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd wait{fd_, POLLIN, 0};
        // Clamped to 0 because poll takes a negative timeout as waiting forever. At 0 it still
        // picks up what has already arrived.
        const int ready = ::poll(&wait, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            return TReceived::Timeout;
        char buffer[64 * 1024];
        iovec data{buffer, std::min(wanted, sizeof buffer)};
        // Room for more than the one file allowed, so extra ones can be received, closed and
        // reported.
        alignas(cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))];
        msghdr header{};
        header.msg_iov = &data;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof control;
        const ssize_t n = ready < 0 ? -1 : ::recvmsg(fd_, &header, MSG_CMSG_CLOEXEC);
        if (n < 0 && errno == EINTR)
            continue;
        bool strayFile = false;
        // Files are taken out before the checks below, since they are already open in this process
        // and returning first would leak them.
        for (cmsghdr* part = n > 0 ? CMSG_FIRSTHDR(&header) : nullptr; part;
             part = CMSG_NXTHDR(&header, part)) {
            if (part->cmsg_level != SOL_SOCKET || part->cmsg_type != SCM_RIGHTS)
                continue;
            const size_t count = (part->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (size_t i = 0; i < count; ++i) {
                int file = -1;
                std::memcpy(&file, CMSG_DATA(part) + i * sizeof(int), sizeof file);
                // One file per message, with its first byte.
                if (file_ < 0 && pending_.empty())
                    file_ = file;
                else {
                    ::close(file);
                    strayFile = true;
                }
            }
        }
        if (n <= 0)
            return TReceived::Closed;
        // MSG_CTRUNC means there were more files than the buffer could take.
        if (strayFile || (header.msg_flags & MSG_CTRUNC))
            return TReceived::Malformed;
        pending_.append(buffer, static_cast<size_t>(n));
    }
}

} // namespace ff::worker
