// Whether a stream-copy clip can start exactly at its start tag (output option -exact_start 1),
// and how: the source's picture stream is looked at once, from the key frame at or before the tag
// to the first key frame after it that later pictures do not reach behind (but for the leading
// pictures of an HEVC CRA picture or an MPEG-2/MPEG-4 intra picture, decoded right after it and
// shown before it). The pictures in between become a re-encoded head (TReencodedRun); from that
// key frame on every packet is copied but those leading pictures, which the head shows.
// Where that cannot be done the task does the plain fast cut,
// and `Fallback` says where its clip starts. The end is looked at likewise: where pictures shown
// before the end tag are decoded after one shown after it, the copy stops at the first packet
// shown at or after the end (or before, so that every picture it leaves out is shown after those
// it copies), and the few pictures left out up to the end become a re-encoded tail, decoded from
// the key frame before them; else the copy stops at the first packet shown at or after the end.
// Runs where the task's output is set.
#pragma once

#include "OutputStream.h"
#include "ReencodedRun.h"

#include <memory>
#include <string>

namespace ff {

struct TExactStart {
    int VideoStream = -1; // the copied picture stream that starts exactly
    TRunSpan Head;
    TRunSpan Tail;
    // Input time base. With an exact end no picture shown from `EndPts` on is copied; with a tail
    // nothing from the packet shown at `StopCopyAt` on in decoding order, and the tail is decoded
    // from the key frame shown at `TailDecodeFrom`.
    bool ExactEnd = false;
    int64_t EndPts = AV_NOPTS_VALUE;
    int64_t StopCopyAt = AV_NOPTS_VALUE;
    int64_t TailDecodeFrom = AV_NOPTS_VALUE;
    // µs on the source clock: the first picture shown at or after the tag, where the clip's time 0
    // and its sound start.
    int64_t FirstPicture = 0;
    // The runs, their encoders opened: their parameter sets are listed in `CodecHeader`.
    std::shared_ptr<TReencodedRun> HeadRun;
    std::shared_ptr<TReencodedRun> TailRun;
    TBytes CodecHeader; // avcC or hvcC listing the runs' sets beside the source's; empty in-band
    // MPEG-2/MPEG-4: the source's sequence header or VOL, put before the first copied key frame
    // when it lacks one and the head's own came before; else empty.
    TBytes SequenceHeader;
    std::string Fallback; // for the task's end text when the clip cannot start exactly
    // For the task's end text when the clip starts exactly but cannot end so, or is made anew whole.
    std::string Note;
    bool Exact() const { return VideoStream >= 0 && Fallback.empty(); }
};

// `fileName`: the input the task reads; `videoStream`: its copied main picture stream;
// `window`: the clip on the source's clock; `mediaStart`: µs of the input's first time.
TExactStart PlanExactStart(const std::string& fileName, const AVStream& video,
                           const AVOutputFormat& container, const TTimeWindow& window, int64_t mediaStart);

} // namespace ff
