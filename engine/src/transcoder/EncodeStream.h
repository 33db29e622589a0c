// A stream that is decoded, cut to the task's window, converted and encoded. Decoding starts at
// the key frame the reader began with; pictures and samples before the window's start are
// dropped (exact start), the rest is timed from the window's start. The first kept picture is put
// at output time 0 even when the start falls between two pictures, so it is not repeated; the
// sound starts at that picture's instant too. A sound encoder's start delay (priming) is left to
// the container where it can skip it (an edit list); elsewhere the sound is fed from the delay
// on, so that the priming stands in for its first samples and the rest is heard in time.
#pragma once

#include "EncoderSetup.h"
#include "FilterGraph.h"
#include "OutputStream.h"

#include <deque>

namespace ff {

class TEncodeStream final : public TOutputStream {
public:
    TEncodeStream(const AVStream& input, const TTimeWindow& window, TClipStart& clipStart,
                  const TEncodeParams& params, TStreamWriter writer);
    // Opens the encoder and adds the output stream (also in the trial build).
    bool Setup(TOutputFile& file, std::string& error);

    // For sources without time stamps: pictures are timed by counting from the first packet.
    void TimeByCounting() { timeByCounting_ = true; }

    int Start(std::string& error) override; // opens the decoder
    int Handle(AVPacket* packet, std::string& error) override;
    int Finish(std::string& error) override;

private:
    int Decode(const AVPacket* packet, std::string& error); // null: drain the decoder
    int OnFrame(AVFrame* frame, std::string& error);
    int Place(AVFrame* frame, std::string& error); // frame->pts: its time in the input time base
    // Sound that came before the first picture settled the clip's start; `force`: settle it now.
    int PlaceHeldSound(bool force, std::string& error);
    int EndStream(std::string& error); // the window is done: flush it all
    int BuildFilter(const AVFrame& frame, std::string& error);
    // A frame of another shape than the one before: what the old graph holds goes to the encoder
    // first, then a graph for the new shape is built.
    int RebuildFilter(const AVFrame& frame, std::string& error);
    int Filter(AVFrame* frame, std::string& error);    // null: end of the stream
    int PassFiltered(std::string& error);              // AVERROR_EOF: the graph is closed and empty
    int Encode(AVFrame* frame, std::string& error);    // null: drain the encoder
    int64_t FrameDuration(const AVFrame& frame) const; // in the input time base

    const AVStream& input_;
    TTimeWindow window_;
    TClipStart& clipStart_;
    TEncodeParams params_;
    bool negativeTimesAllowed_ = true; // the container takes negative time stamps
    AVStream* output_ = nullptr;
    CodecContextPtr decoder_;
    CodecContextPtr encoder_;
    TFilterGraph filter_;
    FramePtr decoded_;
    FramePtr filtered_;
    PacketPtr encoded_;
    int64_t nextTime_ = AV_NOPTS_VALUE;    // predicted time stamp of the next decoded frame (input tb)
    int64_t closeAt_ = 0;                  // where the stream ends, in the filter's input time base
    int64_t audioShift_ = AV_NOPTS_VALUE;  // moves an encoder's negative start to 0 (encoder tb)
    int64_t lastPicture_ = AV_NOPTS_VALUE; // time of the last picture sent to the encoder (encoder tb)
    bool fed_ = false;                     // a frame went into the filter
    bool timeByCounting_ = false;
    int64_t videoLead_ = 0; // µs between the window's start and the first picture after it
    std::deque<FramePtr> heldSound_;
    int64_t heldSamples_ = 0;
};

} // namespace ff
