/*
 * A locked queue in which each packet is stamped on entry with the current serial and seek target.
 * Byte and duration totals are kept in step by Put, Get and Flush, so the reader can ask for the
 * fill level without walking the packets.
 */
#include "PacketQueue.h"

namespace ff {

namespace {
constexpr int kEnoughPackets = 25;
}

TPacketQueue::TPacketQueue(AVRational timeBase) : timeBase_(timeBase) {}

void TPacketQueue::Put(PacketPtr packet) {
    std::lock_guard lock(mutex_);
    if (aborted_)
        return;
    // The entry's own size is counted too, so packets without data still weigh something. Get must
    // subtract the same sum.
    bytes_ += packet->size + static_cast<int64_t>(sizeof(TQueuedPacket));
    duration_ += packet->duration;
    packets_.push_back({std::move(packet), serial_.load(), seekTarget_});
    changed_.notify_one();
}

void TPacketQueue::PutEnd() {
    PacketPtr end = MakePacket();
    if (end)
        Put(std::move(end));
}

void TPacketQueue::Flush(int64_t seekTarget) {
    std::lock_guard lock(mutex_);
    packets_.clear();
    bytes_ = 0;
    duration_ = 0;
    seekTarget_ = seekTarget;
    // Serial and target change under one lock, so no packet gets the new serial with the old
    // target.
    ++serial_;
    changed_.notify_one();
}

TPacketQueue::TGetResult TPacketQueue::Get(TQueuedPacket& out, bool block) {
    std::unique_lock lock(mutex_);
    for (;;) {
        // Checked before the packets, so an abort wins even when some are left.
        if (aborted_)
            return TGetResult::Aborted;
        if (!packets_.empty()) {
            out = std::move(packets_.front());
            packets_.pop_front();
            bytes_ -= out.Packet->size + static_cast<int64_t>(sizeof(TQueuedPacket));
            duration_ -= out.Packet->duration;
            return TGetResult::Packet;
        }
        if (!block)
            return TGetResult::Empty;
        changed_.wait(lock);
    }
}

void TPacketQueue::Abort() {
    std::lock_guard lock(mutex_);
    aborted_ = true;
    changed_.notify_all();
}

int64_t TPacketQueue::Bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

int TPacketQueue::Count() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(packets_.size());
}

bool TPacketQueue::HasEnough() const {
    std::lock_guard lock(mutex_);
    // An aborted queue takes no more packets, so it must not ask for any.
    if (aborted_)
        return true;
    if (static_cast<int>(packets_.size()) <= kEnoughPackets)
        return false;
    // With a time base of 1/90000, a held duration of 90000 is exactly one second and not enough;
    // 90001 is. A total of 0 means the durations are unknown, and the packet count alone decides.
    return duration_ == 0 || av_compare_ts(duration_, timeBase_, 1, {1, 1}) > 0;
}

} // namespace ff
