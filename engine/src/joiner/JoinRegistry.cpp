/*
 * Maps joiner numbers to states through weak pointers, so the map keeps no joiner alive, and
 * counts the claims that sources hold on a state. registryLock guards the map, while a state's own
 * Lock guards its record, facts and counters. FindJoiner lets go of the first before JoinRecordOf
 * takes the second.
 */
#include "JoinRegistry.h"

#include <atomic>
#include <map>

namespace ff {
namespace {

std::mutex registryLock;
std::map<uint64_t, std::weak_ptr<TJoinerState>>& Registry() {
    static std::map<uint64_t, std::weak_ptr<TJoinerState>> joiners;
    return joiners;
}
std::atomic<uint64_t> lastId{0};

// Only plain decimal digits name a joiner; anything else (signs, blanks, overflow) names none.
bool ParseId(const std::string& name, uint64_t& id) {
    // Nineteen nines still fit into 64 unsigned bits, so the length check alone rules out
    // overflow.
    if (name.empty() || name.size() > 19)
        return false;
    id = 0;
    for (const char c : name) {
        if (c < '0' || c > '9')
            return false;
        id = id * 10 + static_cast<uint64_t>(c - '0');
    }
    return true;
}

} // namespace

uint64_t RegisterJoiner(std::shared_ptr<TJoinerState> state) {
    // Numbers start at 1, so the text "0" names no joiner.
    const uint64_t id = ++lastId;
    std::lock_guard lock(registryLock);
    Registry()[id] = state;
    return id;
}

void UnregisterJoiner(uint64_t id) {
    std::lock_guard lock(registryLock);
    Registry().erase(id);
}

std::shared_ptr<TJoinerState> FindJoiner(const std::string& name, std::string& error) {
    uint64_t id = 0;
    std::shared_ptr<TJoinerState> state;
    if (ParseId(name, id)) {
        std::lock_guard lock(registryLock);
        auto found = Registry().find(id);
        if (found != Registry().end())
            state = found->second.lock();
    }
    if (!state)
        error = "No such joiner: \"" + name + "\"";
    return state;
}

bool JoinRecordOf(const std::string& name, TJoinRecord& record, std::string& error,
                  std::vector<TJoinFacts>* facts) {
    auto state = FindJoiner(name, error);
    if (!state)
        return false;
    // Record and facts are copied under one lock, so they belong to the same list of files.
    std::lock_guard lock(state->Lock);
    record = state->Record;
    if (facts)
        *facts = state->Facts;
    return true;
}

TJoinClaim::TJoinClaim(std::shared_ptr<TJoinerState> state) : state_(std::move(state)) {
    std::lock_guard lock(state_->Lock);
    generation_ = state_->Generation;
    ++state_->Claims;
}

TJoinClaim::~TJoinClaim() {
    // EndReading takes the same non-recursive mutex, so it has to run before the lock below.
    EndReading();
    std::lock_guard lock(state_->Lock);
    // A claim of an older generation is no longer counted in Claims; taking it off would remove a
    // newer source's claim.
    if (generation_ == state_->Generation)
        --state_->Claims;
    state_->Changed.notify_all();
}

void TJoinClaim::StartReading() {
    std::lock_guard lock(state_->Lock);
    if (!reading_)
        ++state_->Reading;
    reading_ = true;
}

void TJoinClaim::EndReading() {
    std::lock_guard lock(state_->Lock);
    if (reading_)
        --state_->Reading;
    reading_ = false;
    state_->Changed.notify_all();
}

} // namespace ff
