/*
 * Mends floating-point sound in place: KeepSamplesInRange works out how the samples are laid out,
 * and Mend scans them and rewrites the frame only when one is out of range.
 */
#include "SampleRange.h"

#include <cmath>

extern "C" {
#include <libavutil/samplefmt.h>
}

namespace ff {
namespace {

template <typename T> bool InRange(T sample) {
    return sample >= T(-1) && sample <= T(1); // false for NaN and the infinities too
}

// Infinity becomes 0 rather than full scale, so it must be caught before the clipping; 1.5 becomes
// 1.
template <typename T> T Mended(T sample) {
    return std::isfinite(sample) ? std::fmax(T(-1), std::fmin(T(1), sample)) : T(0);
}

// Checks first, so clean sound (nearly all of it) is neither copied nor written.
template <typename T> int Mend(AVFrame& frame, int planes, int perPlane) {
    auto allInRange = [&] {
        for (int p = 0; p < planes; ++p) {
            const T* samples = reinterpret_cast<const T*>(frame.extended_data[p]);
            for (int i = 0; i < perPlane; ++i)
                if (!InRange(samples[i]))
                    return false;
        }
        return true;
    };
    if (allInRange())
        return 0;
    // The data may be shared with other references, so it is copied first if needed. The copy can
    // move the planes, which is why the sample pointers are fetched again below.
    if (const int ret = av_frame_make_writable(&frame); ret < 0)
        return ret;
    for (int p = 0; p < planes; ++p) {
        T* samples = reinterpret_cast<T*>(frame.extended_data[p]);
        for (int i = 0; i < perPlane; ++i)
            samples[i] = Mended(samples[i]);
    }
    return 0;
}

} // namespace

int KeepSamplesInRange(AVFrame& frame) {
    const auto format = static_cast<AVSampleFormat>(frame.format);
    const int channels = frame.ch_layout.nb_channels;
    const bool planar = av_sample_fmt_is_planar(format);
    // Planar sound has one plane per channel; packed sound has one plane with the channels
    // interleaved, so 1024 stereo samples make 2048 values in it.
    const int planes = planar ? channels : 1;
    const int perPlane = planar ? frame.nb_samples : frame.nb_samples * channels;
    // Mapping to the packed format lets one case serve both the planar and the packed variant.
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_FLT:
        return Mend<float>(frame, planes, perPlane);
    case AV_SAMPLE_FMT_DBL:
        return Mend<double>(frame, planes, perPlane);
    default:
        return 0;
    }
}

} // namespace ff
