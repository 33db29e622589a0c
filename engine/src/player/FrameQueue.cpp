/*
 * The ring's slots are allocated once and reused in turn: the producer fills the slot at
 * writeIndex_ and publishes it with Push, the consumer reads at readIndex_ and gives it back with
 * Pop. Each index belongs to one side, so only size_ and aborted_ are shared under the mutex.
 */
#include "FrameQueue.h"

namespace ff {

TFrameQueue::TFrameQueue(int capacity) : slots_(capacity) {
    for (auto& slot : slots_)
        slot.Frame = MakeFrame();
}

TQueuedFrame* TFrameQueue::PeekWritable() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return aborted_ || size_ < static_cast<int>(slots_.size()); });
    return aborted_ ? nullptr : &slots_[writeIndex_];
}

void TFrameQueue::Push() {
    writeIndex_ = (writeIndex_ + 1) % static_cast<int>(slots_.size());
    std::lock_guard lock(mutex_);
    ++size_;
    changed_.notify_all();
}

TQueuedFrame* TFrameQueue::Peek() {
    std::lock_guard lock(mutex_);
    return size_ > 0 ? &slots_[readIndex_] : nullptr;
}

TQueuedFrame* TFrameQueue::PeekNext() {
    std::lock_guard lock(mutex_);
    return size_ > 1 ? &slots_[(readIndex_ + 1) % slots_.size()] : nullptr;
}

void TFrameQueue::Pop() {
    // The picture data is released before size_ drops, as from then on the producer may fill this
    // slot.
    av_frame_unref(slots_[readIndex_].Frame.get());
    readIndex_ = (readIndex_ + 1) % static_cast<int>(slots_.size());
    std::lock_guard lock(mutex_);
    --size_;
    changed_.notify_all();
}

int TFrameQueue::Remaining() const {
    std::lock_guard lock(mutex_);
    return size_;
}

bool TFrameQueue::WaitReadable(std::chrono::microseconds timeout) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [this] { return aborted_ || size_ > 0; });
    // After an abort this is false even when frames are left.
    return size_ > 0 && !aborted_;
}

void TFrameQueue::Abort() {
    std::lock_guard lock(mutex_);
    aborted_ = true;
    changed_.notify_all();
}

} // namespace ff
