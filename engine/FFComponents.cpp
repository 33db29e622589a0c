/*
 * Forwards the program's calls to engine objects made on demand, and falls back to neutral answers
 * or errors while there are none. LoadAVLib or InstallEngine sets the shared engine pointer; after
 * that the first call that goes through a component's Get or Live creates its engine object, and
 * later calls reuse it. Calls that only make sense on existing work test impl_ instead and create
 * nothing. Events come back through the nested Events objects, which pass them to the owner's
 * handlers. The globals have no locks, so calls must stay on one thread.
 */
#include "FFComponents.h"

#include <dlfcn.h>

namespace ff {
namespace {

IFFEngine* engine = nullptr;
// Remembered apart from the engine, so the dispatcher and the engine can be set in either order.
IEventDispatcher* dispatcher = nullptr;
std::string loadError;
constexpr const char* kNotLoaded = "The media library is not loaded.";

// Answers "nothing" for components used before the engine is loaded.
class NullDecoder final : public IFFDecoder {
public:
    bool LoadFile(const std::string&, const std::string&) override { return false; }
    void CloseFile() override {}
    int VideoStreamIndex() override { return -1; }
    // The record's own defaults mean "no video": width and height -1, frame rate 0/1.
    TVideoStreamInfo GetVideoStreamInfo(int) override { return {}; }
    TFileInfo GetFileInfo() override { return {}; }
    std::string FormatName() override { return {}; }
    int64_t FileSize() override { return 0; }
    bool Seek(int64_t, int) override { return false; }
    bool DecodeVideo(int) override { return false; }
    // Zero would be a real time, the media start, so the absent picture needs the special value.
    int64_t FrameTime() override { return kNoTime; }
    bool CopyToBitmap(TRGBImage&) override { return false; }
    std::string LastErrMsg() override { return kNotLoaded; }
};

// One shared instance is enough because the class holds no state. It lets callers use a reference
// without testing for null.
NullDecoder& TheNullDecoder() {
    static NullDecoder decoder;
    return decoder;
}

} // namespace

bool AVLibLoaded() {
    return engine != nullptr;
}

bool LoadAVLib(const std::string& folder) {
    // An engine set through InstallEngine counts too; the folder is then ignored.
    if (engine)
        return true;
    // No separator is added, so the folder must end in one: "LibAV/" gives
    // "LibAV/libOrviaEngine.so", while "LibAV" would give "LibAVlibOrviaEngine.so".
    const std::string path = folder + "libOrviaEngine.so";
    // RTLD_LOCAL keeps FFmpeg's symbols out of the program's namespace.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW resolves every function symbol during dlopen, so an unresolved one is reported here
    // and not in the middle of a later call.
    if (!handle) {
        // Read before any other dl call, which could replace the message. dlerror may return null,
        // and a std::string must not be built from that.
        const char* why = dlerror();
        loadError = why ? why : ("cannot load " + path);
        return false;
    }
    using Entry = IFFEngine* (*)(int, std::string*);
    // The lookup by plain name works because the entry is declared extern "C". The Entry type must
    // match that declaration, since the cast checks nothing.
    auto entry = reinterpret_cast<Entry>(dlsym(handle, "OrviaEngineEntry"));
    if (!entry) {
        loadError = path + ": no OrviaEngineEntry";
        dlclose(handle);
        return false;
    }
    std::string why;
    IFFEngine* loaded = entry(kEngineApiVersion, &why);
    if (!loaded) {
        // The engine refused, and its reason was written to why. The global engine pointer is
        // still null, so a later LoadAVLib call starts afresh.
        loadError = path + ": " + why;
        dlclose(handle);
        return false;
    }
    // The library stays loaded for the life of the process: components may still hold its objects.
    InstallEngine(loaded);
    return true;
}

std::string LoadAVLibError() {
    return loadError;
}

// Components pick up the new engine only when they next need to create an object; those that
// already have one stay with it. The dispatcher passed on is null if none has been set yet.
void InstallEngine(IFFEngine* e) {
    engine = e;
    if (engine)
        engine->SetDispatcher(dispatcher);
}

IFFEngine* Engine() {
    return engine;
}

void SetEventDispatcher(IEventDispatcher* d) {
    dispatcher = d;
    if (engine)
        engine->SetDispatcher(d);
}

bool RegisterJoinFormat() {
    return engine && engine->RegisterJoinFormat();
}

std::vector<TFrameRate> SupportedFrameRates(const std::string& encoderName) {
    return engine ? engine->SupportedFrameRates(encoderName) : std::vector<TFrameRate>{};
}

void InitInputOptions(TInputOptions& options) {
    // Replaces the whole record, so a file name or options text left from earlier use is cleared
    // as well.
    options = TInputOptions{};
}
void InitOutputOptions(TOutputOptions& options) {
    options = TOutputOptions{};
}

// ---- TFFDecoder

TFFDecoder::TFFDecoder() = default;
TFFDecoder::~TFFDecoder() = default;

// While no decoder exists, each call tries again, so a component used before loading turns live by
// itself. Callers should fetch the reference anew for each use, since one taken earlier may still
// be the null decoder.
IFFDecoder& TFFDecoder::Get() {
    if (!impl_ && engine)
        impl_ = engine->CreateDecoder();
    return impl_ ? *impl_ : TheNullDecoder();
}

// ---- TFFEncoder

TFFEncoder::TFFEncoder() = default;
TFFEncoder::~TFFEncoder() = default;

// The encoder receives the address of events_, so this object must stay at one place in memory
// while the encoder lives. The result is null without an engine or when creation fails.
IFFEncoder* TFFEncoder::Live() {
    if (!impl_ && engine)
        impl_ = engine->CreateEncoder(&events_);
    return impl_.get();
}

// Calling an empty std::function throws, so each event tests its handler first; this is what lets
// a window detach by clearing it.
void TFFEncoder::Events::OnProgress(const TProgressInfo& info) {
    if (owner.OnProgress)
        owner.OnProgress(info);
}

void TFFEncoder::Events::OnTerminate(const TTerminateInfo& info) {
    if (owner.OnTerminate)
        owner.OnTerminate(info);
}

int TFFEncoder::AddTask(const std::string& fileName, const TInputOptions& options) {
    if (auto* e = Live())
        return e->AddTask(fileName, options);
    // Matches the engine's own convention, where a negative index means failure.
    return -1;
}

int TFFEncoder::SetOutput(int taskIndex, const std::string& fileName, const TOutputOptions& options) {
    if (auto* e = Live())
        return e->SetOutput(taskIndex, fileName, options);
    return -1;
}

bool TFFEncoder::RemoveTask(int taskIndex) {
    // Without an encoder there can be no tasks, so there is nothing to create one for.
    return impl_ && impl_->RemoveTask(taskIndex);
}

void TFFEncoder::ClearTasks() {
    if (impl_)
        impl_->ClearTasks();
}

int TFFEncoder::TasksCount() {
    return impl_ ? impl_->TasksCount() : 0;
}

TOutputOptions TFFEncoder::GetOutputOptions(int taskIndex, int outputIndex) {
    return impl_ ? impl_->GetOutputOptions(taskIndex, outputIndex) : TOutputOptions{};
}

void TFFEncoder::SetThreadPriority(TThreadPriority priority) {
    if (auto* e = Live())
        e->SetThreadPriority(priority);
}

void TFFEncoder::StartTask(int concurrent) {
    auto* e = Live();
    // Turns the interface's null and false results into exceptions. A missing encoder is told
    // apart first, because there is then no object to ask for an error text.
    if (!e)
        throw EFFError(kNotLoaded);
    if (!e->StartTask(concurrent))
        throw EFFError(e->LastErrMsg());
}

void TFFEncoder::Pause() {
    if (impl_)
        impl_->Pause();
}

void TFFEncoder::Resume() {
    if (impl_)
        impl_->Resume();
}

bool TFFEncoder::Paused() {
    return impl_ && impl_->Paused();
}

void TFFEncoder::Stop(bool wait) {
    if (impl_)
        impl_->Stop(wait);
}

IFFDecoder& TFFEncoder::Decoder() {
    auto* e = Live();
    return e ? e->Decoder() : TheNullDecoder();
}

std::string TFFEncoder::LastErrMsg() {
    return impl_ ? impl_->LastErrMsg() : kNotLoaded;
}

// ---- TFFPlayer

TFFPlayer::TFFPlayer() = default;
TFFPlayer::~TFFPlayer() = default;

IFFPlayer* TFFPlayer::Live() {
    if (!impl_ && engine) {
        impl_ = engine->CreatePlayer(&events_);
        impl_->SetAudioVolume(volume_);
        impl_->SetMute(mute_);
    }
    return impl_.get();
}

// The screen size travels by reference through to the handler, which may change it for the player.
// With no handler, the player's values stay as they were.
void TFFPlayer::Events::OnFileOpen(int64_t duration, int frameWidth, int frameHeight, int& screenWidth,
                                   int& screenHeight) {
    if (owner.OnFileOpen)
        owner.OnFileOpen(duration, frameWidth, frameHeight, screenWidth, screenHeight);
}

void TFFPlayer::Events::OnOpenFailed() {
    if (owner.OnOpenFailed)
        owner.OnOpenFailed();
}

void TFFPlayer::Events::OnPosition2(int64_t pts, int64_t bytes) {
    if (owner.OnPosition2)
        owner.OnPosition2(pts, bytes);
}

void TFFPlayer::Events::OnState(TPlayState state) {
    if (owner.OnState)
        owner.OnState(state);
}

bool TFFPlayer::Open(const std::string& fileName, IVideoSink* screen, bool startPaused) {
    auto* p = Live();
    return p && p->Open(fileName, screen, startPaused);
}

void TFFPlayer::Close(bool wait) {
    if (impl_)
        impl_->Close(wait);
}

void TFFPlayer::Pause() {
    if (impl_)
        impl_->Pause();
}

void TFFPlayer::Resume() {
    if (impl_)
        impl_->Resume();
}

void TFFPlayer::TogglePause() {
    if (impl_)
        impl_->TogglePause();
}

bool TFFPlayer::Paused() {
    // A player that was never created counts as paused, unlike the encoder's Paused, which answers
    // false in that case.
    return !impl_ || impl_->Paused();
}

void TFFPlayer::StepFrame() {
    if (impl_)
        impl_->StepFrame();
}

void TFFPlayer::SetKeyFramesOnly(bool on) {
    if (impl_)
        impl_->SetKeyFramesOnly(on);
}

void TFFPlayer::Seek(int flags, bool wait, int64_t target) {
    if (impl_)
        impl_->Seek(flags, wait, target);
}

int64_t TFFPlayer::CurrentPTS() {
    return impl_ ? impl_->CurrentPTS() : 0;
}
std::string TFFPlayer::FileName() {
    return impl_ ? impl_->FileName() : std::string();
}
std::string TFFPlayer::LastErrMsg() {
    return impl_ ? impl_->LastErrMsg() : std::string();
}
int TFFPlayer::FrameWidth() {
    return impl_ ? impl_->FrameWidth() : 0;
}
int TFFPlayer::FrameHeight() {
    return impl_ ? impl_->FrameHeight() : 0;
}

IFFDecoder& TFFPlayer::Decoder() {
    return impl_ ? impl_->Decoder() : TheNullDecoder();
}

void TFFPlayer::SetAudioVolume(int volume) {
    // Kept here as well, so that a volume set before the player exists can be read back and is
    // handed over when Live creates the player.
    volume_ = volume;
    if (impl_)
        impl_->SetAudioVolume(volume);
}

int TFFPlayer::AudioVolume() {
    return volume_;
}

void TFFPlayer::SetMute(bool mute) {
    mute_ = mute;
    if (impl_)
        impl_->SetMute(mute);
}

bool TFFPlayer::Mute() {
    return mute_;
}

// ---- TFFJoiner

TFFJoiner::TFFJoiner() = default;
TFFJoiner::~TFFJoiner() = default;

// Made on first use with the values set so far.
IFFJoiner* TFFJoiner::Live() {
    if (!impl_ && engine) {
        impl_ = engine->CreateJoiner();
        // Returning here leaves impl_ empty, so the next call tries to create the joiner again.
        if (!impl_)
            return nullptr;
        impl_->SetDesireVideoWidth(desireVideoWidth_);
        impl_->SetDesireVideoHeight(desireVideoHeight_);
        impl_->SetPadColor(padColor_);
        impl_->SetKeepAspect(keepAspect_);
        impl_->SetDesireAudioChannels(desireAudioChannels_);
        impl_->SetDesireAudioSampleRate(desireAudioSampleRate_);
        impl_->SetDisableAudio(disableAudio_);
        impl_->SetDisableVideo(disableVideo_);
    }
    return impl_.get();
}

std::string TFFJoiner::Id() {
    // Creates the joiner if needed, since the number belongs to the engine object. An Id of 7
    // becomes "7", the text a task takes as its file name.
    auto* j = Live();
    return j ? std::to_string(j->Id()) : std::string();
}

void TFFJoiner::ClearFiles() {
    if (impl_)
        impl_->ClearFiles();
    // The engine joiner resets its own values in ClearFiles, and these copies must follow. They
    // are cleared without a joiner too, or Live would later apply the old ones.
    desireVideoWidth_ = desireVideoHeight_ = 0;
    desireAudioChannels_ = desireAudioSampleRate_ = 0;
    disableAudio_ = disableVideo_ = false;
}

int TFFJoiner::AddFile(const std::string& fileName, const std::string& forcedFormat) {
    auto* j = Live();
    return j ? j->AddFile(fileName, forcedFormat) : -1;
}

int TFFJoiner::FilesCount() {
    return impl_ ? impl_->FilesCount() : 0;
}
bool TFFJoiner::Locked() {
    return impl_ && impl_->Locked();
}

void TFFJoiner::SetDesireVideoWidth(int width) {
    // Stored before Live runs, so a joiner created by this very call already starts with the new
    // width. The call below then matters for a joiner that existed before. The other setters that
    // store first work the same way.
    desireVideoWidth_ = width;
    if (auto* j = Live())
        j->SetDesireVideoWidth(width);
}

void TFFJoiner::SetDesireVideoHeight(int height) {
    desireVideoHeight_ = height;
    if (auto* j = Live())
        j->SetDesireVideoHeight(height);
}

void TFFJoiner::SetPadColor(const std::string& color) {
    if (auto* j = Live()) {
        // The engine judges the colour before it is stored, so a refused one throws and padColor_
        // keeps the last accepted text.
        if (!j->SetPadColor(color))
            throw EFFError(j->LastErrMsg());
    }
    padColor_ = color;
}

void TFFJoiner::SetKeepAspect(bool on) {
    keepAspect_ = on;
    if (auto* j = Live())
        j->SetKeepAspect(on);
}

void TFFJoiner::SetDesireAudioChannels(int count) {
    desireAudioChannels_ = count;
    if (auto* j = Live())
        j->SetDesireAudioChannels(count);
}

void TFFJoiner::SetDesireAudioSampleRate(int rate) {
    desireAudioSampleRate_ = rate;
    if (auto* j = Live())
        j->SetDesireAudioSampleRate(rate);
}

void TFFJoiner::SetDisableAudio(bool on) {
    disableAudio_ = on;
    if (auto* j = Live())
        j->SetDisableAudio(on);
}

void TFFJoiner::SetDisableVideo(bool on) {
    disableVideo_ = on;
    if (auto* j = Live())
        j->SetDisableVideo(on);
}

std::string TFFJoiner::LastErrMsg() {
    return impl_ ? impl_->LastErrMsg() : kNotLoaded;
}

} // namespace ff
