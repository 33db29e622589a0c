// What the threads of one open file share: the requests of the GUI thread (pause, step,
// key-frames-only, volume), the packet and frame queues, the clocks, the shown picture and the
// figures the check program reads. Owned by the playback session, which outlives its threads.
//
// Threads: the atomics are written by the GUI thread (requests) or by the one thread named at
// each field and read anywhere; the queues and clocks lock for themselves.
#pragma once

#include "Clock.h"
#include "FrameQueue.h"
#include "PacketQueue.h"
#include "SeekRequests.h"
#include "WakeSignal.h"

#include <atomic>
#include <mutex>

namespace ff {

// The decoder runs ahead of the screen by this many pictures at most (0.4 s at 30 fps), and by
// what fits in the byte budget (ten 4K pictures): a lead that rides out a busy spell of the machine.
constexpr int kVideoFrameSlots = 12;
constexpr int64_t kVideoFrameBytes = 128 * 1024 * 1024;
constexpr int kAudioFrameSlots = 9;

// Counters of one playback for the check program and the benchmark.
struct TPlayStats {
    std::atomic<int64_t> Decoded{0}; // pictures the video decoder gave
    std::atomic<int64_t> Damaged{0}; // of those, the ones it marked damaged or patched up
    // Pictures never decoded, counted from the gaps between the decoded ones: passed over to
    // catch up with the clock, or left out while only key frames are wanted.
    std::atomic<int64_t> Skipped{0};
    std::atomic<int64_t> Shown{0};     // pictures presented to the screen
    std::atomic<int64_t> Dropped{0};   // pictures decoded but not shown for being late
    std::atomic<int64_t> MaxDrift{0};  // µs, largest |picture pts - audio clock| when presented
    std::atomic<int64_t> LastDrift{0}; // µs, the same for the picture presented last
    std::atomic<int64_t> SoundGaps{0}; // times the sound device ran out of sound while playing
};

// Where the shown picture is. Both packet queues are flushed together on a seek, so their serials
// agree and Serial tells the position for sound too.
struct TScreenPosition {
    int64_t Pts = -1; // µs from the media start, -1 unknown
    int64_t Pos = -1; // byte offset, -1 unknown
    int Serial = 0;
};

// A value set by one thread and read whole by others.
template <typename T> class TLocked {
public:
    T Get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void Set(const T& value) {
        std::lock_guard lock(mutex_);
        value_ = value;
    }

private:
    mutable std::mutex mutex_;
    T value_{};
};

// The first sound of a position (after opening or a seek).
struct TSoundStart {
    int Serial = -1;
    int64_t Pts = kNoTime; // µs from the media start
};

struct TPlaybackState {
    TPlaybackState(bool startPaused, bool freeRun) : FreeRun(freeRun), Paused(startPaused) {}

    // Pictures follow one another without waiting and sound is consumed as fast as it decodes.
    const bool FreeRun;

    std::atomic<bool> Abort{false};
    std::atomic<bool> Paused;
    std::atomic<int> StepRequests{0};
    std::atomic<bool> KeyFramesOnly{false};
    std::atomic<int> Volume{128}; // 0..128
    std::atomic<bool> Mute{false};
    // Set before the threads start.
    std::atomic<bool> HasVideo{false};
    std::atomic<bool> HasAudio{false};     // sound is decoded (played on a device or drained)
    std::atomic<bool> AudioMaster{false};  // sound plays on a device: its clock leads
    int64_t MaxFrameDuration = 3600000000; // µs; longer gaps between pictures are timestamp jumps

    TPacketQueue VideoPackets;
    TPacketQueue AudioPackets;
    TFrameQueue VideoFrames{kVideoFrameSlots, kVideoFrameBytes};
    TFrameQueue AudioFrames{kAudioFrameSlots};
    TClock AudioClock{&AudioPackets.SerialRef()}; // set by the sound callback
    TClock VideoClock{&VideoPackets.SerialRef()}; // set by the render thread
    // Without sound the pictures follow this one: from a position's first picture it runs on
    // with the system's clock; while the sound leads, it is kept at the sound's time, so that the
    // pictures go on in step when the sound ends first. Set by the render thread.
    TClock WallClock{&VideoPackets.SerialRef()};
    TSeekRequests Seeks;
    TWakeSignal ReaderWake; // room in the queues, a seek, the end
    TWakeSignal RenderWake; // a new picture or a request for the render thread

    // The serial whose last frame each decoder thread has queued: the end of the stream there.
    std::atomic<int> VideoEndedSerial{0};
    std::atomic<int> AudioEndedSerial{0};

    TPlayStats Stats;

    // The picture on screen, set by the render thread.
    TScreenPosition Shown() const { return shown_.Get(); }
    void SetShown(const TScreenPosition& shown) { shown_.Set(shown); }

    // Set by the sound's decoder thread when it queues the first frame of a position.
    TSoundStart SoundStart() const { return soundStart_.Get(); }
    void SetSoundStart(const TSoundStart& start) { soundStart_.Set(start); }

    // The sound has played to its end at the current position.
    bool AudioEnded() const {
        return AudioEndedSerial.load() == AudioPackets.Serial() && AudioFrames.Remaining() == 0;
    }
    bool VideoEnded() const {
        return VideoEndedSerial.load() == VideoPackets.Serial() && VideoFrames.Remaining() == 0;
    }
    // The sound's clock leads while sound plays on a device and has not ended.
    bool SoundLeads() const { return AudioMaster.load() && !AudioEnded(); }
    // The clock the pictures follow: the sound's while it leads, else the wall clock.
    int64_t MasterClock() const { return SoundLeads() ? AudioClock.Get() : WallClock.Get(); }

    // Pictures up to this one may lack some that were passed over to catch up (Pts INT64_MAX:
    // the decoder may still be passing over; -1 none). Set by the video decoder thread; a pause
    // before it is shown decodes them again, so that frame steps show every picture.
    TScreenPosition SkippedBefore() const { return skippedBefore_.Get(); }
    void SetSkippedBefore(const TScreenPosition& picture) { skippedBefore_.Set(picture); }

private:
    TLocked<TScreenPosition> shown_;
    TLocked<TSoundStart> soundStart_;
    TLocked<TScreenPosition> skippedBefore_;
};

} // namespace ff
