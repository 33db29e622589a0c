#include "FramePumps.h"

#include "CatchUp.h"
#include "SyncRules.h"

#include <algorithm>
#include <cstdlib>

namespace ff {

namespace {

constexpr int64_t kFallbackFrameDuration = 40000; // µs, when neither rate nor duration is known

int64_t FrameTime(const AVFrame& frame, const TStreamTiming& timing) {
    if (frame.best_effort_timestamp == AV_NOPTS_VALUE)
        return kNoTime;
    // With a time base of 1/90000 and a StartTime of 500000, the timestamp 180000 becomes 2000000
    // - 500000 = 1500000 µs.
    return av_rescale_q(frame.best_effort_timestamp, timing.TimeBase, AV_TIME_BASE_Q) - timing.StartTime;
}

// A known frame rate wins over the packet's own duration: 25/1 gives 40000 µs. The result is never
// zero, because the last resort is a fixed value.
int64_t FrameDuration(const AVFrame& frame, const TStreamTiming& timing) {
    if (timing.FrameRate.num > 0 && timing.FrameRate.den > 0)
        return av_rescale_q(1, av_inv_q(timing.FrameRate), AV_TIME_BASE_Q);
    if (frame.pkt_duration > 0)
        return av_rescale_q(frame.pkt_duration, timing.TimeBase, AV_TIME_BASE_Q);
    return kFallbackFrameDuration;
}

// Queues `frame` (its data moves into the slot); false once the session aborts.
bool Queue(TFrameQueue& queue, AVFrame* frame, int serial, int64_t pts, int64_t duration, bool key) {
    // The consumer can't see this slot until Push raises the count, so its fields are filled
    // without the lock.
    TQueuedFrame* slot = queue.PeekWritable();
    if (!slot)
        return false;
    slot->Serial = serial;
    slot->Pts = pts;
    slot->Duration = duration;
    slot->Pos = frame->pkt_pos;
    slot->KeyFrame = key;
    // Moving leaves `frame` empty, ready for the next Decode call.
    av_frame_move_ref(slot->Frame.get(), frame);
    queue.Push();
    return true;
}

// How late a picture comes against the clock the pictures follow, in µs; kNoTime while there is
// none to go by (free run, only key frames, its position not on screen yet).
int64_t Lateness(const TPlaybackState& state, int64_t pts, int serial) {
    if (state.FreeRun || state.KeyFramesOnly || pts == kNoTime)
        return kNoTime;
    if (serial != state.VideoPackets.Serial() || state.Shown().Serial != serial)
        return kNoTime;
    const int64_t master = state.MasterClock();
    if (master == kNoTime || std::llabs(master - pts) >= kNoSyncThreshold)
        return kNoTime;
    return master - pts;
}

// How many pictures of `duration` µs lie between two decoded one after another: those the
// decoder passed over. A gap beyond any drift is a timestamp jump, not pictures.
int64_t PicturesBetween(int64_t previous, int64_t pts, int64_t duration) {
    if (previous == kNoTime || pts == kNoTime || duration <= 0 || pts - previous >= kNoSyncThreshold)
        return 0;
    return std::max<int64_t>((pts - previous + duration / 2) / duration - 1, 0);
}

// Packets the codec may still hold when it stops passing over pictures: frames decoded before
// then may come out after it, with gaps before them.
constexpr int64_t kCodecDelayPackets = 16;

} // namespace

void RunVideoPump(TStreamDecoder& decoder, TPlaybackState& state, const TStreamTiming& timing,
                  const TDecodedHook& onDecoded) {
    FramePtr frame = MakeFrame();
    FramePtr held = MakeFrame(); // the last picture before an exact seek's target
    if (!frame || !held)
        return;
    struct {
        bool Valid = false;
        int64_t Pts = kNoTime;
        int64_t Duration = 0;
        bool Key = false;
    } heldInfo;
    int currentSerial = -1;
    int64_t nextPts = kNoTime;
    int64_t lastPts = kNoTime; // of the last picture decoded at this serial
    TDecodeCatchUp catchUp;
    bool catchingUp = false;
    int64_t sentWhenCaughtUp = -kCodecDelayPackets;
    for (;;) {
        int serial = 0;
        int64_t seekTarget = kNoTime;
        const auto result = decoder.Decode(frame.get(), serial, seekTarget);
        if (result == TStreamDecoder::TResult::Aborted)
            return;
        if (serial != currentSerial) {
            currentSerial = serial;
            nextPts = kNoTime;
            lastPts = kNoTime;
            heldInfo.Valid = false;
            av_frame_unref(held.get());
            catchUp.Reset();
            catchingUp = false;
            sentWhenCaughtUp = decoder.Sent() - kCodecDelayPackets;
        }
        if (result == TStreamDecoder::TResult::Ended) {
            if (heldInfo.Valid &&
                !Queue(state.VideoFrames, held.get(), serial, heldInfo.Pts, heldInfo.Duration, heldInfo.Key))
                return;
            heldInfo.Valid = false;
            state.VideoEndedSerial = serial;
            state.RenderWake.Notify();
            continue;
        }

        int64_t pts = FrameTime(*frame, timing);
        if (pts == kNoTime)
            pts = nextPts; // streams without timestamps: count on from the last picture
        const int64_t duration = FrameDuration(*frame, timing);
        nextPts = pts == kNoTime ? kNoTime : pts + duration;
        const bool key = IsKeyFrame(*frame);
        if (onDecoded)
            onDecoded(pts);
        ++state.Stats.Decoded;
        if ((frame->flags & AV_FRAME_FLAG_CORRUPT) || frame->decode_error_flags)
            ++state.Stats.Damaged;
        state.Stats.Skipped += PicturesBetween(lastPts, pts, duration);
        if (pts != kNoTime)
            lastPts = pts;

        TCatchUpStep step = TCatchUpStep::DecodeAll;
        if (state.Paused) // while paused every picture is decoded, for frame steps
            catchUp.Reset();
        else
            step = catchUp.After(Lateness(state, pts, serial));
        if (catchingUp && step == TCatchUpStep::DecodeAll)
            sentWhenCaughtUp = decoder.Sent();
        catchingUp = step != TCatchUpStep::DecodeAll;
        decoder.SetSkipNonRef(catchingUp);
        if (step == TCatchUpStep::SkipToKeyFrame)
            decoder.SkipToKeyFrame();
        // While pictures may be passed over, and until this one after, a pause decodes them
        // again, so that frame steps see every picture.
        if (catchingUp || decoder.Sent() - sentWhenCaughtUp < kCodecDelayPackets)
            state.SetSkippedBefore({INT64_MAX, -1, serial});
        else if (state.SkippedBefore().Pts == INT64_MAX && pts != kNoTime)
            state.SetSkippedBefore({pts, frame->pkt_pos, serial});

        if (state.KeyFramesOnly && !key) {
            av_frame_unref(frame.get());
            continue;
        }
        if (seekTarget != kNoTime && pts != kNoTime && pts + duration <= seekTarget) {
            av_frame_unref(held.get());
            av_frame_move_ref(held.get(), frame.get());
            heldInfo = {true, pts, duration, key};
            continue;
        }
        heldInfo.Valid = false;
        av_frame_unref(held.get());
        if (!Queue(state.VideoFrames, frame.get(), serial, pts, duration, key))
            return;
        state.RenderWake.Notify();
    }
}

void RunAudioPump(TStreamDecoder& decoder, TPlaybackState& state, const TStreamTiming& timing) {
    FramePtr frame = MakeFrame();
    if (!frame)
        return;
    int currentSerial = -1;
    int64_t nextPts = kNoTime;
    int startedSerial = -1; // the position whose first frame is queued
    for (;;) {
        int serial = 0;
        int64_t seekTarget = kNoTime;
        const auto result = decoder.Decode(frame.get(), serial, seekTarget);
        if (result == TStreamDecoder::TResult::Aborted)
            return;
        if (serial != currentSerial) {
            currentSerial = serial;
            nextPts = kNoTime;
        }
        if (result == TStreamDecoder::TResult::Ended) {
            state.AudioEndedSerial = serial;
            state.RenderWake.Notify();
            continue;
        }
        // Also keeps a zero sample rate out of the division below.
        if (frame->sample_rate <= 0 || frame->nb_samples <= 0) {
            av_frame_unref(frame.get());
            continue;
        }
        int64_t pts = FrameTime(*frame, timing);
        if (pts == kNoTime)
            pts = nextPts;
        // 1024 samples at 48000 Hz last 21333 µs.
        const int64_t duration = av_rescale(frame->nb_samples, AV_TIME_BASE, frame->sample_rate);
        nextPts = pts == kNoTime ? kNoTime : pts + duration;
        if (seekTarget != kNoTime && pts != kNoTime && pts + duration <= seekTarget) {
            av_frame_unref(frame.get());
            continue;
        }
        if (!Queue(state.AudioFrames, frame.get(), serial, pts, duration, true))
            return;
        // Published once per serial, and only after the first frame is in the ring. Its time may
        // still be kNoTime.
        if (serial != startedSerial) {
            startedSerial = serial;
            state.SetSoundStart({serial, pts});
        }
    }
}

} // namespace ff
