// What the joiner needs to know of a file before the job: which streams it offers and their
// shape, and how long it lasts. Read when the file is added; the file is closed again after.
#pragma once

#include "JoinRecord.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libavutil/rational.h>
#include <libavutil/samplefmt.h>
}

namespace ff {

struct TJoinFacts {
    bool HasVideo = false;
    int ShownWidth = 0; // upright and in square pixels
    int ShownHeight = 0;
    AVPixelFormat PixelFormat = AV_PIX_FMT_NONE;
    AVRational FrameRate{0, 1};
    bool HasAudio = false;
    int SampleRate = 0;
    int Channels = 0;
    AVSampleFormat SampleFormat = AV_SAMPLE_FMT_NONE;
    int64_t Duration = 0; // µs, 0 when the file does not say
    // What a join carries of its first file: its tags (title, date, place...), its sound's language.
    std::vector<std::pair<std::string, std::string>> Tags;
    std::string SoundLanguage;
    std::string LeftOut; // what the join does not carry of the file, as the user is told of it
};

// False with a text naming the file and the reason.
bool ReadJoinFacts(const TJoinFile& file, const std::atomic<bool>* abort, TJoinFacts& facts,
                   std::string& error);

} // namespace ff
