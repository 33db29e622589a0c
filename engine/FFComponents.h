// The media components as the program holds them: TFFDecoder, TFFEncoder, TFFPlayer, TFFJoiner.
//
// Windows own these objects from their creation, before the engine library is loaded. A
// component becomes live on its first use after LoadAVLib() (or InstallEngine() in tests and
// tools); until then its queries answer "nothing" and its requests fail or do nothing.
// Event handlers are plain std::function members; clearing one detaches it. Destroying a
// component destroys its engine object first, which drops any event still queued for it.
// Everything here is called on the GUI thread. Links only the C++ runtime and libdl.
#pragma once

#include "FFEngine.h"

#include <stdexcept>

namespace ff {

bool AVLibLoaded();
// Loads folder + "libOrviaEngine.so" and its FFmpeg libraries. False with the reason in
// LoadAVLibError() when the library or one of its dependencies cannot be loaded.
bool LoadAVLib(const std::string& folder);
std::string LoadAVLibError();
// Uses an engine object directly (a fake in window tests, the linked-in engine in tools).
// nullptr returns to the unloaded state; components made before keep their engine objects.
void InstallEngine(IFFEngine* engine);
IFFEngine* Engine();
// The program's dispatcher, handed to every engine installed or loaded from now on.
void SetEventDispatcher(IEventDispatcher* dispatcher);

// Registers the joiner's input format with the loaded engine; false when it is not loaded or
// cannot register it.
bool RegisterJoinFormat();

// The frame rates the encoder can write, as the loaded engine tells; empty when it takes any rate
// or no engine is loaded.
std::vector<TFrameRate> SupportedFrameRates(const std::string& encoderName);

void InitInputOptions(TInputOptions& options);
void InitOutputOptions(TOutputOptions& options);

// What TFFEncoder::StartTask and TFFJoiner::SetPadColor raise.
class EFFError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TFFDecoder {
public:
    TFFDecoder();
    ~TFFDecoder();
    IFFDecoder& operator*() { return Get(); }
    IFFDecoder* operator->() { return &Get(); }

private:
    IFFDecoder& Get();
    std::unique_ptr<IFFDecoder> impl_;
};

class TFFEncoder {
public:
    std::function<void(const TProgressInfo&)> OnProgress;
    std::function<void(const TTerminateInfo&)> OnTerminate;

    TFFEncoder();
    ~TFFEncoder();
    int AddTask(const std::string& fileName, const TInputOptions& options);
    int SetOutput(int taskIndex, const std::string& fileName, const TOutputOptions& options);
    bool RemoveTask(int taskIndex);
    void ClearTasks();
    int TasksCount();
    TOutputOptions GetOutputOptions(int taskIndex, int outputIndex);
    void SetThreadPriority(TThreadPriority priority);
    void StartTask(int concurrent); // raises EFFError with LastErrMsg when it cannot start
    void Pause();
    void Resume();
    bool Paused();
    void Stop(bool wait);
    IFFDecoder& Decoder();
    std::string LastErrMsg();

private:
    struct Events : IFFEncoderEvents {
        TFFEncoder& owner;
        explicit Events(TFFEncoder& o) : owner(o) {}
        void OnProgress(const TProgressInfo& info) override;
        void OnTerminate(const TTerminateInfo& info) override;
    };
    IFFEncoder* Live();
    Events events_{*this};
    std::string notLoadedError_;
    std::unique_ptr<IFFEncoder> impl_; // last: destroyed first, closing its event gate
};

class TFFPlayer {
public:
    std::function<void(int64_t duration, int frameWidth, int frameHeight, int& screenWidth,
                       int& screenHeight)>
        OnFileOpen;
    std::function<void()> OnOpenFailed;
    std::function<void(int64_t pts, int64_t bytes)> OnPosition2;
    std::function<void(TPlayState state)> OnState;
    int Tag = 0; // the window's end-of-playback mark

    TFFPlayer();
    ~TFFPlayer();
    bool Open(const std::string& fileName, IVideoSink* screen, bool startPaused);
    void Close(bool wait);
    void Pause();
    void Resume();
    void TogglePause();
    bool Paused(); // true when nothing is open
    void StepFrame();
    void SetKeyFramesOnly(bool on);
    void Seek(int flags, bool wait, int64_t target);
    int64_t CurrentPTS();
    std::string FileName();
    int FrameWidth();
    int FrameHeight();
    IFFDecoder& Decoder();
    void SetAudioVolume(int volume);
    int AudioVolume();
    void SetMute(bool mute);
    bool Mute();
    std::string LastErrMsg();

private:
    struct Events : IFFPlayerEvents {
        TFFPlayer& owner;
        explicit Events(TFFPlayer& o) : owner(o) {}
        void OnFileOpen(int64_t duration, int frameWidth, int frameHeight, int& screenWidth,
                        int& screenHeight) override;
        void OnOpenFailed() override;
        void OnPosition2(int64_t pts, int64_t bytes) override;
        void OnState(TPlayState state) override;
    };
    IFFPlayer* Live();
    Events events_{*this};
    int volume_ = 128;
    bool mute_ = false;
    std::unique_ptr<IFFPlayer> impl_; // last: destroyed first, closing its event gate
};

// The desired values are kept here too, so they can be set before the engine is loaded and read
// back as properties.
class TFFJoiner {
public:
    TFFJoiner();
    ~TFFJoiner();
    std::string Id(); // decimal text naming this joiner as an "ffjoin" input; empty when not loaded
    void ClearFiles();
    int AddFile(const std::string& fileName, const std::string& forcedFormat = {});
    int FilesCount();
    bool Locked();
    int DesireVideoWidth() const { return desireVideoWidth_; }
    void SetDesireVideoWidth(int width);
    int DesireVideoHeight() const { return desireVideoHeight_; }
    void SetDesireVideoHeight(int height);
    std::string PadColor() const { return padColor_; }
    void SetPadColor(const std::string& color); // raises EFFError for an invalid colour, keeping the old one
    bool KeepAspect() const { return keepAspect_; }
    void SetKeepAspect(bool on);
    int DesireAudioChannels() const { return desireAudioChannels_; }
    void SetDesireAudioChannels(int count);
    int DesireAudioSampleRate() const { return desireAudioSampleRate_; }
    void SetDesireAudioSampleRate(int rate);
    bool DisableAudio() const { return disableAudio_; }
    void SetDisableAudio(bool on);
    bool DisableVideo() const { return disableVideo_; }
    void SetDisableVideo(bool on);
    std::string LastErrMsg();

private:
    IFFJoiner* Live();
    int desireVideoWidth_ = 0;
    int desireVideoHeight_ = 0;
    std::string padColor_ = "black";
    bool keepAspect_ = true;
    int desireAudioChannels_ = 0;
    int desireAudioSampleRate_ = 0;
    bool disableAudio_ = false;
    bool disableVideo_ = false;
    std::unique_ptr<IFFJoiner> impl_;
};

} // namespace ff
