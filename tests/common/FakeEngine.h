// A media engine that does no media work, for window tests: install it with ff::InstallEngine,
// set what the "open" media look like and how the transcoder answers, then fire the events a
// real engine would raise. Events are fired synchronously on the calling (GUI) thread.
//
// Components are made by the windows' component objects and owned by them; the engine keeps
// a list of the live ones so a test can reach "the window's transcoder" or "its player".
#pragma once

#include "engine/FFEngine.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fake {

// What the fake reader, player and transcoder pretend the source is.
struct TFakeMedia {
    std::string FormatName = "mov,mp4,m4a,3gp,3g2,mj2";
    int Width = 1280;
    int Height = 720;
    int FrameRateNum = 25;
    int FrameRateDen = 1;
    int64_t Duration = 10000000;       // µs; negative when the file reports none
    int64_t FileSize = 1000000;        // bytes
    std::vector<int64_t> KeyFrames{0}; // µs, ascending
    bool HasVideo = true;
    uint8_t Grey = 0;                  // every byte of a decoded picture (0: black)
    int64_t DamagedFrom = ff::kNoTime; // µs; pictures from here on never decode
};

class TFakeEngine;

// Seeks land on the key frame at or before the target (flags 0 and 1; the first key frame when
// there is none before), on the target itself with flags 4. Flags listed in the engine's
// FailingSeekFlags make Seek fail.
class TFakeDecoder final : public ff::IFFDecoder {
public:
    explicit TFakeDecoder(TFakeEngine& engine) : engine_(engine) {}
    bool LoadFile(const std::string& fileName, const std::string& forcedFormat = {}) override;
    void CloseFile() override;
    int VideoStreamIndex() override;
    ff::TVideoStreamInfo GetVideoStreamInfo(int streamIndex) override;
    ff::TFileInfo GetFileInfo() override;
    std::string FormatName() override;
    int64_t FileSize() override;
    bool Seek(int64_t target, int flags) override;
    bool DecodeVideo(int streamIndex = -1) override;
    int64_t FrameTime() override { return frameTime_; }
    bool CopyToBitmap(ff::TRGBImage& image) override;
    std::string LastErrMsg() override { return lastError_; }

    std::string LoadedFile; // empty when nothing is loaded

private:
    const TFakeMedia& Media() const;
    TFakeEngine& engine_;
    int64_t landed_ = ff::kNoTime;
    int64_t frameTime_ = ff::kNoTime;
    std::string lastError_ = "fake reader";
};

struct TFakeTask {
    std::string InputFile;
    ff::TInputOptions Input;
    std::string OutputFile;
    ff::TOutputOptions Output;
    bool HasOutput = false;
};

class TFakeEncoder final : public ff::IFFEncoder {
public:
    TFakeEncoder(TFakeEngine& engine, ff::IFFEncoderEvents* events);
    ~TFakeEncoder() override;

    int AddTask(const std::string& fileName, const ff::TInputOptions& options) override;
    int SetOutput(int taskIndex, const std::string& fileName, const ff::TOutputOptions& options) override;
    bool RemoveTask(int taskIndex) override;
    void ClearTasks() override;
    int TasksCount() override { return static_cast<int>(Tasks.size()); }
    ff::TOutputOptions GetOutputOptions(int taskIndex, int outputIndex) override;
    void SetThreadPriority(ff::TThreadPriority priority) override { Priority = priority; }
    bool StartTask(int concurrent) override;
    void Pause() override;
    void Resume() override { paused_ = false; }
    bool Paused() override { return paused_; }
    void Stop(bool wait) override;
    ff::IFFDecoder& Decoder() override { return reader_; }
    std::string LastErrMsg() override { return lastError_; }

    // What the engine would report, delivered now.
    void FireProgress(const ff::TProgressInfo& info);
    // note: a completed task's end text (what its container could not hold).
    void FireTaskEnd(int taskIndex, bool failed, const std::string& note = {});
    void FireEndOfAll(); // also ends the run

    std::vector<TFakeTask> Tasks;
    ff::TThreadPriority Priority = ff::TThreadPriority::tpIdle;
    bool Running = false;
    int Starts = 0;              // successful StartTask calls
    std::vector<bool> StopWaits; // the Wait argument of every Stop

private:
    TFakeEngine& engine_;
    ff::IFFEncoderEvents* events_;
    TFakeDecoder reader_;
    std::string lastError_;
    bool paused_ = false;
};

class TFakePlayer final : public ff::IFFPlayer {
public:
    TFakePlayer(TFakeEngine& engine, ff::IFFPlayerEvents* events);
    ~TFakePlayer() override;

    bool Open(const std::string& fileName, ff::IVideoSink* screen, bool startPaused) override;
    void Close(bool wait) override;
    void Pause() override;
    void Resume() override;
    void TogglePause() override;
    bool Paused() override { return paused_; }
    void StepFrame() override;
    void SetKeyFramesOnly(bool on) override;
    void Seek(int flags, bool wait, int64_t target) override;
    int64_t CurrentPTS() override { return pts_; }
    std::string FileName() override { return fileName_; }
    int FrameWidth() override;
    int FrameHeight() override;
    ff::IFFDecoder& Decoder() override { return facts_; }
    void SetAudioVolume(int volume) override { volume_ = volume; }
    int AudioVolume() override { return volume_; }
    void SetMute(bool mute) override { mute_ = mute; }
    bool Mute() override { return mute_; }
    std::string LastErrMsg() override { return lastError_; }

    // OnFileOpen for the opened file, with the engine's media duration and size.
    void FireFileOpen();

    // What the preview tests read and fire. Requests are logged in order: "Open <file>",
    // "Close", "Pause", "Resume", "TogglePause", "StepFrame", "KeyFramesOnly <0|1>",
    // "Seek <flags> <target>". A seek shows its target at once.
    std::vector<std::string> Calls;
    ff::IVideoSink* Screen = nullptr; // given to the last Open
    bool KeyFramesOnly = false;
    int Steps = 0;
    void SetShown(int64_t pts) { pts_ = pts; } // the picture the player shows now, µs
    void FireOpenFailed(const std::string& reason = {});
    void FirePosition(int64_t pts, int64_t bytes);
    void FireState(ff::TPlayState state);

private:
    TFakeEngine& engine_;
    ff::IFFPlayerEvents* events_;
    TFakeDecoder facts_;
    std::string fileName_;
    std::string lastError_;
    bool open_ = false;
    bool paused_ = true;
    int64_t pts_ = 0;
    int volume_ = 128;
    bool mute_ = false;
};

// Opens what the fake reader opens; the colour check knows a few names and 0xRRGGBB[AA].
class TFakeJoiner final : public ff::IFFJoiner {
public:
    TFakeJoiner(TFakeEngine& engine, uint64_t id);
    ~TFakeJoiner() override;
    uint64_t Id() override { return id_; }
    void ClearFiles() override;
    int AddFile(const std::string& fileName, const std::string& forcedFormat = {}) override;
    int FilesCount() override { return static_cast<int>(Files.size()); }
    bool Locked() override { return IsLocked; }
    void SetDesireVideoWidth(int width) override { DesireVideoWidth = width; }
    void SetDesireVideoHeight(int height) override { DesireVideoHeight = height; }
    bool SetPadColor(const std::string& color) override;
    std::string PadColor() override { return Color; }
    void SetKeepAspect(bool on) override { KeepAspect = on; }
    void SetDesireAudioChannels(int count) override { DesireAudioChannels = count; }
    void SetDesireAudioSampleRate(int rate) override { DesireAudioSampleRate = rate; }
    void SetDisableAudio(bool on) override { DisableAudio = on; }
    void SetDisableVideo(bool on) override { DisableVideo = on; }
    std::string LastErrMsg() override { return lastError_; }

    std::vector<std::string> Files;
    bool IsLocked = false;
    int DesireVideoWidth = 0;
    int DesireVideoHeight = 0;
    std::string Color = "black";
    bool KeepAspect = true;
    int DesireAudioChannels = 0;
    int DesireAudioSampleRate = 0;
    bool DisableAudio = false;
    bool DisableVideo = false;

private:
    TFakeEngine& engine_;
    uint64_t id_;
    std::string lastError_;
};

class TFakeEngine final : public ff::IFFEngine {
public:
    void SetDispatcher(ff::IEventDispatcher*) override {}
    std::unique_ptr<ff::IFFDecoder> CreateDecoder() override;
    std::unique_ptr<ff::IFFEncoder> CreateEncoder(ff::IFFEncoderEvents* events) override;
    std::unique_ptr<ff::IFFPlayer> CreatePlayer(ff::IFFPlayerEvents* events) override;
    std::unique_ptr<ff::IFFJoiner> CreateJoiner() override;
    bool RegisterJoinFormat() override {
        ++JoinFormatRegistrations;
        return true;
    }
    std::vector<ff::TFrameRate> SupportedFrameRates(const std::string& encoderName) override {
        const auto rates = FrameRates.find(encoderName);
        return rates == FrameRates.end() ? std::vector<ff::TFrameRate>{} : rates->second;
    }

    // The most recently made live component, nullptr when there is none.
    TFakeEncoder* Encoder() const { return encoders_.empty() ? nullptr : encoders_.back(); }
    TFakePlayer* Player() const { return players_.empty() ? nullptr : players_.back(); }
    TFakeJoiner* Joiner() const { return joiners_.empty() ? nullptr : joiners_.back(); }

    TFakeMedia Media;
    // Files that look otherwise than Media, and files the reader cannot open.
    std::map<std::string, TFakeMedia> Files;
    std::set<std::string> UnreadableFiles;
    const TFakeMedia& MediaOf(const std::string& fileName) const;
    int JoinFormatRegistrations = 0;
    // The rates an encoder can write; an encoder not listed takes any.
    std::map<std::string, std::vector<ff::TFrameRate>> FrameRates;
    std::set<int> FailingSeekFlags;
    // A non-empty answer refuses the call with that text as LastErrMsg.
    std::function<std::string(const std::string& fileName, const ff::TInputOptions&)> RefuseInput;
    std::function<std::string(const std::string& fileName, const ff::TOutputOptions&)> RefuseOutput;
    std::string StartError; // StartTask fails with it when set
    // SetOutput creates the output file, never replacing one, as the real transcoder does.
    bool CreateOutputFiles = true;

private:
    friend class TFakeEncoder;
    friend class TFakePlayer;
    friend class TFakeJoiner;
    std::vector<TFakeEncoder*> encoders_;
    std::vector<TFakePlayer*> players_;
    std::vector<TFakeJoiner*> joiners_;
    uint64_t nextJoinerId_ = 1;
};

} // namespace fake
