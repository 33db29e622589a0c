/*
 * Copies facts from an opened container into plain structs, turning FFmpeg's unset marks and
 * errors into fixed fallback values. ReadMediaFacts picks the video stream first, because
 * VideoFacts needs its index.
 */
#include "MediaFacts.h"

#include "FrameRate.h"
#include "StreamPlan.h"
#include "VideoScaler.h"

namespace ff {

int DefaultVideoStream(AVFormatContext& format) {
    return MainStream(format, AVMEDIA_TYPE_VIDEO);
}

TVideoStreamInfo VideoFacts(const AVFormatContext& format, int streamIndex) {
    TVideoStreamInfo info;
    // A file without video gives -1 here, so DefaultVideoStream's result can be passed in
    // unchecked.
    if (streamIndex < 0 || streamIndex >= static_cast<int>(format.nb_streams))
        return info;
    const AVStream& stream = *format.streams[streamIndex];
    if (stream.codecpar->codec_type != AVMEDIA_TYPE_VIDEO)
        return info;
    ShownSize(format, stream, info.Width, info.Height); // the size the user sees
    const AVRational rate = StreamFrameRate(stream);
    info.FrameRateNum = rate.num;
    info.FrameRateDen = rate.den;
    return info;
}

TFileInfo FileFacts(const AVFormatContext& format) {
    TFileInfo info;
    // Both times are in AV_TIME_BASE units (µs); an unknown duration becomes -1, which keeps it
    // apart from a real 0.
    info.Duration = format.duration != AV_NOPTS_VALUE ? format.duration : -1;
    info.StartTime = format.start_time != AV_NOPTS_VALUE ? format.start_time : 0;
    info.BitRate = format.bit_rate;
    return info;
}

int64_t InputFileSize(const AVFormatContext& format) {
    if (!format.pb)
        return 0;
    const int64_t size = avio_size(format.pb);
    // avio_size answers with a negative error code when the size cannot be told, as for some
    // streamed input.
    return size > 0 ? size : 0;
}

TMediaFacts ReadMediaFacts(AVFormatContext& format) {
    TMediaFacts facts;
    facts.VideoStream = DefaultVideoStream(format);
    facts.Video = VideoFacts(format, facts.VideoStream);
    facts.File = FileFacts(format);
    facts.FormatName = format.iformat->name;
    facts.FileSize = InputFileSize(format);
    return facts;
}

} // namespace ff
