// Reads a task's input from a start point: the first packet of the main video stream it hands out
// is a key frame at or before that point, whatever the container's own seek does. Containers
// without an index (MPEG-TS, MPEG-PS) may land inside a group of pictures or after the target;
// the reader checks where it landed and seeks further back until it finds such a key frame.
// Raw streams without time stamps are read from the start and stamped by counting pictures;
// MPEG-1/2 pictures also get their display time from their GOP and temporal reference, reordered
// H.264 pictures from their order count. Stamps far past the end the container states for
// their stream (or the file) are taken as damaged and follow the packets before them.
// Used by the task's worker thread only.
#pragma once

#include "H264Order.h"
#include "KeyPicture.h"
#include "PacketSource.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace ff {

// True when the reader gives a raw stream's pictures their display times (not only decoding
// order): its pictures may then be timed by those instead of by counting decoded pictures.
bool StampedInDisplayOrder(const AVStream& stream);

class TInputReader {
public:
    // videoStream: the stream whose key frames matter, -1 when the task uses no video.
    // inputName: the file the messages name.
    TInputReader(TPacketSource& source, int videoStream, std::string inputName);

    // Positions reading for `target` (µs from the media start). 0, or an AVERROR with `error`
    // telling why.
    int Start(int64_t target, std::string& error);
    // The next packet: 0, AVERROR_EOF, or another AVERROR.
    int Read(AVPacket* packet);
    // The media start on the source's clock, µs (0 when the container gives none).
    int64_t MediaStart() const { return mediaStart_; }

private:
    int ReadStamped(AVPacket* packet);
    // True for a stamp (in the stream's time base) far past the end the container states for the
    // stream, or for the file when it states none for the stream: a damaged one.
    bool PastTheEnd(int64_t stamp, int streamIndex) const;
    // Moves damaged stamps to where the stream's packets before them lead.
    void MendStampsPastTheEnd(AVPacket& packet);
    // Reads on and keeps, pending, the packets from the last key frame at or before `target`
    // (µs from the media start), sound from that key frame's decoding or from `target` on.
    TKeyScanResult ScanToKeyFrame(int64_t target);
    // Seeks to `at`, then scans for the key frame at or before `target`.
    int TrySeek(int64_t at, int64_t target, TKeyScanResult& scan);
    // Scans from where the source stands (its start, or where an attempt to seek left it).
    int ScanFromHere(int64_t target, std::string& error);
    int Checked(int ret, std::string& error) const; // `ret`, with the message for a failure
    int NoKeyFrame(const TKeyScanResult& scan, std::string& error) const;
    // The sound packet playing when the key picture is decoded is often stored before the key
    // picture, where a seek to it does not read: when none is held, seeks to just before that
    // instant, so that reading on from an earlier key picture restarts at the same one with that
    // packet kept. Keeps the first landing (`at`, `first`) when that fails.
    int TakeSoundBeforeKey(int64_t at, int64_t target, const TKeyScanResult& first, std::string& error);

    TPacketSource& source_;
    int videoStream_;
    std::string inputName_;
    bool hasTimestamps_;
    int64_t mediaStart_ = 0;
    int64_t fileLatestStamp_ = AV_NOPTS_VALUE; // µs on the source clock; later stamps are damaged
    std::vector<int64_t> streamLatestStamps_;  // the same per stream known at opening: its own or the file's
    std::vector<int64_t> nextDts_;             // per stream: where its next packet is due
    int64_t countedPackets_ = 0;               // video packets read from a source without time stamps
    int64_t gopStart_ = -1;                    // counted packets before the last MPEG GOP header
    std::unique_ptr<TH264Order> h264Order_;    // for raw H.264 with reordered pictures
    std::deque<PacketPtr> pending_;
};

} // namespace ff
