/*
 * Hands decoded frames from one thread to another through slots allocated once and reused. The
 * producer fills the slot PeekWritable returns and Push counts it in; the consumer reads through
 * Peek and gives the slot back with Pop. Each index is moved by its own side without the lock,
 * while size_ and bytes_ are shared under mutex_.
 */
#include "FrameQueue.h"

namespace ff {

namespace {

// Counts whole buffers, not the picture's visible part. The result must be the same at Push and at
// Pop, or bytes_ drifts, so a queued frame keeps its buffers until Pop.
int64_t BufferBytes(const AVFrame& frame) {
    int64_t bytes = 0;
    for (const AVBufferRef* buffer : frame.buf)
        if (buffer)
            bytes += buffer->size;
    for (int i = 0; i < frame.nb_extended_buf; ++i)
        bytes += frame.extended_buf[i]->size;
    return bytes;
}

} // namespace

TFrameQueue::TFrameQueue(int capacity, int64_t byteBudget) : slots_(capacity), byteBudget_(byteBudget) {
    for (auto& slot : slots_)
        slot.Frame = MakeFrame();
}

bool TFrameQueue::Full() const {
    // With a budget of 100 bytes and frames of 60, two are let in (120 bytes held) and the third
    // waits.
    return size_ >= static_cast<int>(slots_.size()) ||
           (byteBudget_ > 0 && size_ >= 2 && bytes_ >= byteBudget_);
}

TQueuedFrame* TFrameQueue::PeekWritable() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return aborted_ || !Full(); });
    return aborted_ ? nullptr : &slots_[writeIndex_];
}

void TFrameQueue::Push() {
    const int64_t bytes = BufferBytes(*slots_[writeIndex_].Frame);
    writeIndex_ = (writeIndex_ + 1) % static_cast<int>(slots_.size());
    std::lock_guard lock(mutex_);
    ++size_;
    bytes_ += bytes;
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
    // Measured before the unref, which drops the buffers. The slot must be empty before size_
    // falls, because the producer may take it from then on.
    const int64_t bytes = BufferBytes(*slots_[readIndex_].Frame);
    av_frame_unref(slots_[readIndex_].Frame.get());
    readIndex_ = (readIndex_ + 1) % static_cast<int>(slots_.size());
    std::lock_guard lock(mutex_);
    --size_;
    bytes_ -= bytes;
    changed_.notify_all();
}

int TFrameQueue::Remaining() const {
    std::lock_guard lock(mutex_);
    return size_;
}

bool TFrameQueue::WaitReadable(std::chrono::microseconds timeout) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [this] { return aborted_ || size_ > 0; });
    return size_ > 0 && !aborted_;
}

void TFrameQueue::Abort() {
    std::lock_guard lock(mutex_);
    aborted_ = true;
    changed_.notify_all();
}

} // namespace ff
