#include "ReencodedRun.h"

#include "FFError.h"
#include "FrameRate.h"

#include <cstring>

extern "C" {
#include <libavutil/opt.h>
}

namespace ff {
namespace {

// High enough that the head is indistinguishable from its source at a glance; the head is short.
constexpr const char* kHeadQuality = "16";
// The head is what an exact start costs beyond a stream copy: a quick preset keeps it small, the
// quality setting above keeps the pictures faithful.
constexpr const char* kHeadPreset = "veryfast";

const char* ProfileName(int profile) {
    switch (profile) {
    case FF_PROFILE_H264_BASELINE:
    case FF_PROFILE_H264_CONSTRAINED_BASELINE:
        return "baseline";
    case FF_PROFILE_H264_MAIN:
        return "main";
    case FF_PROFILE_H264_HIGH:
        return "high";
    default:
        return nullptr;
    }
}

} // namespace

bool TReencodedRun::Open(const AVStream& input, const TRunSpan& span, std::string& why) {
    input_ = &input;
    span_ = span;
    const AVCodecParameters& par = *input.codecpar;
    const char* profile = ProfileName(par.profile);
    if (!profile) {
        why = "its H.264 profile cannot be matched";
        return false;
    }
    if (par.level < 10 || par.level > 62) {
        why = "its H.264 level cannot be matched";
        return false;
    }
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec) {
        why = "the FFmpeg libraries have no libx264 encoder";
        return false;
    }
    encoder_ = MakeCodecContext(codec);
    frame_ = MakeFrame();
    encoded_ = MakePacket();
    if (!encoder_ || !frame_ || !encoded_) {
        why = "there is not enough memory";
        return false;
    }
    encoder_->width = par.width;
    encoder_->height = par.height;
    encoder_->pix_fmt = static_cast<AVPixelFormat>(par.format);
    encoder_->time_base = input.time_base;
    encoder_->framerate = StreamFrameRate(input);
    encoder_->sample_aspect_ratio =
        input.sample_aspect_ratio.num > 0 ? input.sample_aspect_ratio : par.sample_aspect_ratio;
    encoder_->color_range = par.color_range;
    encoder_->color_primaries = par.color_primaries;
    encoder_->color_trc = par.color_trc;
    encoder_->colorspace = par.color_space;
    encoder_->chroma_sample_location = par.chroma_location;
    encoder_->field_order = AV_FIELD_PROGRESSIVE;
    // Without reordering the head's decoding times simply run ahead of its showing times.
    encoder_->max_b_frames = 0;
    encoder_->gop_size = 1 << 20;
    encoder_->thread_count = 0;
    if (!span.InBandSets)
        encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const std::string level = std::to_string(par.level / 10) + "." + std::to_string(par.level % 10);
    const std::string x264 = "sps-id=" + std::to_string(span.ParameterSetId) + ":scenecut=0";
    AVDictionary* raw = nullptr;
    av_dict_set(&raw, "profile", profile, 0);
    av_dict_set(&raw, "level", level.c_str(), 0);
    av_dict_set(&raw, "crf", kHeadQuality, 0);
    av_dict_set(&raw, "preset", kHeadPreset, 0);
    av_dict_set(&raw, "x264-params", x264.c_str(), 0);
    const int ret = avcodec_open2(encoder_.get(), codec, &raw);
    DictionaryPtr left(raw);
    if (ret < 0) {
        why = "libx264 cannot encode its pictures (" + AVErrorText(ret) + ")";
        return false;
    }
    if (!span.InBandSets && encoder_->extradata_size <= 0) {
        why = "libx264 gave no parameter sets";
        return false;
    }
    return true;
}

int TReencodedRun::Start(std::string& error) {
    const AVCodecParameters& par = *input_->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par.codec_id);
    decoder_ = MakeCodecContext(codec);
    int ret = decoder_ ? avcodec_parameters_to_context(decoder_.get(), &par) : AVERROR(ENOMEM);
    if (ret >= 0) {
        decoder_->pkt_timebase = input_->time_base;
        decoder_->thread_count = 0;
        ret = avcodec_open2(decoder_.get(), codec, nullptr);
    }
    if (ret < 0)
        error = FFErrorText("Cannot open the decoder for the pictures to re-encode", ret, {}, input_->index);
    return ret;
}

int TReencodedRun::Handle(AVPacket* packet, const TWrite& write, std::string& error) {
    if (span_.CopyFrom != AV_NOPTS_VALUE && (packet->flags & AV_PKT_FLAG_KEY) &&
        packet->pts == span_.CopyFrom) {
        const int ret = Finish(write, error);
        return ret < 0 ? ret : 0;
    }
    const int ret = Decode(packet, write, error);
    return ret < 0 ? ret : 1;
}

int TReencodedRun::Finish(const TWrite& write, std::string& error) {
    if (done_)
        return 0;
    done_ = true;
    const int ret = Decode(nullptr, write, error);
    return ret < 0 ? ret : Encode(nullptr, write, error);
}

int TReencodedRun::Decode(const AVPacket* packet, const TWrite& write, std::string& error) {
    int ret = avcodec_send_packet(decoder_.get(), packet);
    if (ret < 0 && ret != AVERROR_EOF) {
        error = FFErrorText("Cannot decode the pictures to re-encode", ret, {}, input_->index);
        return ret;
    }
    for (;;) {
        ret = avcodec_receive_frame(decoder_.get(), frame_.get());
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return 0;
        if (ret < 0) {
            error = FFErrorText("Cannot decode the pictures to re-encode", ret, {}, input_->index);
            return ret;
        }
        const int64_t shown = frame_->best_effort_timestamp;
        if (shown == AV_NOPTS_VALUE || shown < span_.KeepFrom || shown >= span_.KeepUntil) {
            av_frame_unref(frame_.get());
            continue;
        }
        if (frame_->width != encoder_->width || frame_->height != encoder_->height ||
            frame_->format != encoder_->pix_fmt) {
            av_frame_unref(frame_.get());
            error = "The pictures to re-encode change their size or pixel format";
            return AVERROR(EINVAL);
        }
        frame_->pts = shown;
        frame_->pict_type = AV_PICTURE_TYPE_NONE;
        ret = Encode(frame_.get(), write, error);
        av_frame_unref(frame_.get());
        if (ret < 0)
            return ret;
    }
}

int TReencodedRun::Encode(const AVFrame* frame, const TWrite& write, std::string& error) {
    int ret = avcodec_send_frame(encoder_.get(), frame);
    while (ret >= 0) {
        ret = avcodec_receive_packet(encoder_.get(), encoded_.get());
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return 0;
        if (ret < 0)
            break;
        PacketUnref release(encoded_.get());
        encoded_->dts = encoded_->pts - span_.DtsLead;
        encoded_->duration = span_.Duration;
        if (span_.InBandSets) {
            ret = write(encoded_.get());
            continue;
        }
        const TBytes prefixed = LengthPrefixed(encoded_->data, encoded_->size, 4);
        PacketPtr out = MakePacket();
        ret = out ? av_new_packet(out.get(), static_cast<int>(prefixed.size())) : AVERROR(ENOMEM);
        if (ret >= 0)
            ret = av_packet_copy_props(out.get(), encoded_.get());
        if (ret < 0)
            break;
        std::memcpy(out->data, prefixed.data(), prefixed.size());
        ret = write(out.get());
        if (ret < 0)
            return ret;
    }
    if (error.empty())
        error =
            FFErrorText("Cannot re-encode the pictures at the clip's start or end", ret, {}, input_->index);
    return ret;
}

} // namespace ff
