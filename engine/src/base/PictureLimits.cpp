/*
 * Refuses pictures above the engine's size limit, by comparing the sizes in the stream headers
 * before decoding and by setting the same pixel count in the decoder for later changes.
 */
#include "PictureLimits.h"

#include "LogCapture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace ff {
namespace {

// `claimed` is put straight after "too large", so it must bring its own leading space.
std::string TooLargeText(const std::string& fileName, const std::string& claimed) {
    return "The pictures of \"" + fileName + "\" are too large" + claimed +
           "; the largest that can be opened is " + std::to_string(kMaxPictureSide) + "x" +
           std::to_string(kMaxPictureSide) + ".";
}

} // namespace

std::string PictureSizeRefusal(int width, int height, const std::string& fileName) {
    // 7680x4320 passes, 8193x100 is refused for its width. Zero or negative sizes pass too; the
    // overload for whole files looks at those itself.
    if (width <= kMaxPictureSide && height <= kMaxPictureSide &&
        static_cast<int64_t>(width) * height <= kMaxPicturePixels)
        return {};
    return TooLargeText(fileName, " (" + std::to_string(width) + "x" + std::to_string(height) + ")");
}

std::string PictureSizeRefusal(const AVFormatContext& format, const std::string& fileName,
                               const TLogCapture& log) {
    // The first refused stream decides the text.
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVCodecParameters& picture = *format.streams[i]->codecpar;
        if (picture.codec_type != AVMEDIA_TYPE_VIDEO)
            continue;
        std::string refusal = PictureSizeRefusal(picture.width, picture.height, fileName);
        if (!refusal.empty())
            return refusal;
        // FFmpeg's own check of a claimed size logs "Picture size WxH is invalid".
        if ((picture.width <= 0 || picture.height <= 0) && log.Logged("Picture size "))
            return TooLargeText(fileName, log.Explain(""));
    }
    return {};
}

void LimitPictureSize(AVCodecContext& decoder) {
    decoder.max_pixels = kMaxPicturePixels;
}

} // namespace ff
