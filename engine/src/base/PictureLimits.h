// The largest pictures the engine opens. A crafted header must not make the reader, the player
// or a task allocate gigabytes; real sources (8K video: 7680x4320) stay within this size. The
// same limit holds for the file facts, the join list, the cut, the join and the player.
#pragma once

#include <cstdint>
#include <string>

struct AVCodecContext;
struct AVFormatContext;

namespace ff {

class TLogCapture;

constexpr int kMaxPictureSide = 8192;
constexpr int64_t kMaxPicturePixels = int64_t{kMaxPictureSide} * kMaxPictureSide;

// Empty when width×height pictures may be decoded, else the reason for the user.
std::string PictureSizeRefusal(int width, int height, const std::string& fileName);
// The same for every video stream of an opened file (cover pictures included: they are decoded
// as thumbnails). A header that claims more than FFmpeg itself takes leaves its stream without a
// size; the lines `log` kept while the streams were read then tell the claimed size.
std::string PictureSizeRefusal(const AVFormatContext& format, const std::string& fileName,
                               const TLogCapture& log);
// The decoder's own limit, so pictures that grow mid-stream are refused too.
void LimitPictureSize(AVCodecContext& decoder);

} // namespace ff
