#include "PlaybackInput.h"

#include "FFError.h"
#include "FrameRate.h"
#include "LocalFile.h"
#include "PictureLimits.h"
#include "PictureTurn.h"
#include "StreamPlan.h"
#include "VideoScaler.h"

#include <algorithm>

extern "C" {
#include <libavutil/cpu.h>
}

namespace ff {

namespace {

CodecContextPtr OpenCodec(AVStream* stream, int threads) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return nullptr;
    CodecContextPtr context = MakeCodecContext(codec);
    if (!context || avcodec_parameters_to_context(context.get(), stream->codecpar) < 0)
        return nullptr;
    context->pkt_timebase = stream->time_base;
    // 0 lets FFmpeg choose the number of threads, as for video; sound is opened with 1.
    context->thread_count = threads;
    LimitPictureSize(*context);
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        return nullptr;
    return context;
}

// Frame threads for the pictures: one per core and one more, as the codec would take by itself,
// but not more than this. Each holds a picture the codec has taken ahead of the one it gives, so
// more would only delay how soon passing over pictures to catch up takes effect, and hold more
// memory (a 4K picture is 12 MB).
constexpr int kMaxVideoThreads = 8;

} // namespace

bool OpenMediaInput(const std::string& fileName, const std::atomic<bool>& abort, TMediaInput& input,
                    std::string& error) {
    if (!OpenLocalInput(fileName, nullptr, &abort, input.Format, error))
        return false;
    AVFormatContext* format = input.Format.get();

    // A cover picture of a music file is no video to play.
    const int video = MainStream(*format, AVMEDIA_TYPE_VIDEO);
    const int audio = MainStream(*format, AVMEDIA_TYPE_AUDIO);
    const int cores = av_cpu_count();
    const int videoThreads = cores > 1 ? std::min(cores + 1, kMaxVideoThreads) : 1;
    if (video >= 0 && (input.VideoCodec = OpenCodec(format->streams[video], videoThreads)))
        input.VideoIndex = video;
    if (audio >= 0 && (input.AudioCodec = OpenCodec(format->streams[audio], 1)))
        input.AudioIndex = audio;
    if (input.VideoIndex < 0 && input.AudioIndex < 0) {
        error = FFErrorText("No video or sound stream to play in", 0, fileName);
        return false;
    }

    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (static_cast<int>(i) != input.VideoIndex && static_cast<int>(i) != input.AudioIndex)
            format->streams[i]->discard = AVDISCARD_ALL;

    input.StartTime = format->start_time == AV_NOPTS_VALUE ? 0 : format->start_time;
    const bool elementary = format->iformat->flags & AVFMT_NOTIMESTAMPS;
    input.Duration = (format->duration == AV_NOPTS_VALUE || elementary) ? -1 : format->duration;
    input.MaxFrameDuration = (format->iformat->flags & AVFMT_TS_DISCONT) ? 10000000 : 3600000000;
    if (AVStream* stream = input.VideoStream()) {
        input.FrameRate = StreamFrameRate(*stream);
        input.Turn = PictureTurnOf(*stream);
        ShownSize(*format, *stream, input.Width, input.Height);
    }
    return true;
}

void DropAudio(TMediaInput& input) {
    // Must come before AudioIndex is reset, since AudioStream() finds the stream through it.
    if (AVStream* stream = input.AudioStream())
        stream->discard = AVDISCARD_ALL;
    input.AudioCodec.reset();
    input.AudioIndex = -1;
}

} // namespace ff
