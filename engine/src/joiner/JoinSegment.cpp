#include "JoinSegment.h"

#include "FFError.h"
#include "PictureLimits.h"
#include "PictureTurn.h"
#include "StreamPlan.h"

#include <algorithm>
#include <cstdio>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
}

namespace ff {
namespace {

constexpr int kSoundFrame = 1024;           // samples per handed-out sound frame
constexpr size_t kMaxEarlySound = 512;      // sound frames kept while waiting for the first picture
constexpr int64_t kShortTolerance = 500000; // µs a file may fall short of its length unremarked

std::string Seconds(int64_t micros) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", micros / 1e6);
    return text;
}

std::string LayoutText(int channels) {
    AVChannelLayout layout{};
    av_channel_layout_default(&layout, channels);
    char text[128] = {};
    av_channel_layout_describe(&layout, text, sizeof text);
    av_channel_layout_uninit(&layout);
    return text;
}

// The size a shown picture takes in the frame: as large as fits, its aspect kept, even sides.
void FitSize(int shownWidth, int shownHeight, int frameWidth, int frameHeight, int& width, int& height) {
    if (int64_t(shownWidth) * frameHeight > int64_t(shownHeight) * frameWidth) {
        width = frameWidth;
        height = static_cast<int>(av_rescale(shownHeight, frameWidth, shownWidth));
    } else {
        height = frameHeight;
        width = static_cast<int>(av_rescale(shownWidth, frameHeight, shownHeight));
    }
    width = std::clamp(width & ~1, 2, frameWidth);
    height = std::clamp(height & ~1, 2, frameHeight);
}

CodecContextPtr OpenDecoder(const AVStream& stream, std::string& error) {
    const AVCodec* codec = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!codec) {
        error = std::string("No decoder is available for the ") +
                avcodec_get_name(stream.codecpar->codec_id) + " stream";
        return nullptr;
    }
    CodecContextPtr decoder = MakeCodecContext(codec);
    int ret = decoder ? avcodec_parameters_to_context(decoder.get(), stream.codecpar) : AVERROR(ENOMEM);
    if (ret >= 0) {
        decoder->pkt_timebase = stream.time_base;
        LimitPictureSize(*decoder);
        AVDictionary* options = nullptr;
        av_dict_set(&options, "threads", "auto", 0);
        ret = avcodec_open2(decoder.get(), codec, &options);
        av_dict_free(&options);
    }
    if (ret < 0) {
        error = FFErrorText("Cannot open the decoder", ret, {}, stream.index);
        return nullptr;
    }
    return decoder;
}

std::string DamagedText(const std::string& fileName, int64_t count) {
    return "The file \"" + fileName + "\" had " + std::to_string(count) +
           (count == 1 ? " damaged picture" : " damaged pictures");
}

} // namespace

TJoinSegment::TJoinSegment(const TJoinFile& file, const TJoinFacts& facts, const TJoinLayout& layout,
                           const AVFrame& padPicture, TJoinTimeline& timeline, TFrameSink sink,
                           const std::atomic<bool>* stop)
    : file_(file), facts_(facts), layout_(layout), padPicture_(padPicture), timeline_(timeline),
      sink_(std::move(sink)), stop_(stop) {}

int64_t TJoinSegment::ToMicros(int64_t ts, int stream) const {
    return av_rescale_q(ts, source_->Format().streams[stream]->time_base, AV_TIME_BASE_Q);
}

int64_t TJoinSegment::SegmentSample(int64_t micros) const {
    return av_rescale(timeline_.SegmentStart + micros, layout_.SampleRate, AV_TIME_BASE);
}

bool TJoinSegment::Open(std::string& error) {
    source_ = OpenPacketSource(file_.FileName, file_.ForcedFormat, stop_, error);
    if (!source_)
        return false;
    const AVFormatContext* format = &source_->Format();
    if (layout_.HasVideo) {
        videoIndex_ = MainStream(*format, AVMEDIA_TYPE_VIDEO);
        if (videoIndex_ >= 0 && !(videoDecoder_ = OpenDecoder(*format->streams[videoIndex_], error)))
            return false;
    }
    if (layout_.HasAudio) {
        audioIndex_ = MainStream(*format, AVMEDIA_TYPE_AUDIO);
        if (audioIndex_ >= 0 && !(audioDecoder_ = OpenDecoder(*format->streams[audioIndex_], error)))
            return false;
        fifo_.reset(av_audio_fifo_alloc(layout_.SampleFormat, layout_.Channels, kSoundFrame));
    }
    decoded_ = MakeFrame();
    filtered_ = MakeFrame();
    if ((layout_.HasAudio && !fifo_) || !decoded_ || !filtered_) {
        error = FFErrorText("Cannot decode", AVERROR(ENOMEM), file_.FileName);
        return false;
    }
    return true;
}

bool TJoinSegment::Run(std::string& note, std::string& error) {
    std::string openError;
    if (!Open(openError)) {
        if (stop_->load())
            return false;
        note = openError + "; the file was left out";
        leftOut_ = true;
        return true;
    }
    PacketPtr packet = MakePacket();
    int readError = 0;
    while (!stop_->load()) {
        const int ret = source_->ReadPacket(packet.get());
        if (ret < 0) {
            if (ret != AVERROR_EOF)
                readError = ret;
            break;
        }
        PacketUnref release(packet.get());
        if (packet->stream_index != videoIndex_ && packet->stream_index != audioIndex_)
            continue;
        if (DecodePacket(packet->stream_index, packet.get(), error) < 0)
            return false;
    }
    if (stop_->load())
        return false;
    for (int index : {videoIndex_, audioIndex_})
        if (index >= 0 && DecodePacket(index, nullptr, error) < 0)
            return false;
    const int64_t soundLength = av_rescale(soundIn_, AV_TIME_BASE, std::max(1, layout_.SampleRate));
    const int64_t readLength = std::max(pictureReach_, soundLength);
    if (!Finish(error))
        return false;
    if (readError)
        note = FFErrorText("The file could be read only up to " + Seconds(readLength) + " s", readError,
                           file_.FileName);
    else if (facts_.Duration > 0 && readLength < facts_.Duration - kShortTolerance)
        note = "The file \"" + file_.FileName + "\" ends at " + Seconds(readLength) + " s of its " +
               Seconds(facts_.Duration) + " s";
    if (damagedPictures_ > 0)
        note += (note.empty() ? "" : "; ") + DamagedText(file_.FileName, damagedPictures_);
    return true;
}

int TJoinSegment::DecodePacket(int index, const AVPacket* packet, std::string& error) {
    AVCodecContext* decoder = index == videoIndex_ ? videoDecoder_.get() : audioDecoder_.get();
    const bool pictures = index == videoIndex_;
    // A damaged packet is left out; the decoder picks up again at the next good one.
    if (avcodec_send_packet(decoder, packet) < 0 && packet) {
        damagedPictures_ += pictures;
        return 0;
    }
    for (;;) {
        int ret = avcodec_receive_frame(decoder, decoded_.get());
        if (ret < 0) {
            damagedPictures_ += pictures && ret != AVERROR(EAGAIN) && ret != AVERROR_EOF;
            return 0;
        }
        damagedPictures_ +=
            pictures && ((decoded_->flags & AV_FRAME_FLAG_CORRUPT) || decoded_->decode_error_flags);
        ret = index == videoIndex_ ? OnPicture(decoded_.get(), error) : OnSound(decoded_.get(), error);
        av_frame_unref(decoded_.get());
        if (ret < 0)
            return ret;
    }
}

int TJoinSegment::OnPicture(AVFrame* frame, std::string& error) {
    int64_t time = frame->best_effort_timestamp;
    time = time == AV_NOPTS_VALUE ? nextPicture_ : ToMicros(time, videoIndex_);
    const AVRational rate = facts_.FrameRate.num > 0 ? facts_.FrameRate : AVRational{25, 1};
    int64_t duration = frame->pkt_duration > 0 ? ToMicros(frame->pkt_duration, videoIndex_)
                                               : av_rescale_q(1, av_inv_q(rate), AV_TIME_BASE_Q);
    duration = std::max<int64_t>(duration, 1);
    if (time == AV_NOPTS_VALUE)
        time = origin_ == AV_NOPTS_VALUE ? 0 : origin_;
    nextPicture_ = time + duration;
    if (origin_ == AV_NOPTS_VALUE) {
        origin_ = time; // the first picture starts the segment
        while (!earlySound_.empty()) {
            FramePtr early = std::move(earlySound_.front());
            earlySound_.pop_front();
            const int ret = ResampleSound(early.get(), error);
            if (ret < 0)
                return ret;
        }
    }
    const int64_t offset = time - origin_;
    const int64_t pts = timeline_.SegmentStart + offset;
    if (offset < 0 || pts <= timeline_.LastPicture)
        return 0; // would go back in time: left out
    frame->pts = pts;
    const int ret = FitPicture(frame, duration, error);
    if (ret < 0)
        return ret;
    timeline_.LastPicture = pts;
    anyPicture_ = true;
    pictureReach_ = std::max(pictureReach_, offset + duration);
    return ReleaseSound(pictureReach_) ? 0 : AVERROR_EXIT;
}

int TJoinSegment::FitPicture(AVFrame* frame, int64_t duration, std::string& error) {
    if (!fit_.Takes(*frame)) {
        const TPictureTurn turn = PictureTurnOf(*source_->Format().streams[videoIndex_]);
        std::string chain = TurnFilters(turn);
        if (layout_.KeepAspect) {
            const AVRational sar =
                frame->sample_aspect_ratio.num > 0 ? frame->sample_aspect_ratio : AVRational{1, 1};
            const int squareWidth = static_cast<int>(av_rescale(frame->width, sar.num, sar.den));
            const int shownWidth = turn.Sideways() ? frame->height : squareWidth;
            const int shownHeight = turn.Sideways() ? squareWidth : frame->height;
            int width = 0, height = 0;
            FitSize(std::max(shownWidth, 1), std::max(shownHeight, 1), layout_.Width, layout_.Height, width,
                    height);
            chain += "scale=" + std::to_string(width) + ":" + std::to_string(height) +
                     ",setsar=1,pad=" + std::to_string(layout_.Width) + ":" + std::to_string(layout_.Height) +
                     ":" + std::to_string((layout_.Width - width) / 2 & ~1) + ":" +
                     std::to_string((layout_.Height - height) / 2 & ~1) + ":color=" + layout_.PadColor;
        } else {
            chain +=
                "scale=" + std::to_string(layout_.Width) + ":" + std::to_string(layout_.Height) + ",setsar=1";
        }
        chain += std::string(",format=pix_fmts=") + av_get_pix_fmt_name(layout_.PixelFormat);
        const int ret = fit_.BuildChain(*frame, AV_TIME_BASE_Q, chain, error);
        if (ret < 0)
            return ret;
    }
    int ret = fit_.Push(frame);
    while (ret >= 0) {
        ret = fit_.Pull(filtered_.get());
        if (ret < 0)
            break;
        FramePtr out(av_frame_alloc());
        if (!out)
            return AVERROR(ENOMEM);
        av_frame_move_ref(out.get(), filtered_.get());
        out->pkt_duration = duration;
        if (!sink_(std::move(out), true))
            return AVERROR_EXIT;
    }
    if (ret != AVERROR(EAGAIN) && ret != AVERROR_EOF) {
        error = FFErrorText("Cannot fit a picture of", ret, file_.FileName);
        return ret;
    }
    return 0;
}

int TJoinSegment::OnSound(AVFrame* frame, std::string& error) {
    if (origin_ == AV_NOPTS_VALUE && videoIndex_ >= 0 && earlySound_.size() < kMaxEarlySound) {
        FramePtr early(av_frame_clone(frame));
        if (!early)
            return AVERROR(ENOMEM);
        earlySound_.push_back(std::move(early));
        return 0;
    }
    return ResampleSound(frame, error);
}

int TJoinSegment::ResampleSound(AVFrame* frame, std::string& error) {
    int64_t time = frame->best_effort_timestamp;
    if (!soundStarted_) {
        time = time == AV_NOPTS_VALUE ? 0 : ToMicros(time, audioIndex_);
        if (origin_ == AV_NOPTS_VALUE)
            origin_ = time; // no picture: the sound starts the segment
        // Sound that begins after the first picture is preceded by silence; sound before it is cut.
        const int64_t lead = av_rescale(time - origin_, layout_.SampleRate, AV_TIME_BASE);
        if (lead > 0) {
            FramePtr silence(av_frame_alloc());
            if (!silence)
                return AVERROR(ENOMEM);
            silence->format = layout_.SampleFormat;
            silence->nb_samples = static_cast<int>(std::min<int64_t>(lead, 10 * layout_.SampleRate));
            av_channel_layout_default(&silence->ch_layout, layout_.Channels);
            if (av_frame_get_buffer(silence.get(), 0) < 0)
                return AVERROR(ENOMEM);
            av_samples_set_silence(silence->extended_data, 0, silence->nb_samples, layout_.Channels,
                                   layout_.SampleFormat);
            av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(silence->extended_data),
                                silence->nb_samples);
            soundIn_ += silence->nb_samples;
        } else {
            soundSkip_ = -lead;
        }
        soundStarted_ = true;
    }
    if (!resample_.Takes(*frame)) {
        const std::string chain = "aresample=" + std::to_string(layout_.SampleRate) +
                                  ",aformat=sample_fmts=" + av_get_sample_fmt_name(layout_.SampleFormat) +
                                  ":sample_rates=" + std::to_string(layout_.SampleRate) +
                                  ":channel_layouts=" + LayoutText(layout_.Channels);
        const int ret = resample_.BuildChain(*frame, {1, frame->sample_rate}, chain, error);
        if (ret < 0)
            return ret;
        resampleIn_ = 0;
    }
    frame->pts = resampleIn_;
    resampleIn_ += frame->nb_samples;
    int ret = resample_.Push(frame);
    while (ret >= 0) {
        ret = resample_.Pull(filtered_.get());
        if (ret < 0)
            break;
        int skip = static_cast<int>(std::min<int64_t>(soundSkip_, filtered_->nb_samples));
        soundSkip_ -= skip;
        if (skip < filtered_->nb_samples) {
            uint8_t* planes[AV_NUM_DATA_POINTERS] = {};
            const int planar = av_sample_fmt_is_planar(layout_.SampleFormat);
            const int bytes = av_get_bytes_per_sample(layout_.SampleFormat) * (planar ? 1 : layout_.Channels);
            for (int p = 0; p < (planar ? layout_.Channels : 1) && p < AV_NUM_DATA_POINTERS; ++p)
                planes[p] = filtered_->extended_data[p] + skip * bytes;
            av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(planes), filtered_->nb_samples - skip);
            soundIn_ += filtered_->nb_samples - skip;
        }
        av_frame_unref(filtered_.get());
    }
    if (ret != AVERROR(EAGAIN) && ret != AVERROR_EOF) {
        error = FFErrorText("Cannot resample the sound of", ret, file_.FileName);
        return ret;
    }
    if (videoIndex_ < 0) {
        // Without pictures the sound leads: PadColor pictures follow it.
        const int64_t reach = av_rescale(soundIn_, AV_TIME_BASE, layout_.SampleRate);
        if (!ReleaseSound(reach) || !EmitPadPictures(reach))
            return AVERROR_EXIT;
    }
    return 0;
}

bool TJoinSegment::EmitSound(int64_t count, bool silent) {
    while (count > 0) {
        FramePtr out(av_frame_alloc());
        if (!out)
            return false;
        out->format = layout_.SampleFormat;
        out->sample_rate = layout_.SampleRate;
        out->nb_samples = static_cast<int>(std::min<int64_t>(count, kSoundFrame));
        av_channel_layout_default(&out->ch_layout, layout_.Channels);
        if (av_frame_get_buffer(out.get(), 0) < 0)
            return false;
        if (silent)
            av_samples_set_silence(out->extended_data, 0, out->nb_samples, layout_.Channels,
                                   layout_.SampleFormat);
        else
            av_audio_fifo_read(fifo_.get(), reinterpret_cast<void**>(out->extended_data), out->nb_samples);
        out->pts = timeline_.SamplesOut;
        out->pkt_duration = out->nb_samples;
        timeline_.SamplesOut += out->nb_samples;
        count -= out->nb_samples;
        if (!sink_(std::move(out), false))
            return false;
    }
    return true;
}

bool TJoinSegment::ReleaseSound(int64_t reach) {
    if (!layout_.HasAudio)
        return true;
    const int64_t wanted = SegmentSample(reach) - timeline_.SamplesOut;
    return EmitSound(std::min<int64_t>(wanted, av_audio_fifo_size(fifo_.get())), false);
}

bool TJoinSegment::EmitPadPictures(int64_t until) {
    if (!layout_.HasVideo)
        return true;
    const AVRational frameTime = av_inv_q(layout_.FrameRate.num > 0 ? layout_.FrameRate : AVRational{25, 1});
    for (;;) {
        const int64_t offset = av_rescale_q(padPictures_, frameTime, AV_TIME_BASE_Q);
        const int64_t pts = timeline_.SegmentStart + offset;
        if (offset >= until)
            return true;
        ++padPictures_;
        if (pts <= timeline_.LastPicture)
            continue;
        FramePtr out(av_frame_clone(&padPicture_));
        if (!out)
            return false;
        out->pts = pts;
        out->pkt_duration = av_rescale_q(padPictures_, frameTime, AV_TIME_BASE_Q) - offset;
        timeline_.LastPicture = pts;
        if (!sink_(std::move(out), true))
            return false;
    }
}

bool TJoinSegment::Finish(std::string& error) {
    // Sound that waited for a picture that never came starts the segment itself.
    if (!anyPicture_ && !earlySound_.empty()) {
        std::deque<FramePtr> early;
        early.swap(earlySound_);
        videoIndex_ = -1;
        for (FramePtr& frame : early)
            if (ResampleSound(frame.get(), error) < 0)
                return false;
    }
    if (layout_.HasAudio && resample_.Built()) {
        resample_.Close(resampleIn_);
        for (int ret = 0; ret >= 0;) {
            ret = resample_.Pull(filtered_.get());
            if (ret >= 0) {
                av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(filtered_->extended_data),
                                    filtered_->nb_samples);
                soundIn_ += filtered_->nb_samples;
                av_frame_unref(filtered_.get());
            }
        }
    }
    const int64_t soundLength = layout_.HasAudio ? av_rescale(soundIn_, AV_TIME_BASE, layout_.SampleRate) : 0;
    const int64_t length = anyPicture_ ? pictureReach_ : soundLength;
    if (layout_.HasAudio) {
        // The sound lasts exactly as long as the pictures: cut, or padded with silence.
        const int64_t wanted = SegmentSample(length) - timeline_.SamplesOut;
        const int64_t decoded = std::min<int64_t>(wanted, av_audio_fifo_size(fifo_.get()));
        if (!EmitSound(decoded, false) || !EmitSound(wanted - decoded, true))
            return false;
    }
    if (!anyPicture_ && !EmitPadPictures(length))
        return false;
    timeline_.SegmentStart += length;
    return true;
}

} // namespace ff
