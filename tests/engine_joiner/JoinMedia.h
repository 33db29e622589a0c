// Clips to join and read-outs of a joined file. Every clip shows a flat colour of its own with a
// white flash in its centre on the first picture of each second, and (when it has sound) a
// 1 kHz beep during the first 50 ms of each second, so boundaries and sync can be read back.
#pragma once

#include "TranscoderMedia.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace join_test {

// lavfi sources: a flat colour with the white flash on the first picture of each second, and the
// 50 ms beep at the start of each second.
std::string Picture(const std::string& colour, const std::string& size, int rate, int seconds);
std::string Beeps(int rate, const std::string& layout, int seconds);

// 320x240 red, 25 fps, 2 s, AAC 48 kHz stereo (MP4).
std::string RedClip();
// 640x360 blue, 30 fps, 2 s, MP3 44.1 kHz mono (MKV).
std::string BlueClip();
// 320x240 green, 24 fps, 2 s, no sound (MP4).
std::string SilentGreenClip();
// A phone's portrait recording: stored 320x180 on its side with a rotation tag, shown 180x320
// yellow with a white bar across the top 40 rows, 25 fps, 2 s, AAC 48 kHz stereo (MP4).
std::string PortraitClip();
// Beeps alone, 1 s, AAC 44.1 kHz stereo (M4A).
std::string SoundOnlyClip();

// The joined file's pictures at 25 fps, each scaled to 32x24 RGB.
using TPixel = std::array<int, 3>;
struct TSmallPicture {
    std::vector<uint8_t> Rgb;
    TPixel At(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * 32 + x) * 3;
        return {Rgb[i], Rgb[i + 1], Rgb[i + 2]};
    }
};
std::vector<TSmallPicture> SmallPictures(const std::string& file);
inline const TPixel kWhite{255, 255, 255}; // the flash
inline const TPixel kRed{255, 0, 0};
// The joined file's sound as mono 8 kHz samples.
std::vector<int16_t> MonoSound(const std::string& file);
// Times (s) where a beep begins.
std::vector<double> BeepStarts(const std::vector<int16_t>& sound);
bool Near(const TPixel& a, const TPixel& b, int tolerance = 40);

// A joiner of the engine holding `files`, and the join written through the transcoder.
struct TJoinRun {
    std::string Error; // refusal of a step, empty when the job ran
    ff::TTerminateInfo Task;
};
TJoinRun RunJoin(ff::IFFJoiner& joiner, const std::string& output, const std::string& outputOptions);

} // namespace join_test
