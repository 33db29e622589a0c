// Owning pointers for FFmpeg objects: each alias frees its object with the matching FFmpeg call,
// so engine code never needs a cleanup ladder. Not thread-safe beyond what FFmpeg itself gives.
#pragma once

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace ff {

namespace detail {

struct InputFormatDeleter {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
// An output context owns its AVIOContext only when the muxer needs a file.
struct OutputFormatDeleter {
    void operator()(AVFormatContext* c) const {
        if (c->oformat && !(c->oformat->flags & AVFMT_NOFILE))
            avio_closep(&c->pb);
        avformat_free_context(c);
    }
};
struct CodecContextDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FilterGraphDeleter {
    void operator()(AVFilterGraph* g) const { avfilter_graph_free(&g); }
};
struct SwsDeleter {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct SwrDeleter {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
struct BsfDeleter {
    void operator()(AVBSFContext* b) const { av_bsf_free(&b); }
};
struct DictionaryDeleter {
    void operator()(AVDictionary* d) const { av_dict_free(&d); }
};
// For AVIOContexts we open ourselves (avio_open); a custom-I/O context with its own buffer
// needs its own deleter.
struct IOContextDeleter {
    void operator()(AVIOContext* io) const { avio_closep(&io); }
};

} // namespace detail

using FormatInputPtr = std::unique_ptr<AVFormatContext, detail::InputFormatDeleter>;
using FormatOutputPtr = std::unique_ptr<AVFormatContext, detail::OutputFormatDeleter>;
using CodecContextPtr = std::unique_ptr<AVCodecContext, detail::CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, detail::FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, detail::PacketDeleter>;
using FilterGraphPtr = std::unique_ptr<AVFilterGraph, detail::FilterGraphDeleter>;
using SwsPtr = std::unique_ptr<SwsContext, detail::SwsDeleter>;
using SwrPtr = std::unique_ptr<SwrContext, detail::SwrDeleter>;
using BsfPtr = std::unique_ptr<AVBSFContext, detail::BsfDeleter>;
using DictionaryPtr = std::unique_ptr<AVDictionary, detail::DictionaryDeleter>;
using IOContextPtr = std::unique_ptr<AVIOContext, detail::IOContextDeleter>;

// Fresh objects; null only when memory runs out.
inline FramePtr MakeFrame() {
    return FramePtr(av_frame_alloc());
}
inline PacketPtr MakePacket() {
    return PacketPtr(av_packet_alloc());
}
inline CodecContextPtr MakeCodecContext(const AVCodec* codec) {
    return CodecContextPtr(avcodec_alloc_context3(codec));
}

// Drops the packet's/frame's data when it goes out of scope, keeping the object for reuse.
class PacketUnref {
public:
    explicit PacketUnref(AVPacket* p) : p_(p) {}
    ~PacketUnref() { av_packet_unref(p_); }
    PacketUnref(const PacketUnref&) = delete;
    PacketUnref& operator=(const PacketUnref&) = delete;

private:
    AVPacket* p_;
};

} // namespace ff
