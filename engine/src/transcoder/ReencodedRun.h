// A re-encoded run of an exact fast cut: the head, the pictures from the start tag up to the key
// frame from which the source's packets are copied, or the tail, the pictures shown after the
// last copied one up to the end tag. It decodes the source's packets from a key frame before
// the run and encodes the pictures it keeps with libx264, libx265, or FFmpeg's mpeg2video or mpeg4
// encoder, set up like the source (size, pixel format, profile, level, sample aspect, colours,
// rate). H.264/HEVC runs get parameter set numbers of their own, so that every set can stand side
// by side in one stream; MPEG-2/MPEG-4 runs carry their own sequence header or VOL before them.
// Runs on the task's worker thread.
#pragma once

#include "FFPtr.h"
#include "HevcParameterSets.h"

#include <deque>
#include <functional>
#include <string>

namespace ff {

// Where the run lies, in the input stream's time base.
struct TRunSpan {
    int64_t KeepFrom = 0;  // the pictures shown from here on are kept...
    int64_t KeepUntil = 0; // ...up to here
    // Showing time of the key frame the copy starts with, on which the head is written; none for
    // a tail or a head that makes the whole clip, written when its stream finishes.
    int64_t CopyFrom = AV_NOPTS_VALUE;
    int64_t DtsLead = 0;  // how far the run's decoding times run ahead of its showing times
    int64_t Duration = 1; // of one picture
    int ParameterSetId = 0;
    // H.264: TT or BB when the source's frames are interlaced, coded so with that field first.
    AVFieldOrder FieldOrder = AV_FIELD_PROGRESSIVE;
    bool InBandSets = false; // start-code stream: the sets travel in the run's first packet
    // An HEVC head before a CRA picture: its last picture ends the sequence, so that the CRA
    // starts one afresh with the source's sets.
    bool EndsSequence = false;
};

class TReencodedRun {
public:
    using TWrite = std::function<int(AVPacket*)>; // takes the packet's data

    // Opens the encoder; false with the reason when the source's pictures cannot be matched.
    bool Open(const AVStream& input, const TRunSpan& span, std::string& why);
    // The head's parameter sets in start-code form (empty with in-band sets).
    const uint8_t* Sets() const { return sets_.data(); }
    int SetsSize() const { return static_cast<int>(sets_.size()); }
    // Opens the decoder for the run; 0 or an AVERROR with `error`.
    int Start(std::string& error);

    bool Done() const { return done_; }
    // A packet of the source's picture stream, in decoding order: 1 when it belongs to the head;
    // kCopyAfterHead for the key frame the copy starts with, which the head decodes too for the
    // pictures after it shown before it (leading pictures, the head's); 0 for the first packet
    // after those, by when the whole head is written. A tail takes every packet (1) and leaves it
    // to its caller.
    static constexpr int kCopyAfterHead = 2;
    int Handle(AVPacket* packet, const TWrite& write, std::string& error);
    // The stream ends: what was decoded is written.
    int Finish(const TWrite& write, std::string& error);

private:
    int Decode(const AVPacket* packet, const TWrite& write, std::string& error);
    int Encode(const AVFrame* frame, const TWrite& write, std::string& error);
    // Writes an encoded packet; one that ends a sequence is held back until the next comes, the
    // last gets the end of sequence.
    int Emit(PacketPtr packet, const TWrite& write);
    int EndSequence(const TWrite& write, std::string& error);
    // An encoded packet or header with the run's parameter set numbers (HEVC), or its sequence
    // header or VOL saying that pictures may be reordered, as the source's (MPEG-2/MPEG-4).
    TBytes Renumbered(const uint8_t* annexB, int size) const;

    const AVStream* input_ = nullptr;
    TRunSpan span_;
    CodecContextPtr decoder_;
    CodecContextPtr encoder_;
    FramePtr frame_;
    PacketPtr encoded_;
    TBytes sets_;                    // start codes
    std::deque<int64_t> shownTimes_; // of the pictures given to the encoder, input time base
    PacketPtr last_;
    bool hevc_ = false;
    bool reorderingHeader_ = false;
    bool keyFrameSeen_ = false;
    bool done_ = false;
};

} // namespace ff
