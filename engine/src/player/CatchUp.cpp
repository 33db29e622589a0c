/*
 * Turns each picture's lateness into the decoder's next skipping step.
 */
#include "CatchUp.h"

namespace ff {

TCatchUpStep TDecodeCatchUp::After(int64_t lateness) {
    if (lateness != kNoTime) {
        if (lateness > kSkipGroupLate) {
            skipNonRef_ = true;
            return TCatchUpStep::SkipToKeyFrame;
        }
        // From 50000 µs early to 20000 µs late the previous choice stands, preventing flicker.
        if (lateness > kSkipNonRefLate)
            skipNonRef_ = true;
        else if (lateness < -kCaughtUpLead)
            skipNonRef_ = false;
    }
    return skipNonRef_ ? TCatchUpStep::SkipNonRef : TCatchUpStep::DecodeAll;
}

} // namespace ff
