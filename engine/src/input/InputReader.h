// Reads a task's input from a start point: the first packet of the main video stream it hands out
// is a key frame at or before that point, whatever the container's own seek does. Containers
// without an index (MPEG-TS, MPEG-PS) may land inside a group of pictures or after the target;
// the reader checks where it landed and seeks further back until it finds such a key frame.
// Raw streams without time stamps are read from the start and stamped by counting pictures;
// MPEG-1/2 pictures also get their display time from their GOP and temporal reference, reordered
// H.264 pictures from their order count.
// Used by the task's worker thread only.
#pragma once

#include "H264Order.h"
#include "PacketSource.h"

#include <deque>
#include <memory>

namespace ff {

// True when the reader gives a raw stream's pictures their display times (not only decoding
// order): its pictures may then be timed by those instead of by counting decoded pictures.
bool StampedInDisplayOrder(const AVStream& stream);

class TInputReader {
public:
    // videoStream: the stream whose key frames matter, -1 when the task uses no video.
    TInputReader(TPacketSource& source, int videoStream);

    // Positions reading for `target` (µs from the media start). 0 or an AVERROR.
    int Start(int64_t target);
    // The next packet: 0, AVERROR_EOF, or another AVERROR.
    int Read(AVPacket* packet);
    // The media start on the source's clock, µs (0 when the container gives none).
    int64_t MediaStart() const { return mediaStart_; }

private:
    int ReadStamped(AVPacket* packet);
    int64_t KeyTimeOf(const AVPacket& packet) const; // µs on the source clock, or AV_NOPTS_VALUE
    // Seeks to `at`, then keeps the packets from the last key frame at or before `target`.
    int TrySeek(int64_t at, int64_t target, int64_t& landedKeyTime);
    int ScanFromStart(int64_t target);
    // Pending from here: the key picture, then the other streams' packets from its decoding time
    // or from `limit` (µs on the source clock), whichever is earlier.
    void RestartAt(PacketPtr key, int64_t limit);
    // A sound packet of `packet`'s stream still sounding at `from` (µs on the source clock) or later.
    bool SoundsFrom(const AVPacket& packet, int64_t from) const;
    // The sound packet playing when the key picture is decoded is often stored before the key
    // picture, where a seek to it does not read: when none is held, seeks to just before that
    // instant, so that reading on from an earlier key picture restarts at the same one with that
    // packet kept. Keeps the first landing (`at`) when that fails.
    int TakeSoundBeforeKey(int64_t at, int64_t target, int64_t keyTime);

    TPacketSource& source_;
    int videoStream_;
    bool hasTimestamps_;
    int64_t mediaStart_ = 0;
    int64_t soundFrom_ = 0;      // µs on the source clock: where the kept sound starts
    int64_t countedPackets_ = 0; // video packets read from a source without time stamps
    int64_t gopStart_ = -1;      // counted packets before the last MPEG GOP header
    std::unique_ptr<TH264Order> h264Order_; // for raw H.264 with reordered pictures
    std::deque<PacketPtr> pending_;
};

} // namespace ff
