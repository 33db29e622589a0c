#include "EncodeStream.h"

#include "FFError.h"
#include "FrameRate.h"
#include "LogCapture.h"
#include "PictureLimits.h"
#include "PictureTurn.h"
#include "SampleRange.h"

#include <algorithm>

namespace ff {

namespace {

// Sound held back while waiting for the first picture, at most; a picture stream that shows
// nothing for this long does not hold the sound any further.
constexpr int64_t kMaxHeldSound = 2; // seconds

} // namespace

TEncodeStream::TEncodeStream(const AVStream& input, const TTimeWindow& window, TClipStart& clipStart,
                             const TEncodeParams& params, TStreamWriter writer)
    : TOutputStream(input.index, input.codecpar->codec_type == AVMEDIA_TYPE_VIDEO, writer), input_(input),
      window_(window), clipStart_(clipStart), params_(params) {}

bool TEncodeStream::Setup(TOutputFile& file, std::string& error) {
    if (!avcodec_find_decoder(input_.codecpar->codec_id)) {
        error = std::string("No decoder is available for the input's ") +
                avcodec_get_name(input_.codecpar->codec_id) + " stream";
        return false;
    }
    const AVOutputFormat& format = *file.Context()->oformat;
    negativeTimesAllowed_ = format.flags & AVFMT_TS_NEGATIVE;
    {
        TLogCapture log;
        encoder_ = OpenEncoder(params_, format.flags & AVFMT_GLOBALHEADER, error);
        if (!encoder_) {
            error = log.Explain(error);
            return false;
        }
    }
    output_ = file.AddStream(error);
    if (!output_)
        return false;
    const int ret = avcodec_parameters_from_context(output_->codecpar, encoder_.get());
    if (ret < 0) {
        error = FFErrorText("Cannot describe the encoded stream", ret);
        return false;
    }
    output_->time_base = encoder_->time_base;
    if (isVideo_) {
        output_->avg_frame_rate = params_.FrameRate;
        output_->r_frame_rate = params_.FrameRate;
        output_->sample_aspect_ratio = encoder_->sample_aspect_ratio;
    }
    return true;
}

int TEncodeStream::Start(std::string& error) {
    const AVCodec* codec = avcodec_find_decoder(input_.codecpar->codec_id);
    decoder_ = MakeCodecContext(codec);
    filtered_ = MakeFrame();
    decoded_ = MakeFrame();
    encoded_ = MakePacket();
    if (!decoder_ || !filtered_ || !decoded_ || !encoded_) {
        error = FFErrorText("Cannot make the decoder", AVERROR(ENOMEM), {}, input_.index);
        return AVERROR(ENOMEM);
    }
    int ret = avcodec_parameters_to_context(decoder_.get(), input_.codecpar);
    if (ret >= 0) {
        decoder_->pkt_timebase = input_.time_base;
        LimitPictureSize(*decoder_);
        AVDictionary* options = nullptr;
        av_dict_set(&options, "threads", "auto", 0); // frame and slice threads, as many as cores
        ret = avcodec_open2(decoder_.get(), codec, &options);
        av_dict_free(&options);
    }
    if (ret < 0)
        error = FFErrorText("Cannot open the decoder", ret, {}, input_.index);
    return ret;
}

int TEncodeStream::Handle(AVPacket* packet, std::string& error) {
    PacketUnref release(packet);
    if (finished_)
        return 0;
    if (timeByCounting_ && nextTime_ == AV_NOPTS_VALUE)
        nextTime_ = packet->pts != AV_NOPTS_VALUE   ? packet->pts // the key frame the reader began with
                    : packet->dts != AV_NOPTS_VALUE ? packet->dts
                                                    : 0;
    return Decode(packet, error);
}

int TEncodeStream::Decode(const AVPacket* packet, std::string& error) {
    // A damaged packet is skipped as players do; the next key frame repairs the picture.
    int ret = avcodec_send_packet(decoder_.get(), packet);
    if (ret < 0 && ret != AVERROR_EOF && packet)
        return 0;
    while (!finished_) {
        ret = avcodec_receive_frame(decoder_.get(), decoded_.get());
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return 0;
        if (ret < 0)
            return 0; // a picture that cannot be decoded is left out
        ret = OnFrame(decoded_.get(), error);
        av_frame_unref(decoded_.get());
        if (ret < 0)
            return ret;
    }
    return 0;
}

int64_t TEncodeStream::FrameDuration(const AVFrame& frame) const {
    if (frame.pkt_duration > 0)
        return frame.pkt_duration;
    if (isVideo_) {
        const AVRational rate = CountingFrameRate(input_);
        return std::max<int64_t>(1, av_rescale_q(1, av_inv_q(rate), input_.time_base));
    }
    return av_rescale_q(frame.nb_samples, {1, frame.sample_rate}, input_.time_base);
}

int TEncodeStream::OnFrame(AVFrame* frame, std::string& error) {
    int64_t ts = timeByCounting_ ? AV_NOPTS_VALUE : frame->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE)
        ts = nextTime_ != AV_NOPTS_VALUE ? nextTime_ : 0;
    nextTime_ = ts + FrameDuration(*frame);
    frame->pts = ts;
    if (isVideo_)
        return Place(frame, error);
    if (!clipStart_.Settled() || !heldSound_.empty()) {
        FramePtr held(av_frame_clone(frame));
        if (!held) {
            error = FFErrorText("Cannot keep a sound frame", AVERROR(ENOMEM), {}, input_.index);
            return AVERROR(ENOMEM);
        }
        heldSamples_ += frame->nb_samples;
        heldSound_.push_back(std::move(held));
        return PlaceHeldSound(heldSamples_ > kMaxHeldSound * frame->sample_rate, error);
    }
    return Place(frame, error);
}

int TEncodeStream::PlaceHeldSound(bool force, std::string& error) {
    if (force && !clipStart_.Settled())
        clipStart_.Lead = 0;
    if (!clipStart_.Settled())
        return 0;
    while (!heldSound_.empty()) {
        FramePtr frame = std::move(heldSound_.front());
        heldSound_.pop_front();
        const int ret = Place(frame.get(), error);
        if (ret < 0)
            return ret;
    }
    heldSamples_ = 0;
    return 0;
}

int TEncodeStream::Place(AVFrame* frame, std::string& error) {
    if (finished_)
        return 0;
    const int64_t ts = frame->pts;
    const int64_t time = av_rescale_q(ts, input_.time_base, AV_TIME_BASE_Q);
    if (time >= window_.End) {
        // The source goes on past the clip: its last picture stays until the clip's end, however
        // far apart the source's pictures are.
        if (isVideo_ && fed_)
            closeAt_ = window_.Length();
        return EndStream(error);
    }

    if (isVideo_) {
        if (time < window_.Start)
            return 0;
        int64_t offset = time - window_.Start;
        if (!fed_) {
            // A start between two pictures: the next picture opens the output at 0, once; the
            // pictures after it keep their spacing (so none is doubled to fill the gap).
            const int64_t outputFrame = av_rescale_q(1, av_inv_q(params_.FrameRate), AV_TIME_BASE_Q);
            videoLead_ = offset < outputFrame ? offset : 0;
            clipStart_.Lead = videoLead_;
        }
        offset -= videoLead_;
        const int64_t duration = av_rescale_q(FrameDuration(*frame), input_.time_base, AV_TIME_BASE_Q);
        closeAt_ = std::min(offset + duration, window_.Length());
        frame->pts = offset;
    } else {
        const AVRational sampleTime{1, frame->sample_rate};
        // The encoder's priming is heard in place of the first samples where the container
        // cannot skip it.
        const int64_t priming = negativeTimesAllowed_ ? 0
                                                      : av_rescale(encoder_->initial_padding,
                                                                   frame->sample_rate, encoder_->sample_rate);
        const int64_t offset =
            av_rescale_q(ts, input_.time_base, sampleTime) -
            av_rescale_q(window_.Start + clipStart_.LeadOrZero(), AV_TIME_BASE_Q, sampleTime) - priming;
        if (offset + frame->nb_samples <= 0)
            return 0;
        const int64_t length =
            window_.Open() ? INT64_MAX : av_rescale_q(window_.Length(), AV_TIME_BASE_Q, sampleTime);
        closeAt_ = std::min(offset + frame->nb_samples, length);
        frame->pts = offset;
        if (const int ret = KeepSamplesInRange(*frame); ret < 0) {
            error = FFErrorText("Cannot mend the decoded sound", ret, {}, input_.index);
            return ret;
        }
    }

    if (!filter_.Built()) {
        const int ret = BuildFilter(*frame, error);
        if (ret < 0)
            return ret;
    } else if (!filter_.Takes(*frame)) {
        const int ret = RebuildFilter(*frame, error);
        if (ret < 0)
            return ret;
    }
    return Filter(frame, error);
}

int TEncodeStream::BuildFilter(const AVFrame& frame, std::string& error) {
    if (isVideo_)
        return filter_.BuildVideo(frame, params_, PictureTurnOf(input_), error);
    const bool fixedSize = !(encoder_->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE);
    return filter_.BuildAudio(frame, params_, window_.Open() ? kNoLength : window_.Length(),
                              fixedSize ? encoder_->frame_size : 0, error);
}

int TEncodeStream::RebuildFilter(const AVFrame& frame, std::string& error) {
    if (isVideo_) {
        // The old graph's last picture lasts until the new frame begins.
        const int ret = filter_.Close(frame.pts);
        if (ret < 0) {
            error = FFErrorText("The filters refused a frame", ret, {}, input_.index);
            return ret;
        }
    }
    // Sound keeps the old graph open: a short frame may only end an encoder's stream, so the
    // old graph's last part of a frame is left out (as the ffmpeg command does).
    const int ret = PassFiltered(error);
    if (ret < 0 && ret != AVERROR_EOF)
        return ret;
    return BuildFilter(frame, error);
}

int TEncodeStream::Filter(AVFrame* frame, std::string& error) {
    const int ret = frame ? filter_.Push(frame) : filter_.Close(closeAt_);
    if (ret < 0) {
        error = FFErrorText("The filters refused a frame", ret, {}, input_.index);
        return ret;
    }
    fed_ |= frame != nullptr;
    const int passed = PassFiltered(error);
    return passed == AVERROR_EOF ? Encode(nullptr, error) : passed;
}

int TEncodeStream::PassFiltered(std::string& error) {
    for (;;) {
        int ret = filter_.Pull(filtered_.get());
        if (ret == AVERROR(EAGAIN))
            return 0;
        if (ret == AVERROR_EOF)
            return ret;
        if (ret < 0) {
            error = FFErrorText("The filters failed", ret, {}, input_.index);
            return ret;
        }
        filtered_->pts = av_rescale_q(filtered_->pts, filter_.OutputTimeBase(), encoder_->time_base);
        filtered_->pict_type = AV_PICTURE_TYPE_NONE;
        // Where one graph hands over to the next, both may round a picture to the same slot.
        const bool repeated = isVideo_ && lastPicture_ != AV_NOPTS_VALUE && filtered_->pts <= lastPicture_;
        if (isVideo_ && !repeated)
            lastPicture_ = filtered_->pts;
        ret = repeated ? 0 : Encode(filtered_.get(), error);
        av_frame_unref(filtered_.get());
        if (ret < 0)
            return ret;
    }
}

int TEncodeStream::Encode(AVFrame* frame, std::string& error) {
    int ret = avcodec_send_frame(encoder_.get(), frame);
    if (ret < 0 && ret != AVERROR_EOF) {
        error = FFErrorText(std::string("The encoder ") + encoder_->codec->name + " failed", ret);
        return ret;
    }
    for (;;) {
        ret = avcodec_receive_packet(encoder_.get(), encoded_.get());
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return 0;
        if (ret < 0) {
            error = FFErrorText(std::string("The encoder ") + encoder_->codec->name + " failed", ret);
            return ret;
        }
        if (!isVideo_ && !negativeTimesAllowed_) {
            // The encoder's priming samples start before 0. Where the container cannot say so,
            // start the sound at 0 rather than shifting every stream (which leaves a picture gap).
            if (audioShift_ == AV_NOPTS_VALUE)
                audioShift_ = encoded_->pts != AV_NOPTS_VALUE && encoded_->pts < 0 ? -encoded_->pts : 0;
            if (encoded_->pts != AV_NOPTS_VALUE)
                encoded_->pts += audioShift_;
            if (encoded_->dts != AV_NOPTS_VALUE)
                encoded_->dts += audioShift_;
        }
        ret = writer_.Write(encoded_.get(), encoder_->time_base, *output_, isVideo_, error);
        av_packet_unref(encoded_.get());
        if (ret < 0)
            return ret;
    }
}

int TEncodeStream::EndStream(std::string& error) {
    if (finished_)
        return 0;
    if (isVideo_ && !clipStart_.Settled())
        clipStart_.Lead = 0; // no picture came: the sound starts at the window's start
    finished_ = true;
    return filter_.Built() ? Filter(nullptr, error) : Encode(nullptr, error);
}

int TEncodeStream::Finish(std::string& error) {
    if (finished_)
        return 0;
    int ret = Decode(nullptr, error);
    if (ret >= 0)
        ret = PlaceHeldSound(true, error);
    if (ret < 0)
        return ret;
    return EndStream(error);
}

} // namespace ff
