// The largest pictures the engine decodes. A crafted header must not make the reader, the player
// or a task allocate gigabytes; real sources stay far below these sizes.
#pragma once

#include <cstdint>
#include <string>

struct AVCodecContext;

namespace ff {

constexpr int kMaxPictureSide = 16384;
constexpr int64_t kMaxPicturePixels = int64_t{1} << 28;

// Empty when width×height pictures may be decoded, else the reason for the user.
std::string PictureSizeRefusal(int width, int height, const std::string& fileName);
// The decoder's own limit, so pictures that grow mid-stream are refused too.
void LimitPictureSize(AVCodecContext& decoder);

} // namespace ff
