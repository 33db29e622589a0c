/*
 * Settles on one rate per stream for both helpers below: counting pictures falls back to 25 a
 * second, while decoding times take no fallback and keep the showing time.
 */
#include "FrameRate.h"

namespace ff {
namespace {

constexpr double kMaxFramesPerSecond = 1000;

bool IsRealRate(AVRational rate) {
    return rate.num > 0 && rate.den > 0 && av_q2d(rate) <= kMaxFramesPerSecond;
}

} // namespace

AVRational StreamFrameRate(const AVStream& stream) {
    for (AVRational rate : {stream.avg_frame_rate, stream.r_frame_rate})
        if (IsRealRate(rate))
            return rate;
    return {0, 1};
}

AVRational CountingFrameRate(const AVStream& stream) {
    const AVRational rate = StreamFrameRate(stream);
    return rate.num > 0 ? rate : AVRational{25, 1};
}

int64_t DecodingTime(const AVStream& stream, const AVPacket& packet) {
    if (packet.dts != AV_NOPTS_VALUE || packet.pts == AV_NOPTS_VALUE)
        return packet.dts;
    const AVRational rate = StreamFrameRate(stream);
    if (rate.num <= 0)
        return packet.pts;
    // With 25/1, a delay of 2 and a 1/90000 time base, the delay is 7200 ticks: pts 10800 gives
    // 3600.
    return packet.pts - av_rescale_q(stream.codecpar->video_delay, av_inv_q(rate), stream.time_base);
}

} // namespace ff
