// What an encoded output stream is made of: the encoder and the values it is opened with, chosen
// from the output options, the source stream and what the encoder and container accept.
// A value the user asked for that the encoder cannot take is refused with a text naming both;
// a value taken from the source is fitted to the nearest one the encoder takes (a frame size
// rounded down to what the pixel format's chroma subsampling allows, 641x481 -> 640x480).
#pragma once

#include "FFPtr.h"
#include "TaskOptions.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace ff {

struct TEncodeParams {
    const AVCodec* Codec = nullptr;
    int64_t BitRate = 0; // bit/s, 0 = the encoder's default
    std::string Threads; // the encoder's "threads" option
    // video
    int Width = 0;
    int Height = 0;
    AVPixelFormat PixelFormat = AV_PIX_FMT_NONE;
    AVRational FrameRate{0, 1};
    AVRational SampleAspect{0, 1};
    AVColorRange ColorRange = AVCOL_RANGE_UNSPECIFIED;
    AVColorSpace ColorSpace = AVCOL_SPC_UNSPECIFIED;
    AVColorPrimaries ColorPrimaries = AVCOL_PRI_UNSPECIFIED;
    AVColorTransferCharacteristic ColorTransfer = AVCOL_TRC_UNSPECIFIED;
    // audio
    int SampleRate = 0;
    AVSampleFormat SampleFormat = AV_SAMPLE_FMT_NONE;
    AVChannelLayout ChannelLayout{};

    TEncodeParams() = default;
    TEncodeParams(const TEncodeParams& other);
    TEncodeParams& operator=(const TEncodeParams& other);
    ~TEncodeParams();
};

// The encoder for `name` (empty: the container's default for `type`). Null with the reason;
// also null without error when the container takes no stream of that type by default.
const AVCodec* FindEncoder(const std::string& name, AVMediaType type, const AVOutputFormat& container,
                           std::string& error);

bool ChooseVideoParams(const AVStream& source, const TOutputSettings& settings, const AVCodec* codec,
                       TEncodeParams& params, std::string& error);
bool ChooseAudioParams(const AVStream& source, const TOutputSettings& settings, const AVCodec* codec,
                       TEncodeParams& params, std::string& error);

// Opens the encoder with `params`; globalHeader for containers that keep codec headers apart.
CodecContextPtr OpenEncoder(const TEncodeParams& params, bool globalHeader, std::string& error);

} // namespace ff
