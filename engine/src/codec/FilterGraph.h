// The conversion between a decoder and an encoder: buffer -> scale / format / fps (video) or
// atrim / aresample / aformat (audio) -> buffersink, which hands out frames exactly as the opened
// encoder takes them (size, pixel or sample format, rate, layout, frame size). Built from the
// first decoded frame, so the source's real format counts, not what the container declared.
// Owned and used by one task's worker thread.
#pragma once

#include "EncoderSetup.h"
#include "FFPtr.h"

namespace ff {

class TFilterGraph {
public:
    // Input frames carry pts in µs from the output start; the output is constant-rate at
    // target.FrameRate in the time base 1/rate.
    int BuildVideo(const AVFrame& first, const TEncodeParams& target, std::string& error);
    // Input frames carry pts in samples (1/their rate) from the output start; samples before 0
    // and from `length` µs on (kNoLength: none) are cut. Output frames have `frameSize` samples
    // (0: any) in the time base 1/target.SampleRate.
    int BuildAudio(const AVFrame& first, const TEncodeParams& target, int64_t length, int frameSize,
                   std::string& error);
    bool Built() const { return graph_ != nullptr; }

    int Push(AVFrame* frame); // takes the frame's data
    int Close(int64_t pts);   // no more input; the stream lasts until pts (input time base)
    int Pull(AVFrame* frame); // 0, AVERROR(EAGAIN) or AVERROR_EOF
    AVRational OutputTimeBase() const;

private:
    int Link(const char* sourceName, const std::string& sourceArgs, const char* sinkName,
             const std::string& chain, std::string& error);

    FilterGraphPtr graph_;
    AVFilterContext* source_ = nullptr; // owned by graph_
    AVFilterContext* sink_ = nullptr;   // owned by graph_
};

} // namespace ff
