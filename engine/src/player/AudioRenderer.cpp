/*
 * Feeds the sound device from the queue of decoded frames. Fill plays what is left in buffer_,
 * refills it through NextChunk and Convert, and passes the samples through Mix, which applies the
 * gain; then it sets the audio clock. Pausing and waiting for a picture go through FadeOut
 * instead. Serials tell positions apart: a frame whose serial is not the packet queue's current
 * one is dropped unheard. The gain and the partly played buffer carry over from one callback to
 * the next.
 */
#include "AudioRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace ff {

namespace {
constexpr int kRampMs = 20;
constexpr int kSilenceChunkBytes = 512;
constexpr int kPictureWaitMs = 2000; // of sound-device time
} // namespace

TAudioRenderer::TAudioRenderer(TPlaybackState& state, const TAudioFormat& format)
    : state_(state), format_(format) {
    // At 48000 Hz the step is 1/960, so a ramp from silence to full volume takes 960 sample
    // frames, 20 ms.
    gainStep_ = 1000.0f / (kRampMs * std::max(format_.SampleRate, 1));
}

TAudioRenderer::~TAudioRenderer() {
    av_channel_layout_uninit(&swrInLayout_);
}

void TAudioRenderer::Fill(uint8_t* out, int bytes) {
    // Taken before any waiting, because the clock set at the end must refer to the moment the
    // device asked.
    const int64_t callbackTime = NowUs();
    if (state_.Paused) {
        FadeOut(out, bytes, true);
        DropPassedWhilePaused();
        return;
    }
    if (WaitsForPicture(bytes)) {
        FadeOut(out, bytes, false); // the tail of the old position, no sound of the new one
        return;
    }
    sounding_ = true;
    // Waiting longer than half a buffer for a frame would starve the device.
    const int64_t deadline =
        callbackTime + int64_t(format_.HardwareBufferBytes) * 500000 / format_.BytesPerSecond;
    while (bytes > 0) {
        if (bufferIndex_ >= bufferSize_) {
            bufferIndex_ = 0;
            bufferSize_ = NextChunk(deadline);
            // No frame came in time: the rest is silence, counted as a gap unless the sound has
            // ended. The size goes back to 0 so that the clock sum below and the next refill start
            // from an empty buffer.
            if (bufferSize_ < 0) {
                if (!state_.AudioEnded())
                    ++state_.Stats.SoundGaps;
                std::memset(out, 0, bytes);
                bufferSize_ = 0;
                break;
            }
        }
        const int n = std::min(bytes, bufferSize_ - bufferIndex_);
        Mix(reinterpret_cast<int16_t*>(out), reinterpret_cast<const int16_t*>(buffer_.data() + bufferIndex_),
            n / 2, TargetGain());
        out += n;
        bytes -= n;
        bufferIndex_ += n;
    }
    if (bufferEndPts_ != kNoTime) {
        // The device holds about two buffers ahead of what plays now, plus what we have not yet given.
        const int64_t unplayed = 2 * int64_t(format_.HardwareBufferBytes) + (bufferSize_ - bufferIndex_);
        // With 192000 bytes a second, a buffer of 8192 and 2816 bytes left over, 19200 bytes are
        // unplayed, so the clock stands 100000 µs before the buffer's end.
        state_.AudioClock.SetAt(bufferEndPts_ - unplayed * 1000000 / format_.BytesPerSecond, bufferSerial_,
                                callbackTime);
    }
}

bool TAudioRenderer::WaitsForPicture(int bytes) {
    // At a new position the sound waits for its first picture: decoding that picture takes
    // longer than decoding sound, and starting without it would make it late from the start.
    // A picture that does not come (video that never decodes, no video at this spot while the
    // reader holds all the sound it may) must not keep the sound silent: it waits a while only.
    const int serial = state_.AudioPackets.Serial();
    if (!state_.HasVideo || state_.Shown().Serial == serial ||
        state_.VideoEndedSerial == state_.VideoPackets.Serial())
        return false;
    if (pictureWaitSerial_ != serial) {
        pictureWaitSerial_ = serial;
        pictureWaitBytes_ = 0;
    }
    // The limit is counted in silence given: 384000 bytes at 192000 a second. Once reached, the
    // count stays there, so this position does not go back to waiting.
    if (pictureWaitBytes_ >= int64_t(format_.BytesPerSecond) * kPictureWaitMs / 1000)
        return false;
    pictureWaitBytes_ += bytes;
    return true;
}

bool TAudioRenderer::Drain(std::chrono::microseconds wait) {
    const int size = NextChunk(NowUs() + wait.count());
    if (size <= 0)
        return false;
    // Mixed in place, as the result is discarded; the audio clock is not set here.
    Mix(reinterpret_cast<int16_t*>(buffer_.data()), reinterpret_cast<const int16_t*>(buffer_.data()),
        size / 2, TargetGain());
    return true;
}

int TAudioRenderer::NextChunk(int64_t deadline) {
    for (;;) {
        if (state_.Abort)
            return -1;
        TQueuedFrame* frame = state_.AudioFrames.Peek();
        if (!frame) {
            const int64_t left = deadline - NowUs();
            // A deadline of now, as FadeOut passes, takes a frame already queued but never waits.
            if (left <= 0)
                return -1;
            state_.AudioFrames.WaitReadable(std::chrono::microseconds(left));
            continue;
        }
        if (frame->Serial != state_.AudioPackets.Serial()) {
            state_.AudioFrames.Pop();
            continue;
        }
        // The frame belongs to its queue slot, so it is converted and its times are read before
        // Pop.
        const int size = Convert(*frame);
        bufferEndPts_ = frame->Pts == kNoTime ? kNoTime : frame->Pts + frame->Duration;
        bufferSerial_ = frame->Serial;
        state_.AudioFrames.Pop();
        if (size < 0) {
            buffer_.assign(kSilenceChunkBytes, 0); // an unconvertible frame plays as a short silence
            return kSilenceChunkBytes;
        }
        return size;
    }
}

int TAudioRenderer::Convert(const TQueuedFrame& queued) {
    const AVFrame& frame = *queued.Frame;
    AVChannelLayout inLayout{};
    if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame.ch_layout.nb_channels <= 0)
        av_channel_layout_default(&inLayout, std::max(frame.ch_layout.nb_channels, 1));
    else if (av_channel_layout_copy(&inLayout, &frame.ch_layout) < 0)
        return -1;

    // The resampler is rebuilt only when the input format changes, since it holds samples back
    // between frames.
    if (!swr_ || frame.format != swrInFormat_ || frame.sample_rate != swrInRate_ ||
        av_channel_layout_compare(&inLayout, &swrInLayout_) != 0) {
        AVChannelLayout outLayout{};
        av_channel_layout_default(&outLayout, format_.Channels);
        SwrContext* raw = nullptr;
        const int ret =
            swr_alloc_set_opts2(&raw, &outLayout, AV_SAMPLE_FMT_S16, format_.SampleRate, &inLayout,
                                static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
        // Owned before the result is checked, so a failed setup is freed too.
        swr_.reset(raw);
        av_channel_layout_uninit(&outLayout);
        if (ret < 0 || swr_init(swr_.get()) < 0) {
            swr_.reset();
            av_channel_layout_uninit(&inLayout);
            return -1;
        }
        av_channel_layout_uninit(&swrInLayout_);
        swrInLayout_ = inLayout;
        // The stored layout now owns any allocated channel map; clearing this one keeps the uninit
        // below from freeing it.
        inLayout = {};
        swrInFormat_ = frame.format;
        swrInRate_ = frame.sample_rate;
    }
    av_channel_layout_uninit(&inLayout);

    // Room for the samples held back plus this frame, with 256 spare: 1024 samples from 44100 to
    // 48000 Hz, nothing held back, give 1115 + 256 = 1371.
    const int outSamples =
        static_cast<int>(av_rescale_rnd(swr_get_delay(swr_.get(), swrInRate_) + frame.nb_samples,
                                        format_.SampleRate, swrInRate_, AV_ROUND_UP) +
                         256);
    const size_t needed = static_cast<size_t>(outSamples) * format_.Channels * 2;
    if (buffer_.size() < needed)
        buffer_.resize(needed);
    uint8_t* out = buffer_.data();
    const int converted = swr_convert(swr_.get(), &out, outSamples,
                                      const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples);
    if (converted < 0)
        return -1;
    return converted * format_.Channels * 2;
}

void TAudioRenderer::DropPassedWhilePaused() {
    const TScreenPosition shown = state_.Shown();
    bool dropped = false;
    while (TQueuedFrame* frame = state_.AudioFrames.Peek()) {
        const bool stale = frame->Serial != state_.AudioPackets.Serial();
        // A frame without a time is never taken as passed, so it stops the dropping.
        const bool passed = shown.Pts >= 0 && shown.Serial == frame->Serial && frame->Pts != kNoTime &&
                            frame->Pts + frame->Duration < shown.Pts;
        if (!stale && !passed)
            break;
        state_.AudioFrames.Pop();
        dropped = true;
    }
    // The converted rest comes before the dropped frames, so it is discarded as well.
    if (dropped)
        bufferIndex_ = bufferSize_;
}

void TAudioRenderer::FadeOut(uint8_t* out, int bytes, bool pull) {
    int done = 0;
    if (sounding_) {
        const int frameBytes = format_.Channels * 2;
        // From gain 0.5 at 48000 Hz stereo, about 480 sample frames or 1920 bytes, at most what
        // the callback asks for.
        const int rampBytes = std::min(bytes, static_cast<int>(std::ceil(gain_ / gainStep_)) * frameBytes);
        while (done < rampBytes) {
            if (bufferIndex_ >= bufferSize_) {
                bufferIndex_ = 0;
                // Without pull the queue is left alone, as it may already hold sound of the new
                // position.
                bufferSize_ = pull ? std::max(NextChunk(NowUs()), 0) : 0;
                if (bufferSize_ == 0)
                    break;
            }
            int n = std::min(rampBytes - done, bufferSize_ - bufferIndex_);
            // Only whole sample frames, or the channels would change places.
            n -= n % frameBytes;
            if (n <= 0)
                break;
            Mix(reinterpret_cast<int16_t*>(out + done),
                reinterpret_cast<const int16_t*>(buffer_.data() + bufferIndex_), n / 2, 0.0f);
            bufferIndex_ += n;
            done += n;
        }
        sounding_ = false;
    }
    std::memset(out + done, 0, bytes - done);
    gain_ = 0; // what follows fades in
}

float TAudioRenderer::TargetGain() const {
    // 128 is full volume, so 64 gives 0.5.
    return state_.Mute ? 0.0f : std::clamp(state_.Volume.load(), 0, 128) / 128.0f;
}

void TAudioRenderer::Mix(int16_t* out, const int16_t* in, int samples, float target) {
    const int channels = format_.Channels;
    int i = 0;
    while (i < samples && gain_ != target) {
        // min and max make the gain land exactly on the target, which the equality tests here rely
        // on. All channels of a sample frame share one gain.
        gain_ = gain_ < target ? std::min(target, gain_ + gainStep_) : std::max(target, gain_ - gainStep_);
        for (int c = 0; c < channels && i < samples; ++c, ++i)
            out[i] = static_cast<int16_t>(std::lround(in[i] * gain_));
    }
    if (i >= samples)
        return;
    if (gain_ == 1.0f) {
        if (out != in)
            std::memmove(out + i, in + i, static_cast<size_t>(samples - i) * 2);
    } else if (gain_ == 0.0f) {
        std::memset(out + i, 0, static_cast<size_t>(samples - i) * 2);
    } else {
        for (; i < samples; ++i)
            out[i] = static_cast<int16_t>(std::lround(in[i] * gain_));
    }
}

} // namespace ff
