// A screen without a window: keeps a copy of each presented picture, as a real screen would,
// and tells when the first one arrived.
#pragma once

#include "FFEngine.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class TOffscreenSink final : public ff::IVideoSink {
public:
    TOffscreenSink(int width, int height) : width_(width), height_(height) {}

    void Size(int& width, int& height) override;
    void Present(const ff::TRGBImage& image) override;

    int64_t Presented() const;
    // Waits until more than `count` pictures have been presented; false on timeout.
    bool WaitPresented(int64_t count, std::chrono::milliseconds timeout);

private:
    const int width_;
    const int height_;
    mutable std::mutex mutex_;
    std::condition_variable presented_;
    ff::TRGBImage copy_;
    int64_t count_ = 0;
};
