// The sound device: SDL's default output, 16-bit samples, pulled by SDL's own audio thread
// through a fill function. Opening fails (and the player runs on a clock of its own) when SDL has
// no usable device, e.g. on a machine without sound.
//
// Threads: Open/Start/Close from one thread; the fill function runs on SDL's audio thread until
// Close returns. SDL's audio subsystem is shared by every player in the process.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <functional>
#include <string>

namespace ff {

struct TAudioFormat {
    int SampleRate = 0; // Hz
    int Channels = 0;
    int BytesPerSecond = 0;      // of interleaved 16-bit samples
    int HardwareBufferBytes = 0; // what one callback fills
};

class TAudioOutput {
public:
    using TFill = std::function<void(uint8_t* out, int bytes)>;

    TAudioOutput() = default;
    ~TAudioOutput() { Close(); }
    TAudioOutput(const TAudioOutput&) = delete;
    TAudioOutput& operator=(const TAudioOutput&) = delete;

    // Opens the device near the wanted rate and channel count; false with Error() when none opens.
    bool Open(int sampleRate, int channels, TFill fill, TAudioFormat& obtained);
    void Start();
    // Stops the device; a callback running returns first.
    void Close();
    const std::string& Error() const { return error_; }

private:
    static void Callback(void* self, Uint8* stream, int bytes);

    SDL_AudioDeviceID device_ = 0;
    bool subsystemTaken_ = false;
    TFill fill_;
    std::string error_;
};

} // namespace ff
