// Opening a file for playback: the container, the video and sound streams we play and their
// opened decoders, and the facts the player reports (duration, start time, picture size).
// Blocking I/O gives up as soon as `abort` turns true.
//
// Threads: made and used by the playback session's reader thread.
#pragma once

#include "FFEngine.h"
#include "FFPtr.h"
#include "PictureTurn.h"

#include <atomic>
#include <string>

namespace ff {

struct TMediaInput {
    FormatInputPtr Format;
    int VideoIndex = -1; // -1 without video
    int AudioIndex = -1; // -1 without sound
    CodecContextPtr VideoCodec;
    CodecContextPtr AudioCodec;
    int64_t StartTime = 0; // µs, the container's start; subtracted from every time we report
    // µs; negative when the file tells none, or when it is an elementary stream without
    // timestamps (its duration would be a guess from the bit rate and time seeks cannot work).
    int64_t Duration = -1;
    AVRational FrameRate{0, 1};   // of the video, {0,1} when unknown
    int64_t MaxFrameDuration = 0; // µs; a longer gap between pictures is a timestamp jump
    int Width = 0;                // pixels of the video's pictures as shown (square samples, upright)
    int Height = 0;
    TPictureTurn Turn; // what shows the pictures upright

    AVStream* VideoStream() const { return VideoIndex >= 0 ? Format->streams[VideoIndex] : nullptr; }
    AVStream* AudioStream() const { return AudioIndex >= 0 ? Format->streams[AudioIndex] : nullptr; }
};

// Opens `fileName` and the decoders of its best video and sound streams. False with `error`
// when the file cannot be read or has neither a video nor a sound stream we can decode.
bool OpenMediaInput(const std::string& fileName, const std::atomic<bool>& abort, TMediaInput& input,
                    std::string& error);

// Drops the sound stream (no device to play it on).
void DropAudio(TMediaInput& input);

} // namespace ff
