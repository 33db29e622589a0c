// One end of the private socket between the program and a worker: whole messages out (from any
// thread) and in (from one reading thread), with a time limit on waiting. A message may carry one
// open file with it (the output file a task writes).
#pragma once

#include "Messages.h"

#include <chrono>
#include <mutex>
#include <string>

namespace ff::worker {

class TChannel {
public:
    explicit TChannel(int fd) : fd_(fd) {} // takes the socket
    ~TChannel();
    TChannel(const TChannel&) = delete;
    TChannel& operator=(const TChannel&) = delete;

    // False when the other end is gone. `file`: a descriptor sent along (stays open here), or -1.
    bool Send(TMessageType type, const std::string& body = {}, int file = -1);

    enum class TReceived { Message, Timeout, Closed, Malformed };
    // Waits up to `timeout` for the next whole message. A file sent along is message.File, which
    // the caller then owns; a file that comes anywhere but with a message's first bytes is malformed.
    TReceived Receive(TMessage& message, std::chrono::milliseconds timeout);

private:
    int fd_;
    std::mutex sendLock_;
    std::string pending_; // bytes read but not yet a whole message
    int file_ = -1;       // a file that came with pending_'s first bytes
};

} // namespace ff::worker
