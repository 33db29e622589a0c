/*
 * Wraps each decoder, encoder and player in a guard that forwards every call to the real component
 * and turns an exception into a failure value. Each guard owns a TCaught: its Run or Do makes the
 * call and keeps the text of what was thrown, and LastErrMsg gives that text first, else the
 * component's own message. The decoder inside an encoder or player gets its own guard, with its
 * own kept text. Each guarded call starts by clearing the text, so the reason must be read before
 * the next call on the same guard.
 */
#include "GuardedComponents.h"

#include "FFError.h"

#include <type_traits>

namespace ff {
namespace {

// Why the last guarded call failed by an exception; empty when it did not.
class TCaught {
public:
    // Runs `call`; on an exception keeps its text and returns `failed`.
    template <typename TCall, typename TResult = std::invoke_result_t<TCall>>
    TResult Run(TCall call, TResult failed = TResult()) noexcept {
        // Forgets the previous exception first, so a call that fails without throwing is explained
        // by the component's own message and not by an old text.
        text_.clear();
        try {
            return call();
        } catch (...) {
            // CaughtExceptionText looks at the exception being handled, so it has to be called
            // inside this catch block.
            Keep(CaughtExceptionText());
        }
        return failed;
    }
    // Run needs a result type to return on failure, which void cannot be; the lambda supplies a
    // dummy true that is thrown away.
    template <typename TCall> void Do(TCall call) noexcept {
        Run([&] {
            call();
            return true;
        });
    }
    // The caught text, else what `component` says.
    template <typename TComponent> std::string Error(TComponent& component) noexcept {
        // Returning the kept text does not clear it, so asking again gives the same answer until
        // another guarded call runs.
        if (!text_.empty())
            return text_;
        // Asking the component can throw as well. Run then returns the empty string passed as its
        // failure value and keeps the new exception's text, which the next LastErrMsg returns.
        return Run([&] { return component.LastErrMsg(); }, std::string(text_));
    }

private:
    // Storing the text may itself need memory. If that throws, text_ stays empty as Run left it,
    // and Error falls back to the component's message.
    void Keep(const char* text) noexcept {
        try {
            text_ = text;
        } catch (...) {
        }
    }
    void Keep(const std::string& text) noexcept { Keep(text.c_str()); }
    std::string text_;
};

// Works in two ways: GuardDecoder passes the decoder in `owned` too, so the guard deletes it,
// while the encoder and player guards pass only a reference to a decoder that belongs to their
// component. All calls go through inner_ in both cases.
class TGuardedDecoder final : public IFFDecoder {
public:
    explicit TGuardedDecoder(IFFDecoder& inner, std::unique_ptr<IFFDecoder> owned = nullptr)
        : owned_(std::move(owned)), inner_(inner) {}

    bool LoadFile(const std::string& fileName, const std::string& forcedFormat) override {
        return caught_.Run([&] { return inner_.LoadFile(fileName, forcedFormat); });
    }
    void CloseFile() override {
        caught_.Do([&] { inner_.CloseFile(); });
    }
    int VideoStreamIndex() override {
        // -1 is given explicitly because the default failure value would be 0, which is a valid
        // stream index.
        return caught_.Run([&] { return inner_.VideoStreamIndex(); }, -1);
    }
    TVideoStreamInfo GetVideoStreamInfo(int streamIndex) override {
        return caught_.Run([&] { return inner_.GetVideoStreamInfo(streamIndex); });
    }
    TFileInfo GetFileInfo() override {
        return caught_.Run([&] { return inner_.GetFileInfo(); });
    }
    std::string FormatName() override {
        return caught_.Run([&] { return inner_.FormatName(); });
    }
    int64_t FileSize() override {
        return caught_.Run([&] { return inner_.FileSize(); });
    }
    bool Seek(int64_t target, int flags) override {
        return caught_.Run([&] { return inner_.Seek(target, flags); });
    }
    bool DecodeVideo(int streamIndex) override {
        return caught_.Run([&] { return inner_.DecodeVideo(streamIndex); });
    }
    int64_t FrameTime() override {
        // A failed call must not look like a frame at time 0, so it reports kNoTime.
        return caught_.Run([&] { return inner_.FrameTime(); }, kNoTime);
    }
    bool CopyToBitmap(TRGBImage& image) override {
        return caught_.Run([&] { return inner_.CopyToBitmap(image); });
    }
    std::string LastErrMsg() override { return caught_.Error(inner_); }

private:
    std::unique_ptr<IFFDecoder> owned_;
    IFFDecoder& inner_;
    TCaught caught_;
};

class TGuardedEncoder final : public IFFEncoder {
public:
    explicit TGuardedEncoder(std::unique_ptr<IFFEncoder> inner)
        : inner_(std::move(inner)), decoder_(inner_->Decoder()) {}

    int AddTask(const std::string& fileName, const TInputOptions& options) override {
        // Task and output indexes fail as -1, since the default 0 would read as the first one.
        return caught_.Run([&] { return inner_->AddTask(fileName, options); }, -1);
    }
    int SetOutput(int taskIndex, const std::string& fileName, const TOutputOptions& options) override {
        return caught_.Run([&] { return inner_->SetOutput(taskIndex, fileName, options); }, -1);
    }
    bool RemoveTask(int taskIndex) override {
        return caught_.Run([&] { return inner_->RemoveTask(taskIndex); });
    }
    void ClearTasks() override {
        caught_.Do([&] { inner_->ClearTasks(); });
    }
    int TasksCount() override {
        return caught_.Run([&] { return inner_->TasksCount(); });
    }
    TOutputOptions GetOutputOptions(int taskIndex, int outputIndex) override {
        return caught_.Run([&] { return inner_->GetOutputOptions(taskIndex, outputIndex); });
    }
    void SetThreadPriority(TThreadPriority priority) override {
        caught_.Do([&] { inner_->SetThreadPriority(priority); });
    }
    bool StartTask(int concurrent) override {
        return caught_.Run([&] { return inner_->StartTask(concurrent); });
    }
    void Pause() override {
        caught_.Do([&] { inner_->Pause(); });
    }
    void Resume() override {
        caught_.Do([&] { inner_->Resume(); });
    }
    bool Paused() override {
        return caught_.Run([&] { return inner_->Paused(); });
    }
    void Stop(bool wait) override {
        caught_.Do([&] { inner_->Stop(wait); });
    }
    // Hands out the guarded decoder, never the inner one, so calls made through it cannot throw
    // either. What fails there is told by this decoder's LastErrMsg, not by the encoder's.
    IFFDecoder& Decoder() override { return decoder_; }
    std::string LastErrMsg() override { return caught_.Error(*inner_); }

private:
    // Must stay declared before decoder_: the constructor calls inner_->Decoder() to initialise
    // decoder_, and destruction in reverse order drops the reference before the object it refers
    // to. The reference is fetched once and used for the guard's whole life.
    std::unique_ptr<IFFEncoder> inner_;
    TGuardedDecoder decoder_;
    TCaught caught_;
};

class TGuardedPlayer final : public IFFPlayer {
public:
    explicit TGuardedPlayer(std::unique_ptr<IFFPlayer> inner)
        : inner_(std::move(inner)), decoder_(inner_->Decoder()) {}

    bool Open(const std::string& fileName, IVideoSink* screen, bool startPaused) override {
        return caught_.Run([&] { return inner_->Open(fileName, screen, startPaused); });
    }
    void Close(bool wait) override {
        caught_.Do([&] { inner_->Close(wait); });
    }
    void Pause() override {
        caught_.Do([&] { inner_->Pause(); });
    }
    void Resume() override {
        caught_.Do([&] { inner_->Resume(); });
    }
    void TogglePause() override {
        caught_.Do([&] { inner_->TogglePause(); });
    }
    bool Paused() override {
        // When the state cannot be read the player counts as paused, unlike the other bool calls
        // here, which fail as false.
        return caught_.Run([&] { return inner_->Paused(); }, true);
    }
    void StepFrame() override {
        caught_.Do([&] { inner_->StepFrame(); });
    }
    void SetKeyFramesOnly(bool on) override {
        caught_.Do([&] { inner_->SetKeyFramesOnly(on); });
    }
    void Seek(int flags, bool wait, int64_t target) override {
        caught_.Do([&] { inner_->Seek(flags, wait, target); });
    }
    int64_t CurrentPTS() override {
        return caught_.Run([&] { return inner_->CurrentPTS(); });
    }
    std::string FileName() override {
        return caught_.Run([&] { return inner_->FileName(); });
    }
    std::string LastErrMsg() override { return caught_.Error(*inner_); }
    int FrameWidth() override {
        return caught_.Run([&] { return inner_->FrameWidth(); });
    }
    int FrameHeight() override {
        return caught_.Run([&] { return inner_->FrameHeight(); });
    }
    IFFDecoder& Decoder() override { return decoder_; }
    void SetAudioVolume(int volume) override {
        caught_.Do([&] { inner_->SetAudioVolume(volume); });
    }
    int AudioVolume() override {
        return caught_.Run([&] { return inner_->AudioVolume(); });
    }
    void SetMute(bool mute) override {
        caught_.Do([&] { inner_->SetMute(mute); });
    }
    bool Mute() override {
        return caught_.Run([&] { return inner_->Mute(); });
    }

private:
    // Declared before decoder_ for the same reason as in the encoder guard: decoder_ refers to an
    // object reached through inner_.
    std::unique_ptr<IFFPlayer> inner_;
    TGuardedDecoder decoder_;
    TCaught caught_;
};

} // namespace

std::unique_ptr<IFFDecoder> GuardDecoder(std::unique_ptr<IFFDecoder> decoder) {
    return MadeOrNull([&]() -> std::unique_ptr<IFFDecoder> {
        if (!decoder)
            return nullptr;
        // The reference stays good after the move below, because moving a unique_ptr hands over
        // the pointer and leaves the decoder where it is.
        IFFDecoder& inner = *decoder;
        return std::make_unique<TGuardedDecoder>(inner, std::move(decoder));
    });
}

std::unique_ptr<IFFEncoder> GuardEncoder(std::unique_ptr<IFFEncoder> encoder) {
    // If the allocation or the guard's constructor throws, MadeOrNull returns null and the encoder
    // is destroyed with whichever unique_ptr holds it at that moment, so nothing leaks and the
    // caller never gets an unguarded one.
    return MadeOrNull([&]() -> std::unique_ptr<IFFEncoder> {
        return encoder ? std::make_unique<TGuardedEncoder>(std::move(encoder)) : nullptr;
    });
}

std::unique_ptr<IFFPlayer> GuardPlayer(std::unique_ptr<IFFPlayer> player) {
    return MadeOrNull([&]() -> std::unique_ptr<IFFPlayer> {
        return player ? std::make_unique<TGuardedPlayer>(std::move(player)) : nullptr;
    });
}

} // namespace ff
