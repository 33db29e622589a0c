// A stream copied without decoding. Video starts at a key frame; the window's end closes it.
// When the target container stores H.264/HEVC as start-code streams (AVI, MPEG-PS, raw) and the
// source keeps them length-prefixed (MP4, MKV, FLV), the conversion filter is put in between.
#pragma once

#include "OutputStream.h"
#include "ReencodedRun.h"

#include <memory>

namespace ff {

// Why `format` may not hold a copy of a stream with these parameters, when its own list says so;
// empty otherwise. The list is not the last word: a muxer may take more than it lists (Matroska
// and MOV hold WMV by its four-character code), so the muxer is asked first and this text only
// explains its refusal.
std::string CopyDoubt(const AVOutputFormat& format, const AVCodecParameters& par);

class TStreamCopy final : public TOutputStream {
public:
    TStreamCopy(const AVStream& input, const TTimeWindow& window, TStreamWriter writer);
    // Before Setup, for an exact start: the pictures are copied from the key frame shown at
    // `copyFrom` (input time base); those the clip shows before it come from `head` (null when
    // the clip starts on that key frame), whose parameter sets `codecHeader` lists beside the
    // source's (empty when they travel in the stream). `sequenceHeader`, when not empty, is put
    // before the first copied picture (MPEG-2/MPEG-4 after a head with its own header).
    void StartExactly(int64_t copyFrom, std::shared_ptr<TReencodedRun> head, TBytes codecHeader,
                      TBytes sequenceHeader);
    // Before Setup, for an exact end: no picture shown from `endPts` on is copied. With a `tail`,
    // nothing from the packet shown at `stopCopyAt` on in decoding order either; the tail is
    // fed from the key frame shown at `tailFrom` and makes the pictures up to the end.
    void EndExactly(int64_t endPts, std::shared_ptr<TReencodedRun> tail, int64_t stopCopyAt,
                    int64_t tailFrom);
    // Adds the output stream.
    bool Setup(TOutputFile& file, std::string& error);

    int Start(std::string& error) override;
    int Handle(AVPacket* packet, std::string& error) override;
    int Finish(std::string& error) override;

private:
    int Copy(AVPacket* packet, std::string& error);
    // The key frame the copy starts with, once the head that the muxer takes first is written.
    int CopyHeldKeyFrame(std::string& error);
    int Pass(AVPacket* packet, std::string& error); // shifts to output time and writes
    int PassWithSequenceHeader(const AVPacket& packet, std::string& error);
    void FillTimes(AVPacket& packet);
    // Sound that would open the file before its pictures' time where the file cannot say so.
    bool HeardEarly(const AVPacket& packet) const;
    // Sound that ends nearer to the exact start's first picture than to the packet after it.
    bool BeforeSoundStart(const AVPacket& packet) const;

    const AVStream& input_;
    TTimeWindow window_;
    TOutputFile* file_ = nullptr;
    AVStream* output_ = nullptr;
    BsfPtr bsf_;
    bool started_ = false;
    int64_t nextDts_ = AV_NOPTS_VALUE; // predicted time of the next packet (input time base)
    PacketPtr filtered_;
    int64_t copyFrom_ = AV_NOPTS_VALUE; // input time base
    std::shared_ptr<TReencodedRun> head_;
    TBytes codecHeader_;
    TBytes sequenceHeader_;
    PacketPtr heldKey_; // the copy's key frame while the head decodes the pictures shown before it
    int64_t endPts_ = AV_NOPTS_VALUE; // input time base
    std::shared_ptr<TReencodedRun> tail_;
    int64_t stopCopyAt_ = AV_NOPTS_VALUE; // input time base
    int64_t tailFrom_ = AV_NOPTS_VALUE;   // input time base
    bool copyStopped_ = false;
    bool tailFed_ = false;
};

} // namespace ff
