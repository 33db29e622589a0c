// The audio/video synchronisation rules of a well-proven player, in µs: how long a picture stays
// on screen given how far the video runs ahead of or behind the master clock.
#pragma once

#include "FFEngine.h"

namespace ff {

// Below this difference no correction is tried; the threshold is the frame's own duration
// clamped to these bounds.
constexpr int64_t kSyncThresholdMin = 40000;
constexpr int64_t kSyncThresholdMax = 100000;
// A frame longer than this is not doubled when the video runs ahead: it is stretched instead.
constexpr int64_t kFrameDupThreshold = 100000;
// Differences beyond this are taken for a broken timestamp, not for drift.
constexpr int64_t kNoSyncThreshold = 10000000;
// Below the threshold, 1/this of the difference is corrected on each picture.
constexpr int64_t kSoftCorrectionShare = 8;

// The delay before the next picture: `delay` (the shown picture's duration) corrected by
// `diff` = video clock - master clock (kNoTime when either is unknown).
int64_t TargetDelay(int64_t delay, int64_t diff);

// How long a picture stays: the gap to the next picture's pts when both belong to the same
// serial and that gap is sane (positive, at most maxDuration), else the picture's own duration.
struct TShownPicture {
    int64_t Pts = kNoTime;
    int64_t Duration = 0;
    int Serial = -1;
};
int64_t PictureDuration(const TShownPicture& picture, const TShownPicture& next, int64_t maxDuration);

} // namespace ff
