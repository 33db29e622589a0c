/*
 * Stores and counts each presented picture under one mutex, so a waiting thread wakes once the
 * count passes the number it gave, or when its time runs out.
 */
#include "OffscreenSink.h"

void TOffscreenSink::Size(int& width, int& height) {
    width = width_;
    height = height_;
}

void TOffscreenSink::Present(const ff::TRGBImage& image) {
    std::lock_guard lock(mutex_);
    copy_ = image;
    ++count_;
    presented_.notify_all();
}

int64_t TOffscreenSink::Presented() const {
    std::lock_guard lock(mutex_);
    return count_;
}

bool TOffscreenSink::WaitPresented(int64_t count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return presented_.wait_for(lock, timeout, [&] { return count_ > count; });
}
