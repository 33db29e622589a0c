/*
 * Turns the program's player calls into work for one current playback session, and that session's
 * callbacks into events for the program. Opening a file retires the running session, raises the
 * generation and builds a new session whose callbacks carry that number, so what they post can be
 * told from another file's events. Volume, mute and the key-frames-only choice are kept here as
 * well as passed on, so they carry over from file to file.
 */
#include "Player.h"

#include "ComponentMakers.h"

#include <algorithm>

namespace ff {

std::unique_ptr<IFFPlayer> MakePlayer(IFFPlayerEvents* events) {
    return std::make_unique<TPlayer>(events);
}

TPlayer::TPlayer(IFFPlayerEvents* events, const TSessionOptions& options)
    : events_(events), options_(options) {}

TPlayer::~TPlayer() {
    gate_.Close();
    ++generation_;
    if (session_)
        session_->Stop();
    // Every session is told to stop before the first is joined, so their threads wind down side by
    // side.
    for (auto& session : closing_)
        session->Stop();
    // Joined here rather than by the members' own destructors: facts_ and gate_, which the
    // callbacks use, are declared later and would be destroyed before the sessions.
    session_.reset();
    closing_.clear();
}

// Without a receiver in events_ the event is dropped on delivery, so callers need no check of
// their own.
void TPlayer::Post(uint64_t generation, std::function<void(IFFPlayerEvents&)> event) {
    gate_.Post([this, generation, event = std::move(event)] {
        if (events_ && generation_.load() == generation)
            event(*events_);
    });
}

void TPlayer::PostState(TPlayState state) {
    Post(generation_.load(), [state](IFFPlayerEvents& events) { events.OnState(state); });
}

TSessionEvents TPlayer::MakeSessionEvents(uint64_t generation) {
    TSessionEvents events;
    // Decoder() must know the file before the program hears of it.
    events.Opened = [this, generation](const TOpenedFacts& facts) {
        facts_.Set(generation, facts.File);
        if (generation_.load() == generation) {
            frameWidth_ = facts.Width;
            frameHeight_ = facts.Height;
        }
        Post(generation, [facts](IFFPlayerEvents& e) {
            int width = facts.ScreenWidth;
            int height = facts.ScreenHeight;
            e.OnFileOpen(facts.Duration, facts.Width, facts.Height, width, height);
        });
    };
    events.OpenFailed = [this, generation] {
        Post(generation, [](IFFPlayerEvents& e) { e.OnOpenFailed(); });
    };
    events.Position = [this, generation](int64_t pts, int64_t bytes) {
        Post(generation, [pts, bytes](IFFPlayerEvents& e) { e.OnPosition2(pts, bytes); });
    };
    events.State = [this, generation](TPlayState state) {
        Post(generation, [state](IFFPlayerEvents& e) { e.OnState(state); });
    };
    return events;
}

// A refused call (an empty name, or the last file still opening) leaves the current session as it
// was.
bool TPlayer::Open(const std::string& fileName, IVideoSink* screen, bool startPaused) {
    JoinFinished();
    if (fileName.empty() || (session_ && session_->Opening()))
        return false;
    StopSession(false);
    const uint64_t generation = ++generation_;
    // Cleared before the new session starts, so this cannot wipe the facts its Opened callback
    // sets.
    facts_.Clear(generation);
    fileName_ = fileName;
    TSessionOptions options = options_;
    options.StartPaused = startPaused;
    session_ = std::make_unique<TPlaybackSession>(fileName, screen, options, MakeSessionEvents(generation));
    // The kept settings go in before Start(), so the session's threads begin with them.
    session_->SetVolume(volume_);
    session_->SetMute(mute_);
    session_->SetKeyFramesOnly(keyFramesOnly_);
    session_->Start();
    return true;
}

void TPlayer::Close(bool wait) {
    StopSession(wait);
    facts_.Clear(++generation_);
    fileName_.clear();
    if (wait)
        closing_.clear(); // joins the files closed before without waiting, too
    else
        JoinFinished();
}

void TPlayer::StopSession(bool wait) {
    if (!session_)
        return;
    // Either way session_ ends up empty, which the other methods take as no file being open.
    session_->Stop();
    if (wait)
        session_.reset(); // joins
    else
        closing_.push_back(std::move(session_));
    frameWidth_ = 0;
    frameHeight_ = 0;
}

void TPlayer::JoinFinished() {
    std::erase_if(closing_, [](const std::unique_ptr<TPlaybackSession>& s) { return s->Finished(); });
}

// Acts only on a change, so a second call in a row posts no second psPause.
void TPlayer::Pause() {
    if (session_ && !session_->Paused()) {
        session_->SetPaused(true);
        PostState(TPlayState::psPause);
    }
}

void TPlayer::Resume() {
    if (session_ && session_->Paused()) {
        session_->SetPaused(false);
        PostState(TPlayState::psPlay);
    }
}

void TPlayer::TogglePause() {
    if (Paused())
        Resume();
    else
        Pause();
}

// No file counts as paused, so TogglePause then goes to Resume, which does nothing without a
// session.
bool TPlayer::Paused() {
    return !session_ || session_->Paused();
}

void TPlayer::StepFrame() {
    if (!session_)
        return;
    Pause();
    session_->Step();
}

void TPlayer::SetKeyFramesOnly(bool on) {
    keyFramesOnly_ = on;
    if (session_)
        session_->SetKeyFramesOnly(on);
}

// With flags outside 0 to 2 the call does nothing and does not wait either.
void TPlayer::Seek(int flags, bool wait, int64_t target) {
    if (session_ && flags >= 0 && flags <= 2)
        session_->Seek(flags, target, wait);
}

// An unknown time is -1 in the session and comes out as 0, the same as the start of the media.
int64_t TPlayer::CurrentPTS() {
    if (!session_)
        return 0;
    return std::max<int64_t>(session_->Shown().Pts, 0);
}

std::string TPlayer::FileName() {
    return fileName_;
}
int TPlayer::FrameWidth() {
    return frameWidth_;
}
int TPlayer::FrameHeight() {
    return frameHeight_;
}
IFFDecoder& TPlayer::Decoder() {
    return facts_;
}

// The clamped value is the one kept: 200 becomes 128, -5 becomes 0, and AudioVolume returns that.
void TPlayer::SetAudioVolume(int volume) {
    volume_ = std::clamp(volume, 0, 128);
    if (session_)
        session_->SetVolume(volume_);
}

int TPlayer::AudioVolume() {
    return volume_;
}

void TPlayer::SetMute(bool mute) {
    mute_ = mute;
    if (session_)
        session_->SetMute(mute);
}

bool TPlayer::Mute() {
    return mute_;
}

TPlayStatsSnapshot TPlayer::Stats() const {
    if (!session_)
        return {};
    const TPlayStats& stats = session_->Stats();
    // Filled by position, so the order must match the fields of TPlayStatsSnapshot; all are
    // int64_t, and a swap would still compile. Each counter is loaded by itself, so figures may
    // differ by a moment during play.
    return {stats.Decoded.load(), stats.Damaged.load(),  stats.Skipped.load(),   stats.Shown.load(),
            stats.Dropped.load(), stats.MaxDrift.load(), stats.LastDrift.load(), stats.SoundGaps.load()};
}

// The session's error is read only once opening is over; until then the answer is empty.
std::string TPlayer::LastErrMsg() {
    return session_ && !session_->Opening() ? session_->Error() : std::string();
}

} // namespace ff
