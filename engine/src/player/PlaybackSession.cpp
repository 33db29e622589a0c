#include "PlaybackSession.h"

#include "AudioOutput.h"
#include "AudioRenderer.h"
#include "FramePumps.h"
#include "PlaybackInput.h"
#include "ReadLoop.h"
#include "StreamDecoder.h"
#include "VideoRenderer.h"

#include <memory>
#include <optional>

namespace ff {

namespace {
constexpr auto kDrainWait = std::chrono::milliseconds(10);
}

TPlaybackSession::TPlaybackSession(std::string fileName, IVideoSink* sink, const TSessionOptions& options,
                                   TSessionEvents events)
    : fileName_(std::move(fileName)), screen_(sink), options_(options), events_(std::move(events)),
      state_(options.StartPaused, options.FreeRun) {}

TPlaybackSession::~TPlaybackSession() {
    Stop();
    Join();
}

void TPlaybackSession::Start() {
    reader_ = std::thread([this] { Run(); });
}

void TPlaybackSession::Stop() {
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

void TPlaybackSession::Join() {
    if (reader_.joinable())
        reader_.join();
}

void TPlaybackSession::SetPaused(bool paused) {
    state_.Paused = paused;
    state_.AudioClock.SetPaused(paused);
    state_.VideoClock.SetPaused(paused);
    state_.RenderWake.Notify();
}

void TPlaybackSession::Step() {
    if (!state_.Paused)
        SetPaused(true);
    ++state_.StepRequests;
    state_.RenderWake.Notify();
}

void TPlaybackSession::SetKeyFramesOnly(bool on) {
    const bool wasOn = state_.KeyFramesOnly.exchange(on);
    // Pictures decoded ahead meanwhile are key frames only: decode again from the shown one,
    // so the pictures between it and the next key frame come back.
    if (wasOn && !on) {
        const TScreenPosition shown = state_.Shown();
        if (shown.Pts >= 0)
            Seek(0, shown.Pts, false);
        else if (shown.Pos >= 0)
            Seek(2, shown.Pos, false);
    }
    state_.RenderWake.Notify();
}

void TPlaybackSession::Seek(int flags, int64_t target, bool wait) {
    const uint64_t ticket = state_.Seeks.Post(flags, target);
    state_.ReaderWake.Notify();
    if (wait)
        state_.Seeks.WaitDone(ticket);
}

void TPlaybackSession::Run() {
    TMediaInput input;
    if (!OpenMediaInput(fileName_, state_.Abort, input, openError_)) {
        opening_ = false;
        if (!state_.Abort && events_.OpenFailed)
            events_.OpenFailed();
        Stop(); // a Seek waiting for the reader returns
        finished_ = true;
        return;
    }

    // Sound plays on the device when one opens; without one the pictures keep their own time.
    TAudioOutput output;
    TAudioFormat format;
    std::unique_ptr<TAudioRenderer> audio;
    if (input.AudioCodec) {
        const int rate = input.AudioCodec->sample_rate;
        const int channels = std::min(input.AudioCodec->ch_layout.nb_channels, 2);
        if (options_.FreeRun) {
            format = {rate, std::max(channels, 1), rate * std::max(channels, 1) * 2, 0};
        } else if (!options_.UseSoundDevice ||
                   !output.Open(
                       rate, channels, [&audio](uint8_t* out, int bytes) { audio->Fill(out, bytes); },
                       format)) {
            DropAudio(input);
        }
    }
    if (input.AudioCodec)
        audio = std::make_unique<TAudioRenderer>(state_, format);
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
        videoDecoder.emplace(std::move(input.VideoCodec), state_.VideoPackets, wakeReader,
                             &state_.KeyFramesOnly);
    }
    if (AVStream* stream = input.AudioStream()) {
        state_.AudioPackets.SetTimeBase(stream->time_base);
        audioTiming = {stream->time_base, input.StartTime, {0, 1}};
        audioDecoder.emplace(std::move(input.AudioCodec), state_.AudioPackets, wakeReader);
    }

    opening_ = false;
    if (events_.Opened) {
        TOpenedFacts facts{input.Duration, input.Width, input.Height, 0, 0, ReadMediaFacts(*input.Format)};
        screen_.Size(facts.ScreenWidth, facts.ScreenHeight);
        events_.Opened(facts);
    }
    if (events_.State)
        events_.State(state_.Paused ? TPlayState::psPause : TPlayState::psPlay);

    std::thread videoThread;
    std::thread audioThread;
    std::thread drainThread;
    if (videoDecoder)
        videoThread = std::thread([&] { RunVideoPump(*videoDecoder, state_, videoTiming); });
    if (audioDecoder)
        audioThread = std::thread([&] { RunAudioPump(*audioDecoder, state_, audioTiming); });
    TVideoRenderer renderer(state_, screen_, events_);
    renderer.SetTurn(input.Turn);
    std::thread renderThread([&renderer] { renderer.Run(); });
    if (audio && options_.FreeRun)
        drainThread = std::thread([&] {
            while (!state_.Abort)
                audio->Drain(kDrainWait);
        });
    else
        output.Start();

    TDemuxer(input, state_, [this] {
        if (events_.Position) {
            const TScreenPosition shown = state_.Shown();
            events_.Position(shown.Pts, shown.Pos);
        }
    }).Run();

    Stop();
    output.Close();
    for (std::thread* thread : {&videoThread, &audioThread, &drainThread, &renderThread})
        if (thread->joinable())
            thread->join();
    finished_ = true;
}

} // namespace ff
