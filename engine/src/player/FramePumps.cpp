/*
 * Each loop takes decoded frames from its decoder, works out their time and duration in µs,
 * filters out those not wanted, and moves the rest into the frame ring through Queue, which blocks
 * while the ring is full. The serial that Decode returns ties a frame to a position, so the
 * counted-on time is reset when it changes. The video loop also wakes the renderer and can hold
 * one picture back; the audio loop publishes where the sound of a position starts. An abort seen
 * by the decoder or the ring ends a loop, while the end of a stream does not, as a seek may
 * follow.
 */
#include "FramePumps.h"

#include "SyncRules.h"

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

bool IsKeyFrame(const AVFrame& frame) {
#ifdef AV_FRAME_FLAG_KEY
    return frame.flags & AV_FRAME_FLAG_KEY;
#else
    return frame.key_frame;
#endif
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

// A picture whose whole time on screen has passed by the audio clock, while more are waiting,
// is too late to be shown. The first picture of a position is always shown.
bool LateForAudio(const TPlaybackState& state, int64_t pts, int64_t duration, int serial) {
    if (state.FreeRun || !state.SoundLeads() || state.Paused || pts == kNoTime)
        return false;
    // A picture is kept when its serial is outdated, when no packets wait behind it, or when
    // nothing of its serial has been shown yet.
    if (serial != state.VideoPackets.Serial() || state.VideoPackets.Count() == 0 ||
        state.Shown().Serial != serial)
        return false;
    const int64_t master = state.MasterClock();
    if (master == kNoTime)
        return false;
    // A picture at 1000000 lasting 40000 with the clock at 1050000 gives -10000, so it is late. A
    // lag of kNoSyncThreshold or more is not treated as lateness, and the picture stays.
    const int64_t diff = pts + duration - master;
    return diff < 0 && std::llabs(diff) < kNoSyncThreshold;
}

} // namespace

void RunVideoPump(TStreamDecoder& decoder, TPlaybackState& state, const TStreamTiming& timing) {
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
    for (;;) {
        int serial = 0;
        int64_t seekTarget = kNoTime;
        const auto result = decoder.Decode(frame.get(), serial, seekTarget);
        if (result == TStreamDecoder::TResult::Aborted)
            return;
        // The held picture and the counted time belong to the old position; kept, they would leak
        // into the new one.
        if (serial != currentSerial) {
            currentSerial = serial;
            nextPts = kNoTime;
            heldInfo.Valid = false;
            av_frame_unref(held.get());
        }
        if (result == TStreamDecoder::TResult::Ended) {
            // The stream ended before the seek target was reached, so the held picture is queued
            // after all. This comes before VideoEndedSerial is set, so that whoever sees the end
            // finds the picture already in the ring.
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
        // Counted on before any filter below, so that skipped pictures still advance the time of
        // those without timestamps.
        nextPts = pts == kNoTime ? kNoTime : pts + duration;
        const bool key = IsKeyFrame(*frame);

        if (state.KeyFramesOnly && !key) {
            av_frame_unref(frame.get());
            continue;
        }
        // For a target of 1000000, a picture at 960000 lasting 40000 ends exactly there and is
        // held; the next one, at 1000000, is queued. Pictures without a known time are not held
        // back.
        if (seekTarget != kNoTime && pts != kNoTime && pts + duration <= seekTarget) {
            // av_frame_move_ref overwrites its destination without freeing it, so the older held
            // picture must be released first.
            av_frame_unref(held.get());
            av_frame_move_ref(held.get(), frame.get());
            heldInfo = {true, pts, duration, key};
            continue;
        }
        // A picture at or past the target has arrived, so the held one is no longer needed at the
        // end of the stream.
        heldInfo.Valid = false;
        av_frame_unref(held.get());
        if (LateForAudio(state, pts, duration, serial)) {
            ++state.Stats.Dropped;
            av_frame_unref(frame.get());
            continue;
        }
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
