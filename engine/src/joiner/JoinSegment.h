// One file of a join, decoded into the join's streams as one part: its pictures fitted into the
// frame on PadColor bars, its sound resampled to the join's rate and layout. Both are timed by the
// file's own clocks from the part's start, the earlier of its first picture and its first sound.
// A stream that starts late or stops a while leaves a gap: silence, or the picture before it held
// (before the first picture, the first picture). The part lasts as long as the longer of its two
// streams, ended on a whole picture of the join; the shorter one is held or filled to that end. A
// file without sound gives silence, one without pictures PadColor pictures. Times past the file's
// length, or back before the last picture (sound: by more than a second), are a break: the stream
// goes on where it was, unfilled. Sound is placed by counting its samples; a frame stamped more
// than 4 ms later than they lead opens a hole. Pictures and sound are read by two readers of the
// file, so however the file stores them only a frame of each waits.
// Used by the join's reading thread only.
#pragma once

#include "FilterGraph.h"
#include "JoinLayout.h"
#include "JoinStreamReader.h"

#include <atomic>
#include <functional>

extern "C" {
#include <libavutil/audio_fifo.h>
}

namespace ff {

// Where the join stands between two parts.
struct TJoinTimeline {
    int64_t SegmentStart = 0;        // µs, on a whole picture of the join when it has pictures
    int64_t SamplesOut = 0;          // sound samples handed out
    int64_t LastPicture = INT64_MIN; // pts (µs) of the last picture handed out
};

// Takes a finished frame of stream 0 (video) or 1 (audio, or 0 when the join has no video); false
// when the join is stopped.
using TFrameSink = std::function<bool(FramePtr frame, bool video)>;

struct TAudioFifoDeleter {
    void operator()(AVAudioFifo* fifo) const { av_audio_fifo_free(fifo); }
};

// Where one stream of a part stands.
struct TStreamPlace {
    int64_t Shift = 0;    // µs taken off the file's times by the breaks bridged so far
    int64_t Next = 0;     // µs into the part of the frame waiting to be handed out
    bool Waiting = false; // a frame waits (the stream has not ended)
};

// The timing of one part, in one place; offsets are µs into the part.
struct TPartTiming {
    int64_t Origin = 0;        // µs on the file's clock where the part starts
    int64_t Limit = INT64_MAX; // offset past which a time is a break (the file's length)
    TStreamPlace Pictures;
    TStreamPlace Sound;
    int64_t PictureReach = 0;        // how far the pictures cover the part, held ones included
    int64_t LastPicture = INT64_MIN; // offset of the file's last picture handed out
    int64_t PictureDuration = 0;     // µs, of the waiting picture
    int64_t SoundSamples = 0;        // samples (join rate) put into the part: decoded and silence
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
    // The decoded picture in `decoded_` placed and fitted, waiting in `picture_`; <0 on a failure.
    int PlacePicture(std::string& error);
    bool FetchPicture(std::string& error); // the next picture placed; false on a failure
    void PlaceSound();                     // the decoded sound frame in `sound_` placed
    void FetchSound();
    // A time past the file's length or back before the stream's reach is a break: the stream
    // goes on at `at`, and so do the file's times after it.
    static void Bridge(TStreamPlace& place, int64_t& offset, int64_t at);
    bool PassPicture();
    bool PassSound(std::string& error);
    int PullSound(); // the resampler's output into the fifo; its EAGAIN, EOF or failure
    int FitPicture(AVFrame* frame, std::string& error); // 1 with `picture_` fitted, 0 for none yet
    // The held picture at each of the join's picture slots from the pictures' reach to the slot
    // `until` falls in.
    bool HoldPicture(int64_t until);
    bool EmitSound(int64_t count, bool silent);
    bool Finish(std::string& error);
    AVRational FrameTime() const; // of the join's pictures
    // The part's picture slot at or after (`up`) or nearest to µs into the part, and back.
    int64_t Slot(int64_t micros, bool up) const;
    int64_t SlotTime(int64_t slot) const;
    int64_t SegmentSample(int64_t micros) const; // the join's sample number at µs into the part
    int64_t SoundPlaced() const;                 // µs of sound put into the part so far

    const TJoinFile& file_;
    const TJoinFacts& facts_;
    const TJoinLayout& layout_;
    const AVFrame& padPicture_;
    TJoinTimeline& timeline_;
    TFrameSink sink_;
    const std::atomic<bool>* stop_;

    TJoinStreamReader pictures_;
    TJoinStreamReader sounds_;
    FramePtr decoded_;
    FramePtr picture_; // the waiting picture, fitted
    FramePtr sound_;   // the waiting sound frame, decoded
    FramePtr held_;    // the picture shown where the pictures leave a gap
    FramePtr filtered_;
    TFilterGraph fit_;
    TFilterGraph resample_;
    std::unique_ptr<AVAudioFifo, TAudioFifoDeleter> fifo_;
    TPartTiming timing_;
    int64_t soundPlaced_ = 0;    // samples (join rate) put into the part: resampled and silence
    int64_t resampleIn_ = 0;     // samples pushed into the resampler (its own input rate)
    int64_t lastSoundFrame_ = 0; // samples (join rate) the last decoded sound frame gave
    bool leftOut_ = false;
};

} // namespace ff
