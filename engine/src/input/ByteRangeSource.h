// A part of a task's input given in byte offsets, for sources without a usable duration (the
// cut window then marks clips by byte offset). Reading is positioned at the start offset, begins
// with the first key picture of the main video stream found there (the packets before it cannot
// be decoded) and ends before the first packet that lies at or beyond the end offset. The kept
// packets are moved in time so that this key picture comes at the media start: the task's time
// window and its output then begin with the range.
//
// Made on the GUI thread when the task is added (the byte seek happens there, so a source that
// cannot seek by byte is refused at once); read by the task's worker thread only.
#pragma once

#include "PacketSource.h"
#include "TaskOptions.h"

namespace ff {

class TByteRangeSource final : public TPacketSource {
public:
    // `inner` is positioned at the range's start already.
    TByteRangeSource(std::unique_ptr<TPacketSource> inner, int64_t endByte);

    const AVFormatContext& Format() const override { return inner_->Format(); }
    std::string FormatName() const override { return inner_->FormatName(); }
    bool HasTimestamps() const override { return inner_->HasTimestamps(); }
    int ReadPacket(AVPacket* packet) override;
    // Time seeks inside a byte range are not offered: the range is read from its start.
    int SeekTo(int64_t) override { return AVERROR(ENOSYS); }

private:
    int64_t TimeOf(const AVPacket& packet) const; // µs on the source clock, or AV_NOPTS_VALUE
    void Shift(AVPacket& packet) const;

    std::unique_ptr<TPacketSource> inner_;
    int64_t endByte_;      // kNoByte: to the end of the file
    int keyStream_;        // the stream whose key picture starts the range, -1 for none
    bool started_ = false; // the first key picture has been handed out
    bool ended_ = false;   // a packet at or beyond the end was met
    int64_t shift_ = 0;    // µs taken off every time
};

// Wraps `source` for the range startByte..endByte (kNoByte for either end of the file). Null
// with a text naming the file when the source cannot be read from startByte.
std::unique_ptr<TPacketSource> OpenByteRange(std::unique_ptr<TPacketSource> source, int64_t startByte,
                                             int64_t endByte, const std::string& fileName,
                                             std::string& error);

} // namespace ff
