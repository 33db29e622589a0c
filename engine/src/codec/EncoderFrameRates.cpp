/*
 * Narrows an encoder's advertised frame rates to those it really opens with. Each entry of the
 * codec's table is compared with the rates already kept, then tried in a throwaway encoder
 * context.
 */
#include "EncoderFrameRates.h"

#include "FFPtr.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace ff {

namespace {

constexpr int kTrialSize = 64; // pixels each way: small, and a multiple of every block size

// Whether the encoder opens at this rate with its default options.
bool OpensAt(const AVCodec* encoder, AVRational rate) {
    CodecContextPtr context(avcodec_alloc_context3(encoder));
    if (!context)
        return false;
    context->width = kTrialSize;
    context->height = kTrialSize;
    context->pix_fmt = encoder->pix_fmts ? encoder->pix_fmts[0] : AV_PIX_FMT_YUV420P;
    context->framerate = rate;
    // One tick lasts one frame: 30000/1001 fps gives a time base of 1001/30000.
    context->time_base = av_inv_q(rate);
    return avcodec_open2(context.get(), encoder, nullptr) >= 0;
}

} // namespace

std::vector<TFrameRate> EncoderFrameRates(const std::string& encoderName) {
    std::vector<TFrameRate> rates;
    const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName.c_str());
    if (!encoder || encoder->type != AVMEDIA_TYPE_VIDEO || !encoder->supported_framerates)
        return rates;
    // The table ends with an entry whose numerator is 0.
    for (const AVRational* rate = encoder->supported_framerates; rate->num != 0; ++rate) {
        const bool listed = std::any_of(rates.begin(), rates.end(), [&](const TFrameRate& known) {
            // Compares by value, so 50/2 counts as a repeat of 25/1 and is not tried again.
            return av_cmp_q(AVRational{known.Num, known.Den}, *rate) == 0;
        });
        if (!listed && OpensAt(encoder, *rate))
            rates.push_back({rate->num, rate->den});
    }
    return rates;
}

} // namespace ff
