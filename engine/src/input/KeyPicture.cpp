#include "KeyPicture.h"

namespace ff {

bool IsKeyPicture(const AVStream& stream, const AVPacket& packet) {
    const AVCodecID codec = stream.codecpar->codec_id;
    if (codec != AV_CODEC_ID_MPEG1VIDEO && codec != AV_CODEC_ID_MPEG2VIDEO)
        return packet.flags & AV_PKT_FLAG_KEY;
    for (int i = 0; i + 5 < packet.size; ++i) {
        const uint8_t* p = packet.data + i;
        if (p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == 0)
            return ((p[5] >> 3) & 7) == 1; // 1: an intra-coded picture
    }
    return false;
}

} // namespace ff
