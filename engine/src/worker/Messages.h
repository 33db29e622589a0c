// The messages between the program and its encoding worker process. Each one is a fixed header
// (magic, protocol version, type, body length) followed by its body: 64-bit integers and
// length-prefixed byte strings in a fixed order per type. Anything else is malformed.
#pragma once

#include "FFEngine.h"
#include "JoinFacts.h"
#include "JoinRecord.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ff::worker {

constexpr uint32_t kMagic = 0x4b57564f; // "OVWK"
constexpr uint16_t kProtocolVersion = 3;
constexpr size_t kHeaderSize = 12;
constexpr uint32_t kMaxBody = 16u << 20;

enum class TMessageType : uint16_t {
    // program to worker
    RunTask = 1,
    Pause,
    Resume,
    Stop,
    Priority,
    CheckInput,
    CheckOutput,
    DropChecked,
    // worker to program
    TaskStarted,
    Progress,
    TaskEnd,
    Alive,
    Checked,
    // program to its worker server
    StartWorker,
    KillWorker,
    // worker server to program
    WorkerStarted,
    WorkerEnded,
};
constexpr uint16_t kLastMessageType = static_cast<uint16_t>(TMessageType::WorkerEnded);

struct TMessage {
    TMessageType Type = TMessageType::Alive;
    std::string Body;
    int File = -1; // a descriptor sent along, owned by the receiver
};

std::string EncodeHeader(TMessageType type, size_t bodySize);
// The type and body length of a header; false when it is not one of ours.
bool DecodeHeader(const char* header, TMessageType& type, uint32_t& bodySize);

// A task handed to the worker, its output file sent along. Join: what the task's "-f ffjoin"
// input reads, rebuilt in the worker (a joiner lives in the program).
struct TTaskOrder {
    int Index = 0;
    int64_t CheckedAs = 0; // the number of its check in this worker; 0 or unknown here: open it anew
    TThreadPriority Priority = TThreadPriority::tpNormal;
    bool Paused = false;
    std::string InputName;
    std::string InputOptions;
    std::string OutputName;
    std::string OutputOptions;
    std::optional<TJoinRecord> Join;
    std::vector<TJoinFacts> JoinFacts; // one per file of Join
};

std::string EncodeTaskOrder(const TTaskOrder& order);

// A task's input (CheckInput) or output (CheckOutput) for the worker that will run it to open and
// check, under the program's number for the task; the worker keeps what it opened for that task.
struct TCheckOrder {
    int64_t Number = 0;
    std::string Name;
    std::string Options;
};
std::string EncodeCheckOrder(const TCheckOrder& order);
bool DecodeCheckOrder(const std::string& body, TCheckOrder& order);
bool DecodeTaskOrder(const std::string& body, TTaskOrder& order);
std::string EncodeProgress(const TProgressInfo& info);
bool DecodeProgress(const std::string& body, TProgressInfo& info);
std::string EncodeTaskEnd(const TTerminateInfo& info);
bool DecodeTaskEnd(const std::string& body, TTerminateInfo& info);
// A worker to start, its channel sent along, under the program's number for it (a ticket): it works
// in the program's folder; in a test build, with the program's test switch (see WorkerLoop.h).
struct TWorkerStart {
    int64_t Ticket = 0;
    std::string Folder;
#ifdef ORVIA_WORKER_TEST_FAULTS
    std::string TestFault;
#endif
};
std::string EncodeWorkerStart(const TWorkerStart& start);
bool DecodeWorkerStart(const std::string& body, TWorkerStart& start);

// The server's news of a worker, by its ticket: started (Text empty, or why it could not be) or
// ended (Text says how, e.g. "signal 6").
struct TWorkerNews {
    int64_t Ticket = 0;
    std::string Text;
};
std::string EncodeWorkerNews(const TWorkerNews& news);
bool DecodeWorkerNews(const std::string& body, TWorkerNews& news);

// A check's answer: the task's number and why it was refused, empty when it passed.
struct TCheckAnswer {
    int64_t Number = 0;
    std::string Error;
};
std::string EncodeCheckAnswer(const TCheckAnswer& answer);
bool DecodeCheckAnswer(const std::string& body, TCheckAnswer& answer);

// TaskStarted (a task index), Priority (a TThreadPriority) Alive (the work done), DropChecked (a
// task's number) and KillWorker (a ticket) carry one number.
std::string EncodeNumber(int64_t value);
bool DecodeNumber(const std::string& body, int64_t& value);

} // namespace ff::worker
