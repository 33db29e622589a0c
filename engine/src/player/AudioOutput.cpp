#include "AudioOutput.h"

#include <algorithm>
#include <mutex>

namespace ff {

namespace {

// SDL's audio subsystem is initialised and devices opened one caller at a time.
std::mutex& SdlMutex() {
    static std::mutex mutex;
    return mutex;
}

constexpr int kMinBufferSamples = 512;
constexpr int kMaxCallbacksPerSecond = 30;

// Twice the largest power of two in 1/30 s: about 40 ms, at most 30 callbacks a second.
int BufferSamples(int sampleRate) {
    int samples = 1;
    while (samples * 2 <= sampleRate / kMaxCallbacksPerSecond)
        samples *= 2;
    return std::clamp(samples * 2, kMinBufferSamples, 8192);
}

} // namespace

bool TAudioOutput::Open(int sampleRate, int channels, TFill fill, TAudioFormat& obtained) {
    Close();
    std::lock_guard lock(SdlMutex());
    // SDL would otherwise take SIGINT and SIGTERM for itself while sound plays, and the program
    // would no longer end when the session or the user asks it to.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error_ = std::string("cannot start SDL audio: ") + SDL_GetError();
        return false;
    }
    subsystemTaken_ = true;
    fill_ = std::move(fill);

    SDL_AudioSpec wanted{};
    wanted.freq = sampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = static_cast<Uint8>(std::clamp(channels, 1, 2));
    wanted.samples = static_cast<Uint16>(BufferSamples(sampleRate));
    wanted.callback = &TAudioOutput::Callback;
    wanted.userdata = this;
    SDL_AudioSpec got{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device_ == 0 || got.format != AUDIO_S16SYS || got.channels < 1 || got.channels > 2) {
        error_ = std::string("cannot open the sound device: ") + SDL_GetError();
        if (device_ != 0)
            SDL_CloseAudioDevice(device_);
        device_ = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemTaken_ = false;
        return false;
    }
    obtained.SampleRate = got.freq;
    obtained.Channels = got.channels;
    obtained.BytesPerSecond = got.freq * got.channels * 2;
    obtained.HardwareBufferBytes = static_cast<int>(got.size);
    return true;
}

void TAudioOutput::Start() {
    if (device_ != 0)
        SDL_PauseAudioDevice(device_, 0);
}

void TAudioOutput::Close() {
    if (!subsystemTaken_)
        return;
    std::lock_guard lock(SdlMutex());
    if (device_ != 0)
        SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystemTaken_ = false;
}

void TAudioOutput::Callback(void* self, Uint8* stream, int bytes) {
    static_cast<TAudioOutput*>(self)->fill_(stream, bytes);
}

} // namespace ff
