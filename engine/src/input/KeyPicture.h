// Finding where decoding may start: the one test of a packet that starts a picture decoding on
// its own, and the one scan for such a picture near a point (the reader's seeks, a task's start).
#pragma once

#include "FFPtr.h"

#include <deque>
#include <functional>

namespace ff {

// MPEG-1/2 video in program streams comes with every packet marked as a key frame: for those the
// picture coding type after the picture start code decides; for the rest, the key flag.
bool IsKeyPicture(const AVStream& stream, const AVPacket& packet);

enum class TKeyScan {
    AtOrBefore, // a key picture at or before the limit
    After,      // the first key picture is after the limit or has no time, or none came before the end
    NoKey,      // none in as much input as a scan may read
};

struct TKeyScanResult {
    TKeyScan Found = TKeyScan::NoKey;
    int64_t KeyTime = AV_NOPTS_VALUE; // of the first packet kept, in the stream's time base
    int Error = 0;                    // the read error or end of file that ended the scan, else 0
};

// Reads on with `read` (0 or an AVERROR) and leaves in `kept` the packets from the last key
// picture of `stream` at or before `limit` (the stream's time base) up to its first packet
// decoded after `limit`, or else from the first key picture after `limit`. Packets of other
// streams are kept among them when `keepOthers`, else dropped. The input read and the packets
// kept are bounded: a scan stops with what it has rather than read a damaged file to its end.
TKeyScanResult ScanToKeyPicture(const std::function<int(AVPacket*)>& read, const AVStream& stream,
                                int64_t limit, bool keepOthers, std::deque<PacketPtr>& kept);

} // namespace ff
