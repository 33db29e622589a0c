#include "ReencodedRun.h"

#include "FFError.h"
#include "FrameRate.h"

#include "MpegVideoHeaders.h"

#include <cstring>

extern "C" {
#include <libavutil/cpu.h>
#include <libavutil/opt.h>
}

namespace ff {
namespace {

// High enough that the head is indistinguishable from its source at a glance; the head is short.
constexpr const char* kHeadQuality = "16";
// The head is what an exact start costs beyond a stream copy: a quick preset keeps it small, the
// quality setting above keeps the pictures faithful.
constexpr const char* kHeadPreset = "veryfast";

const char* H264ProfileName(int profile) {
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

const char* HevcProfileName(int profile, int format) {
    if (profile == FF_PROFILE_HEVC_MAIN && format == AV_PIX_FMT_YUV420P)
        return "main";
    if (profile == FF_PROFILE_HEVC_MAIN_10 && format == AV_PIX_FMT_YUV420P10LE)
        return "main10";
    return nullptr;
}

// A run is short: past about eight frame threads each one added mostly delays its first picture
// and holds more pictures in memory (half the memory, a little faster, on 15 cores).
int RunThreads() {
    return std::min(av_cpu_count() * 3 / 2, 8);
}

struct TEncoderChoice {
    const char* Encoder = nullptr;
    DictionaryPtr Options;
    AVRational TimeBase{0, 1}; // the encoder's clock; none: the input's
    int Flags = 0;
    int Quality = 0; // with AV_CODEC_FLAG_QSCALE
    int Profile = FF_PROFILE_UNKNOWN;
    int Level = FF_LEVEL_UNKNOWN;
    // MPEG-2 peak rate and buffer, bits: those of the source's level.
    int64_t MaxRate = 0;
    int BufferSize = 0;
    AVFieldOrder FieldOrder = AV_FIELD_PROGRESSIVE;
};

// A fixed quantiser this fine keeps the head as faithful as the H.264 one's quality setting.
constexpr int kMpegHeadQuantiser = 2;

struct TMpeg2Level {
    int Level;
    int64_t MaxRate;
    int BufferSize;
};
constexpr TMpeg2Level kMpeg2Levels[] = {
    {10, 4000000, 475136}, {8, 15000000, 1835008}, {6, 60000000, 7340032}, {4, 80000000, 9781248}};

// FFmpeg's MPEG encoders close their groups only without scene change detection.
DictionaryPtr ClosedGroupOptions() {
    AVDictionary* raw = nullptr;
    av_dict_set(&raw, "sc_threshold", "1000000000", 0);
    return DictionaryPtr(raw);
}

// `rate`: of the source's pictures, which the encoder's clock must tick at.
TEncoderChoice Mpeg2Encoder(const AVCodecParameters& par, AVRational rate, std::string& why) {
    if (par.profile != FF_PROFILE_MPEG2_MAIN && par.profile != FF_PROFILE_MPEG2_SIMPLE) {
        why = "its MPEG-2 profile cannot be matched";
        return {};
    }
    for (const TMpeg2Level& level : kMpeg2Levels)
        if (level.Level == par.level) {
            TEncoderChoice choice{"mpeg2video", ClosedGroupOptions()};
            choice.TimeBase = av_inv_q(rate);
            choice.Flags = AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_CLOSED_GOP;
            choice.Quality = FF_QP2LAMBDA * kMpegHeadQuantiser;
            choice.Profile = par.profile;
            choice.Level = par.level;
            choice.MaxRate = level.MaxRate;
            choice.BufferSize = level.BufferSize;
            // Interlaced: the head's sequence and pictures say so too, each picture's field order
            // taken from the decoded one.
            if (Mpeg2Interlaced(par.extradata, par.extradata_size) ||
                (par.field_order != AV_FIELD_UNKNOWN && par.field_order != AV_FIELD_PROGRESSIVE)) {
                choice.Flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME;
                choice.FieldOrder = par.field_order;
            }
            return choice;
        }
    why = "its MPEG-2 level cannot be matched";
    return {};
}

// The head's VOL is its own, in the stream before it; it reads its pictures as the source's
// reads theirs where that is a matter of quality or players' support.
TEncoderChoice Mpeg4Encoder(const AVCodecParameters& par, std::string& why) {
    if (par.profile != FF_PROFILE_MPEG4_SIMPLE && par.profile != FF_PROFILE_MPEG4_ADVANCED_SIMPLE &&
        par.profile != FF_PROFILE_UNKNOWN) {
        why = "its MPEG-4 profile cannot be matched";
        return {};
    }
    const TMpeg4Vol vol = ReadMpeg4Vol(par.extradata, par.extradata_size);
    if (!vol.Read) {
        why = "its MPEG-4 header cannot be matched";
        return {};
    }
    DictionaryPtr options = ClosedGroupOptions();
    AVDictionary* raw = options.release();
    if (vol.MpegQuant)
        av_dict_set(&raw, "mpeg_quant", "1", 0);
    TEncoderChoice choice{"mpeg4", DictionaryPtr(raw)};
    choice.TimeBase = {1, vol.TimeResolution};
    choice.Flags =
        AV_CODEC_FLAG_QSCALE | AV_CODEC_FLAG_CLOSED_GOP | (vol.QuarterSample ? AV_CODEC_FLAG_QPEL : 0);
    choice.Quality = FF_QP2LAMBDA * kMpegHeadQuantiser;
    choice.Profile = par.profile;
    choice.Level = par.level;
    return choice;
}

// The encoder and its settings that match the source's profile and level; why not, if none does.
TEncoderChoice MatchingEncoder(const AVStream& input, const TRunSpan& span, std::string& why) {
    const AVCodecParameters& par = *input.codecpar;
    if (par.codec_id == AV_CODEC_ID_MPEG2VIDEO)
        return Mpeg2Encoder(par, StreamFrameRate(input), why);
    if (par.codec_id == AV_CODEC_ID_MPEG4)
        return Mpeg4Encoder(par, why);
    AVDictionary* raw = nullptr;
    const bool hevc = par.codec_id == AV_CODEC_ID_HEVC;
    const char* profile = hevc ? HevcProfileName(par.profile, par.format) : H264ProfileName(par.profile);
    const char* name = hevc ? "HEVC" : "H.264";
    if (!profile) {
        why = std::string("its ") + name + " profile cannot be matched";
        return {};
    }
    // HEVC levels count thirtieths, H.264 levels tenths.
    const int level = hevc ? par.level / 3 : par.level;
    if (level < 10 || level > 62 || (hevc && par.level % 3 != 0)) {
        why = std::string("its ") + name + " level cannot be matched";
        return {};
    }
    const std::string levelText = std::to_string(level / 10) + "." + std::to_string(level % 10);
    av_dict_set(&raw, "profile", profile, 0);
    av_dict_set(&raw, "crf", kHeadQuality, 0);
    av_dict_set(&raw, "preset", kHeadPreset, 0);
    if (hevc) {
        // libx265 numbers its sets 0 and has no say in it: they are renumbered as they come out.
        av_dict_set(&raw, "x265-params",
                    ("level-idc=" + levelText + ":scenecut=0:open-gop=0:info=0:log-level=error").c_str(), 0);
    } else {
        av_dict_set(&raw, "level", levelText.c_str(), 0);
        // Interlaced as the source: libx264 codes each frame with the field first that its decoded
        // flags give, this one until then.
        const char* fields = span.FieldOrder == AV_FIELD_TT   ? ":tff=1"
                             : span.FieldOrder == AV_FIELD_BB ? ":bff=1"
                                                              : "";
        av_dict_set(&raw, "x264-params",
                    ("sps-id=" + std::to_string(span.ParameterSetId) + ":scenecut=0" + fields).c_str(), 0);
    }
    TEncoderChoice choice{hevc ? "libx265" : "libx264", DictionaryPtr(raw)};
    if (!hevc && span.FieldOrder != AV_FIELD_PROGRESSIVE) {
        choice.Flags = AV_CODEC_FLAG_INTERLACED_DCT;
        choice.FieldOrder = span.FieldOrder;
    }
    return choice;
}

} // namespace

bool TReencodedRun::Open(const AVStream& input, const TRunSpan& span, std::string& why) {
    input_ = &input;
    span_ = span;
    const AVCodecParameters& par = *input.codecpar;
    hevc_ = par.codec_id == AV_CODEC_ID_HEVC;
    // FFmpeg's MPEG encoders mark a run without B-frames as one without reordering; the source's
    // may have them.
    reorderingHeader_ = IsMpegVideo(par.codec_id) && par.video_delay > 0;
    TEncoderChoice choice = MatchingEncoder(input, span, why);
    if (!choice.Encoder)
        return false;
    const AVCodec* codec = avcodec_find_encoder_by_name(choice.Encoder);
    if (!codec) {
        why = std::string("the FFmpeg libraries have no ") + choice.Encoder + " encoder";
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
    encoder_->time_base = choice.TimeBase.num > 0 ? choice.TimeBase : input.time_base;
    encoder_->framerate = StreamFrameRate(input);
    encoder_->sample_aspect_ratio =
        input.sample_aspect_ratio.num > 0 ? input.sample_aspect_ratio : par.sample_aspect_ratio;
    encoder_->color_range = par.color_range;
    encoder_->color_primaries = par.color_primaries;
    encoder_->color_trc = par.color_trc;
    encoder_->colorspace = par.color_space;
    encoder_->chroma_sample_location = par.chroma_location;
    encoder_->field_order = choice.FieldOrder;
    // Without reordering the head's decoding times simply run ahead of its showing times, and each
    // picture is shown as soon as it is decoded: none is left waiting when a CRA picture after the
    // head's end of sequence empties the decoder's store unshown.
    encoder_->max_b_frames = 0;
    encoder_->gop_size = 1 << 20;
    encoder_->thread_count = RunThreads();
    encoder_->flags |= choice.Flags;
    encoder_->global_quality = choice.Quality;
    encoder_->profile = choice.Profile;
    encoder_->level = choice.Level;
    encoder_->rc_max_rate = choice.MaxRate;
    encoder_->rc_buffer_size = choice.BufferSize;
    if (!span.InBandSets)
        encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* raw = choice.Options.release();
    const int ret = avcodec_open2(encoder_.get(), codec, &raw);
    DictionaryPtr left(raw);
    if (ret < 0) {
        why = std::string(choice.Encoder) + " cannot encode its pictures (" + AVErrorText(ret) + ")";
        return false;
    }
    if (!span.InBandSets && encoder_->extradata_size <= 0) {
        why = std::string(choice.Encoder) + " gave no parameter sets";
        return false;
    }
    sets_ = Renumbered(encoder_->extradata, encoder_->extradata_size);
    if (!span.InBandSets && sets_.empty()) {
        why = std::string(choice.Encoder) + " gave parameter sets that cannot be renumbered";
        return false;
    }
    return true;
}

TBytes TReencodedRun::Renumbered(const uint8_t* annexB, int size) const {
    if (hevc_)
        return WithHevcParameterSetId(annexB, size, span_.ParameterSetId);
    if (reorderingHeader_)
        return WithReordering(input_->codecpar->codec_id, annexB, size);
    return TBytes(annexB, annexB + size);
}

int TReencodedRun::Start(std::string& error) {
    const AVCodecParameters& par = *input_->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par.codec_id);
    decoder_ = MakeCodecContext(codec);
    int ret = decoder_ ? avcodec_parameters_to_context(decoder_.get(), &par) : AVERROR(ENOMEM);
    if (ret >= 0) {
        decoder_->pkt_timebase = input_->time_base;
        decoder_->thread_count = RunThreads();
        ret = avcodec_open2(decoder_.get(), codec, nullptr);
    }
    if (ret < 0)
        error = FFErrorText("Cannot open the decoder for the pictures to re-encode", ret, {}, input_->index);
    return ret;
}

int TReencodedRun::Handle(AVPacket* packet, const TWrite& write, std::string& error) {
    const bool key = packet->flags & AV_PKT_FLAG_KEY;
    const bool copyKey = span_.CopyFrom != AV_NOPTS_VALUE && key && packet->pts == span_.CopyFrom;
    const bool leading =
        keyFrameSeen_ && !key && packet->pts != AV_NOPTS_VALUE && packet->pts < span_.CopyFrom;
    if (keyFrameSeen_ && !leading) {
        const int ret = Finish(write, error);
        return ret < 0 ? ret : 0;
    }
    keyFrameSeen_ = keyFrameSeen_ || copyKey;
    const int ret = Decode(packet, write, error);
    return ret < 0 ? ret : copyKey ? kCopyAfterHead : 1;
}

int TReencodedRun::Finish(const TWrite& write, std::string& error) {
    if (done_)
        return 0;
    done_ = true;
    int ret = Decode(nullptr, write, error);
    if (ret >= 0)
        ret = Encode(nullptr, write, error);
    return ret < 0 ? ret : EndSequence(write, error);
}

int TReencodedRun::Emit(PacketPtr packet, const TWrite& write) {
    if (span_.EndsSequence)
        std::swap(packet, last_);
    return packet ? write(packet.get()) : 0;
}

int TReencodedRun::EndSequence(const TWrite& write, std::string& error) {
    if (!last_)
        return 0;
    const TBytes end = HevcEndOfSequence(span_.InBandSets ? 0 : 4);
    const int size = last_->size;
    if (const int ret = av_grow_packet(last_.get(), static_cast<int>(end.size())); ret < 0) {
        error = FFErrorText("Cannot end the re-encoded pictures at the clip's start", ret, {}, input_->index);
        return ret;
    }
    std::memcpy(last_->data + size, end.data(), end.size());
    PacketPtr packet = std::move(last_);
    return write(packet.get());
}

int TReencodedRun::Decode(const AVPacket* packet, const TWrite& write, std::string& error) {
    // A picture the run does not keep is decoded only when others refer to it; the setting is
    // taken per packet, frame threads included.
    if (packet)
        decoder_->skip_frame =
            packet->pts != AV_NOPTS_VALUE && (packet->pts < span_.KeepFrom || packet->pts >= span_.KeepUntil)
                ? AVDISCARD_NONREF
                : AVDISCARD_DEFAULT;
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
        // The encoder's clock may be coarser than the input's: the showing times go alongside.
        frame_->pts = av_rescale_q(shown - span_.KeepFrom, input_->time_base, encoder_->time_base);
        shownTimes_.push_back(shown);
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
        if (shownTimes_.empty()) {
            ret = AVERROR_BUG;
            break;
        }
        // Without reordering the pictures come out in the order they went in.
        encoded_->pts = shownTimes_.front();
        shownTimes_.pop_front();
        encoded_->dts = encoded_->pts - span_.DtsLead;
        encoded_->duration = span_.Duration;
        if (span_.InBandSets && !hevc_ && !(reorderingHeader_ && (encoded_->flags & AV_PKT_FLAG_KEY))) {
            ret = write(encoded_.get());
            continue;
        }
        TBytes data = Renumbered(encoded_->data, encoded_->size);
        if (!span_.InBandSets)
            data = LengthPrefixed(data.data(), static_cast<int>(data.size()), 4);
        else if (!data.empty() && hevc_)
            data = WithHevcDelimiter(data);
        if (data.empty()) {
            ret = AVERROR_BUG;
            error = "The re-encoded pictures at the clip's start or end cannot be renumbered";
            break;
        }
        PacketPtr out = MakePacket();
        ret = out ? av_new_packet(out.get(), static_cast<int>(data.size())) : AVERROR(ENOMEM);
        if (ret >= 0)
            ret = av_packet_copy_props(out.get(), encoded_.get());
        if (ret < 0)
            break;
        std::memcpy(out->data, data.data(), data.size());
        ret = Emit(std::move(out), write);
        if (ret < 0)
            return ret;
    }
    if (error.empty())
        error =
            FFErrorText("Cannot re-encode the pictures at the clip's start or end", ret, {}, input_->index);
    return ret;
}

} // namespace ff
