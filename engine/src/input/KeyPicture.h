// Where decoding may start: the one test of a packet that starts a picture decoding on its own,
// and the one scan for such a picture near a point, which the reader's seeks and a task's start
// point both use. A scan reads a bounded amount of input: a stream whose key pictures never come
// is given up on with a message, never read to its end.
#pragma once

#include "FFPtr.h"

#include <deque>
#include <functional>
#include <string>

namespace ff {

// MPEG-1/2 video in program streams comes with every packet marked as a key frame: for those the
// picture coding type after the picture start code decides; for the rest, the key flag.
bool IsKeyPicture(const AVStream& stream, const AVPacket& packet);

enum class TKeyScan {
    AtOrBefore, // a key picture shown at or before the limit
    After,      // the first key picture comes after the limit or has no time, or none came before
                // the input ended or before the scan's bound without any picture read
    NoKey,      // pictures, but none of them a key picture, in as much input as a scan reads
};

struct TKeyScanResult {
    TKeyScan Found = TKeyScan::NoKey;
    int64_t KeyTime = AV_NOPTS_VALUE; // the key picture kept, shown at (µs on the source clock)
    int64_t SoundFrom = AV_NOPTS_VALUE; // where the other streams' kept packets start (µs)
    int Error = 0;                    // the read error or end of input that ended the scan, else 0
    int PacketsRead = 0;
};

// Reads on with `read` (0 or an AVERROR) and leaves in `kept` where decoding of `videoStream`
// starts: the last key picture shown at or before `limit` (µs on the source clock), else the
// first key picture after it, then what was read after that picture up to the first picture
// decoded after `limit`. With `keepOthers`, the other streams' packets still playing at the key
// picture's decoding time or at `limit`, whichever is earlier, and those after, are kept too, read
// before the key picture or not: they come right after it, so the streams know where the pictures start.
// Otherwise they are dropped. What a scan reads before it finds a key picture, and what it keeps after one,
// are bounded.
TKeyScanResult ScanToKeyPicture(const std::function<int(AVPacket*)>& read, const AVFormatContext& format,
                                int videoStream, int64_t limit, bool keepOthers, std::deque<PacketPtr>& kept);

// The message for a scan that found no key picture (TKeyScan::NoKey) in the file `fileName`.
std::string NoKeyPictureText(const std::string& fileName, const TKeyScanResult& result);

} // namespace ff
