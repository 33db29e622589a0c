/*
 * Plays one file of a join into the shared sink, fitted to the join's layout. Run opens the file,
 * sets a common origin for both streams and passes pictures and sound in time order; Finish then
 * ends both at the same point. Times inside the part count from its own start, while timeline_
 * carries the part's place in the join, the last picture time and the samples handed out from one
 * file to the next. Held pictures fill gaps, and silence fills holes in the sound. Files must
 * therefore run one after another, in their order.
 */
#include "JoinSegment.h"

#include "FFError.h"
#include "PictureTurn.h"

#include <algorithm>
#include <cstdio>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/pixdesc.h>
}

namespace ff {
namespace {

constexpr int kSoundFrame = 1024;           // samples per handed-out sound frame
constexpr int64_t kShortTolerance = 500000; // µs a file may fall short of its length unremarked
// µs a sound frame may come later than the samples before it lead and still follow them (stamps
// rounded to a millisecond jitter by less); later is a hole. Below the 5 ms that sound and
// pictures may drift apart.
constexpr int64_t kHoleSlack = 4000;
// µs a sound frame may come earlier than the samples before it lead and still follow them: stamps
// that jitter both ways then drift no farther than they jitter. Farther back is a break.
constexpr int64_t kOverlapSlack = AV_TIME_BASE;
constexpr int64_t kLengthSlack = AV_TIME_BASE; // µs past the file's length where times are broken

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
    // Compares the two aspects by cross-multiplying, in 64 bits to avoid overflow. 1920x1080 in a
    // 1280x960 frame gives 1,843,200 > 1,382,400, so the width fills the frame and the height
    // becomes 720.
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

AVRational TJoinSegment::FrameTime() const {
    return av_inv_q(layout_.FrameRate.num > 0 ? layout_.FrameRate : AVRational{25, 1});
}

// Slots lie on the join's own picture grid, counted from its time 0, so they do not shift from
// file to file. At 25 pictures a second with the part starting at 1,010,000 µs, which is nearest
// to grid slot 25, a time of 80,000 µs lies at 27.25: slot 2 to the nearest, slot 3 rounded up.
int64_t TJoinSegment::Slot(int64_t micros, bool up) const {
    const auto rounding = up ? AV_ROUND_UP : AV_ROUND_NEAR_INF;
    return av_rescale_q_rnd(timeline_.SegmentStart + micros, AV_TIME_BASE_Q, FrameTime(), rounding) -
           av_rescale_q_rnd(timeline_.SegmentStart, AV_TIME_BASE_Q, FrameTime(), AV_ROUND_NEAR_INF);
}

// The way back from Slot. In the same example slot 2 is grid slot 27, at 1,080,000 µs, so 70,000
// µs into the part; slot 0 gives -10,000, since the grid need not meet the part's start.
int64_t TJoinSegment::SlotTime(int64_t slot) const {
    const int64_t first =
        av_rescale_q_rnd(timeline_.SegmentStart, AV_TIME_BASE_Q, FrameTime(), AV_ROUND_NEAR_INF);
    return av_rescale_q(first + slot, FrameTime(), AV_TIME_BASE_Q) - timeline_.SegmentStart;
}

// Gives a sample number of the whole join, not of the part; rescaling the absolute time keeps
// rounding errors from adding up over many files.
int64_t TJoinSegment::SegmentSample(int64_t micros) const {
    return av_rescale(timeline_.SegmentStart + micros, layout_.SampleRate, AV_TIME_BASE);
}

// Counts samples handed out as well as those still in the FIFO, silence included. The rate is 0 in
// a join without sound, and av_rescale needs a positive divisor.
int64_t TJoinSegment::SoundPlaced() const {
    return av_rescale(timing_.SoundSamples, AV_TIME_BASE, std::max(1, layout_.SampleRate));
}

bool TJoinSegment::Open(std::string& error) {
    if (layout_.HasVideo && !pictures_.Open(file_, AVMEDIA_TYPE_VIDEO, stop_, error))
        return false;
    if (layout_.HasAudio) {
        if (!sounds_.Open(file_, AVMEDIA_TYPE_AUDIO, stop_, error))
            return false;
        fifo_.reset(av_audio_fifo_alloc(layout_.SampleFormat, layout_.Channels, kSoundFrame));
    }
    decoded_ = MakeFrame();
    sound_ = MakeFrame();
    filtered_ = MakeFrame();
    if ((layout_.HasAudio && !fifo_) || !decoded_ || !sound_ || !filtered_) {
        error = FFErrorText("Cannot decode", AVERROR(ENOMEM), file_.FileName);
        return false;
    }
    return true;
}

// True lets the join go on, even when this file could not be opened: then the note says why and
// timeline_ stays untouched, so the next file takes its place. False is returned for a failure or
// a stop.
bool TJoinSegment::Run(std::string& note, std::string& error) {
    std::string openError;
    if (!Open(openError)) {
        if (stop_->load())
            return false;
        note = openError + "; the file was left out";
        leftOut_ = true;
        return true;
    }
    // The part starts at the earlier of its first picture and its first sound.
    const bool firstPicture = pictures_.Present() && pictures_.Next(decoded_.get());
    const bool firstSound = sounds_.Present() && sounds_.Next(sound_.get());
    const int64_t pictureStart = firstPicture ? pictures_.Micros(*decoded_) : AV_NOPTS_VALUE;
    const int64_t soundStart = firstSound ? sounds_.Micros(*sound_) : AV_NOPTS_VALUE;
    // With the first picture at 1,400,000 µs and the first sound at 1,380,000, the origin is
    // 1,380,000 and the picture is placed at 20,000, which keeps the two in step.
    timing_.Origin = pictureStart == AV_NOPTS_VALUE ? (soundStart == AV_NOPTS_VALUE ? 0 : soundStart)
                     : soundStart == AV_NOPTS_VALUE ? pictureStart
                                                    : std::min(pictureStart, soundStart);
    if (facts_.Duration > 0)
        timing_.Limit = facts_.Duration + kLengthSlack;
    // PlacePicture also returns 0 when the filter chain wants more input before it gives a
    // picture; Waiting then stays false and further pictures are fetched until one comes out.
    if (firstPicture && (PlacePicture(error) < 0 || (!timing_.Pictures.Waiting && !FetchPicture(error))))
        return false;
    if (firstSound)
        PlaceSound();
    // Before its first picture, and in a part without any, a picture is held all the same.
    if (timing_.Pictures.Waiting)
        held_.reset(av_frame_clone(picture_.get()));
    else if (layout_.HasVideo)
        held_.reset(av_frame_clone(&padPicture_));
    if (layout_.HasVideo && !held_) {
        error = FFErrorText("Cannot hold a picture of", AVERROR(ENOMEM), file_.FileName);
        return false;
    }

    while (timing_.Pictures.Waiting || timing_.Sound.Waiting) {
        if (stop_->load())
            return false;
        // The earlier of the two goes first, the picture on a tie, and only the stream that was
        // passed is refilled.
        const bool picture = timing_.Pictures.Waiting &&
                             (!timing_.Sound.Waiting || timing_.Pictures.Next <= timing_.Sound.Next);
        if (picture ? !PassPicture() || !FetchPicture(error) : !PassSound(error))
            return false;
        if (!picture)
            FetchSound();
    }
    if (stop_->load())
        return false;
    // Taken before Finish, which may move both values on when it drains the resampler and holds
    // the last picture.
    const int64_t readLength = std::max(timing_.PictureReach, SoundPlaced());
    if (!Finish(error))
        return false;
    const int readError = pictures_.ReadError() ? pictures_.ReadError() : sounds_.ReadError();
    if (readError)
        note = FFErrorText("The file could be read only up to " + Seconds(readLength) + " s", readError,
                           file_.FileName);
    else if (facts_.Duration > 0 && readLength < facts_.Duration - kShortTolerance)
        note = "The file \"" + file_.FileName + "\" ends at " + Seconds(readLength) + " s of its " +
               Seconds(facts_.Duration) + " s";
    if (pictures_.Damaged() > 0)
        note += (note.empty() ? "" : "; ") + DamagedText(file_.FileName, pictures_.Damaged());
    return true;
}

// Takes a break in the stamps out of the rest of the stream. If a frame comes out at 95,000,000 µs
// where 5,000,000 is due, Shift grows by 90,000,000 and a frame stamped 40,000 later lands at
// 5,040,000. Shift is added to, not assigned, as offset already has the earlier shift taken off.
void TJoinSegment::Bridge(TStreamPlace& place, int64_t& offset, int64_t at) {
    place.Shift += offset - at;
    offset = at;
}

int TJoinSegment::PlacePicture(std::string& error) {
    TStreamPlace& place = timing_.Pictures;
    place.Waiting = false;
    int64_t duration = pictures_.DurationMicros(*decoded_);
    if (duration <= 0) {
        const AVRational rate = facts_.FrameRate.num > 0 ? facts_.FrameRate : AVRational{25, 1};
        duration = av_rescale_q(1, av_inv_q(rate), AV_TIME_BASE_Q);
    }
    const int64_t micros = pictures_.Micros(*decoded_);
    // A picture without a stamp follows what is shown so far. One past the limit, or not later
    // than the last picture, is treated as a break and moved there too, so that times do not run
    // backwards.
    int64_t offset = micros == AV_NOPTS_VALUE ? timing_.PictureReach : micros - timing_.Origin - place.Shift;
    if (offset > timing_.Limit || offset <= timing_.LastPicture)
        Bridge(place, offset, timing_.PictureReach);
    decoded_->pts = offset;
    const int ret = FitPicture(decoded_.get(), error);
    av_frame_unref(decoded_.get());
    if (ret <= 0)
        return ret;
    place.Next = offset;
    place.Waiting = true;
    timing_.PictureDuration = std::max<int64_t>(duration, 1);
    return 0;
}

bool TJoinSegment::FetchPicture(std::string& error) {
    timing_.Pictures.Waiting = false;
    while (!timing_.Pictures.Waiting && pictures_.Next(decoded_.get()))
        if (PlacePicture(error) < 0)
            return false;
    return true;
}

void TJoinSegment::PlaceSound() {
    TStreamPlace& place = timing_.Sound;
    const int64_t placed = SoundPlaced();
    const int64_t micros = sounds_.Micros(*sound_);
    int64_t offset = micros == AV_NOPTS_VALUE ? placed : micros - timing_.Origin - place.Shift;
    // Sound that overlaps by up to a second keeps its early time in Next; PassSound then appends
    // it without a gap, because the hole it computes is negative.
    if (offset > timing_.Limit || offset < placed - kOverlapSlack)
        Bridge(place, offset, placed);
    place.Next = offset;
    place.Waiting = true;
}

void TJoinSegment::FetchSound() {
    timing_.Sound.Waiting = false;
    if (sounds_.Next(sound_.get()))
        PlaceSound();
}

bool TJoinSegment::PassPicture() {
    TStreamPlace& place = timing_.Pictures;
    // The gap before this picture is filled with the former one, so held_ may be replaced only
    // afterwards.
    if (!HoldPicture(place.Next))
        return false;
    FramePtr out = std::move(picture_);
    held_.reset(av_frame_clone(out.get()));
    if (!held_)
        return false;
    timing_.LastPicture = place.Next;
    timing_.PictureReach = std::max(timing_.PictureReach, place.Next + timing_.PictureDuration);
    const int64_t pts = timeline_.SegmentStart + place.Next;
    if (pts <= timeline_.LastPicture)
        return true; // the instant of the part before's last picture
    out->pts = pts;
    out->pkt_duration = timing_.PictureDuration;
    timeline_.LastPicture = pts;
    return sink_(std::move(out), true);
}

bool TJoinSegment::HoldPicture(int64_t until) {
    // In a join without video held_ is empty, which turns the calls from EmitSound and Finish into
    // no-ops.
    if (!held_)
        return true;
    // Starts at the first slot not already covered and stops before the one nearest to `until`. At
    // 25 pictures a second from time 0, with 40,000 µs covered and the next picture at 200,000,
    // copies go out at 40,000, 80,000, 120,000 and 160,000.
    for (int64_t slot = Slot(timing_.PictureReach, true), end = Slot(until, false); slot < end; ++slot) {
        timing_.PictureReach = SlotTime(slot + 1);
        const int64_t pts = timeline_.SegmentStart + SlotTime(slot);
        if (pts <= timeline_.LastPicture)
            continue;
        FramePtr out(av_frame_clone(held_.get()));
        if (!out)
            return false;
        out->pts = pts;
        out->pkt_duration = timing_.PictureReach - SlotTime(slot);
        timeline_.LastPicture = pts;
        if (!sink_(std::move(out), true))
            return false;
    }
    return true;
}

// Returns 1 with the result in picture_, 0 when the chain needs another frame first, or an
// AVERROR. The chain is built again only when fit_ does not take the frame as it is.
int TJoinSegment::FitPicture(AVFrame* frame, std::string& error) {
    if (!fit_.Takes(*frame)) {
        const TPictureTurn turn = PictureTurnOf(pictures_.Stream());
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
            // A 1920x1080 picture in a 1280x960 frame gives scale=1280:720 and pad=1280:960:0:120.
            // Clearing the lowest bit keeps the offsets even, so that they fall on whole chroma
            // samples of 4:2:0 pictures.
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
    FramePtr fitted = MakeFrame();
    if (ret >= 0 && !fitted)
        ret = AVERROR(ENOMEM);
    if (ret >= 0)
        ret = fit_.Pull(fitted.get());
    if (ret >= 0) {
        picture_ = std::move(fitted);
        return 1;
    }
    if (ret == AVERROR(EAGAIN))
        return 0;
    error = FFErrorText("Cannot fit a picture of", ret, file_.FileName);
    return ret;
}

bool TJoinSegment::PassSound(std::string& error) {
    const int64_t hole = timing_.Sound.Next - SoundPlaced();
    if (hole > kHoleSlack) {
        // A hole in the sound stays a hole: silence after what came before it.
        const int64_t silence = av_rescale(hole, layout_.SampleRate, AV_TIME_BASE);
        // What the FIFO holds comes before the hole and must leave first. The silence is added to
        // SoundSamples, as it fills time like decoded samples do: 20,000 µs at 48,000 Hz are 960.
        if (!EmitSound(av_audio_fifo_size(fifo_.get()), false))
            return false;
        timing_.SoundSamples += silence;
        if (!EmitSound(silence, true))
            return false;
    }
    AVFrame* frame = sound_.get();
    if (!resample_.Takes(*frame)) {
        const std::string chain = "aresample=" + std::to_string(layout_.SampleRate) +
                                  ",aformat=sample_fmts=" + av_get_sample_fmt_name(layout_.SampleFormat) +
                                  ":sample_rates=" + std::to_string(layout_.SampleRate) +
                                  ":channel_layouts=" + LayoutText(layout_.Channels);
        if (resample_.BuildChain(*frame, {1, frame->sample_rate}, chain, error) < 0)
            return false;
        resampleIn_ = 0;
    }
    // Stamps are a running count of input samples, not the file's own, so jitter in those does not
    // reach the resampler; a rebuilt chain starts again at 0.
    frame->pts = resampleIn_;
    resampleIn_ += frame->nb_samples;
    int ret = resample_.Push(frame);
    av_frame_unref(frame);
    const int64_t before = timing_.SoundSamples;
    if (ret >= 0)
        ret = PullSound();
    lastSoundFrame_ = timing_.SoundSamples - before;
    if (ret != AVERROR(EAGAIN) && ret != AVERROR_EOF) {
        error = FFErrorText("Cannot resample the sound of", ret, file_.FileName);
        return false;
    }
    // A picture slot and a frame of sound stay back until the part's end says where it ends: the
    // last frame may be mostly the encoder's padding.
    const int64_t keep =
        layout_.HasVideo ? av_rescale_q(layout_.SampleRate, FrameTime(), {1, 1}) + 1 + lastSoundFrame_ : 0;
    // With 48,000 Hz, 25 pictures a second and 1024-sample frames, keep is 1920 + 1 + 1024 = 2945.
    // A FIFO of 5000 then has 2055 ready, of which two whole frames, 2048 samples, go out.
    const int64_t ready = av_audio_fifo_size(fifo_.get()) - keep;
    return ready < kSoundFrame || EmitSound(ready / kSoundFrame * kSoundFrame, false);
}

int TJoinSegment::PullSound() {
    for (;;) {
        const int ret = resample_.Pull(filtered_.get());
        if (ret < 0)
            return ret;
        av_audio_fifo_write(fifo_.get(), reinterpret_cast<void**>(filtered_->extended_data),
                            filtered_->nb_samples);
        timing_.SoundSamples += filtered_->nb_samples;
        av_frame_unref(filtered_.get());
    }
}

// Silence leaves the FIFO untouched. Stamps count samples across the whole join, so they run on
// from file to file; a count of 0 or less does nothing.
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
        // The pictures keep up with the sound where they leave a gap; none comes before the waiting one.
        const int64_t heard =
            av_rescale(timeline_.SamplesOut, AV_TIME_BASE, layout_.SampleRate) - timeline_.SegmentStart;
        if (!HoldPicture(timing_.Pictures.Waiting ? std::min(heard, timing_.Pictures.Next) : heard))
            return false;
    }
    return true;
}

bool TJoinSegment::Finish(std::string& error) {
    if (resample_.Built()) {
        resample_.Close(resampleIn_);
        const int ret = PullSound();
        if (ret != AVERROR(EAGAIN) && ret != AVERROR_EOF) {
            error = FFErrorText("Cannot resample the sound of", ret, file_.FileName);
            return false;
        }
    }
    // The longer stream sets the length, ended on a picture slot of the join: the pictures' nearest
    // one (never before the slot of the last picture), the sound's last whole one (what an encoder
    // pads its last frame with is shorter), never before sound already handed out.
    int64_t soundEnd = layout_.HasAudio ? SoundPlaced() : 0;
    // What the encoder padded its last frame with lies past where the container says it ends.
    const int64_t statedEnd = sounds_.Present() ? sounds_.StatedEnd() : AV_NOPTS_VALUE;
    // After a shift the stated end lies on a clock that no longer matches the placed samples, so
    // it is used only without one. The clamp lets it shorten the sound but not lengthen it.
    if (statedEnd != AV_NOPTS_VALUE && timing_.Sound.Shift == 0)
        soundEnd = std::clamp(statedEnd - timing_.Origin, int64_t(0), soundEnd);
    int64_t length = std::max(timing_.PictureReach, soundEnd);
    if (layout_.HasVideo) {
        int64_t slots = Slot(timing_.PictureReach, false);
        // INT64_MIN stands for no picture passed yet and must not be rescaled.
        if (timing_.LastPicture != INT64_MIN)
            slots = std::max(slots, Slot(timing_.LastPicture, false) + 1);
        // Rounding up after taking off a slot less one microsecond finds the last whole slot: in a
        // part starting at 0 with 25 pictures a second, a sound end of 4,050,000 µs becomes
        // 4,010,001 and gives 101 slots, so 4,040,000 µs.
        if (layout_.HasAudio)
            slots = std::max(slots, Slot(soundEnd - SlotTime(1) + 1, true));
        if (layout_.HasAudio) {
            const int64_t heard =
                av_rescale(timeline_.SamplesOut, AV_TIME_BASE, layout_.SampleRate) - timeline_.SegmentStart;
            slots = std::max(slots, Slot(heard, true));
        }
        length = SlotTime(slots);
    }
    if (layout_.HasAudio) {
        // Decoded samples go first and silence makes up what is missing; samples beyond the wanted
        // count stay in the FIFO and are not handed out. For an end at 4,040,000 µs of the join
        // and 48,000 Hz, the sound stops at sample 193,920.
        const int64_t wanted = std::max<int64_t>(0, SegmentSample(length) - timeline_.SamplesOut);
        const int64_t decoded = std::min<int64_t>(wanted, av_audio_fifo_size(fifo_.get()));
        if (!EmitSound(decoded, false) || !EmitSound(wanted - decoded, true))
            return false;
    }
    if (!HoldPicture(length))
        return false;
    // Moved last, because Slot, SlotTime and EmitSound measure from it.
    timeline_.SegmentStart += length;
    return true;
}

} // namespace ff
