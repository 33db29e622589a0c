// The live joiners, by the number that names them as an "ffjoin" input. A number is never turned
// back into a pointer: an input looks its joiner up here, and a number that names no live joiner
// is refused. A source that reads a joiner holds a claim on it: while any claim is held the
// joiner is locked, and ClearFiles waits until no claim is reading.
#pragma once

#include "JoinFacts.h"
#include "JoinRecord.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace ff {

// A joiner's files and values, shared with the sources that read it.
struct TJoinerState {
    std::mutex Lock;
    std::condition_variable Changed;
    TJoinRecord Record;
    std::vector<TJoinFacts> Facts; // one per file of Record
    int Claims = 0;                // sources made since the last ClearFiles
    int Reading = 0;               // of them, those whose job reads now
    uint64_t Generation = 0;       // counts ClearFiles; older claims no longer lock
};

// Adds a joiner; its number, never reused while the library is loaded.
uint64_t RegisterJoiner(std::shared_ptr<TJoinerState> state);
void UnregisterJoiner(uint64_t id);
// The live joiner named by the decimal text `name`; null with "No such joiner" otherwise.
std::shared_ptr<TJoinerState> FindJoiner(const std::string& name, std::string& error);
// A copy of a live joiner's record and of its files' facts, for rebuilding its reader elsewhere.
bool JoinRecordOf(const std::string& name, TJoinRecord& record, std::string& error,
                  std::vector<TJoinFacts>* facts = nullptr);

// A source's hold on its joiner: locks it from creation to destruction; ClearFiles waits while it
// reads (between StartReading and EndReading).
class TJoinClaim {
public:
    explicit TJoinClaim(std::shared_ptr<TJoinerState> state);
    ~TJoinClaim();
    TJoinClaim(const TJoinClaim&) = delete;
    TJoinClaim& operator=(const TJoinClaim&) = delete;
    void StartReading();
    void EndReading();

private:
    std::shared_ptr<TJoinerState> state_;
    uint64_t generation_;
    bool reading_ = false;
};

} // namespace ff
