/*
 * Turns a file name and an optional format name into a packet source. A named format is looked up
 * first in a mutex-guarded table of makers, which RegisterInputFormat fills. With no maker for it,
 * or no name given, FFmpeg's demuxers open the file, forced to the named format if there is one.
 * The demuxer source owns its container and reads and seeks in it. A format must be registered
 * before the open that names it.
 */
#include "PacketSource.h"

#include "FFError.h"
#include "LocalFile.h"

#include <map>
#include <mutex>

namespace ff {
namespace {

std::mutex registryLock;
// Built on first use, so a registration during static initialization finds the table ready.
// Callers hold registryLock while they use the reference.
std::map<std::string, TSourceMaker>& Registry() {
    static std::map<std::string, TSourceMaker> makers;
    return makers;
}

class TDemuxSource final : public TPacketSource {
public:
    explicit TDemuxSource(FormatInputPtr format) : format_(std::move(format)) {}

    const AVFormatContext& Format() const override { return *format_; }
    std::string FormatName() const override { return format_->iformat->name; }
    // Raw elementary streams (.h264, .m2v) carry no times: their streams have no start time.
    bool HasTimestamps() const override {
        if (format_->iformat->flags & AVFMT_NOTIMESTAMPS)
            return false;
        for (unsigned i = 0; i < format_->nb_streams; ++i)
            if (format_->streams[i]->start_time != AV_NOPTS_VALUE)
                return true;
        return false;
    }
    int ReadPacket(AVPacket* packet) override { return av_read_frame(format_.get(), packet); }
    // `target` is in microseconds on the container's clock, as stream -1 selects AV_TIME_BASE
    // units. With a start time of 1400000, a target of 1400000 tries byte 0, while 3400000 seeks
    // by time with 3400000 as the upper bound. A failed byte seek falls through to the time seek.
    int SeekTo(int64_t target) override {
        // Back to the very start by position where the container allows it: a time seek to the
        // start of an MPEG-TS can land behind its first key frame.
        const int64_t start = format_->start_time == AV_NOPTS_VALUE ? 0 : format_->start_time;
        if (target <= start && !(format_->iformat->flags & AVFMT_NO_BYTE_SEEK) &&
            avformat_seek_file(format_.get(), -1, 0, 0, 0, AVSEEK_FLAG_BYTE) >= 0)
            return 0;
        return avformat_seek_file(format_.get(), -1, INT64_MIN, target, target, 0);
    }
    int SeekToByte(int64_t offset) override {
        if (format_->iformat->flags & AVFMT_NO_BYTE_SEEK)
            return AVERROR(ENOSYS);
        return avformat_seek_file(format_.get(), -1, INT64_MIN, offset, INT64_MAX, AVSEEK_FLAG_BYTE);
    }

private:
    FormatInputPtr format_;
};

std::unique_ptr<TPacketSource> OpenDemuxer(const std::string& fileName, const std::string& format,
                                           const std::atomic<bool>* abort, std::string& error) {
    const AVInputFormat* forced = nullptr;
    if (!format.empty()) {
        forced = av_find_input_format(format.c_str());
        if (!forced) {
            error = "Unknown input format \"" + format + "\"";
            return nullptr;
        }
    }
    FormatInputPtr context;
    if (!OpenLocalInput(fileName, forced, abort, context, error))
        return nullptr;
    bool hasMedia = false;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVCodecParameters* par = context->streams[i]->codecpar;
        // A stream whose width or sample rate is still zero after probing does not count as media.
        if ((par->codec_type == AVMEDIA_TYPE_VIDEO && par->width > 0) ||
            (par->codec_type == AVMEDIA_TYPE_AUDIO && par->sample_rate > 0))
            hasMedia = true;
    }
    if (!hasMedia) {
        error = "The input file \"" + fileName + "\" holds no video or sound";
        return nullptr;
    }
    return std::make_unique<TDemuxSource>(std::move(context));
}

} // namespace

void RegisterInputFormat(const std::string& name, TSourceMaker maker) {
    std::lock_guard lock(registryLock);
    Registry()[name] = std::move(maker);
}

std::unique_ptr<TPacketSource> OpenPacketSource(const std::string& fileName, const std::string& format,
                                                const std::atomic<bool>* abort, std::string& error) {
    if (!format.empty()) {
        // The maker is copied so that it runs after the lock is released: a slow open does not
        // hold up others, and a maker may itself use the registry.
        TSourceMaker maker;
        {
            std::lock_guard lock(registryLock);
            auto found = Registry().find(format);
            if (found != Registry().end())
                maker = found->second;
        }
        if (maker)
            return maker(fileName, abort, error);
    }
    return OpenDemuxer(fileName, format, abort, error);
}

} // namespace ff
