#include "InputReader.h"

#include "FrameRate.h"
#include "KeyPicture.h"

#include <algorithm>

namespace ff {
namespace {

constexpr int kMaxPacketsToKeyFrame = 20000; // give up looking for a key frame after this many
constexpr int kMaxSeekAttempts = 12;
// What is kept while looking for a nearer key frame.
constexpr size_t kMaxPacketsAhead = 1000;
constexpr int64_t kMaxBytesAhead = 32 << 20;
constexpr int64_t kFirstBackoff = AV_TIME_BASE; // µs
constexpr int64_t kSoundLookBack = 1000;        // µs before a key picture's decoding: an earlier one

// An MPEG-1/2 picture's place in display order: its GOP's first picture plus its temporal
// reference. `gopStart` (pictures counted before the GOP header) is updated when the packet opens
// a GOP. -1 when the packet holds no picture header or no GOP was seen yet.
int64_t MpegDisplayIndex(const AVPacket& packet, int64_t decodeIndex, int64_t& gopStart) {
    for (int i = 0; i + 5 < packet.size; ++i) {
        const uint8_t* p = packet.data + i;
        if (p[0] != 0 || p[1] != 0 || p[2] != 1)
            continue;
        if (p[3] == 0xB8)
            gopStart = decodeIndex;
        else if (p[3] == 0)
            return gopStart < 0 ? -1 : gopStart + ((p[4] << 2) | (p[5] >> 6));
    }
    return -1;
}

} // namespace

bool StampedInDisplayOrder(const AVStream& stream) {
    const AVCodecID codec = stream.codecpar->codec_id;
    return codec == AV_CODEC_ID_MPEG1VIDEO || codec == AV_CODEC_ID_MPEG2VIDEO;
}

TInputReader::TInputReader(TPacketSource& source, int videoStream)
    : source_(source), videoStream_(videoStream), hasTimestamps_(source.HasTimestamps()) {
    const int64_t start = source.Format().start_time;
    mediaStart_ = start == AV_NOPTS_VALUE ? 0 : start;
}

int TInputReader::ReadStamped(AVPacket* packet) {
    const int ret = source_.ReadPacket(packet);
    if (ret < 0 || hasTimestamps_ || packet->stream_index != videoStream_)
        return ret;
    const AVStream& stream = *source_.Format().streams[videoStream_];
    const AVRational frameDuration = av_inv_q(CountingFrameRate(stream));
    // Pictures reordered by the codec (B-pictures) are shown at their display place (the
    // demuxer's guesses put them in decoding order); decoding times then run one picture behind
    // so that none comes after its showing.
    int64_t shown = -1;
    int reorderDepth = 1;
    if (StampedInDisplayOrder(stream)) {
        shown = MpegDisplayIndex(*packet, countedPackets_, gopStart_);
    } else if (stream.codecpar->codec_id == AV_CODEC_ID_H264 && stream.codecpar->video_delay > 0) {
        if (!h264Order_)
            h264Order_ = std::make_unique<TH264Order>();
        shown = h264Order_->DisplayIndex(*packet, countedPackets_);
        reorderDepth = stream.codecpar->video_delay;
    }
    if (shown >= 0) {
        packet->pts = av_rescale_q(shown, frameDuration, stream.time_base);
        packet->dts = av_rescale_q(countedPackets_ - reorderDepth, frameDuration, stream.time_base);
        packet->duration = av_rescale_q(1, frameDuration, stream.time_base);
    } else if (packet->dts == AV_NOPTS_VALUE && packet->pts == AV_NOPTS_VALUE) {
        packet->dts = av_rescale_q(countedPackets_, frameDuration, stream.time_base);
        packet->duration = av_rescale_q(1, frameDuration, stream.time_base);
    }
    ++countedPackets_;
    return ret;
}

int64_t TInputReader::KeyTimeOf(const AVPacket& packet) const {
    const int64_t ts = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
    if (ts == AV_NOPTS_VALUE)
        return AV_NOPTS_VALUE;
    return av_rescale_q(ts, source_.Format().streams[packet.stream_index]->time_base, AV_TIME_BASE_Q);
}

int TInputReader::Start(int64_t target) {
    pending_.clear();
    if (target <= 0)
        return 0; // the source is still at its start
    if (!hasTimestamps_)
        return videoStream_ >= 0 ? ScanFromStart(target) : 0; // sound alone is trimmed when decoded
    if (videoStream_ < 0)
        return source_.SeekTo(mediaStart_ + target);

    int64_t backoff = 0;
    for (int attempt = 0; attempt < kMaxSeekAttempts; ++attempt) {
        const int64_t at = std::max<int64_t>(0, target - backoff);
        int64_t keyTime = AV_NOPTS_VALUE;
        const int ret = TrySeek(at, target, keyTime);
        if (ret == AVERROR_EXIT)
            return ret;
        if (ret < 0 && attempt == 0 && ret != AVERROR_EOF)
            return ScanFromStart(target); // the container cannot seek: read up to the target
        if (ret >= 0 && keyTime != AV_NOPTS_VALUE && keyTime <= mediaStart_ + target)
            return TakeSoundBeforeKey(at, target, keyTime);
        if (at == 0)
            return ret < 0 ? ret : 0; // nothing earlier to try: start with what the file begins with
        const int64_t overshoot = keyTime != AV_NOPTS_VALUE ? keyTime - (mediaStart_ + target) : 0;
        backoff = std::max({backoff * 2, kFirstBackoff, backoff + overshoot});
    }
    return 0;
}

int TInputReader::TrySeek(int64_t at, int64_t target, int64_t& landedKeyTime) {
    pending_.clear();
    int ret = source_.SeekTo(mediaStart_ + at);
    if (ret < 0)
        return ret;
    // Containers with a coarse index (Matroska cues per cluster) land on an earlier key frame
    // than needed: read on and restart from every later key frame up to the target.
    const int64_t limit = mediaStart_ + target;
    int64_t pendingBytes = 0;
    for (int count = 0; count < kMaxPacketsToKeyFrame; ++count) {
        PacketPtr packet = MakePacket();
        if (!packet)
            return AVERROR(ENOMEM);
        ret = ReadStamped(packet.get());
        if (ret < 0)
            return ret == AVERROR_EOF ? 0 : ret;
        if (packet->stream_index != videoStream_) {
            pending_.push_back(std::move(packet));
            continue;
        }
        const bool key = IsKeyPicture(*source_.Format().streams[videoStream_], *packet);
        const int64_t time = KeyTimeOf(*packet);
        if (landedKeyTime == AV_NOPTS_VALUE && (!key || time == AV_NOPTS_VALUE))
            continue; // undecodable without the pictures before it, or not placeable
        if (key && (landedKeyTime == AV_NOPTS_VALUE ||
                    (time != AV_NOPTS_VALUE && time <= limit && pending_.size() < kMaxPacketsAhead))) {
            pendingBytes = packet->size;
            landedKeyTime = time;
            RestartAt(std::move(packet), limit);
        } else {
            pendingBytes += packet->size;
            pending_.push_back(std::move(packet));
        }
        if (landedKeyTime == AV_NOPTS_VALUE || landedKeyTime > limit || time == AV_NOPTS_VALUE ||
            time > limit || pending_.size() >= kMaxPacketsAhead || pendingBytes >= kMaxBytesAhead)
            return 0;
    }
    return 0;
}

int TInputReader::ScanFromStart(int64_t target) {
    // Keep the packets from the last key frame at or before the target; hand them out first.
    bool haveKey = false;
    for (;;) {
        PacketPtr packet = MakePacket();
        if (!packet)
            return AVERROR(ENOMEM);
        const int ret = ReadStamped(packet.get());
        if (ret == AVERROR_EOF)
            return 0;
        if (ret < 0)
            return ret;
        if (packet->stream_index == videoStream_) {
            const int64_t time = KeyTimeOf(*packet);
            const bool beyond = time != AV_NOPTS_VALUE && time > mediaStart_ + target;
            if (IsKeyPicture(*source_.Format().streams[videoStream_], *packet) && !beyond) {
                RestartAt(std::move(packet), mediaStart_ + target);
                haveKey = true;
                continue;
            }
            if (!haveKey)
                continue;
            pending_.push_back(std::move(packet));
            if (beyond)
                return 0;
        } else if (haveKey || videoStream_ < 0 || KeyTimeOf(*packet) >= mediaStart_ + target) {
            pending_.push_back(std::move(packet));
        }
    }
}

bool TInputReader::SoundsFrom(const AVPacket& packet, int64_t from) const {
    const int64_t time = KeyTimeOf(packet);
    if (packet.stream_index == videoStream_ || time == AV_NOPTS_VALUE)
        return false;
    const AVStream& stream = *source_.Format().streams[packet.stream_index];
    return time >= from || time + av_rescale_q(packet.duration, stream.time_base, AV_TIME_BASE_Q) > from;
}

int TInputReader::TakeSoundBeforeKey(int64_t at, int64_t target, int64_t keyTime) {
    bool sound = false;
    for (const PacketPtr& packet : pending_) {
        if (packet->stream_index == videoStream_ || KeyTimeOf(*packet) == AV_NOPTS_VALUE)
            continue;
        if (KeyTimeOf(*packet) <= soundFrom_)
            return 0; // held
        sound = true;
    }
    const int64_t earlier = soundFrom_ - mediaStart_ - kSoundLookBack;
    if (!sound || earlier < 0 || earlier >= at)
        return 0;
    int64_t landed = AV_NOPTS_VALUE;
    if (TrySeek(earlier, target, landed) >= 0 && landed == keyTime)
        return 0;
    landed = AV_NOPTS_VALUE; // another key picture: back to the first landing
    const int ret = TrySeek(at, target, landed);
    return ret < 0 ? ret : 0;
}

void TInputReader::RestartAt(PacketPtr key, int64_t limit) {
    // Sound from the key picture's decoding on (stored before it or not) goes with the pictures,
    // the packet sounding at that instant included; sound from the target on belongs to the clip
    // even when the first key picture comes later. The key picture goes first, so the streams
    // know where the pictures start.
    const AVStream& video = *source_.Format().streams[videoStream_];
    const int64_t keyDts = DecodingTime(video, *key);
    soundFrom_ = keyDts == AV_NOPTS_VALUE
                     ? limit
                     : std::min(limit, av_rescale_q(keyDts, video.time_base, AV_TIME_BASE_Q));
    std::deque<PacketPtr> kept;
    kept.push_back(std::move(key));
    for (PacketPtr& packet : pending_)
        if (SoundsFrom(*packet, soundFrom_))
            kept.push_back(std::move(packet));
    pending_.swap(kept);
}

int TInputReader::Read(AVPacket* packet) {
    if (!pending_.empty()) {
        av_packet_move_ref(packet, pending_.front().get());
        pending_.pop_front();
        return 0;
    }
    return ReadStamped(packet);
}

} // namespace ff
