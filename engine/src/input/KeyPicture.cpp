#include "KeyPicture.h"

#include "FrameRate.h"

#include <algorithm>

namespace ff {
namespace {

// What a scan reads at most from its start or from the last key picture it found: many long
// groups of pictures with their sound, never a whole damaged file. Without a key picture in it,
// the video is taken for damaged. Key pictures that keep coming, each later than the one before,
// let it read on: that is how a stream without an index is read up to a point.
constexpr int kScanPackets = 20000;
constexpr int64_t kScanBytes = int64_t{64} << 20;
// The pictures kept from a key picture at or before the limit while looking for a nearer one:
// when that one is further away, decoding goes on from the key picture kept. Counted in pictures
// alone, so that a scan with the sound kept and one without stop at the same picture.
constexpr int kKeptPictures = 1000;
constexpr int64_t kKeptPictureBytes = int64_t{32} << 20;

int64_t Microseconds(const AVFormatContext& format, const AVPacket& packet, int64_t time) {
    if (time == AV_NOPTS_VALUE)
        return AV_NOPTS_VALUE;
    return av_rescale_q(time, format.streams[packet.stream_index]->time_base, AV_TIME_BASE_Q);
}

int64_t ShownAt(const AVFormatContext& format, const AVPacket& packet) {
    return Microseconds(format, packet, packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts);
}

int64_t DecodedAt(const AVFormatContext& format, const AVPacket& packet) {
    return Microseconds(format, packet, DecodingTime(*format.streams[packet.stream_index], packet));
}

// Whether `packet` still plays at `from` (µs) or starts later.
bool PlaysFrom(const AVFormatContext& format, const AVPacket& packet, int64_t from) {
    const int64_t time = ShownAt(format, packet);
    return time != AV_NOPTS_VALUE &&
           (time >= from || time + Microseconds(format, packet, packet.duration) > from);
}

// The packets a scan keeps, with what its pictures weigh.
class TKeptPackets {
public:
    TKeptPackets(const AVFormatContext& format, int videoStream, std::deque<PacketPtr>& packets)
        : format_(format), videoStream_(videoStream), packets_(packets) {
        packets_.clear();
    }

    void Add(PacketPtr packet) {
        if (packet->stream_index == videoStream_) {
            ++pictures_;
            pictureBytes_ += packet->size;
        }
        packets_.push_back(std::move(packet));
    }

    // From here on: `key`, then the other streams' packets kept so far that play from `from` (µs).
    void RestartAt(PacketPtr key, int64_t from) {
        std::deque<PacketPtr> restarted;
        pictures_ = 1;
        pictureBytes_ = key->size;
        restarted.push_back(std::move(key));
        for (PacketPtr& packet : packets_)
            if (packet->stream_index != videoStream_ && PlaysFrom(format_, *packet, from))
                restarted.push_back(std::move(packet));
        packets_.swap(restarted);
    }

    bool Full() const { return pictures_ >= kKeptPictures || pictureBytes_ >= kKeptPictureBytes; }

private:
    const AVFormatContext& format_;
    int videoStream_;
    std::deque<PacketPtr>& packets_;
    int pictures_ = 0;
    int64_t pictureBytes_ = 0;
};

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

TKeyScanResult ScanToKeyPicture(const std::function<int(AVPacket*)>& read, const AVFormatContext& format,
                                int videoStream, int64_t limit, bool keepOthers,
                                std::deque<PacketPtr>& kept) {
    const AVStream& stream = *format.streams[videoStream];
    TKeptPackets keep(format, videoStream, kept);
    TKeyScanResult result;
    bool atOrBefore = false;
    bool sawPicture = false;
    int packetsSinceKey = 0;
    int64_t bytesSinceKey = 0;
    while (true) {
        if (packetsSinceKey >= kScanPackets || bytesSinceKey >= kScanBytes) {
            // Pictures without a key picture among them: damaged, or flags the demuxer never sets.
            // No picture at all: the pictures ended before this point.
            result.Found = atOrBefore ? TKeyScan::AtOrBefore : sawPicture ? TKeyScan::NoKey : TKeyScan::After;
            if (result.Found == TKeyScan::NoKey)
                kept.clear();
            return result;
        }
        PacketPtr packet = MakePacket();
        const int ret = packet ? read(packet.get()) : AVERROR(ENOMEM);
        if (ret < 0) {
            // The end of the input with no key picture: the start was in the last group of pictures.
            result.Error = ret;
            result.Found = atOrBefore ? TKeyScan::AtOrBefore : TKeyScan::After;
            return result;
        }
        ++result.PacketsRead;
        ++packetsSinceKey;
        bytesSinceKey += packet->size;
        if (packet->stream_index != videoStream) {
            if (keepOthers)
                keep.Add(std::move(packet));
            continue;
        }
        sawPicture = true;
        const int64_t shown = ShownAt(format, *packet);
        const int64_t decoded = DecodedAt(format, *packet);
        const bool key = IsKeyPicture(stream, *packet);
        // A key picture without a time (raw streams) can only be a start after the limit.
        const bool placed = key && shown != AV_NOPTS_VALUE && shown <= limit;
        if (placed || (key && !atOrBefore)) {
            if (!atOrBefore || shown > result.KeyTime) {
                packetsSinceKey = 0;
                bytesSinceKey = 0;
            }
            result.KeyTime = shown;
            result.SoundFrom = decoded == AV_NOPTS_VALUE ? limit : std::min(limit, decoded);
            keep.RestartAt(std::move(packet), result.SoundFrom);
            if (!placed) {
                result.Found = TKeyScan::After;
                return result;
            }
            atOrBefore = true;
        } else if (atOrBefore) {
            keep.Add(std::move(packet));
        } else {
            continue; // the tail of a group of pictures whose key picture was not seen
        }
        // Any later key picture is decoded, and therefore shown, after this point.
        if ((decoded != AV_NOPTS_VALUE && decoded > limit) || keep.Full()) {
            result.Found = TKeyScan::AtOrBefore;
            return result;
        }
    }
}

std::string NoKeyPictureText(const std::string& fileName, const TKeyScanResult& result) {
    return "No key frame could be found in \"" + fileName + "\" in " + std::to_string(result.PacketsRead) +
           " packets: the video is damaged.";
}

} // namespace ff
