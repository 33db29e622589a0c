/*
 * Chooses the values an encoder is opened with, then opens it. An encoder from FindEncoder goes to
 * ChooseVideoParams or ChooseAudioParams, which fill a TEncodeParams from the settings, the source
 * stream and the encoder's capability lists, and OpenEncoder copies that into a codec context. An
 * absent capability list is taken to mean no restriction. Failures put their reason in the error
 * text, and the parameters may then be only partly filled.
 */
#include "EncoderSetup.h"

#include "FFError.h"
#include "FrameRate.h"
#include "PictureTurn.h"

#include <cstdlib>
#include <string>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace ff {
namespace {

// Gives "25" for 25/1 and "30000/1001" for a rate that is not written as a whole number.
std::string RateText(AVRational rate) {
    if (rate.den == 1)
        return std::to_string(rate.num);
    return std::to_string(rate.num) + "/" + std::to_string(rate.den);
}

// An asked rate must equal a listed one, while a source rate moves to the nearest: with 24, 25 and
// 30 listed, a source of 26 becomes 25, but an asked 26 is refused.
bool ChooseFrameRate(const AVStream& source, const TOutputSettings& settings, const AVCodec* codec,
                     TEncodeParams& params, std::string& error) {
    const bool asked = settings.FrameRate.num > 0;
    AVRational rate = asked ? settings.FrameRate : CountingFrameRate(source);
    if (const AVRational* list = codec->supported_framerates) {
        const int nearest = av_find_nearest_q_idx(rate, list);
        // Compares values and not the written fractions, so an asked 50/2 matches a listed 25/1.
        if (asked && av_cmp_q(list[nearest], rate) != 0) {
            error = "The encoder " + std::string(codec->name) + " does not support the frame rate " +
                    RateText(rate);
            return false;
        }
        rate = list[nearest];
    }
    params.FrameRate = rate;
    return true;
}

// Must run before ChooseFrameSize, which rounds the size to the chroma steps of the format chosen
// here.
bool ChoosePixelFormat(const AVStream& source, const TOutputSettings& settings, const AVCodec* codec,
                       TEncodeParams& params, std::string& error) {
    const auto sourceFormat = static_cast<AVPixelFormat>(source.codecpar->format);
    const AVPixelFormat* list = codec->pix_fmts;
    if (settings.PixelFormat != AV_PIX_FMT_NONE) {
        // Without a list there is nothing to check against and the asked format is taken; the loop
        // then does not run.
        bool supported = !list;
        for (const AVPixelFormat* p = list; p && *p != AV_PIX_FMT_NONE; ++p)
            supported |= *p == settings.PixelFormat;
        if (!supported) {
            error = "The encoder " + std::string(codec->name) + " does not support the pixel format " +
                    av_get_pix_fmt_name(settings.PixelFormat);
            return false;
        }
        params.PixelFormat = settings.PixelFormat;
        return true;
    }
    if (!list) {
        params.PixelFormat = sourceFormat != AV_PIX_FMT_NONE ? sourceFormat : AV_PIX_FMT_YUV420P;
        return true;
    }
    // The encoder's first format serves when the source format is unknown. Otherwise the listed
    // format that loses least in conversion is taken, without counting lost transparency, and the
    // first one again if that search finds none.
    params.PixelFormat = list[0];
    if (sourceFormat != AV_PIX_FMT_NONE) {
        params.PixelFormat = avcodec_find_best_pix_fmt_of_list(list, sourceFormat, 0, nullptr);
        if (params.PixelFormat == AV_PIX_FMT_NONE)
            params.PixelFormat = list[0];
    }
    return true;
}

// Takes the asked size or the upright source size, rounds it down for the chroma planes and adapts
// the pixel aspect to the result.
bool ChooseFrameSize(const AVStream& source, const TOutputSettings& settings, TEncodeParams& params,
                     std::string& error) {
    const AVCodecParameters& par = *source.codecpar;
    // Pictures are turned upright before they are scaled: the source size is the size shown.
    const bool sideways = QuarterTurns(source) % 2 == 1;
    const int shownWidth = sideways ? par.height : par.width;
    const int shownHeight = sideways ? par.width : par.height;
    int width = settings.Width > 0 ? settings.Width : shownWidth;
    int height = settings.Height > 0 ? settings.Height : shownHeight;
    if (width <= 0 || height <= 0) {
        error = "The picture size of the input video is unknown";
        return false;
    }
    // Encoders refuse sizes the chroma planes cannot halve: take the nearest size below.
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(params.PixelFormat);
    // The descriptor stores the subsampling as a power of two: yuv420p has 1 in both directions,
    // so both steps are 2 and 641x481 becomes 640x480. A format without a descriptor gets step 1,
    // which changes nothing.
    const int stepX = desc ? 1 << desc->log2_chroma_w : 1;
    const int stepY = desc ? 1 << desc->log2_chroma_h : 1;
    width -= width % stepX;
    height -= height % stepY;
    // Checked again because rounding down can reach zero: a 1x1 picture in yuv420p ends as 0x0.
    if (width <= 0 || height <= 0) {
        error = "The picture size " + std::to_string(width) + "x" + std::to_string(height) + " is too small";
        return false;
    }
    params.Width = width;
    params.Height = height;
    // Keep the shape the viewer sees: the pixel aspect follows the scaling.
    AVRational sar = sideways ? AVRational{par.sample_aspect_ratio.den, par.sample_aspect_ratio.num}
                              : par.sample_aspect_ratio;
    // An unknown aspect leaves SampleAspect as it was. For a quarter turn the ratio arrives here
    // inverted, since a pixel's width and height trade places.
    if (sar.num > 0 && sar.den > 0 && shownWidth > 0 && shownHeight > 0) {
        // Multiplies the aspect by the source size over the output size: 16:15 at 720x576 scaled
        // to 768x576 gives 1:1, and both show a 4:3 picture. The products are formed in 64 bits
        // and reduced to fit int.
        av_reduce(&sar.num, &sar.den, int64_t(sar.num) * shownWidth * height,
                  int64_t(sar.den) * shownHeight * width, INT_MAX);
        params.SampleAspect = sar;
    }
    return true;
}

// The list ends at an entry with zero channels. A null list contains nothing, so callers treat it
// separately.
bool ContainsLayout(const AVChannelLayout* list, const AVChannelLayout& layout) {
    for (const AVChannelLayout* l = list; l && l->nb_channels; ++l)
        if (av_channel_layout_compare(l, &layout) == 0)
            return true;
    return false;
}

// Prefers the wanted layout itself, then the first listed layout with the same channel count. Past
// that, an asked count is refused and a source count is adapted.
bool ChooseChannelLayout(const AVStream& source, const TOutputSettings& settings, const AVCodec* codec,
                         TEncodeParams& params, std::string& error) {
    const int sourceChannels =
        source.codecpar->ch_layout.nb_channels > 0 ? source.codecpar->ch_layout.nb_channels : 2;
    const int channels = settings.Channels > 0 ? settings.Channels : sourceChannels;
    AVChannelLayout wanted{};
    // The source's own layout is kept only if no count was asked and it is in native order; in
    // other cases the default layout for the count is used, such as stereo for 2.
    if (settings.Channels <= 0 && source.codecpar->ch_layout.order == AV_CHANNEL_ORDER_NATIVE)
        av_channel_layout_copy(&wanted, &source.codecpar->ch_layout);
    else
        av_channel_layout_default(&wanted, channels);
    const AVChannelLayout* list = codec->ch_layouts;
    if (!list || ContainsLayout(list, wanted)) {
        av_channel_layout_uninit(&params.ChannelLayout);
        // The plain assignment hands over whatever the layout owns, so it must not be released
        // here as well. The path below does not hand it over and releases it.
        params.ChannelLayout = wanted;
        return true;
    }
    const AVChannelLayout* sameCount = nullptr;
    const AVChannelLayout* fewer = nullptr; // the most channels below the wanted count
    for (const AVChannelLayout* l = list; l->nb_channels; ++l) {
        if (l->nb_channels == channels && !sameCount)
            sameCount = l;
        if (l->nb_channels < channels && (!fewer || l->nb_channels > fewer->nb_channels))
            fewer = l;
    }
    av_channel_layout_uninit(&wanted);
    // A source with 6 channels and an encoder listing mono and stereo gets stereo, the largest
    // below 6. If every listed layout has more channels than the source, the first one is taken.
    const AVChannelLayout* chosen = sameCount               ? sameCount
                                    : settings.Channels > 0 ? nullptr
                                    : fewer                 ? fewer
                                                            : list;
    if (!chosen) {
        error = "The encoder " + std::string(codec->name) + " does not support " + std::to_string(channels) +
                " channels";
        return false;
    }
    av_channel_layout_uninit(&params.ChannelLayout);
    av_channel_layout_copy(&params.ChannelLayout, chosen);
    return true;
}

} // namespace

// The member initialisers have run by now, so the assignment finds an empty layout that it can
// release.
TEncodeParams::TEncodeParams(const TEncodeParams& other) {
    *this = other;
}

// A channel layout can own allocated memory, so a memberwise copy would leave two objects freeing
// the same block. The fields are copied by hand, and a new field must be added here or copies lose
// it. Moves also come through here, as no move operations are declared.
TEncodeParams& TEncodeParams::operator=(const TEncodeParams& other) {
    if (this == &other)
        return *this;
    // The deep copy goes into a local first, and the assignment near the end passes its ownership
    // to this object.
    AVChannelLayout layout{};
    av_channel_layout_copy(&layout, &other.ChannelLayout);
    av_channel_layout_uninit(&ChannelLayout);
    Codec = other.Codec;
    BitRate = other.BitRate;
    Threads = other.Threads;
    Width = other.Width;
    Height = other.Height;
    PixelFormat = other.PixelFormat;
    FrameRate = other.FrameRate;
    SampleAspect = other.SampleAspect;
    ColorRange = other.ColorRange;
    ColorSpace = other.ColorSpace;
    ColorPrimaries = other.ColorPrimaries;
    ColorTransfer = other.ColorTransfer;
    SampleRate = other.SampleRate;
    SampleFormat = other.SampleFormat;
    ChannelLayout = layout;
    return *this;
}

TEncodeParams::~TEncodeParams() {
    av_channel_layout_uninit(&ChannelLayout);
}

// The error text is not cleared here. A caller that tells "no such stream by default" from a
// failure by an empty text must pass it in empty.
const AVCodec* FindEncoder(const std::string& name, AVMediaType type, const AVOutputFormat& container,
                           std::string& error) {
    const char* kind = type == AVMEDIA_TYPE_VIDEO ? "video" : "audio";
    if (name.empty()) {
        const AVCodecID id = type == AVMEDIA_TYPE_VIDEO ? container.video_codec : container.audio_codec;
        if (id == AV_CODEC_ID_NONE)
            return nullptr;
        const AVCodec* codec = avcodec_find_encoder(id);
        if (!codec)
            error = std::string("No ") + kind + " encoder is available for the container " + container.name;
        return codec;
    }
    const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
    if (!codec) {
        error = "Unknown encoder \"" + name + "\"";
        return nullptr;
    }
    if (codec->type != type) {
        error = "The encoder \"" + name + "\" is not a " + kind + " encoder";
        return nullptr;
    }
    // Only a definite 0 is a refusal. A negative answer means the container gives no information,
    // and the encoder is let through.
    if (avformat_query_codec(&container, codec->id, FF_COMPLIANCE_NORMAL) == 0) {
        error = "The container " + std::string(container.name) + " cannot hold " + kind + " of the encoder " +
                codec->name;
        return nullptr;
    }
    return codec;
}

// The three choices stop at the first failure, so the error text names the first value that did
// not fit. Colour properties are taken from the source as they are.
bool ChooseVideoParams(const AVStream& source, const TOutputSettings& settings, const AVCodec* codec,
                       TEncodeParams& params, std::string& error) {
    params.Codec = codec;
    params.BitRate = settings.VideoBitRate;
    params.Threads = settings.Threads.empty() ? "auto" : settings.Threads;
    const AVCodecParameters& par = *source.codecpar;
    params.ColorRange = par.color_range;
    params.ColorSpace = par.color_space;
    params.ColorPrimaries = par.color_primaries;
    params.ColorTransfer = par.color_trc;
    return ChoosePixelFormat(source, settings, codec, params, error) &&
           ChooseFrameSize(source, settings, params, error) &&
           ChooseFrameRate(source, settings, codec, params, error);
}

bool ChooseAudioParams(const AVStream& source, const TOutputSettings& settings, const AVCodec* codec,
                       TEncodeParams& params, std::string& error) {
    params.Codec = codec;
    params.BitRate = settings.AudioBitRate;
    params.Threads = settings.Threads.empty() ? "auto" : settings.Threads;
    const AVCodecParameters& par = *source.codecpar;

    // A source that does not state its rate is treated as 44100 Hz.
    const int sourceRate = par.sample_rate > 0 ? par.sample_rate : 44100;
    int rate = settings.SampleRate > 0 ? settings.SampleRate : sourceRate;
    if (const int* list = codec->supported_samplerates) {
        int nearest = 0;
        bool exact = false;
        // The list ends with 0. The first entry is taken as the initial nearest, and on equal
        // distance the earlier one stays: 44100 against 48000 and 32000 differs by 3900 and 12100,
        // so 48000 is chosen.
        for (const int* r = list; *r; ++r) {
            exact |= *r == rate;
            if (!nearest || std::abs(*r - rate) < std::abs(nearest - rate))
                nearest = *r;
        }
        if (!exact && settings.SampleRate > 0) {
            error = "The encoder " + std::string(codec->name) + " does not support the sample rate " +
                    std::to_string(rate) + " Hz";
            return false;
        }
        rate = exact ? rate : nearest;
    }
    params.SampleRate = rate;

    const auto sourceFormat = static_cast<AVSampleFormat>(par.format);
    // Used as it stands only when the encoder has no format list. With a list, the source format
    // is kept if it is listed and the first entry is used if not.
    params.SampleFormat = sourceFormat != AV_SAMPLE_FMT_NONE ? sourceFormat : AV_SAMPLE_FMT_FLTP;
    if (const AVSampleFormat* list = codec->sample_fmts) {
        params.SampleFormat = list[0];
        for (const AVSampleFormat* f = list; *f != AV_SAMPLE_FMT_NONE; ++f)
            if (*f == sourceFormat)
                params.SampleFormat = *f;
    }
    return ChooseChannelLayout(source, settings, codec, params, error);
}

// Expects parameters filled by the chooser for the codec's type. The frame rate or sample rate
// must be above zero, because the time base is its inverse.
CodecContextPtr OpenEncoder(const TEncodeParams& params, bool globalHeader, std::string& error) {
    CodecContextPtr context = MakeCodecContext(params.Codec);
    if (!context) {
        error = FFErrorText("Cannot make the encoder " + std::string(params.Codec->name), AVERROR(ENOMEM));
        return nullptr;
    }
    AVCodecContext& c = *context;
    if (params.Codec->type == AVMEDIA_TYPE_VIDEO) {
        c.width = params.Width;
        c.height = params.Height;
        c.pix_fmt = params.PixelFormat;
        c.framerate = params.FrameRate;
        // One tick lasts one frame: 25/1 gives a time base of 1/25, so consecutive pictures are
        // one apart. Audio below counts one tick per sample.
        c.time_base = av_inv_q(params.FrameRate);
        c.sample_aspect_ratio = params.SampleAspect;
        c.color_range = params.ColorRange;
        c.colorspace = params.ColorSpace;
        c.color_primaries = params.ColorPrimaries;
        c.color_trc = params.ColorTransfer;
    } else {
        c.sample_rate = params.SampleRate;
        c.sample_fmt = params.SampleFormat;
        c.time_base = {1, params.SampleRate};
        av_channel_layout_copy(&c.ch_layout, &params.ChannelLayout);
    }
    // Left untouched at 0 so that the encoder's own default bit rate stays in force.
    if (params.BitRate > 0)
        c.bit_rate = params.BitRate;
    if (globalHeader)
        c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = nullptr;
    // Passed as an option text so that "auto" and "4" take the same path through the encoder's own
    // option parser.
    av_dict_set(&options, "threads", params.Threads.c_str(), 0);
    DictionaryPtr optionsOwner(options);
    // Opening the encoder frees the dictionary it is given and puts one with the unused options in
    // its place. The owner therefore lets go beforehand and takes the new pointer afterwards,
    // which frees it on success and failure alike.
    AVDictionary* raw = optionsOwner.release();
    const int ret = avcodec_open2(&c, params.Codec, &raw);
    optionsOwner.reset(raw);
    if (ret < 0) {
        error = FFErrorText("The encoder " + std::string(params.Codec->name) + " refused the settings", ret);
        return nullptr;
    }
    return context;
}

} // namespace ff
