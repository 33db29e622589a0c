#include "VideoRenderer.h"

#include <algorithm>
#include <cstdlib>

namespace ff {

namespace {
constexpr int64_t kReportInterval = 100000; // µs between position reports while playing
constexpr int64_t kPollWait = 10000;        // µs, waiting for pictures while playing
constexpr int64_t kIdleWait = 100000;       // µs, while paused (requests wake us earlier)
constexpr int64_t kSoundStartWait = 500000; // µs the first picture of a position waits for sound
constexpr int64_t kSoundStartPoll = 2000;   // µs
constexpr int64_t kLateDropPictures = 2;    // a picture is dropped when this many pictures late
constexpr int64_t kSoundAloneLead = 100000; // µs of sound before a first picture that plays alone
} // namespace

TVideoRenderer::TVideoRenderer(TPlaybackState& state, TScreenLink& screen, const TSessionEvents& events)
    : state_(state), screen_(screen), events_(events) {}

void TVideoRenderer::Run() {
    paused_ = state_.Paused;
    pausedAt_ = NowUs();
    while (!state_.Abort) {
        const int64_t now = NowUs();
        FollowPause(now);
        const int64_t wait = state_.HasVideo ? TickPictures(now) : TickSoundOnly(now);
        if (wait > 0)
            state_.RenderWake.WaitFor(std::chrono::microseconds(wait));
    }
}

void TVideoRenderer::FollowPause(int64_t now) {
    const bool paused = state_.Paused;
    if (paused == paused_)
        return;
    paused_ = paused;
    if (!paused) { // the picture on screen stays on for the rest of its time
        frameTimer_ += now - std::max(pausedAt_, lastShownAt_);
        if (last_.Pts != kNoTime) // frame steps moved the picture on while paused
            state_.WallClock.Set(last_.Pts, last_.Serial);
        return;
    }
    pausedAt_ = now;
    // Reports while playing come only every so often: the one after a pause names the picture
    // that stays on screen, which is the one a tag set now takes. At the end the end's own report
    // named it; another would undo the end mark that lets Play start again from the beginning.
    if (endReportedSerial_ != state_.VideoPackets.Serial())
        Report(now);
}

int64_t TVideoRenderer::TickPictures(int64_t now) {
    for (;;) {
        TQueuedFrame* frame = state_.VideoFrames.Peek();
        if (!frame) {
            if (state_.VideoEnded() && state_.StepRequests > 0 && !state_.Seeks.Pending()) {
                state_.StepRequests = 0; // nothing left to step to: the report says so
                Report(now);
            }
            if (!paused_)
                CheckEnd(now);
            return paused_ ? kIdleWait : kPollWait;
        }
        if (frame->Serial != state_.VideoPackets.Serial() || (state_.KeyFramesOnly && !frame->KeyFrame)) {
            state_.VideoFrames.Pop();
            continue;
        }
        const bool newPosition = frame->Serial != last_.Serial;

        if (paused_) {
            if (newPosition && waitSerial_ == frame->Serial && state_.StepRequests <= 0)
                return kIdleWait; // the position is the sound's until the picture's time
            if (!newPosition) {
                // A step after a seek steps from the seek's picture.
                if (state_.StepRequests <= 0 || state_.Seeks.Pending())
                    return kIdleWait;
                --state_.StepRequests;
            }
            Show(*frame, now);
            frameTimer_ = now;
            Report(now);
            return 0;
        }

        if (newPosition) {
            int64_t wait = 0;
            if (WaitsForItsTime(*frame, now, wait))
                return wait;
            frameTimer_ = now;
        }
        if (!newPosition && state_.SoundLeads() && !state_.FreeRun && soundSerial_ != last_.Serial) {
            // The sound of this position has not started yet: hold the first picture until it
            // does (for a while at most), then time the pictures from there, so both start together.
            if (state_.AudioClock.Get() == kNoTime && now - lastShownAt_ < kSoundStartWait)
                return kSoundStartPoll;
            soundSerial_ = last_.Serial;
            if (last_.Pts != kNoTime)
                state_.VideoClock.Set(last_.Pts, last_.Serial);
            frameTimer_ = now;
        }
        if (!state_.FreeRun) {
            const TShownPicture picture{frame->Pts, frame->Duration, frame->Serial};
            const int64_t video = state_.VideoClock.Get();
            const int64_t master = state_.MasterClock();
            const int64_t delay =
                TargetDelay(PictureDuration(last_, picture, state_.MaxFrameDuration),
                            video == kNoTime || master == kNoTime ? kNoTime : video - master);
            if (now < frameTimer_ + delay)
                return frameTimer_ + delay - now;
            frameTimer_ += delay;
            if (delay > 0 && now - frameTimer_ > kSyncThresholdMax)
                frameTimer_ = now; // far behind: start timing afresh instead of rushing
            // Behind the clock with the next picture already overdue: skip this one. A picture
            // only one picture late (a thread woken late on a busy machine) is still shown; the
            // ones after it catch up.
            const TQueuedFrame* next = state_.VideoFrames.PeekNext();
            if (next && next->Serial == frame->Serial &&
                now > frameTimer_ + kLateDropPictures *
                                        PictureDuration(picture, {next->Pts, next->Duration, next->Serial},
                                                        state_.MaxFrameDuration)) {
                if (frame->Pts != kNoTime)
                    state_.VideoClock.Set(frame->Pts, frame->Serial);
                last_ = picture;
                ++state_.Stats.Dropped;
                state_.VideoFrames.Pop();
                continue;
            }
        }
        Show(*frame, now);
        if (newPosition || now - lastReportAt_ >= kReportInterval)
            Report(now);
        return 0;
    }
}

bool TVideoRenderer::WaitsForItsTime(const TQueuedFrame& first, int64_t now, int64_t& wait) {
    if (!state_.SoundLeads() || state_.FreeRun || first.Pts == kNoTime)
        return false;
    if (waitSerial_ != first.Serial) {
        const TSoundStart sound = state_.SoundStart();
        if (sound.Serial != first.Serial || sound.Pts == kNoTime || first.Pts - sound.Pts <= kSoundAloneLead)
            return false;
        waitSerial_ = first.Serial;
        // The sound waits for the position's first shown picture: this one lets it start.
        state_.SetShown({std::max<int64_t>(sound.Pts, 0), -1, first.Serial});
        Report(now);
    }
    const int64_t sound = state_.AudioClock.Get();
    if (sound == kNoTime) {
        wait = kSoundStartPoll;
        return true;
    }
    if (sound >= first.Pts)
        return false;
    if (now - lastReportAt_ >= kReportInterval) {
        state_.SetShown({std::max<int64_t>(sound, 0), -1, first.Serial});
        Report(now);
    }
    wait = std::min(first.Pts - sound, kPollWait);
    return true;
}

int64_t TVideoRenderer::TickSoundOnly(int64_t now) {
    if (reportedSerial_ < 0) { // opened: the position is the start
        state_.SetShown({0, -1, state_.AudioPackets.Serial()});
        reportedSerial_ = state_.AudioPackets.Serial();
        Report(now);
    }
    if (paused_)
        return kIdleWait;
    const int64_t pts = state_.AudioClock.Get();
    const int serial = state_.AudioClock.Serial();
    if (pts != kNoTime && (serial != reportedSerial_ || now - lastReportAt_ >= kReportInterval)) {
        state_.SetShown({std::max<int64_t>(pts, 0), -1, serial});
        reportedSerial_ = serial;
        Report(now);
    }
    CheckEnd(now);
    return kPollWait;
}

void TVideoRenderer::Show(TQueuedFrame& frame, int64_t now) {
    if (frame.Pts != kNoTime) {
        state_.VideoClock.Set(frame.Pts, frame.Serial);
        // The wall clock starts with a position's first picture and, while the sound leads,
        // keeps its time, so the pictures go on in step when the sound ends first.
        const int64_t sound = state_.SoundLeads() ? state_.AudioClock.Get() : kNoTime;
        if (sound != kNoTime)
            state_.WallClock.Set(sound, frame.Serial);
        else if (frame.Serial != last_.Serial)
            state_.WallClock.Set(frame.Pts, frame.Serial);
    }
    int width = 0;
    int height = 0;
    screen_.Size(width, height);
    if (const TRGBImage* image = scaler_.Scale(*frame.Frame, width, height))
        screen_.Present(*image);
    ++state_.Stats.Shown;
    if (state_.SoundLeads() && !state_.FreeRun && frame.Pts != kNoTime) {
        const int64_t audio = state_.AudioClock.Get();
        if (audio != kNoTime) {
            const int64_t drift = std::llabs(frame.Pts - audio);
            if (drift > state_.Stats.MaxDrift)
                state_.Stats.MaxDrift = drift;
            state_.Stats.LastDrift = drift;
        }
    }
    last_ = {frame.Pts, frame.Duration, frame.Serial};
    state_.SetShown({frame.Pts == kNoTime ? -1 : frame.Pts, frame.Pos, frame.Serial});
    lastShownAt_ = now;
    state_.VideoFrames.Pop();
}

void TVideoRenderer::Report(int64_t now) {
    lastReportAt_ = now;
    if (events_.Position) {
        const TScreenPosition shown = state_.Shown();
        events_.Position(shown.Pts, shown.Pos);
    }
}

void TVideoRenderer::CheckEnd(int64_t now) {
    const int serial = state_.VideoPackets.Serial();
    if (endReportedSerial_ == serial)
        return;
    if ((state_.HasVideo && !state_.VideoEnded()) || (state_.HasAudio && !state_.AudioEnded()))
        return;
    endReportedSerial_ = serial;
    Report(now);
    if (events_.State)
        events_.State(TPlayState::psEnd);
}

} // namespace ff
