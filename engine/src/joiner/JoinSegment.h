// One file of a join, decoded into the join's streams as one segment: its pictures fitted into the
// frame on PadColor bars, its sound resampled to the join's rate and layout, both starting where
// the segment starts (its first picture at the segment's start, whatever time its container gives
// it) and lasting the same: sound shorter than the pictures is padded with silence, longer sound
// is cut; a file without sound gives silence, one without pictures gives PadColor pictures.
// Used by the join's reading thread only.
#pragma once

#include "FilterGraph.h"
#include "JoinLayout.h"
#include "PacketSource.h"

#include <atomic>
#include <deque>
#include <functional>

extern "C" {
#include <libavutil/audio_fifo.h>
}

namespace ff {

// Where the join stands between two segments.
struct TJoinTimeline {
    int64_t SegmentStart = 0;        // µs
    int64_t SamplesOut = 0;          // sound samples handed out
    int64_t LastPicture = INT64_MIN; // pts (µs) of the last picture handed out
};

// Takes a finished frame of stream 0 (video) or 1 (audio, or 0 when the join has no video); false
// when the join is stopped.
using TFrameSink = std::function<bool(FramePtr frame, bool video)>;

struct TAudioFifoDeleter {
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};

class TJoinSegment {
public:
    TJoinSegment(const TJoinFile& file, const TJoinFacts& facts, const TJoinLayout& layout,
                 const AVFrame& padPicture, TJoinTimeline& timeline, TFrameSink sink,
                 const std::atomic<bool>* stop);
    // Decodes the whole file into the join. False when stopped or on a failure of our own (error);
    // true otherwise, with `note` telling when only a part of the file could be read.
    bool Run(std::string& note, std::string& error);
    // True when the file could not be opened at all, so the join lacks it.
    bool LeftOut() const { return leftOut_; }

private:
    bool Open(std::string& error);
    int DecodePacket(int index, const AVPacket* packet, std::string& error); // null: drain
    int OnPicture(AVFrame* frame, std::string& error);
    int OnSound(AVFrame* frame, std::string& error);
    int ResampleSound(AVFrame* frame, std::string& error);
    int FitPicture(AVFrame* frame, int64_t duration, std::string& error);
    // Hands out sound up to `reach` µs into the segment, as far as decoded.
    bool ReleaseSound(int64_t reach);
    bool EmitSound(int64_t count, bool silent);
    bool EmitPadPictures(int64_t until); // µs into the segment
    bool Finish(std::string& error);
    int64_t ToMicros(int64_t ts, int stream) const;
    int64_t SegmentSample(int64_t micros) const; // the join's sample number at µs into the segment

    const TJoinFile& file_;
    const TJoinFacts& facts_;
    const TJoinLayout& layout_;
    const AVFrame& padPicture_;
    TJoinTimeline& timeline_;
    TFrameSink sink_;
    const std::atomic<bool>* stop_;

    std::unique_ptr<TPacketSource> source_;
    int videoIndex_ = -1;
    int audioIndex_ = -1;
    CodecContextPtr videoDecoder_;
    CodecContextPtr audioDecoder_;
    FramePtr decoded_;
    FramePtr filtered_;
    TFilterGraph fit_;
    TFilterGraph resample_;
    std::unique_ptr<AVAudioFifo, TAudioFifoDeleter> fifo_;
    std::deque<FramePtr> earlySound_; // decoded before the first picture told where the file starts

    int64_t origin_ = AV_NOPTS_VALUE;      // µs on the file's clock where the segment starts
    int64_t nextPicture_ = AV_NOPTS_VALUE; // predicted time of the next picture, µs
    int64_t pictureReach_ = 0;             // µs into the segment the pictures cover
    bool anyPicture_ = false;
    int64_t soundIn_ = 0;   // samples (join rate) put into the fifo so far
    int64_t soundSkip_ = 0; // samples still to drop (sound that began before the first picture)
    bool soundStarted_ = false;
    int64_t resampleIn_ = 0;  // samples pushed into the resampler (its own input rate)
    int64_t padPictures_ = 0; // PadColor pictures handed out in this segment
    int64_t damagedPictures_ = 0;
    bool leftOut_ = false;
};

} // namespace ff
