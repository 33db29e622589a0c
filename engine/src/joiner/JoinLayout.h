// The two streams a join offers, worked out from its record and its files' facts: one video
// stream at the desired size (the first video file's shown size when 0), in the first video
// file's pixel format and frame rate; one sound stream at the first sound file's rate and channels
// (or the desired ones). A stream no file has, or that is switched off, is left out.
#pragma once

#include "JoinFacts.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ff {

struct TJoinLayout {
    bool HasVideo = false;
    int Width = 0;
    int Height = 0;
    AVPixelFormat PixelFormat = AV_PIX_FMT_NONE;
    AVRational FrameRate{0, 1};
    std::string PadColor; // 0xRRGGBBAA, safe to put into a filter chain
    bool KeepAspect = true;
    bool HasAudio = false;
    int SampleRate = 0;
    int Channels = 0;
    AVSampleFormat SampleFormat = AV_SAMPLE_FMT_NONE; // interleaved
    int64_t Duration = 0;                             // µs, the sum of the files' durations
};

// An FFmpeg colour name or 0xRRGGBB[AA] as 0xRRGGBBAA; false for anything else.
bool ParsePadColor(const std::string& text, std::string& rgba);

// False with the reason when the join offers nothing.
bool PlanJoin(const TJoinRecord& record, const std::vector<TJoinFacts>& facts, TJoinLayout& layout,
              std::string& error);

} // namespace ff
