/*
 * Runs one playback from opening the file to joining its threads. Start launches the reader
 * thread, whose Run calls Play; Play opens the input, sets up sound, decoders and renderer, starts
 * the helper threads and then reads packets itself. The GUI calls only change state_ or post a
 * seek and wake the thread concerned. Stopping and failing both go through Halt, which makes the
 * threads return, and Run reports a failure once Play has unwound.
 */
#include "PlaybackSession.h"

#include "AudioOutput.h"
#include "AudioRenderer.h"
#include "FFError.h"
#include "FramePumps.h"
#include "PlaybackInput.h"
#include "ReadLoop.h"
#include "StreamDecoder.h"
#include "VideoRenderer.h"

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ff {

namespace {

constexpr auto kDrainWait = std::chrono::milliseconds(10);

// The helper threads of a playback: halted and joined on the way out, however it is left.
class TSessionThreads {
public:
    // Play starts at most four threads: two pumps, the renderer and the free-run drain.
    explicit TSessionThreads(std::function<void()> halt) : halt_(std::move(halt)) { threads_.reserve(4); }
    // Halting comes first: the threads work until the session aborts, so joining them before that
    // could block for the rest of the playback.
    ~TSessionThreads() {
        halt_();
        for (std::thread& thread : threads_)
            thread.join();
    }
    TSessionThreads(const TSessionThreads&) = delete;
    TSessionThreads& operator=(const TSessionThreads&) = delete;

    void Start(std::function<void()> work) { threads_.emplace_back(std::move(work)); }

private:
    std::function<void()> halt_;
    std::vector<std::thread> threads_;
};

} // namespace

TPlaybackSession::TPlaybackSession(std::string fileName, IVideoSink* sink, const TSessionOptions& options,
                                   TSessionEvents events)
    : fileName_(std::move(fileName)), screen_(sink), options_(options), events_(std::move(events)),
      state_(options.StartPaused, options.FreeRun) {}

TPlaybackSession::~TPlaybackSession() {
    Stop();
    Join();
}

void TPlaybackSession::Start() {
    if (Guarded([this] { reader_ = std::thread([this] { Run(); }); }))
        return;
    // Without a reader thread there is no Run to report the failure, so it is done here, on the
    // caller's thread. Guarded has already stored the reason.
    opening_ = false;
    finished_ = true;
    if (events_.OpenFailed)
        Guarded(events_.OpenFailed);
}

void TPlaybackSession::Stop() {
    // Set before Halt, because an open cut short by the abort ends in Fail too; Run then sees the
    // request and raises no OpenFailed.
    stopRequested_ = true;
    Halt();
}

void TPlaybackSession::Halt() {
    // Set before the wake-ups, so a woken thread finds it true. Halt runs more than once in a
    // session: from Stop, Fail, the thread guard and the end of Run.
    state_.Abort = true;
    screen_.Detach();
    state_.VideoPackets.Abort();
    state_.AudioPackets.Abort();
    state_.VideoFrames.Abort();
    state_.AudioFrames.Abort();
    state_.ReaderWake.Notify();
    state_.RenderWake.Notify();
    state_.Seeks.Abort();
}

// An exception leaving a thread's function would terminate the program, so each thread's work
// passes through here.
template <typename TWork> bool TPlaybackSession::Guarded(TWork work) noexcept {
    try {
        work();
        return true;
    } catch (...) {
        Fail(CaughtExceptionText());
        return false;
    }
}

void TPlaybackSession::Fail(std::string reason) noexcept {
    {
        std::lock_guard lock(errorMutex_);
        // The first reason is kept, since later failures may only follow from the halt. Swapping
        // allocates nothing, which suits a path taken when memory has run out.
        if (!failed_)
            error_.swap(reason);
        failed_ = true;
    }
    Halt();
}

std::string TPlaybackSession::Error() const {
    std::lock_guard lock(errorMutex_);
    return error_;
}

void TPlaybackSession::Join() {
    if (reader_.joinable())
        reader_.join();
}

void TPlaybackSession::SetPaused(bool paused) {
    const bool wasPaused = state_.Paused.exchange(paused);
    state_.AudioClock.SetPaused(paused);
    state_.VideoClock.SetPaused(paused);
    state_.WallClock.SetPaused(paused);
    // Pictures decoded ahead while catching up lack some of those that follow the shown one:
    // decode them again from it, so frame steps show every picture.
    if (paused && !wasPaused) {
        // With the picture at 2000000 µs shown and a skip noted at 2400000 of the same serial,
        // this seeks back to 2000000. A skip from another serial belongs to an old position and is
        // ignored.
        const TScreenPosition shown = state_.Shown();
        const TScreenPosition skipped = state_.SkippedBefore();
        if (skipped.Serial == shown.Serial && shown.Pts >= 0 && skipped.Pts > shown.Pts)
            Seek(0, shown.Pts, false);
    }
    state_.RenderWake.Notify();
}

void TPlaybackSession::Step() {
    if (!state_.Paused)
        SetPaused(true);
    // Counted after the pause, so a seek that SetPaused posts comes before the step. Being a
    // counter, it keeps quick repeated calls apart.
    ++state_.StepRequests;
    state_.RenderWake.Notify();
}

void TPlaybackSession::SetKeyFramesOnly(bool on) {
    const bool wasOn = state_.KeyFramesOnly.exchange(on);
    // Pictures decoded ahead meanwhile are key frames only: decode again from the shown one,
    // so the pictures between it and the next key frame come back.
    if (wasOn && !on) {
        // Flags 0 go with a time in µs and 2 with a byte offset, which serves when the shown
        // picture has no usable time.
        const TScreenPosition shown = state_.Shown();
        if (shown.Pts >= 0)
            Seek(0, shown.Pts, false);
        else if (shown.Pos >= 0)
            Seek(2, shown.Pos, false);
    }
    state_.RenderWake.Notify();
}

void TPlaybackSession::Seek(int flags, int64_t target, bool wait) {
    // The ticket names this request, so the wait is for this seek. The reader must be woken before
    // waiting, as it may be asleep.
    const uint64_t ticket = state_.Seeks.Post(flags, target);
    state_.ReaderWake.Notify();
    if (wait)
        state_.Seeks.WaitDone(ticket);
}

void TPlaybackSession::Run() {
    Guarded([this] { Play(); });
    // The failure may come from Play or from a helper thread, whose Fail halts the session and so
    // ends Play; hence failed_ is tested, not Guarded's result. The helpers are joined by now. The
    // event handlers may throw as well, so they are guarded too.
    if (failed_ && !stopRequested_)
        Guarded([this] {
            if (opening_) {
                opening_ = false;
                if (events_.OpenFailed)
                    events_.OpenFailed();
                return;
            }
            SetPaused(true); // the playback ends where it stopped
            if (events_.State)
                events_.State(TPlayState::psEnd);
        });
    opening_ = false;
    Halt(); // a Seek waiting for the reader returns
    // Comes last, when Play's helpers are gone; the reader thread itself still has to be joined.
    finished_ = true;
}

void TPlaybackSession::Play() {
    TMediaInput input;
    std::string openError;
    if (!OpenMediaInput(fileName_, state_.Abort, input, openError))
        return Fail(std::move(openError));

    // Sound plays on the device when one opens; without one the pictures keep their own time.
    // The device is closed before the sound it plays goes, whichever way this is left.
    std::unique_ptr<TAudioRenderer> audio;
    TAudioOutput output;
    TAudioFormat format;
    if (input.AudioCodec) {
        const int rate = input.AudioCodec->sample_rate;
        const int channels = std::min(input.AudioCodec->ch_layout.nb_channels, 2);
        // Takes `audio` by reference because the renderer does not exist yet: it needs the format
        // that Open fills in. It must be made before output.Start(). If Fill throws, the device
        // gets silence and the session halts.
        const auto fill = [this, &audio](uint8_t* out, int bytes) {
            if (!Guarded([&] { audio->Fill(out, bytes); }))
                std::memset(out, 0, bytes);
        };
        // No device is opened here, so the format comes from the codec: 48000 Hz with 2 channels
        // gives 192000 as the third value. A channel count of 0 is taken as 1.
        if (options_.FreeRun)
            format = {rate, std::max(channels, 1), rate * std::max(channels, 1) * 2, 0};
        else if (!options_.UseSoundDevice || !output.Open(rate, channels, fill, format))
            DropAudio(input);
    }
    if (input.AudioCodec)
        audio = std::make_unique<TAudioRenderer>(state_, format);
    // Read after the choice above, since DropAudio resets AudioIndex; a file whose sound was
    // dropped runs without the audio clock as master.
    state_.HasVideo = input.VideoIndex >= 0;
    state_.HasAudio = input.AudioIndex >= 0;
    state_.AudioMaster = state_.HasAudio && !options_.FreeRun;
    state_.MaxFrameDuration = input.MaxFrameDuration;

    const auto wakeReader = [this] { state_.ReaderWake.Notify(); };
    std::optional<TStreamDecoder> videoDecoder;
    std::optional<TStreamDecoder> audioDecoder;
    TStreamTiming videoTiming;
    TStreamTiming audioTiming;
    if (AVStream* stream = input.VideoStream()) {
        state_.VideoPackets.SetTimeBase(stream->time_base);
        videoTiming = {stream->time_base, input.StartTime, input.FrameRate};
        // The codec moves out of `input`, but VideoIndex stays, so VideoStream() keeps working.
        videoDecoder.emplace(std::move(input.VideoCodec), state_.VideoPackets, wakeReader,
                             &state_.KeyFramesOnly);
    }
    if (AVStream* stream = input.AudioStream()) {
        state_.AudioPackets.SetTimeBase(stream->time_base);
        audioTiming = {stream->time_base, input.StartTime, {0, 1}};
        audioDecoder.emplace(std::move(input.AudioCodec), state_.AudioPackets, wakeReader);
    }

    // From here on a failure is reported as the end of the playback, no longer as OpenFailed.
    opening_ = false;
    if (events_.Opened) {
        TOpenedFacts facts{input.Duration, input.Width, input.Height, 0, 0, ReadMediaFacts(*input.Format)};
        screen_.Size(facts.ScreenWidth, facts.ScreenHeight);
        events_.Opened(facts);
    }
    if (events_.State)
        events_.State(state_.Paused ? TPlayState::psPause : TPlayState::psPlay);

    TVideoRenderer renderer(state_, screen_, events_);
    renderer.SetTurn(input.Turn);
    // Declared after everything the threads use, so it is destroyed first and they are joined
    // before the renderer, decoders and timings go. This also holds when starting a later thread
    // throws.
    TSessionThreads threads([this] { Halt(); });
    if (videoDecoder)
        threads.Start([&] {
            Guarded([&] { RunVideoPump(*videoDecoder, state_, videoTiming, options_.OnPictureDecoded); });
        });
    if (audioDecoder)
        threads.Start([&] { Guarded([&] { RunAudioPump(*audioDecoder, state_, audioTiming); }); });
    threads.Start([&] { Guarded([&] { renderer.Run(); }); });
    if (audio && options_.FreeRun)
        threads.Start([&] {
            // No device pulls the sound in free run, so this thread does; otherwise the bounded
            // frame queue would fill and block the audio pump.
            Guarded([&] {
                while (!state_.Abort)
                    audio->Drain(kDrainWait);
            });
        });
    else
        output.Start();

    // Reads on this thread until the session halts. The position reported is that of the picture
    // shown, not of the packets read, which are ahead of it.
    TDemuxer(input, state_, [this] {
        if (events_.Position) {
            const TScreenPosition shown = state_.Shown();
            events_.Position(shown.Pts, shown.Pos);
        }
    }).Run();
}

} // namespace ff
