#include "KeyPicture.h"

namespace ff {

namespace {
// Input a scan reads: many long groups of pictures, not a whole damaged file.
constexpr int kScanPackets = 20000;
constexpr int64_t kScanBytes = int64_t{64} << 20;
// Packets kept from a key picture at or before the limit: decoding goes on from there.
constexpr size_t kKeptPackets = 1000;
constexpr int64_t kKeptBytes = int64_t{32} << 20;
} // namespace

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

TKeyScanResult ScanToKeyPicture(const std::function<int(AVPacket*)>& read, const AVStream& stream,
                                int64_t limit, bool keepOthers, std::deque<PacketPtr>& kept) {
    kept.clear();
    TKeyScanResult result;
    bool atOrBefore = false;
    int64_t keptBytes = 0;
    int64_t readBytes = 0;
    for (int readPackets = 0;; ++readPackets) {
        if (readPackets >= kScanPackets || readBytes >= kScanBytes) {
            if (!atOrBefore)
                kept.clear();
            result.Found = atOrBefore ? TKeyScan::AtOrBefore : TKeyScan::NoKey;
            return result;
        }
        PacketPtr packet = MakePacket();
        const int ret = packet ? read(packet.get()) : AVERROR(ENOMEM);
        if (ret < 0) {
            result.Error = ret;
            break;
        }
        readBytes += packet->size;
        if (packet->stream_index != stream.index) {
            if (keepOthers && atOrBefore) {
                keptBytes += packet->size;
                kept.push_back(std::move(packet));
            }
            continue;
        }
        const int64_t presentation = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        const int64_t decoding = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
        // A key picture without a time (raw streams) can only be a start after the limit.
        if (IsKeyPicture(stream, *packet)) {
            if (presentation != AV_NOPTS_VALUE && presentation <= limit) {
                kept.clear();
                keptBytes = 0;
                atOrBefore = true;
                result.KeyTime = presentation;
            } else if (!atOrBefore) {
                result.Found = TKeyScan::After;
                result.KeyTime = presentation;
                kept.push_back(std::move(packet));
                return result;
            }
        }
        if (!atOrBefore)
            continue; // the tail of a group of pictures whose key picture was not seen
        keptBytes += packet->size;
        kept.push_back(std::move(packet));
        // Any later key picture is decoded, and therefore shown, after this point.
        if ((decoding != AV_NOPTS_VALUE && decoding > limit) || kept.size() >= kKeptPackets ||
            keptBytes >= kKeptBytes)
            break;
    }
    // The end of the input with no key picture: the start was in the last group of pictures.
    result.Found = atOrBefore ? TKeyScan::AtOrBefore : TKeyScan::After;
    return result;
}

} // namespace ff
