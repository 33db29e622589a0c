// The conversion between a decoder and an encoder: buffer -> scale / format / fps (video) or
// atrim / aresample / aformat (audio) -> buffersink, which hands out frames exactly as the opened
// encoder takes them (size, pixel or sample format, rate, layout, frame size). Built from a
// decoded frame, so the source's real format counts, not what the container declared; a frame of
// another shape needs a new graph (Takes). The chain always ends in the scaler or the resampler,
// so whatever the source sends, the encoder gets its own format. Owned and used by one task's
// worker thread.
#pragma once

#include "EncoderSetup.h"
#include "FFPtr.h"
#include "PictureTurn.h"

namespace ff {

class TFilterGraph {
public:
    // Input frames carry pts in µs from the output start; they are turned by `turns` clockwise
    // quarter turns, and the output is constant-rate at target.FrameRate in the time base 1/rate.
    int BuildVideo(const AVFrame& first, const TEncodeParams& target, const TPictureTurn& turn,
                   std::string& error);
    // Input frames carry pts in samples (1/their rate) from the output start; samples before 0
    // and from `length` µs on (kNoLength: none) are cut. Output frames have `frameSize` samples
    // (0: any) in the time base 1/target.SampleRate.
    int BuildAudio(const AVFrame& first, const TEncodeParams& target, int64_t length, int frameSize,
                   std::string& error);
    // The caller's own chain for frames shaped like `first`, whose pts are in `timeBase`.
    int BuildChain(const AVFrame& first, AVRational timeBase, const std::string& chain, std::string& error);
    bool Built() const { return graph_ != nullptr; }
    // The frame has the shape the graph was built for: size, pixel format and sample aspect, or
    // sample rate, sample format and channel layout.
    bool Takes(const AVFrame& frame) const;

    int Push(AVFrame* frame); // takes the frame's data
    int Close(int64_t pts);   // no more input; the stream lasts until pts (input time base)
    int Pull(AVFrame* frame); // 0, AVERROR(EAGAIN) or AVERROR_EOF
    AVRational OutputTimeBase() const;

private:
    struct TShape {
        int Width = 0;
        int Height = 0;
        int Format = -1;
        int AspectNum = 0;
        int AspectDen = 1;
        int SampleRate = 0;
        std::string Layout;
        bool operator==(const TShape&) const = default;
    };
    static TShape ShapeOf(const AVFrame& frame);

    int Link(const char* sourceName, const std::string& sourceArgs, const char* sinkName,
             const std::string& chain, std::string& error);

    FilterGraphPtr graph_;
    AVFilterContext* source_ = nullptr; // owned by graph_
    AVFilterContext* sink_ = nullptr;   // owned by graph_
    TShape shape_;
};

} // namespace ff
