// The preview player (IFFPlayer). Each Open starts a playback session on threads of its own;
// Close stops it and, unless asked to wait, lets it wind down in the background (it is joined
// on a later Open or Close, or when the player is destroyed); either way the screen is no longer
// used once Close returns.
//
// Events: sessions report through this player, which posts them through its event gate. Each
// Open and Close starts a new generation; an event of an older generation is dropped when it is
// delivered, so a closed file never reports into the next one.
//
// Threads: every public call comes from the program's (GUI) thread and returns at once, except
// Close(true), Seek with wait, and the destructor, which wait for the player's threads.
#pragma once

#include "EventGate.h"
#include "FFEngine.h"
#include "OpenFileFacts.h"
#include "PlaybackSession.h"

#include <atomic>
#include <memory>
#include <vector>

namespace ff {

struct TPlayStatsSnapshot {
    int64_t Decoded = 0;
    int64_t Damaged = 0;
    int64_t Skipped = 0;
    int64_t Shown = 0;
    int64_t Dropped = 0;
    int64_t MaxDrift = 0;  // µs
    int64_t LastDrift = 0; // µs
    int64_t SoundGaps = 0;
};

class TPlayer final : public IFFPlayer {
public:
    // options: how sessions play (StartPaused is taken from each Open).
    explicit TPlayer(IFFPlayerEvents* events, const TSessionOptions& options = {});
    ~TPlayer() override;

    bool Open(const std::string& fileName, IVideoSink* screen, bool startPaused) override;
    void Close(bool wait) override;
    void Pause() override;
    void Resume() override;
    void TogglePause() override;
    bool Paused() override;
    void StepFrame() override;
    void SetKeyFramesOnly(bool on) override;
    void Seek(int flags, bool wait, int64_t target) override;
    int64_t CurrentPTS() override;
    std::string FileName() override;
    int FrameWidth() override;
    int FrameHeight() override;
    IFFDecoder& Decoder() override;
    void SetAudioVolume(int volume) override;
    int AudioVolume() override;
    void SetMute(bool mute) override;
    bool Mute() override;

    // Figures of the current playback, for the check program.
    TPlayStatsSnapshot Stats() const;
    std::string LastErrMsg() override;

private:
    TSessionEvents MakeSessionEvents(uint64_t generation);
    void Post(uint64_t generation, std::function<void(IFFPlayerEvents&)> event);
    void PostState(TPlayState state);
    void StopSession(bool wait);
    void JoinFinished();

    IFFPlayerEvents* const events_;
    const TSessionOptions options_;
    std::unique_ptr<TPlaybackSession> session_;
    std::vector<std::unique_ptr<TPlaybackSession>> closing_; // stopped, winding down
    std::atomic<uint64_t> generation_{0};
    TOpenFileFacts facts_;
    std::string fileName_;
    std::atomic<int> frameWidth_{0}; // pixels, set by the session when the file has opened
    std::atomic<int> frameHeight_{0};
    int volume_ = 128;
    bool mute_ = false;
    bool keyFramesOnly_ = false;
    TEventGate gate_;
};

} // namespace ff
