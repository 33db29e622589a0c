// Turns decoded sound frames into the device's 16-bit samples: resampling, the volume (with a
// short ramp on every change, so volume, mute, pause and resume never click) and the audio
// clock, which it sets to the time of the sample the device plays now. While paused it gives
// silence and drops sound that the shown picture has already passed (frame stepping moves the
// picture on).
//
// Threads: Fill runs on SDL's audio thread; Drain on the free-run drain thread. Never both.
#pragma once

#include "AudioOutput.h"
#include "FFPtr.h"
#include "PlaybackState.h"

#include <chrono>
#include <vector>

namespace ff {

class TAudioRenderer {
public:
    TAudioRenderer(TPlaybackState& state, const TAudioFormat& format);
    ~TAudioRenderer();
    TAudioRenderer(const TAudioRenderer&) = delete;
    TAudioRenderer& operator=(const TAudioRenderer&) = delete;

    // The sound callback: `bytes` bytes of interleaved samples into `out`.
    void Fill(uint8_t* out, int bytes);
    // Free-run: converts the next frame at full speed (waiting at most `wait` for one) and
    // discards it. False when no frame came.
    bool Drain(std::chrono::microseconds wait);

private:
    // Converts the next frame into buffer_; its size in bytes, or -1 for silence. Waits for a
    // frame until `deadline` (µs, monotonic).
    int NextChunk(int64_t deadline);
    // True while the sound of the current position still waits for its first picture; `bytes`
    // is the silence given meanwhile.
    bool WaitsForPicture(int bytes);
    int Convert(const TQueuedFrame& frame);
    void DropPassedWhilePaused();
    // Fades out over one ramp what is left of the converted buffer, and when `pull` of the
    // frames after it, then silence.
    void FadeOut(uint8_t* out, int bytes, bool pull);
    float TargetGain() const;
    // Copies with the gain applied, moving the gain towards `target` sample by sample.
    void Mix(int16_t* out, const int16_t* in, int samples, float target);

    TPlaybackState& state_;
    TAudioFormat format_;
    SwrPtr swr_;
    AVChannelLayout swrInLayout_{};
    int swrInFormat_ = -1;
    int swrInRate_ = 0;
    std::vector<uint8_t> buffer_;
    int bufferSize_ = 0;             // bytes converted
    int bufferIndex_ = 0;            // bytes already played
    int64_t bufferEndPts_ = kNoTime; // µs media time just after the buffer's last sample
    int bufferSerial_ = -1;
    int pictureWaitSerial_ = -1;
    int64_t pictureWaitBytes_ = 0; // of silence given at pictureWaitSerial_
    bool sounding_ = false; // the last callback played sound: a pause fades it out
    float gain_ = 0;        // current volume, 0..1; sound starts from silence
    float gainStep_;        // largest change per sample frame
};

} // namespace ff
