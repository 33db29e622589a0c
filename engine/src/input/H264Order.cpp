#include "H264Order.h"

#include <climits>

namespace ff {

TH264Order::TH264Order() : parser_(av_parser_init(AV_CODEC_ID_H264)), context_(MakeCodecContext(nullptr)) {
    if (parser_)
        parser_->flags |= PARSER_FLAG_COMPLETE_FRAMES;
}

int64_t TH264Order::DisplayIndex(const AVPacket& packet, int64_t decodeIndex) {
    if (!parser_ || !context_)
        return -1;
    uint8_t* out = nullptr;
    int outSize = 0;
    parser_->output_picture_number = INT_MIN; // left so when the packet holds no picture
    av_parser_parse2(parser_.get(), context_.get(), &out, &outSize, packet.data, packet.size, AV_NOPTS_VALUE,
                     AV_NOPTS_VALUE, -1);
    const int64_t count = parser_->output_picture_number;
    if (count == INT_MIN)
        return -1;
    // An IDR picture starts its order counts at 0; every picture decoded before it is shown
    // before it.
    if (!started_ || (parser_->key_frame == 1 && count == 0)) {
        started_ = true;
        periodStart_ = decodeIndex;
        periodCount_ = count;
    }
    if ((count - periodCount_) % 2 != 0)
        countStep_ = 1; // pictures counted one by one
    return periodStart_ + (count - periodCount_) / countStep_;
}

} // namespace ff
