/*
 * Tries up to three seeks and takes the first decoded picture whose time is known and not past the
 * position, noting on the way whether a seek landed and a picture decoded.
 */
#include "cut/KeyFrameSearch.h"

namespace cut {

TKeyFrameFound KeyFrameAtOrBefore(ff::IFFDecoder& reader, int64_t position) {
    TKeyFrameFound found;
    bool decodedAny = false;
    bool landedAny = false;
    for (int flags : {0, 1, 4}) {
        if (!reader.Seek(position, flags))
            continue;
        landedAny = true;
        if (!reader.DecodeVideo(-1))
            continue;
        decodedAny = true;
        const int64_t time = reader.FrameTime();
        if (time != ff::kNoTime && time <= position) {
            found.Time = time;
            return found;
        }
    }
    // A source without a video stream is not reported as undecodable.
    found.Undecodable = landedAny && !decodedAny && reader.VideoStreamIndex() >= 0;
    return found;
}

} // namespace cut
