// The transcoder's option language: FFmpeg command-line options as text (" -ss 8 -f mpegts",
// " -c:v libx264 -b:v 1200k -r 25 -t 14.5"). Each option is a row of a table (name, value kind,
// target field); an option that is not in the table, or a value its kind does not accept, is
// refused with a text naming it. Parsing is pure: no file or codec is looked at here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libavutil/rational.h>
}

namespace ff {

constexpr int64_t kNoLength = -1;

constexpr int64_t kNoByte = -1;

struct TInputSettings {
    int64_t SeekTime = 0;         // µs from the media start (-ss)
    int64_t Duration = kNoLength; // µs to read (-t)
    std::string Format;           // forced input format (-f), empty to probe
    // A part of the input given in bytes, for sources without a usable duration: reading begins
    // at StartByte (-start_byte) with the first key picture found there and ends before the
    // first packet at or beyond EndByte (-end_byte). kNoByte: from the start, to the end.
    int64_t StartByte = kNoByte;
    int64_t EndByte = kNoByte;
    bool HasByteRange() const { return StartByte != kNoByte || EndByte != kNoByte; }
};

struct TOutputSettings {
    // "copy", an encoder name, or empty for the container's default encoder.
    std::string VideoCodec;
    std::string AudioCodec;
    bool NoVideo = false;       // -vn
    bool NoAudio = false;       // -an
    int64_t VideoBitRate = 0;   // bit/s, 0 = encoder default
    int64_t AudioBitRate = 0;   // bit/s, 0 = encoder default
    AVRational FrameRate{0, 1}; // 0 = the source's rate
    int Width = 0;              // pixels, 0 = the source's size
    int Height = 0;
    int SampleRate = 0;  // Hz, 0 = the source's rate
    int Channels = 0;    // 0 = the source's channels
    std::string Threads; // encoder threads ("4", "auto"), empty = "auto"
    AVPixelFormat PixelFormat = AV_PIX_FMT_NONE;
    int64_t StartTime = 0;        // µs of decoded output dropped at the start (-ss)
    int64_t Duration = kNoLength; // µs of output to write (-t)
    std::string Format;           // forced container (-f), empty = from the extension
    // Ours (-exact_start 1): a stream copy starts on the picture at the input -ss, not at the key
    // frame before it; the pictures up to the next key frame are re-encoded to match the source.
    bool ExactStart = false;
};

// Splits an option text at blanks; double or single quotes keep blanks inside one word.
// False with the reason when a quote is not closed.
bool SplitOptionText(const std::string& text, std::vector<std::string>& words, std::string& error);

// Parse a whole option text into fresh settings. False with a text naming the option or value.
bool ParseInputOptions(const std::string& text, TInputSettings& settings, std::string& error);
bool ParseOutputOptions(const std::string& text, TOutputSettings& settings, std::string& error);

// "14.5", "90", "00:01:02.500", "1:02" -> µs. False for text that is no time or is negative.
bool ParseTimeText(const std::string& text, int64_t& microseconds);

} // namespace ff
