#include "CoverAttachment.h"

#include "FFError.h"
#include "StreamPlan.h"

#include <cstring>

namespace ff {

TCoverAttachment::TCoverAttachment(const AVStream& input, TStreamWriter writer)
    : TOutputStream(input.index, false, writer), input_(input) {
    paces_ = false;
}

bool TCoverAttachment::Setup(TOutputFile& file, std::string& error) {
    // The plan attaches only pictures that are there and that Matroska names.
    const AVPacket& picture = input_.attached_pic;
    const TCoverFile cover = CoverFileOf(input_.codecpar->codec_id);
    AVStream* output = file.AddStream(error);
    if (!output)
        return false;
    AVCodecParameters& par = *output->codecpar;
    par.codec_type = AVMEDIA_TYPE_ATTACHMENT;
    par.codec_id = input_.codecpar->codec_id;
    par.extradata = static_cast<uint8_t*>(av_mallocz(picture.size + AV_INPUT_BUFFER_PADDING_SIZE));
    int ret = par.extradata ? 0 : AVERROR(ENOMEM);
    if (ret >= 0) {
        std::memcpy(par.extradata, picture.data, picture.size);
        par.extradata_size = picture.size;
    }
    // The stream's tags, kept after this, bring the source's own name when it has one.
    if (ret >= 0)
        ret = av_dict_set(&output->metadata, "filename", cover.Name, 0);
    if (ret >= 0)
        ret = av_dict_set(&output->metadata, "mimetype", cover.MimeType, 0);
    if (ret < 0)
        error = FFErrorText("Cannot attach the cover picture of the input stream", ret, {}, input_.index);
    return ret >= 0;
}

int TCoverAttachment::Handle(AVPacket* packet, std::string&) {
    av_packet_unref(packet);
    return 0;
}

} // namespace ff
