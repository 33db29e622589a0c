// Error texts that keep FFmpeg's own reason (av_strerror) together with what we were doing:
// "Cannot open input file "a.mp4": No such file or directory". Plain strings, safe to copy
// across threads; no exception leaves the engine.
#pragma once

#include <string>

namespace ff {

// FFmpeg's text for an AVERROR code, e.g. "Invalid data found when processing input".
std::string AVErrorText(int errorCode);

// "<what>: <FFmpeg text>"; the file is quoted after `what` when given, the stream index
// appended as "(stream N)" when >= 0. An errorCode of 0 leaves out the FFmpeg text.
std::string FFErrorText(const std::string& what, int errorCode, const std::string& fileName = {},
                        int streamIndex = -1);

// What the exception being handled means to the user: "There is not enough memory for this." or
// "The media engine failed: <what>". Call it in a catch block only; empty when even the text
// cannot be made.
std::string CaughtExceptionText() noexcept;

} // namespace ff
