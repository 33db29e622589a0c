// How the video decoder keeps up with the clock the pictures follow. When the pictures it gives
// come late, it passes over pictures before decoding them instead of decoding pictures only to
// throw them away: first those that no other picture refers to (the codec's
// skip_frame = AVDISCARD_NONREF), and when it is still further behind, the rest of the group up to
// the next key frame. Once it runs ahead of the clock again, it decodes every picture.
//
// Threads: used by the video decoder thread only.
#pragma once

#include "FFEngine.h"

namespace ff {

// µs a decoded picture may be late (master clock minus its pts) before pictures are passed over.
constexpr int64_t kSkipNonRefLate = 20000;
constexpr int64_t kSkipGroupLate = 250000;
// µs ahead of the clock at which the decoder takes every picture again.
constexpr int64_t kCaughtUpLead = 50000;

enum class TCatchUpStep { DecodeAll, SkipNonRef, SkipToKeyFrame };

class TDecodeCatchUp {
public:
    // What the decoder does after a picture that came `lateness` µs late (negative: ahead of the
    // clock; kNoTime: no clock to compare with, nothing changes).
    TCatchUpStep After(int64_t lateness);
    // A new position, a pause: every picture again.
    void Reset() { skipNonRef_ = false; }

private:
    bool skipNonRef_ = false;
};

} // namespace ff
