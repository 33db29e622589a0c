/*
 * Decodes text subtitles and encodes them in another text format, cut to the window and shifted so
 * that its start becomes 0. Setup opens the decoder first, because the encoder needs the style
 * header it yields. Handle then decodes a packet and clips its times, and Write encodes the line
 * and passes it on at once, which leaves Finish nothing to flush. Times are in µs, except for the
 * display times inside AVSubtitle, which are in ms.
 */
#include "TextConvert.h"

#include "FFError.h"

#include <algorithm>
#include <cstring>

namespace ff {
namespace {

constexpr int kLargestSubtitle = 1 << 20; // bytes an encoded subtitle may take

} // namespace

TTextConvert::TTextConvert(const AVStream& input, const TTimeWindow& window, AVCodecID format,
                           TStreamWriter writer)
    : TOutputStream(input.index, false, writer), input_(input), window_(window), format_(format),
      encoded_(MakePacket()) {
    paces_ = false;
}

bool TTextConvert::Setup(TOutputFile& file, std::string& error) {
    const AVCodec* decoding = avcodec_find_decoder(input_.codecpar->codec_id);
    const AVCodec* encoding = avcodec_find_encoder(format_);
    if (!decoding || !encoding) {
        error = std::string("The FFmpeg libraries cannot turn ") +
                avcodec_get_name(input_.codecpar->codec_id) + " subtitles into " + avcodec_get_name(format_);
        return false;
    }
    decoder_ = MakeCodecContext(decoding);
    encoder_ = MakeCodecContext(encoding);
    int ret = decoder_ && encoder_ && encoded_
                  ? avcodec_parameters_to_context(decoder_.get(), input_.codecpar)
                  : AVERROR(ENOMEM);
    if (ret >= 0) {
        // Lets the decoder convert packet times to µs; without it subtitle.pts would stay unset
        // and Handle would write nothing.
        decoder_->pkt_timebase = input_.time_base;
        ret = avcodec_open2(decoder_.get(), decoding, nullptr);
    }
    // The encoder styles the lines as the decoder read them.
    if (ret >= 0 && decoder_->subtitle_header) {
        // The encoder context frees this header itself, so it gets its own copy from FFmpeg's
        // allocator. The extra zero byte ends the text. It must be in place before the encoder is
        // opened.
        encoder_->subtitle_header = static_cast<uint8_t*>(av_mallocz(decoder_->subtitle_header_size + 1));
        if (!encoder_->subtitle_header)
            ret = AVERROR(ENOMEM);
        else {
            std::memcpy(encoder_->subtitle_header, decoder_->subtitle_header, decoder_->subtitle_header_size);
            encoder_->subtitle_header_size = decoder_->subtitle_header_size;
        }
    }
    if (ret >= 0) {
        encoder_->time_base = AV_TIME_BASE_Q;
        ret = avcodec_open2(encoder_.get(), encoding, nullptr);
    }
    // AddStream has given the reason itself, so the general message below is not used.
    if (ret >= 0 && !(output_ = file.AddStream(error)))
        return false;
    if (ret >= 0)
        ret = avcodec_parameters_from_context(output_->codecpar, encoder_.get());
    if (ret < 0) {
        error = FFErrorText("Cannot prepare the subtitles", ret, {}, input_.index);
        return false;
    }
    output_->time_base = AV_TIME_BASE_Q;
    // Allocated once and used again by each Write.
    buffer_.resize(kLargestSubtitle);
    return true;
}

int TTextConvert::Handle(AVPacket* packet, std::string& error) {
    PacketUnref release(packet);
    if (finished_)
        return 0;
    AVSubtitle subtitle{};
    int got = 0;
    // A line that cannot be read is skipped, as players do.
    if (avcodec_decode_subtitle2(decoder_.get(), &subtitle, &got, packet) < 0 || !got)
        return 0;
    // subtitle.pts is in µs; the display times in ms from it.
    int ret = 0;
    if (subtitle.pts != AV_NOPTS_VALUE) {
        // A pts of 5 s with display times of 200 and 3000 ms shows from 5.2 to 8 s. A window from
        // 6 to 7 s cuts that to 6 to 7 s, written at 0 with a duration of 1 s.
        const int64_t start = subtitle.pts + int64_t(subtitle.start_display_time) * 1000;
        const int64_t end = subtitle.pts + int64_t(subtitle.end_display_time) * 1000;
        // A line starting at or after the end closes the stream, which relies on lines coming in
        // order of their start. One that ends exactly at the window's start is left out.
        if (start >= window_.End)
            finished_ = true;
        else if (end > window_.Start)
            ret = Write(subtitle, std::max(start, window_.Start), std::min(end, window_.End), error);
    }
    avsubtitle_free(&subtitle);
    return ret;
}

int TTextConvert::Write(AVSubtitle& subtitle, int64_t start, int64_t end, std::string& error) {
    // The pts becomes the line's start itself, so the display times count from 0. The packet's
    // duration below keeps the µs that the division to ms cuts off.
    subtitle.pts = start - window_.Start;
    subtitle.start_display_time = 0;
    subtitle.end_display_time = static_cast<uint32_t>((end - start) / 1000);
    const int size = avcodec_encode_subtitle(encoder_.get(), buffer_.data(), kLargestSubtitle, &subtitle);
    if (size <= 0)
        return 0; // nothing this format can show
    int ret = av_new_packet(encoded_.get(), size);
    if (ret < 0) {
        error = FFErrorText("Cannot write the subtitles", ret, {}, input_.index);
        return ret;
    }
    std::memcpy(encoded_->data, buffer_.data(), static_cast<size_t>(size));
    encoded_->pts = subtitle.pts;
    encoded_->dts = subtitle.pts;
    encoded_->duration = end - start;
    return writer_.Write(encoded_.get(), AV_TIME_BASE_Q, *output_, false, error);
}

int TTextConvert::Finish(std::string&) {
    finished_ = true;
    return 0;
}

} // namespace ff
