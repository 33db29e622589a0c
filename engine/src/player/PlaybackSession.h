// One open file being played: its reader thread opens the file, starts the decoder threads, the
// render thread and the sound device, then reads packets until the session is stopped; on its
// way out it stops and joins the others. A player makes one session per Open and lets a closed
// one wind down in the background.
//
// An exception on any of its threads (no memory, no thread to be had) ends the playback, not
// the program: a session still opening reports OpenFailed, a playing one pauses and reports its
// end; Error() tells why.
//
// Threads: the public calls come from the player's (GUI) thread; events are raised on the
// session's threads. Stop() returns at once, after which the screen is no longer used; the
// destructor stops and joins.
#pragma once

#include "PlaybackState.h"
#include "ScreenLink.h"
#include "SessionEvents.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace ff {

struct TSessionOptions {
    bool StartPaused = false;
    bool FreeRun = false;       // no clock: pictures and sound as fast as they decode
    bool UseSoundDevice = true; // false: no sound, the pictures keep their own time
    // Test hook: called on the video decoder thread with the time (µs) of each decoded picture;
    // a hook that takes its time stands for a slower machine.
    std::function<void(int64_t pts)> OnPictureDecoded;
};

class TPlaybackSession {
public:
    TPlaybackSession(std::string fileName, IVideoSink* sink, const TSessionOptions& options,
                     TSessionEvents events);
    ~TPlaybackSession();
    TPlaybackSession(const TPlaybackSession&) = delete;
    TPlaybackSession& operator=(const TPlaybackSession&) = delete;

    void Start();
    void Stop();
    void Join();
    bool Opening() const { return opening_.load(); }   // until Opened or OpenFailed
    bool Finished() const { return finished_.load(); } // every thread has ended

    void SetPaused(bool paused);
    bool Paused() const { return state_.Paused.load(); }
    void Step();
    void SetKeyFramesOnly(bool on);
    void Seek(int flags, int64_t target, bool wait);
    TScreenPosition Shown() const { return state_.Shown(); }
    void SetVolume(int volume) { state_.Volume = volume; }
    void SetMute(bool mute) { state_.Mute = mute; }
    const TPlayStats& Stats() const { return state_.Stats; }
    // Why the file did not open or the playback stopped by itself; empty otherwise.
    std::string Error() const;

private:
    void Run();
    // Opens the file, starts the other threads and reads packets until the session halts.
    void Play();
    // Aborts every wait of the session's threads.
    void Halt();
    // Runs a thread's work; an exception halts the session with its reason. False when it threw.
    template <typename TWork> bool Guarded(TWork work) noexcept;
    void Fail(std::string reason) noexcept;

    const std::string fileName_;
    TScreenLink screen_;
    const TSessionOptions options_;
    const TSessionEvents events_;
    TPlaybackState state_;
    mutable std::mutex errorMutex_;
    std::string error_;
    std::atomic<bool> failed_{false};
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> opening_{true};
    std::atomic<bool> finished_{false};
    std::thread reader_;
};

} // namespace ff
