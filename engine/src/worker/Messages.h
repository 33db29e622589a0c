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
constexpr uint16_t kProtocolVersion = 1;
constexpr size_t kHeaderSize = 12;
constexpr uint32_t kMaxBody = 16u << 20;

enum class TMessageType : uint16_t {
    // program to worker
    RunTask = 1,
    Pause,
    Resume,
    Stop,
    Priority,
    // worker to program
    TaskStarted,
    Progress,
    TaskEnd,
    Alive,
};
constexpr uint16_t kLastMessageType = static_cast<uint16_t>(TMessageType::Alive);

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
bool DecodeTaskOrder(const std::string& body, TTaskOrder& order);
std::string EncodeProgress(const TProgressInfo& info);
bool DecodeProgress(const std::string& body, TProgressInfo& info);
std::string EncodeTaskEnd(const TTerminateInfo& info);
bool DecodeTaskEnd(const std::string& body, TTerminateInfo& info);
// TaskStarted (a task index), Priority (a TThreadPriority) and Alive (the work done) carry one number.
std::string EncodeNumber(int64_t value);
bool DecodeNumber(const std::string& body, int64_t& value);

} // namespace ff::worker
