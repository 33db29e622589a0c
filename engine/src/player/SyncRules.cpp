#include "SyncRules.h"

#include <algorithm>
#include <cstdlib>

namespace ff {

int64_t TargetDelay(int64_t delay, int64_t diff) {
    if (diff == kNoTime || std::llabs(diff) >= kNoSyncThreshold)
        return delay;
    const int64_t threshold = std::clamp(delay, kSyncThresholdMin, kSyncThresholdMax);
    if (diff <= -threshold)
        return std::max<int64_t>(0, delay + diff);
    if (diff >= threshold && delay > kFrameDupThreshold)
        return delay + diff;
    if (diff >= threshold)
        return 2 * delay;
    // Within the threshold, take away a small share of the difference on every picture: a sound
    // device whose clock runs a little off the system's then keeps the pictures a few ms from
    // the sound instead of letting them wander to the threshold and jump back.
    return std::max<int64_t>(0, delay + diff / kSoftCorrectionShare);
}

int64_t PictureDuration(const TShownPicture& picture, const TShownPicture& next, int64_t maxDuration) {
    if (picture.Serial != next.Serial)
        return 0;
    if (picture.Pts == kNoTime || next.Pts == kNoTime)
        return picture.Duration;
    const int64_t gap = next.Pts - picture.Pts;
    if (gap <= 0 || gap > maxDuration)
        return picture.Duration;
    return gap;
}

} // namespace ff
