/*
 * Stores a media time together with the system moment it was true, and works out the current time
 * on each read.
 */
#include "Clock.h"

extern "C" {
#include <libavutil/time.h>
}

namespace ff {

int64_t NowUs() {
    return av_gettime_relative();
}

int64_t TClock::Get() const {
    std::lock_guard lock(mutex_);
    if (pts_ == kNoTime || (queueSerial_ && queueSerial_->load() != serial_))
        return kNoTime;
    return paused_ ? pts_ : pts_ + (NowUs() - lastUpdated_);
}

void TClock::SetAt(int64_t pts, int serial, int64_t time) {
    std::lock_guard lock(mutex_);
    pts_ = pts;
    lastUpdated_ = time;
    serial_ = serial;
}

void TClock::SetPaused(bool paused) {
    std::lock_guard lock(mutex_);
    if (paused == paused_)
        return;
    const int64_t now = NowUs();
    // Banks the time run so far: pts 1000 set at 5000 and paused at 5300 becomes 1300, which Get()
    // then returns unchanged.
    if (paused && pts_ != kNoTime)
        pts_ += now - lastUpdated_;
    lastUpdated_ = now;
    paused_ = paused;
}

int TClock::Serial() const {
    std::lock_guard lock(mutex_);
    return serial_;
}

} // namespace ff
