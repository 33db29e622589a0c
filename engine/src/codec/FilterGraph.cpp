/*
 * Builds a libavfilter graph with one source and one sink around a filter chain written as text,
 * and moves frames through it. The Build methods turn a sample frame and the wanted output into
 * source arguments and a chain, note the frame's shape and leave the assembly to Link. Frames then
 * go in with Push and come out with Pull, and Close marks the end of the input. These calls and
 * OutputTimeBase use the source and sink pointers that Link sets, so they must follow a successful
 * build. Takes compares a later frame with the noted shape.
 */
#include "FilterGraph.h"

#include "FFError.h"
#include "PictureTurn.h"

#include <string>

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/pixdesc.h>
}

namespace ff {
namespace {

std::string RateText(AVRational rate) {
    return std::to_string(rate.num) + "/" + std::to_string(rate.den);
}

std::string LayoutText(const AVChannelLayout& layout) {
    char text[128] = {};
    // A layout that cannot be described is named as stereo, so the argument text built from it
    // still names a layout.
    if (av_channel_layout_describe(&layout, text, sizeof text) < 0)
        return "stereo";
    return text;
}

// The frame's layout, or the default one for its channel count when it carries none.
std::string FrameLayoutText(const AVFrame& frame) {
    if (frame.ch_layout.order != AV_CHANNEL_ORDER_UNSPEC)
        return LayoutText(frame.ch_layout);
    AVChannelLayout layout{};
    // A frame that does not even carry a channel count is treated as having two channels.
    av_channel_layout_default(&layout, frame.ch_layout.nb_channels > 0 ? frame.ch_layout.nb_channels : 2);
    std::string text = LayoutText(layout);
    av_channel_layout_uninit(&layout);
    return text;
}

// The pixel format goes in as its number, and an unset sample aspect (numerator 0) as 1/1, the
// same reading ShapeOf uses.
std::string VideoSourceArgs(const AVFrame& first, AVRational timeBase) {
    const AVRational sar = first.sample_aspect_ratio.num > 0 ? first.sample_aspect_ratio : AVRational{1, 1};
    return "video_size=" + std::to_string(first.width) + "x" + std::to_string(first.height) +
           ":pix_fmt=" + std::to_string(first.format) + ":time_base=" + RateText(timeBase) +
           ":pixel_aspect=" + RateText(sar);
}

std::string AudioSourceArgs(const AVFrame& first, AVRational timeBase) {
    return "time_base=" + RateText(timeBase) + ":sample_rate=" + std::to_string(first.sample_rate) +
           ":sample_fmt=" + av_get_sample_fmt_name(static_cast<AVSampleFormat>(first.format)) +
           ":channel_layout=" + FrameLayoutText(first);
}

} // namespace

// A positive width marks the frame as video. The fields of the other kind keep their defaults, so
// the plain member-by-member comparison in Takes works for both. Aspect and layout are normalised
// first: frames with aspect 0/1 and 1/1 have equal shapes and do not force a new graph.
TFilterGraph::TShape TFilterGraph::ShapeOf(const AVFrame& frame) {
    TShape shape;
    shape.Format = frame.format;
    if (frame.width > 0) {
        shape.Width = frame.width;
        shape.Height = frame.height;
        const AVRational sar =
            frame.sample_aspect_ratio.num > 0 ? frame.sample_aspect_ratio : AVRational{1, 1};
        shape.AspectNum = sar.num;
        shape.AspectDen = sar.den;
    } else {
        shape.SampleRate = frame.sample_rate;
        shape.Layout = FrameLayoutText(frame);
    }
    return shape;
}

bool TFilterGraph::Takes(const AVFrame& frame) const {
    return graph_ && ShapeOf(frame) == shape_;
}

int TFilterGraph::Link(const char* sourceName, const std::string& sourceArgs, const char* sinkName,
                       const std::string& chain, std::string& error) {
    // The reset frees the previous graph together with its filters, so the old source_ and sink_
    // are dead from here until both are created again below.
    graph_.reset(avfilter_graph_alloc());
    if (!graph_) {
        error = FFErrorText("Cannot make a filter graph", AVERROR(ENOMEM));
        return AVERROR(ENOMEM);
    }
    // The graph frees this string itself, hence the av_strdup. It is set before parsing and
    // configuring, where the scalers that use it are made.
    graph_->scale_sws_opts = av_strdup("flags=bicubic");
    int ret = avfilter_graph_create_filter(&source_, avfilter_get_by_name(sourceName), "in",
                                           sourceArgs.c_str(), nullptr, graph_.get());
    if (ret >= 0)
        ret = avfilter_graph_create_filter(&sink_, avfilter_get_by_name(sinkName), "out", nullptr, nullptr,
                                           graph_.get());
    if (ret < 0) {
        error = FFErrorText("Cannot make the filter graph's ends", ret);
        return ret;
    }
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    if (!outputs || !inputs) {
        avfilter_inout_free(&outputs);
        avfilter_inout_free(&inputs);
        error = FFErrorText("Cannot make a filter graph", AVERROR(ENOMEM));
        return AVERROR(ENOMEM);
    }
    // The names are seen from the chain: the source's open output feeds the chain's "in", and the
    // chain's "out" feeds the sink's open input. Those are also the labels the parser assumes for
    // unlabelled ends, so a chain needs no labels of its own.
    outputs->name = av_strdup("in");
    outputs->filter_ctx = source_;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = sink_;
    // The parser replaces both lists with whatever ends are left open, and they still belong to
    // the caller, so they are freed on success and failure alike.
    ret = avfilter_graph_parse_ptr(graph_.get(), chain.c_str(), &inputs, &outputs, nullptr);
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    if (ret >= 0)
        ret = avfilter_graph_config(graph_.get(), nullptr);
    if (ret < 0)
        error = FFErrorText("Cannot set up the filters \"" + chain + "\"", ret);
    return ret;
}

// The turn comes before the scaler because the target size is that of the upright picture. A
// clockwise quarter turn to 1080x1920 in yuv420p at 30/1 gives
// "transpose=clock,scale=1080:1920,format=pix_fmts=yuv420p,fps=fps=30/1".
int TFilterGraph::BuildVideo(const AVFrame& first, const TEncodeParams& target, const TPictureTurn& turn,
                             std::string& error) {
    const std::string args =
        VideoSourceArgs(first, AV_TIME_BASE_Q) + ":frame_rate=" + RateText(target.FrameRate);
    // The scaler passes a picture that already fits straight through.
    std::string chain =
        TurnFilters(turn) + "scale=" + std::to_string(target.Width) + ":" + std::to_string(target.Height);
    chain += std::string(",format=pix_fmts=") + av_get_pix_fmt_name(target.PixelFormat);
    chain += ",fps=fps=" + RateText(target.FrameRate);
    shape_ = ShapeOf(first);
    return Link("buffer", args, "buffersink", chain, error);
}

int TFilterGraph::BuildAudio(const AVFrame& first, const TEncodeParams& target, int64_t length, int frameSize,
                             std::string& error) {
    // The time base of one source sample makes a pts a sample position, which is what atrim counts
    // in below.
    const std::string args = AudioSourceArgs(first, {1, first.sample_rate});
    std::string chain = "atrim=start_pts=0";
    // The end is converted from µs to source samples: 2500000 µs at 48000 Hz gives end_pts=120000.
    // The cut stands before aresample, so it must use the source's rate, not the target's.
    if (length != kNoLength)
        chain += ":end_pts=" + std::to_string(av_rescale(length, first.sample_rate, AV_TIME_BASE));
    chain += ",aresample=" + std::to_string(target.SampleRate);
    chain += std::string(",aformat=sample_fmts=") + av_get_sample_fmt_name(target.SampleFormat) +
             ":sample_rates=" + std::to_string(target.SampleRate) +
             ":channel_layouts=" + LayoutText(target.ChannelLayout);
    shape_ = ShapeOf(first);
    const int ret = Link("abuffer", args, "abuffersink", chain, error);
    // The sink exists only once Link has succeeded, so the frame size is set last.
    if (ret >= 0 && frameSize > 0)
        av_buffersink_set_frame_size(sink_, frameSize);
    return ret;
}

int TFilterGraph::BuildChain(const AVFrame& first, AVRational timeBase, const std::string& chain,
                             std::string& error) {
    shape_ = ShapeOf(first);
    if (first.width > 0)
        return Link("buffer", VideoSourceArgs(first, timeBase), "buffersink", chain, error);
    return Link("abuffer", AudioSourceArgs(first, timeBase), "abuffersink", chain, error);
}

// Without flags the source takes over the frame's reference and leaves the frame blank for reuse.
int TFilterGraph::Push(AVFrame* frame) {
    return av_buffersrc_add_frame_flags(source_, frame, 0);
}

int TFilterGraph::Close(int64_t pts) {
    return av_buffersrc_close(source_, pts, 0);
}

// AVERROR(EAGAIN) asks for another Push; one pushed frame can yield several frames or none, so
// callers pull until it appears.
int TFilterGraph::Pull(AVFrame* frame) {
    return av_buffersink_get_frame(sink_, frame);
}

AVRational TFilterGraph::OutputTimeBase() const {
    return av_buffersink_get_time_base(sink_);
}

} // namespace ff
