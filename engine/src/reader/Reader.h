// The reader: probes one file and decodes single pictures on request (thumbnails, key-frame
// lookup, stream facts). Synchronous: every call does its work before it returns, on the
// caller's thread; one thread uses a reader at a time, so it keeps no locks.
//
// Times crossing the interface are µs from the media start: the container's start time is
// added to seek targets and subtracted from picture times here, nowhere else.
#pragma once

#include "ConvertedPicture.h"
#include "FFEngine.h"
#include "FFPtr.h"
#include "KeyPicture.h"

#include <deque>

namespace ff {

class TDecoder final : public IFFDecoder {
public:
    TDecoder();
    ~TDecoder() override;

    bool LoadFile(const std::string& fileName, const std::string& forcedFormat = {}) override;
    void CloseFile() override;
    int VideoStreamIndex() override;
    TVideoStreamInfo GetVideoStreamInfo(int streamIndex) override;
    TFileInfo GetFileInfo() override;
    std::string FormatName() override;
    int64_t FileSize() override;
    bool Seek(int64_t target, int flags) override;
    bool DecodeVideo(int streamIndex = -1) override;
    int64_t FrameTime() override;
    bool CopyToBitmap(TRGBImage& image) override;
    std::string LastErrMsg() override { return lastError_; }

private:
    bool Fail(std::string text);
    int64_t Origin() const; // the container's start in µs, 0 when it has none
    bool IsVideoStream(int streamIndex) const;
    bool OpenCodec(int streamIndex);
    void FlushCodec();
    bool FeedCodec(); // one packet of the decoded stream (or the end) into the codec
    bool SendPacket(AVPacket* packet);

    // Seeking to whole pictures. Timestamps in the decoded stream's time base.
    bool SeekKeyFrameAtOrBefore(int64_t timestamp);
    bool StartAtKeyPacket();
    // Reads on from the demuxer's position and leaves in pending_ the packets from the last key
    // frame at or before `limit`, or else from the first key frame after it.
    TKeyScanResult ScanToKeyPacket(int64_t limit);

    std::string fileName_;
    std::string lastError_;
    FormatInputPtr format_;
    CodecContextPtr codec_;
    int codecStream_ = -1;          // the stream codec_ decodes
    bool draining_ = false;         // the end of the file was sent to the codec
    std::deque<PacketPtr> pending_; // read by a seek, decoded before the demuxer is asked again
    PacketPtr packet_;
    FramePtr frame_; // the last decoded picture, valid while hasFrame_
    bool hasFrame_ = false;
    int sentPackets_ = 0; // into the codec since DecodeVideo began
    int64_t sentBytes_ = 0;
    SwsPtr sws_; // reused while the pictures keep their size and format
    TConvertedPicture converted_;
};

} // namespace ff
