/*
 * Feeds one packet to a short-lived H.264 parser set up from the stream's codec parameters and
 * turns the picture structure and field order it finds into a small result. Every early return
 * hands back the default result with Read false, so a caller must test Read before relying on the
 * rest.
 */
#include "H264FieldCoding.h"

#include <cstring>
#include <vector>

namespace ff {
namespace {

struct ParserDeleter {
    void operator()(AVCodecParserContext* p) const { av_parser_close(p); }
};

} // namespace

TH264FieldCoding ReadH264FieldCoding(const AVCodecParameters& par, const uint8_t* data, int size) {
    TH264FieldCoding coding;
    std::unique_ptr<AVCodecParserContext, ParserDeleter> parser(av_parser_init(AV_CODEC_ID_H264));
    CodecContextPtr context = MakeCodecContext(nullptr);
    if (!parser || !context || size <= 0 || avcodec_parameters_to_context(context.get(), &par) < 0)
        return coding;
    // One packet is one access unit: the parser reads it whole, not waiting for the next.
    parser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
    // FFmpeg's parsers may read a little past the end of their input, so the packet is copied in
    // front of zeroed padding.
    std::vector<uint8_t> padded(static_cast<size_t>(size) + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    std::memcpy(padded.data(), data, static_cast<size_t>(size));
    uint8_t* out = nullptr;
    int outSize = 0;
    av_parser_parse2(parser.get(), context.get(), &out, &outSize, padded.data(), size, AV_NOPTS_VALUE,
                     AV_NOPTS_VALUE, 0);
    if (parser->picture_structure == AV_PICTURE_STRUCTURE_UNKNOWN)
        return coding;
    coding.Read = true;
    coding.SingleField = parser->picture_structure != AV_PICTURE_STRUCTURE_FRAME;
    coding.Order = parser->field_order;
    return coding;
}

} // namespace ff
